#pragma once
// A scene thing made of alternative states (a drawer closed and open): switches the shown state by hiding the
// others, with optional cross-fades, draws the shown ones (the first on top) and passes its scene on.

#include "quest/objects/BaseSceneObject.h"

#include <vector>

namespace kx::core {
class CGroupTimer;
}

namespace qe {

class CSceneGroup : public CBaseSceneObject {
public:
    using Children = std::vector<CBaseSceneObjectPtrT>;

    CSceneGroup() = default;
    CSceneGroup(const CSceneGroup& other);
    ~CSceneGroup() override;

    kx::misc::Vector<float> GetPos() const override;
    void Update() override;
    void DoDrawGame(kx::graphics::CRenderer* renderer) const override;
    void SetParentScene(CScene* scene) override;
    int GetType() const override { return GroupType; }
    void Save(kx::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(const kx::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() const override { return new CSceneGroup(*this); }

    // The caller links the child back (SetParentGroup).
    void InsertChild(CBaseSceneObjectPtrT child, CBaseSceneObject* after);
    void RemoveChild(CBaseSceneObject& child);
    unsigned EnumChilds() const { return unsigned(m_children.size()); }
    const Children& GetChilds() const { return m_children; }
    CBaseSceneObject* GetStateById(const ObjectId& id) const;
    bool FindState(const ObjectId& id) const { return GetStateById(id) != nullptr; }
    bool IsCurrent(const ObjectId& id) const;
    const ObjectId& GetFirstVisibleState() const;
    void SetCurrentByNumber(int number);
    // time above 0.01 fades: the new state in, the shown ones out, on timer; fullFirst holds the first effect made
    // (children are visited from the last) at full opacity.
    void SetCurrent(const ObjectId& id, bool fullFirst, float time, kx::core::CGroupTimer* timer);

private:
    Children m_children;
};

using CSceneGroupPtrT = boost::intrusive_ptr<CSceneGroup>;

} // namespace qe
