#pragma once
// The player's inventory: the taken objects in display order, each with the state the inventory shows.

#include "quest/objects/SceneObject.h"

#include <list>
#include <utility>

namespace qe {

// Scripts keep items that a removal or a cleared box frees: items are live objects.
struct BoxItem : kx::misc::CLiveObject {
    BoxItem(CBaseSceneObjectPtrT item, CSceneObjectPtrT state) : Item(std::move(item)), InventState(std::move(state)) {}
    CBaseSceneObjectPtrT Item;
    CSceneObjectPtrT InventState;
};

class CObjectsBox : public kx::misc::CRefCountedObj {
public:
    using ObjectsList = std::list<BoxItem>;

    // Directly behind the item holding after; at the front when none does (after null included).
    void InsertObject(CBaseSceneObjectPtrT object, CBaseSceneObject* after);
    // Items are matched by the full id of their object.
    void RemoveObject(const ObjectId& id);
    bool FindObjectInBox(const ObjectId& id) const;
    void SetItemNextState(const ObjectId& id);
    void SetItemStateById(const ObjectId& id, const ObjectId& stateId);
    unsigned EnumObjects() const { return unsigned(m_items.size()); }
    BoxItem* GetObject(unsigned index);
    ObjectsList& GetObjects() { return m_items; }
    const ObjectsList& GetObjects() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    ObjectsList m_items;
};

using CObjectsBoxPtrT = boost::intrusive_ptr<CObjectsBox>;

// The state an inventory shows of an object: of a group the state "__inv", else "__cur", else the first shown,
// else the first (null without states); any other object itself.
CSceneObject* FindObjectInventCondition(CBaseSceneObject* object);

} // namespace qe
