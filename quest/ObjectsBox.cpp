/*
 * Keeps the inventory as a list of objects, each paired with the state shown for it. InsertObject
 * picks that state once through FindObjectInventCondition. SetItemNextState and SetItemStateById
 * later change the group's current state and the stored one together, so that scene and inventory
 * agree.
 */
#include "quest/ObjectsBox.h"

#include "quest/objects/SceneGroup.h"

#include <algorithm>

namespace qe {

namespace {

bool HasFullId(const BoxItem& item, const ObjectId& id) { return item.Item && item.Item->GetFullId() == id.view(); }

} // namespace

CSceneObject* FindObjectInventCondition(CBaseSceneObject* object)
{
    auto* group = dynamic_cast<CSceneGroup*>(object);
    if (!group)
        return dynamic_cast<CSceneObject*>(object);
    // With repeated ids the last "__inv" or "__cur" wins, while visible and first keep the
    // earliest state. For a hidden "full", a shown "half" and no special ids, "half" is chosen.
    CBaseSceneObject *inv = nullptr, *cur = nullptr, *visible = nullptr, *first = nullptr;
    for (const CBaseSceneObjectPtrT& state : group->GetChilds()) {
        const std::string_view id = state->GetId().view();
        if (id == "__inv")
            inv = state.get();
        if (id == "__cur")
            cur = state.get();
        if (!visible && !state->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden))
            visible = state.get();
        if (!first)
            first = state.get();
    }
    CBaseSceneObject* chosen = inv ? inv : cur ? cur : visible ? visible : first;
    return dynamic_cast<CSceneObject*>(chosen);
}

void CObjectsBox::InsertObject(CBaseSceneObjectPtrT object, CBaseSceneObject* after)
{
    BoxItem item{object, FindObjectInventCondition(object.get())};
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const BoxItem& i) { return i.Item.get() == after; });
    // A null after is tested by itself, since it would otherwise match an item that holds no
    // object.
    if (!after || it == m_items.end())
        m_items.push_front(std::move(item));
    else
        m_items.insert(std::next(it), std::move(item));
}

void CObjectsBox::RemoveObject(const ObjectId& id)
{
    m_items.remove_if([&](const BoxItem& item) { return HasFullId(item, id); });
}

bool CObjectsBox::FindObjectInBox(const ObjectId& id) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const BoxItem& item) { return HasFullId(item, id); });
}

void CObjectsBox::SetItemNextState(const ObjectId& id)
{
    for (BoxItem& item : m_items) {
        auto* group = dynamic_cast<CSceneGroup*>(item.Item.get());
        if (!group || !HasFullId(item, id) || !item.InventState)
            continue;
        const auto& states = group->GetChilds();
        // Stops one short of the end, so the last state stays and does not wrap to the first.
        // Adding 1 to i also avoids subtracting from the size of an empty list.
        for (size_t i = 0; i + 1 < states.size(); ++i) {
            if (states[i]->GetId() != item.InventState->GetId())
                continue;
            auto* next = dynamic_cast<CSceneObject*>(states[i + 1].get());
            group->SetCurrent(states[i + 1]->GetId(), false, 0.0f, nullptr);
            item.InventState = next;
            // Without this, the state just stored would match on the next turn, and one call would
            // run on to the last state.
            break;
        }
    }
}

void CObjectsBox::SetItemStateById(const ObjectId& id, const ObjectId& stateId)
{
    for (BoxItem& item : m_items) {
        auto* group = dynamic_cast<CSceneGroup*>(item.Item.get());
        if (!group || !HasFullId(item, id))
            continue;
        // Looked up before anything changes: an unknown state id leaves both the group and the
        // item as they were.
        CBaseSceneObject* state = group->GetStateById(stateId);
        if (!state)
            continue;
        group->SetCurrent(stateId, false, 0.0f, nullptr);
        item.InventState = dynamic_cast<CSceneObject*>(state);
    }
}

BoxItem* CObjectsBox::GetObject(unsigned index)
{
    if (index >= m_items.size())
        return nullptr;
    return &*std::next(m_items.begin(), long(index));
}

} // namespace qe
