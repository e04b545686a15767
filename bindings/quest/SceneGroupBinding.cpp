// qe.CSceneGroup: a scene thing made of alternative states. Scripts switch the shown state (with a cross-fade when
// given a time), walk the states and add or remove them. Its five flag operations are its own declarations.
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/QuestIterator.h"
#include "bindings/quest/SceneObjectRows.h"
#include "core/time/GroupTimer.h"
#include "quest/objects/SceneGroup.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using qe::CBaseSceneObject;
using qe::CSceneGroup;

// Whether group is state itself or lies anywhere among its states: such an insertion would make the group its
// own descendant, and every walk over its states (position, drawing, scene links) would never end.
bool Contains(const CBaseSceneObject& state, const CSceneGroup& group)
{
    if (&state == &group)
        return true;
    const auto* inner = dynamic_cast<const CSceneGroup*>(&state);
    if (!inner)
        return false;
    for (const qe::CBaseSceneObjectPtrT& child : inner->GetChilds())
        if (child && Contains(*child, group))
            return true;
    return false;
}

// An empty state, or one that would contain the group, is refused with a report: the call leaves the group as it was.
void InsertChild(CSceneGroup& group, qe::CBaseSceneObjectPtrT child, CBaseSceneObject* after)
{
    const char* refusal = !child ? "no object" : Contains(*child, group) ? "the group cannot hold itself" : nullptr;
    kx::bindings::InsertUnlessRefused(group, &CSceneGroup::InsertChild, std::move(child), after,
                                      "qe.CSceneGroup.InsertChild", refusal);
}

} // namespace

void DeclareSceneGroup(NamespaceDeclaration& scope)
{
    namespace rows = kx::bindings;
    using List = CSceneGroup::Children;
    ClassDeclaration<CSceneGroup> cls("CSceneGroup");
    cls.Base<CBaseSceneObject>()
        .Ctor<>()
        .Method("RemoveChild", &CSceneGroup::RemoveChild)
        .Function("InsertChild", &InsertChild)
        .Method("EnumChilds", &CSceneGroup::EnumChilds)
        .Function("GetChilds", &rows::Walk<CSceneGroup, List, &CSceneGroup::GetChilds>)
        .Function("GetChilds", &rows::ConstWalk<CSceneGroup, List, &CSceneGroup::GetChilds>)
        .Function("RaiseFlag", &rows::RaiseFlag)
        .Function("ClearFlag", &rows::ClearFlag)
        .Function("ReadFlag", &rows::ReadFlag)
        .Method("GetFlags", &CBaseSceneObject::GetFlags)
        .Method("SetFlags", &CBaseSceneObject::SetFlags)
        .Function(
            "IsCurrent", +[](CSceneGroup& g, const qe::ObjectId& id) { return g.IsCurrent(id); })
        .Method("SetCurrent", &CSceneGroup::SetCurrent)
        .Method("SetCurrentByNumber", &CSceneGroup::SetCurrentByNumber)
        .Function(
            "GetFirstVisibleState", +[](CSceneGroup& g) -> const qe::ObjectId& { return g.GetFirstVisibleState(); })
        .Function(
            "FindState", +[](CSceneGroup& g, const qe::ObjectId& id) { return g.FindState(id); })
        .Function(
            "GetStateById", +[](CSceneGroup& g, const qe::ObjectId& id) { return g.GetStateById(id); });
    scope.AddClass(cls);
}

} // namespace kx::bindings
