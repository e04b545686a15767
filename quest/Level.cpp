/*
 * Keeps the scenes of one level and follows the mouse over their objects. The level holds its
 * scenes by counted pointers, while the link from a scene back to its level is set on loading,
 * inserting and cloning and undone when the scene leaves. UpdateFocusedObject runs the leave and
 * enter scripts, lets Lua choose the pointer and hands the hint to the game cursor. The methods
 * that take scenes or objects away also drop a focus that would go with them.
 */
#include "quest/Level.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlElement.h"
#include "gui/Cursor.h"
#include "quest/Cursor.h"
#include "quest/QuestData.h"
#include "quest/objects/ImageObject.h"
#include "quest/objects/SceneGroup.h"
#include "quest/scripts/LevelScripts.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qe {

namespace {
// A scene kept by a scene widget or a script outlives its level: it must not point at it.
void Unlink(const CScenePtrT& scene, const CLevel* level)
{
    // A level made by the copy constructor shares scenes that still name the source level. Without
    // this test, destroying the copy would cut them from a level that goes on listing them.
    if (scene->GetParentLevel() == level)
        scene->SetParentLevel(nullptr);
}
} // namespace

CLevel::CLevel(const CLevel& other)
    : CTreeNode(other), m_scenes(other.m_scenes), m_id(other.m_id), m_scripts(other.m_scripts),
      m_focused(other.m_focused), m_showAreas(other.m_showAreas)
{
}

CLevel::~CLevel()
{
    for (const CScenePtrT& s : m_scenes)
        Unlink(s, this);
}

void CLevel::RemoveScene(CScene& scene)
{
    // Focus inside a scene that goes would outlive what the player sees.
    if (m_focused && m_focused->GetParentScene() == &scene)
        m_focused.reset();
    m_scenes.remove_if([&](const CScenePtrT& p) {
        if (p.get() != &scene)
            return false;
        // Done while the list still holds the scene: its reference may be the last, so the
        // caller's scene can be gone when RemoveScene returns.
        Unlink(p, this);
        return true;
    });
}

void CLevel::InsertScene(CScenePtrT scene, CScene* after)
{
    if (!scene)
        return;
    // Must come before the move below, which leaves this pointer empty.
    scene->SetParentLevel(this);
    InsertAfter(m_scenes, std::move(scene), after);
}

CScene* CLevel::GetSceneById(const ObjectId& id) const
{
    for (const CScenePtrT& s : m_scenes)
        if (s->GetId() == id)
            return s.get();
    return nullptr;
}

void CLevel::ClearObjectsList()
{
    m_focused.reset();
    for (const CScenePtrT& s : m_scenes)
        Unlink(s, this);
    m_scenes.clear();
}

void CLevel::UpdateLinks()
{
    // Takes over scenes shared through the copy constructor, which still name the source level
    // until this runs.
    for (const CScenePtrT& s : m_scenes)
        s->SetParentLevel(this);
}

CLevel* CLevel::Clone() const
{
    // The caller owns the result. Scenes are cloned, not shared, so each clone is linked to the
    // new level here.
    auto* copy = new CLevel();
    copy->m_id = m_id;
    copy->m_scripts = m_scripts;
    copy->m_focused = m_focused;
    copy->m_showAreas = m_showAreas;
    for (const CScenePtrT& s : m_scenes) {
        CScenePtrT c(s->Clone());
        c->SetParentLevel(copy);
        copy->m_scenes.push_back(c);
    }
    return copy;
}

const std::string& CLevel::GetLuaScript(int index) const
{
    // Static, so that the reference returned for an index other than 0 or 1 outlives the call.
    static const std::string empty;
    return index >= 0 && index < ScriptCount ? m_scripts[size_t(index)] : empty;
}

void CLevel::SetLuaScript(const std::string& text, int index)
{
    if (index >= 0 && index < ScriptCount)
        m_scripts[size_t(index)] = text;
}

