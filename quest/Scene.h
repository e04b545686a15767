#pragma once
// One picture of a level: its objects in drawing order, its clickable areas, and the flattened list of what can be
// clicked (plain objects and the states of groups) that the scene widget hit-tests. Reads and writes its part of
// the quest document.

#include "core/lifetime/LivePtr.h"
#include "quest/objects/BaseSceneObject.h"

#include <list>

namespace qe {

class CLevel;

class CScene : public CTreeNode {
public:
    using ObjectList = std::list<CBaseSceneObjectPtrT>;
    enum Flags : int { FlagMainScene = 1, FlagSceneInNewWindow = 2 };

    explicit CScene(const ObjectId& id = {}) : m_id(id) {}
    CScene(const CScene& other);
    CScene& operator=(const CScene&) = delete;
    ~CScene() override;

    bool IsSelected() const override { return false; }
    void SetSelected(bool) override {}
    virtual void RemoveObject(CBaseSceneObject& object);
    virtual void InsertObject(CBaseSceneObjectPtrT object, CBaseSceneObject* after);
    virtual void RemoveArea(CBaseSceneObject& area);
    virtual void InsertArea(CBaseSceneObjectPtrT area, CBaseSceneObject* after);

    const ObjectId& GetId() const { return m_id; }
    void SetId(const ObjectId& id) { m_id = id; }
    kx::misc::Vector<float> GetSize() const { return m_size; }
    void SetSize(const kx::misc::Vector<float>& size) { m_size = size; }
    kx::misc::Vector<float> GetOffset() const { return m_offset; }
    void SetOffset(const kx::misc::Vector<float>& offset) { m_offset = offset; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    void RaiseFlag(int flags);
    void ClearFlag(int flags);
    bool ReadFlag(int flags) const { return (m_flags & flags) > 0; }
    std::string GetScript() const { return m_script; }
    void SetScript(const std::string& script) { m_script = script; }
    const ObjectId& GetGroupId() const { return m_groupId; }
    void SetGroupId(const ObjectId& id) { m_groupId = id; }
    CLevel* GetParentLevel() const;
    void SetParentLevel(CLevel* level);

    unsigned EnumObjects() const { return unsigned(m_objects.size()); }
    unsigned EnumAreas() const { return unsigned(m_areas.size()); }
    unsigned EnumChilds() const { return unsigned(m_childs.size()); }
    const ObjectList& GetObjects() const { return m_objects; }
    const ObjectList& GetAreas() const { return m_areas; }
    const ObjectList& GetChilds() const { return m_childs; }

    CBaseSceneObject* FindObjectById(const ObjectId& id, bool inGroups, bool withRemoved) const;
    CBaseSceneObject* IsContentObject(const ObjectId& id) const;
    CBaseSceneObject* IsContentArea(const ObjectId& id) const;
    // The piece of this scene drawn above object that hides it at point: a shown object that takes no click, drawn
    // at full strength (not fading), that hides what lies beneath at the point (IsCovering). Null when none does, or
    // when object is not among the scene's.
    CBaseSceneObject* CoverAt(const CBaseSceneObject* object, const kx::misc::Vector<float>& point) const;
    void UpdateTotalChildList();
    void Update();
    void DrawGame(kx::graphics::CRenderer* renderer) const;
    void Draw(kx::graphics::CRenderer* renderer) const;
    void DrawInEditor(kx::graphics::CRenderer* renderer) const;
    // A deep copy: new objects and areas (parented to the copy), the same parent level.
    CScene* Clone() const;
    void RunSceneScript();

    void Load(const kx::core::CSettingsGroup* scene, bool stateOnly);
    void Save(kx::misc::CXmlElement& element, bool stateOnly);

private:
    ObjectList m_objects;
    ObjectList m_areas;
    ObjectList m_childs;
    ObjectId m_id;
    kx::misc::Vector<float> m_size;
    kx::misc::Vector<float> m_offset;
    int m_flags = 0;
    std::string m_script;
    ObjectId m_groupId;
    // Scripts may name any level, also one that does not list this scene and that they then let go; a copy
    // keeps the level of its original without being listed there either.
    kx::misc::CLivePtr<CLevel> m_parentLevel;
};

using CScenePtrT = boost::intrusive_ptr<CScene>;

// Behind the entry holding after, or at the front when no entry does: the insertion rule of every quest list.
template <class List, class Ptr, class T>
void InsertAfter(List& list, Ptr item, const T* after)
{
    auto it = list.begin();
    for (; it != list.end(); ++it)
        if (after && it->get() == after)
            break;
    if (it == list.end())
        list.push_front(std::move(item));
    else
        list.insert(std::next(it), std::move(item));
}

} // namespace qe
