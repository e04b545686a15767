#pragma once
// One level of the quest: its scenes, the level and start scripts, the object the mouse rests on (whose enter and
// leave scripts run as the focus moves, and whose hint the game cursor shows) and whether areas are drawn.

#include "quest/Scene.h"

#include <array>
#include <list>

namespace qe {

class CLevel : public CTreeNode {
public:
    using SceneList = std::list<CScenePtrT>;
    enum Scripts : int { ScriptLevel = 0, ScriptStart = 1, ScriptCount = 2 };

    CLevel() = default;
    ~CLevel() override;
    // Shares the scenes of the level it copies (each held once more; they keep their parent level) and copies every
    // other field. Clone makes a level of its own.
    CLevel(const CLevel& other);
    CLevel& operator=(const CLevel&) = delete;

    bool IsSelected() const override { return false; }
    void SetSelected(bool) override {}
    virtual void RemoveScene(CScene& scene);
    virtual void InsertScene(CScenePtrT scene, CScene* after);

    const ObjectId& GetId() const { return m_id; }
    void SetId(const ObjectId& id) { m_id = id; }
    CScene* GetSceneById(const ObjectId& id) const;
    unsigned EnumScenes() const { return unsigned(m_scenes.size()); }
    const SceneList& GetScenes() const { return m_scenes; }
    void ClearObjectsList();
    void UpdateLinks();
    CLevel* Clone() const;
    const std::string& GetLuaScript(int index) const;
    void SetLuaScript(const std::string& text, int index);
    void RunLevelScript();
    void RunStartLevelScript();
    void SetShowChildSceneAreas(bool show) { m_showAreas = show; }
    bool GetShowChildSceneAreas() const { return m_showAreas; }

    CBaseSceneObject* GetFocusedObject() const { return m_focused.get(); }
    void UpdateFocusedObject(CBaseSceneObject* object);
    void UpdateHint(CBaseSceneObject* object);
    CBaseSceneObject* FindObjectById(const ObjectId& sceneId, const ObjectId& objectId, bool inGroups,
                                     bool withRemoved) const;
    void RemoveObject(const ObjectId& id);
    // One warning per image id that gives its objects nothing to draw (not declared, or its file did not load),
    // naming every object of the level that uses it; for the level's start.
    void ReportMissingImages() const;

    void Load(const kx::core::CSettingsGroup* level, bool stateOnly);
    void Save(kx::misc::CXmlElement& parent, bool stateOnly);

private:
    SceneList m_scenes;
    ObjectId m_id;
    std::array<std::string, ScriptCount> m_scripts;
    // Held, not borrowed: a script may drop the object's scene while the pointer rests on it.
    CBaseSceneObjectPtrT m_focused;
    // The pointer's look the game chose as the focus came (cursor_lua_widget.SetGameCursor).
    int32_t m_focusedCursor = 0;
    bool m_showAreas = true;
};

using CLevelPtrT = boost::intrusive_ptr<CLevel>;

} // namespace qe