void CLevel::RunLevelScript()
{
    RunLevelChunk("quest.runlevelscript", m_scripts[ScriptLevel],
                  DescribeQuestScript(CQuestData::XmlPath, "level", m_id.view(), {}, {}, "s1"));
}

void CLevel::RunStartLevelScript()
{
    RunLevelChunk("quest.on_box_take", m_scripts[ScriptStart],
                  DescribeQuestScript(CQuestData::XmlPath, "level", m_id.view(), {}, {}, "s2"));
}

namespace {

void ShowHint(CBaseSceneObject* object, bool show)
{
    if (!object) {
        CCursor::Instance()->SetHintText(std::u16string(), false);
        return;
    }
    // The object's own hint wins; a group's hint serves its members without one. A cup with an
    // empty hint in a group with the hint "Dishes" shows "Dishes".
    std::u16string hint = object->GetHint();
    if (hint.empty() && object->GetParentGroup())
        hint = object->GetParentGroup()->GetHint();
    CCursor::Instance()->SetHintText(hint, show);
}

} // namespace

// Moving from a cup to a lamp runs the cup's leave script, the lamp's enter script and
// SetGameCursor, then shows the lamp's hint. Moving from the cup to nothing runs its leave script
// and DropGameCursor, then clears the hint.
void CLevel::UpdateFocusedObject(CBaseSceneObject* object)
{
    kx::lua::CLua* lua = kx::lua::CLua::GetLua(LevelLuaName);
    kx::gui::CCursor& pointer = kx::gui::CCursor::Instance();
    if (object == m_focused.get()) {
        // Each move gives the pointer its plain look again: the look the game chose for the thing it rests on
        // stays while it rests there.
        if (object)
            pointer.SetCursorType(m_focusedCursor);
        return;
    }
    bool drop = false;
    // Kept alive through the leave script, which may remove it.
    const CBaseSceneObjectPtrT previous = m_focused;
    if (previous) {
        RunHoverScript(previous.get(), CBaseSceneObject::ScriptMouseLeave);
        drop = true;
    }
    // Changed between the two scripts: the leave script still finds the old object through
    // GetFocusedObject, the enter script already finds the new one.
    m_focused = object;
    if (object) {
        RunHoverScript(object, CBaseSceneObject::ScriptMouseEnter);
        CBaseSceneObject* shown = object->GetParentGroup() ? object->GetParentGroup() : object;
        if (lua && !IsEntryPointMissing(*lua, "cursor_lua_widget.SetGameCursor")) {
            const std::string fullId = shown->GetFullId();
            kxbind::CallLuaFunction<void>(*lua, "cursor_lua_widget.SetGameCursor", fullId.c_str());
        }
        // Read after the enter script and SetGameCursor, so that it holds their choice; later
        // calls with the same object restore it.
        m_focusedCursor = pointer.GetCursor();
        drop = false;
    }
    if (drop && lua && !IsEntryPointMissing(*lua, "cursor_lua_widget.DropGameCursor"))
        kxbind::CallLuaFunction<void>(*lua, "cursor_lua_widget.DropGameCursor");
    ShowHint(object, true);
}

void CLevel::UpdateHint(CBaseSceneObject* object)
{
    // A changed hint reaches the cursor only while the pointer rests on that object; otherwise it
    // would replace the hint of another.
    if (object && object == m_focused.get())
        ShowHint(object, false);
}

CBaseSceneObject* CLevel::FindObjectById(const ObjectId& sceneId, const ObjectId& objectId, bool inGroups,
                                         bool withRemoved) const
{
    CScene* scene = GetSceneById(sceneId);
    if (!scene) {
        char text[160];
        std::snprintf(text, sizeof text, "Scene \"%s\" not found on level", sceneId.c_str());
        kx::diag::ShowErrorOnce("Error", text);
        return nullptr;
    }
    return scene->FindObjectById(objectId, inGroups, withRemoved);
}

