// The smart-pointer classes of qe ("...PtrT"): a counted reference to one shared engine object, usable wherever
// the object is expected.
#include "bindings/quest/QuestBinder.h"
#include "quest/Cursor.h"
#include "quest/Level.h"
#include "quest/ObjectsBox.h"
#include "quest/effects/AlphaEffect.h"
#include "quest/objects/AreaPoint.h"
#include "quest/objects/SceneGroup.h"
#include "quest/widgets/AlphaImageWidget.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "quest/widgets/SceneWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::DeclarePointerClass;

namespace {

// T alone decides which boost::intrusive_ptr the script class wraps, while name is only the label
// it is published under. Nothing ties the two together, so a wrong pairing would still compile and
// publish another class's pointer under that label.
template <class T>
void Pointer(NamespaceDeclaration& scope, const char* name)
{
    scope.AddClass(DeclarePointerClass<boost::intrusive_ptr<T>>(name));
}

} // namespace

// Turns the run-time value which into a compile-time type, as a template argument cannot be chosen
// at run time. For example, QuestPointer::Level with the name "X" adds to scope a class X that
// wraps boost::intrusive_ptr<qe::CLevel>.
void AddQuestPointer(NamespaceDeclaration& scope, QuestPointer which, const char* name)
{
    // There is no default: a value without a case leaves the switch and adds nothing to scope. A
    // new enumerator therefore needs its own case here.
    switch (which) {
    case QuestPointer::SceneWidget:
        return Pointer<qe::CSceneWidget>(scope, name);
    case QuestPointer::ObjectsBoxWidget:
        return Pointer<qe::CObjectsBoxWidget>(scope, name);
    case QuestPointer::BaseSceneObject:
        return Pointer<qe::CBaseSceneObject>(scope, name);
    case QuestPointer::SceneGroup:
        return Pointer<qe::CSceneGroup>(scope, name);
    case QuestPointer::SceneObject:
        return Pointer<qe::CSceneObject>(scope, name);
    case QuestPointer::AreaPoint:
        return Pointer<qe::CAreaPoint>(scope, name);
    case QuestPointer::Level:
        return Pointer<qe::CLevel>(scope, name);
    case QuestPointer::Scene:
        return Pointer<qe::CScene>(scope, name);
    case QuestPointer::ObjectsBox:
        return Pointer<qe::CObjectsBox>(scope, name);
    case QuestPointer::BaseEffect:
        return Pointer<qe::CBaseEffect>(scope, name);
    case QuestPointer::AlphaEffect:
        return Pointer<qe::CAlphaEffect>(scope, name);
    case QuestPointer::Cursor:
        return Pointer<qe::CCursor>(scope, name);
    case QuestPointer::AlphaImageWidget:
        return Pointer<qe::CAlphaImageWidget>(scope, name);
    }
}

} // namespace kx::bindings
