// The iterator classes of qe, each pair nested in the table of the class whose list it walks.
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/QuestIterator.h"
#include "quest/ObjectsBox.h"
#include "quest/Quest.h"
#include "quest/objects/Area.h"
#include "quest/objects/SceneGroup.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::DeclareConstIteratorClass;
using kxbind::i::DeclareIteratorClass;

namespace {

// Declares both iterator classes for one list type inside a new table named after the owner. The
// walks passed are default-constructed, so no owner object has to exist at this point; their types
// tell the declarers which iterator is meant.
template <class List>
void Walks(NamespaceDeclaration& scope, const char* owner, const char* name, const char* constName)
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration(owner);
    ns->AddClass(DeclareIteratorClass(kx::bindings::CWalk<List>(), name));
    ns->AddClass(DeclareConstIteratorClass(kx::bindings::CConstWalk<List>(), constName));
    scope.AddNamespace(ns);
}

} // namespace

// Picks the list type for a run-time value; the three names are used as given and not checked
// against it. A value without a case adds no table.
void AddQuestWalks(NamespaceDeclaration& scope, QuestWalk which, const char* owner, const char* name,
                   const char* constName)
{
    switch (which) {
    case QuestWalk::GroupChildren:
        return Walks<qe::CSceneGroup::Children>(scope, owner, name, constName);
    case QuestWalk::AreaPoints:
        return Walks<qe::CArea::Points>(scope, owner, name, constName);
    case QuestWalk::QuestLevels:
        // The list type has to be the one the accessor is bound with. DeclareQuest returns
        // CWalk<CQuest::LevelList> from GetLevels, so another list here would declare a different
        // iterator class from the one scripts receive.
        return Walks<qe::CQuest::LevelList>(scope, owner, name, constName);
    case QuestWalk::LevelScenes:
        return Walks<qe::CLevel::SceneList>(scope, owner, name, constName);
    case QuestWalk::SceneObjects:
        return Walks<qe::CScene::ObjectList>(scope, owner, name, constName);
    case QuestWalk::BoxItems:
        return Walks<qe::CObjectsBox::ObjectsList>(scope, owner, name, constName);
    }
}

} // namespace kx::bindings