void CLevel::RemoveObject(const ObjectId& id)
{
    CScene* scene = nullptr;
    CBaseSceneObjectPtrT match;
    // The search runs through all scenes without stopping, so of several objects with this id the
    // last one met is removed. The counted pointer keeps it alive through the removal.
    for (const CScenePtrT& s : m_scenes)
        for (const CBaseSceneObjectPtrT& o : s->GetObjects())
            if (o->GetId() == id) {
                scene = s.get();
                match = o;
            }
    if (!match)
        return;
    // Removing a group also ends the focus on one of its members. No leave script runs here, so
    // the hint is cleared directly.
    if (m_focused && (m_focused == match || m_focused->GetParentGroup() == match.get())) {
        m_focused.reset();
        ShowHint(nullptr, false);
    }
    scene->RemoveObject(*match);
    scene->UpdateTotalChildList();
}

void CLevel::Load(const kx::core::CSettingsGroup* level, bool stateOnly)
{
    if (!level)
        return;
    m_id = ObjectId(std::string_view(level->GetValue("id")));
    // With stateOnly the scripts stay as they are, while the id is still read and scenes are added
    // behind those already held.
    if (!stateOnly) {
        m_scripts[ScriptLevel] = kx::misc::Utf8ToAnsi(level->GetValue("s1"));
        m_scripts[ScriptStart] = kx::misc::Utf8ToAnsi(level->GetValue("s2"));
    }
    for (const kx::core::CSettingsGroup* s = level->GetChildRef("scene", true); s; s = s->GetNextSiblingRef()) {
        CScenePtrT scene(new CScene());
        scene->Load(s, stateOnly);
        scene->SetParentLevel(this);
        m_scenes.push_back(scene);
    }
}

void CLevel::Save(kx::misc::CXmlElement& parent, bool stateOnly)
{
    kx::misc::CXmlElement element(parent, "level");
    element.Attr("id", kx::misc::EscapeXml(m_id.view()).c_str());
    // Must match the condition in Load: a state-only document carries no scripts, and a full one
    // without them would load with empty scripts.
    if (!stateOnly) {
        element.Attr("s1", kx::misc::EscapeXmlA(m_scripts[ScriptLevel]).c_str());
        element.Attr("s2", kx::misc::EscapeXmlA(m_scripts[ScriptStart]).c_str());
    }
    for (const CScenePtrT& s : m_scenes) {
        kx::misc::CXmlElement scene(element, "scene");
        s->Save(scene, stateOnly);
    }
}

void CLevel::ReportMissingImages() const
{
    // Image ids in the order first met, each with the objects that use it.
    std::vector<std::pair<std::string, std::string>> missing;
    for (const CScenePtrT& scene : m_scenes)
        for (const CBaseSceneObjectPtrT& child : scene->GetChilds()) {
            const auto* image = dynamic_cast<const CImageObject*>(child.get());
            if (!image || !image->IsTextureMissing())
                continue;
            const std::string id(image->GetRequestedTextureId().view());
            auto it = std::find_if(missing.begin(), missing.end(), [&](const auto& m) { return m.first == id; });
            // The new entry starts with an empty list, which tells the next statement to leave out
            // the comma. Two users give: "cup" (scene "room"), "mug" (scene "room").
            if (it == missing.end())
                it = missing.insert(missing.end(), {id, std::string()});
            it->second += std::string(it->second.empty() ? "" : ", ") + "\"" + child->GetId().c_str() + "\" (scene \"" +
                          scene->GetId().c_str() + "\")";
        }
    // A level starts again at each play: what it cannot show is said at its first start.
    for (const auto& [image, objects] : missing) {
        const std::string line = "level \"" + std::string(m_id.c_str()) + "\": image \"" + image +
                                 "\" cannot be shown (not declared in properties/resources.xml, or its file did not "
                                 "load): used by the objects " +
                                 objects + " of " + CQuestData::XmlPath;
        if (kx::diag::AdmitReport("quest", line, kx::diag::Repeats::Silent))
            KX_LOG("quest", kx::diag::LogWarning, "%s", line.c_str());
    }
}

} // namespace qe
