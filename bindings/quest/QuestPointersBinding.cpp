// The smart-pointer classes of qe ("...PtrT"): a counted reference to one shared engine object, usable wherever
// the object is expected.
#include "bindings/quest/QuestDeclarers.h"
#include "quest/Cursor.h"
#include "quest/Level.h"
#include "quest/ObjectsBox.h"
#include "quest/effects/AlphaEffect.h"
#include "quest/objects/AreaPoint.h"
#include "quest/objects/SceneGroup.h"
#include "quest/widgets/AlphaImageWidget.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "quest/widgets/SceneWidget.h"
#include "script/Bind.h"

namespace kxbind::i {

namespace {

template <class T>
GenericClass* Pointer(const char* name)
{
    return DeclarePointerClass<boost::intrusive_ptr<T>>(name);
}

} // namespace

GenericClass* DeclareQuestPointer(QuestPointer which, const char* name)
{
    switch (which) {
    case QuestPointer::SceneWidget:
        return Pointer<qe::CSceneWidget>(name);
    case QuestPointer::ObjectsBoxWidget:
        return Pointer<qe::CObjectsBoxWidget>(name);
    case QuestPointer::BaseSceneObject:
        return Pointer<qe::CBaseSceneObject>(name);
    case QuestPointer::SceneGroup:
        return Pointer<qe::CSceneGroup>(name);
    case QuestPointer::SceneObject:
        return Pointer<qe::CSceneObject>(name);
    case QuestPointer::AreaPoint:
        return Pointer<qe::CAreaPoint>(name);
    case QuestPointer::Level:
        return Pointer<qe::CLevel>(name);
    case QuestPointer::Scene:
        return Pointer<qe::CScene>(name);
    case QuestPointer::ObjectsBox:
        return Pointer<qe::CObjectsBox>(name);
    case QuestPointer::BaseEffect:
        return Pointer<qe::CBaseEffect>(name);
    case QuestPointer::AlphaEffect:
        return Pointer<qe::CAlphaEffect>(name);
    case QuestPointer::Cursor:
        return Pointer<qe::CCursor>(name);
    case QuestPointer::AlphaImageWidget:
        return Pointer<qe::CAlphaImageWidget>(name);
    }
    return nullptr;
}

} // namespace kxbind::i
