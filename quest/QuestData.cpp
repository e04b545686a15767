#include "quest/QuestData.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/RewriteDamagedDump.h"
#include "core/files/SafeFileWriter.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/Settings.h"
#include "core/text/ClosestName.h"
#include "core/text/NumberText.h"
#include "quest/QuestImageLayout.h"
#include "quest/Scene.h"
#include "quest/objects/BaseSceneObject.h"
#include "quest/scripts/LevelScripts.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <lua.hpp>

// The image's writer is in QuestImageWriter.cpp, its reader in QuestImageReader.cpp.

namespace qe {

namespace {

// ---- checks of the document ------------------------------------------------------------------

// What the readers of a quest document know besides what the image keeps: the quest tree read by scripts
// (qe.CQuest.Load) takes "ud", "group_id" and "editor_flags" too.
void DeclareQuestAttributes()
{
    static const bool declared = [] {
        kx::core::DeclareAttributes("level", {"id", "s1", "s2"});
        kx::core::DeclareAttributes("scene", {"id", "flags", "script", "size", "offset", "group_id"});
        for (const char* kind : {"object", "group", "area"})
            kx::core::DeclareAttributes(kind,
                                        {"id", "type", "hint", "s1", "s2", "s3", "s4", "object_flags", "editor_flags",
                                         "image_id", "clip_id", "color", "offset", "size", "angle", "use_alpha", "ud"});
        kx::core::DeclareAttributes("point", {"offset"});
        return true;
    }();
    (void)declared;
}

// Reads a quest document as the game will and names each mistake in it once, at its line, while the quest loads:
// a script that does not compile (as the level will compile it), an object of a type no reader knows, an area that
// can never be clicked, an id a scene or a group holds twice, a level id used twice. Otherwise each would show only
// at a click, or never.
class CDocumentCheck {
    using Group = kx::core::CSettingsGroup;
    using Ids = std::map<std::string, const Group*>;
    static bool IsNamed(const Group& g, std::string_view name) { return g.GetId().view() == name; }

public:
    explicit CDocumentCheck(std::string_view file) : m_file(file), m_state(luaL_newstate(), &lua_close) {}

    void Walk(const Group& group, const std::string& level, const std::string& scene)
    {
        const std::string& id = group.GetValue("id");
        if (IsNamed(group, "level")) {
            CheckScripts(group, {"s1", "s2"}, "level", id, {}, {});
            CheckLevelId(group, id);
            CheckIdLength(group, "level", id, {}, {});
            m_mainScene = nullptr;
            Ids sceneIds;
            m_sceneIds = &sceneIds;
            for (const auto& c : group.GetChildren())
                Walk(*c, id, scene);
            m_sceneIds = nullptr;
            return;
        }
        if (IsNamed(group, "scene")) {
            CheckScripts(group, {"script"}, "scene", id, level, {});
            CheckMainScene(group, id, level);
            CheckSceneId(group, id, level);
            CheckIdLength(group, "scene", id, level, {});
            Ids sceneIds;
            m_ids = &sceneIds;
            m_sceneSize = ReadVector(group, "size");
            if (m_sceneSize && (m_sceneSize->X <= 0 || m_sceneSize->Y <= 0))
                m_sceneSize.reset();
            CheckBackdrop(group, level);
            for (const auto& c : group.GetChildren())
                Walk(*c, level, id);
            m_ids = nullptr;
            m_sceneSize.reset();
            return;
        }
        if (IsNamed(group, "object") || IsNamed(group, "group") || IsNamed(group, "area")) {
            const std::string_view kind = group.GetId().view();
            if (!CheckList(group, kind, id, level, scene))
                return;
            CheckScripts(group, {"s1", "s2", "s3", "s4"}, kind, id, level, scene);
            CheckId(group, kind, id, level, scene);
            CheckIdLength(group, kind, id, level, scene);
            if (IsNamed(group, "object"))
                CheckType(group, id, level, scene);
            if (group.GetParent() && IsNamed(*group.GetParent(), "objects")) {
                if (IsNamed(group, "object"))
                    CheckInsideScene(group, id, level, scene);
                CheckNotLargerThanScene(group, kind, id, level, scene);
            }
            if (!IsNamed(group, "area"))
                CheckSize(group, kind, id, level, scene);
            if (IsNamed(group, "area"))
                CheckPoints(group, id, level, scene);
        }
        // A group's states are looked up in their group: their ids are its own, not the scene's.
        Ids groupIds;
        Ids* const outer = IsNamed(group, "group") ? std::exchange(m_ids, &groupIds) : m_ids;
        for (const auto& c : group.GetChildren())
            Walk(*c, level, scene);
        m_ids = outer;
    }

private:
    // "properties/quest.xml, line 12: object "cup" (level "room", scene "room")"
    // "properties/quest.xml, line 9" (the file alone where the tree kept no line).
    std::string FileAndLine(const Group& group) const
    {
        const int line = kx::core::CSettings::LineOf(group);
        return m_file + (line > 0 ? ", line " + std::to_string(line) : std::string());
    }

    std::string Place(const Group& group, std::string_view kind, const std::string& id, std::string_view level,
                      std::string_view scene) const
    {
        return FileAndLine(group) + ": " + DescribeQuestThing(kind, id, level, scene);
    }

    void CheckScripts(const Group& group, std::initializer_list<const char*> names, std::string_view kind,
                      const std::string& id, std::string_view level, std::string_view scene)
    {
        for (const char* name : names) {
            const std::string& text = group.GetValue(name);
            if (text.empty())
                continue;
            // In the words a click's box uses for the same script, so that the two name one mistake alike, and the
            // file's line, which the box (its level maybe read from a binary image) has not.
            const std::string error = CompileErrorOf(m_state.get(), text);
            if (!error.empty())
                KX_LOG("quest", kx::diag::LogWarning, "%s, %s",
                       DescribeQuestScript(FileAndLine(group), kind, id, level, scene, name).c_str(), error.c_str());
        }
    }

    // Scripts look an object up by its id in its scene (a state in its group) and find the first: a second one of
    // the id is out of their reach.
    void CheckId(const Group& group, std::string_view kind, const std::string& id, std::string_view level,
                 std::string_view scene)
    {
        if (id.empty() || !m_ids)
            return;
        const auto [first, added] = m_ids->emplace(id, &group);
        if (!added)
            KX_LOG("quest", kx::diag::LogWarning,
                   "%s: the %s has this id already%s: scripts that look it up find only the first",
                   Place(group, kind, id, level, scene).c_str(),
                   IsNamed(*group.GetParent(), "group") ? "group" : "scene", AtLine(*first->second).c_str());
    }

    // A level's scenes are kept in the reverse of their order in the file, and a look-up finds the first there: the
    // later of two scenes of an id.
    void CheckSceneId(const Group& group, const std::string& id, std::string_view level)
    {
        if (id.empty() || !m_sceneIds)
            return;
        const auto [first, added] = m_sceneIds->emplace(id, &group);
        if (!added)
            KX_LOG("quest", kx::diag::LogWarning,
                   "%s: the level has a scene of this id already%s: a script's GetSceneById finds this one, never the "
                   "first",
                   Place(group, "scene", id, level, {}).c_str(), AtLine(*first->second).c_str());
    }

    // An id is kept in a field of 87 bytes: a longer one is cut there, and a script or the inventory that asks for
    // the whole id finds nothing.
    void CheckIdLength(const Group& group, std::string_view kind, const std::string& id, std::string_view level,
                       std::string_view scene)
    {
        constexpr size_t most = quest_image::IdCapacity - 1;
        if (id.size() <= most)
            return;
        KX_LOG("quest", kx::diag::LogWarning,
               "%s: the id has %zu bytes, over the %zu an id may have: it is cut to \"%.*s\", the id scripts and the "
               "inventory know it by",
               Place(group, kind, id, level, scene).c_str(), id.size(), most, int(most), id.data());
    }

    // A level is asked for by its id, and the first of the id is the one played.
    void CheckLevelId(const Group& group, const std::string& id)
    {
        if (id.empty())
            return;
        const auto [first, added] = m_levelIds.emplace(id, &group);
        if (added)
            return;
        const int line = kx::core::CSettings::LineOf(*first->second);
        KX_LOG("quest", kx::diag::LogWarning, "%s: a second level of this id: it is never played (the first%s is)",
               Place(group, "level", id, {}, {}).c_str(),
               line > 0 ? (", at line " + std::to_string(line) + ",").c_str() : "");
    }

    // " (line 12)", or nothing for a group of no known line.
    static std::string AtLine(const Group& group)
    {
        const int line = kx::core::CSettings::LineOf(group);
        return line > 0 ? " (line " + std::to_string(line) + ")" : std::string();
    }

    void CheckType(const Group& group, const std::string& id, std::string_view level, std::string_view scene)
    {
        static const std::vector<std::string_view> types = {"image", "clip"};
        const std::string& type = group.GetValue("type");
        if (std::find(types.begin(), types.end(), type) != types.end())
            return;
        const std::string_view closest = kx::misc::ClosestName(type, types);
        const std::string said = type.empty() ? "no type" : "unknown type \"" + type + "\"";
        KX_LOG("quest", kx::diag::LogWarning, "%s: %s (%s), the object is left out",
               Place(group, "object", id, level, scene).c_str(), said.c_str(),
               closest.empty() ? "the types: \"image\", \"clip\""
                               : ("closest: \"" + std::string(closest) + "\"").c_str());
    }

    // The level opens with its first main scene: a second one never opens by itself.
    void CheckMainScene(const Group& group, const std::string& id, std::string_view level)
    {
        if (!(kx::misc::ParseLeadingInteger(group.GetValue("flags")) & CScene::FlagMainScene))
            return;
        if (!m_mainScene) {
            m_mainScene = &group;
            return;
        }
        KX_LOG("quest", kx::diag::LogWarning,
               "%s: flags=\"%s\" makes it a second main scene: the level opens with the first%s, \"%s\"",
               Place(group, "scene", id, level, {}).c_str(), group.GetValue("flags").c_str(),
               AtLine(*m_mainScene).c_str(), m_mainScene->GetValue("id").c_str());
    }

    // The image keeps an object list and an area list of a scene: what stands in the other's list is left out.
    bool CheckList(const Group& group, std::string_view kind, const std::string& id, std::string_view level,
                   std::string_view scene)
    {
        const Group* list = group.GetParent();
        if (!list || !(IsNamed(*list, "objects") || IsNamed(*list, "areas")))
            return true;
        const bool inAreas = IsNamed(*list, "areas");
        if (inAreas == IsNamed(group, "area"))
            return true;
        KX_LOG("quest", kx::diag::LogWarning, "%s: stands in <%s>, where %s go: it is left out (write it inside <%s>)",
               Place(group, kind, id, level, scene).c_str(), inAreas ? "areas" : "objects",
               inAreas ? "only areas" : "only objects and groups", inAreas ? "objects" : "areas");
        return false;
    }

    // A negative side turns the picture over on that side; the clicks still find the object. A picture of the scene
    // without a size is drawn 0 by 0: never seen nor clicked (a group's states take their group's).
    void CheckSize(const Group& group, std::string_view kind, const std::string& id, std::string_view level,
                   std::string_view scene)
    {
        const bool inScene = group.GetParent() && IsNamed(*group.GetParent(), "objects");
        if (inScene && IsNamed(group, "object") && group.GetValue("type") == "image" && !group.IsValue("size")) {
            KX_LOG("quest", kx::diag::LogWarning,
                   "%s: no size: it is drawn 0 by 0, never seen nor clicked (size=\"w h\" gives the size it is "
                   "drawn at)",
                   Place(group, kind, id, level, scene).c_str());
            return;
        }
        const auto size = ReadVector(group, "size");
        if (!size || (size->X >= 0 && size->Y >= 0))
            return;
        KX_LOG("quest", kx::diag::LogWarning,
               "%s: size=\"%s\" is negative: the picture is drawn mirrored on that side (a size is two numbers of "
               "0 or more)",
               Place(group, kind, id, level, scene).c_str(), group.GetValue("size").c_str());
    }

    // A click goes to the first object of the scene's list that holds the point: a backdrop there that takes clicks
    // takes them all, and nothing drawn over it is ever found. Said once for the scene.
    void CheckBackdrop(const Group& scene, std::string_view level)
    {
        if (!m_sceneSize)
            return;
        const Group* list = nullptr;
        for (const auto& c : scene.GetChildren())
            if (IsNamed(*c, "objects"))
                list = c.get();
        if (!list || list->GetChildren().size() < 2 || !IsNamed(*list->GetChildren().front(), "object"))
            return;
        const Group& first = *list->GetChildren().front();
        const auto offset = ReadVector(first, "offset");
        const auto size = ReadVector(first, "size");
        if (!offset || !size ||
            (kx::misc::ParseLeadingInteger(first.GetValue("object_flags")) & CBaseSceneObject::ObjectFlagDisable))
            return;
        const kx::misc::Vector<float> room = *m_sceneSize;
        if (offset->X - size->X / 2 > 0 || offset->Y - size->Y / 2 > 0 || offset->X + size->X / 2 < room.X ||
            offset->Y + size->Y / 2 < room.Y)
            return;
        KX_LOG("quest", kx::diag::LogWarning,
               "%s: it covers the whole scene (%gx%g), stands first in its list and takes clicks: every click on the "
               "scene lands on it, none on what is drawn over it (object_flags=\"1\" takes it out of the clicks)",
               Place(first, "object", first.GetValue("id"), level, scene.GetValue("id")).c_str(), room.X, room.Y);
    }

    // A click lands inside an area's outline: two points or fewer enclose nothing.
    void CheckPoints(const Group& group, const std::string& id, std::string_view level, std::string_view scene)
    {
        size_t points = 0;
        for (const auto& c : group.GetChildren())
            points += IsNamed(*c, "point") ? 1 : 0;
        if (points < 3)
            KX_LOG("quest", kx::diag::LogWarning, "%s: %zu point%s, it can never be clicked (an area needs 3 or more)",
                   Place(group, "area", id, level, scene).c_str(), points, points == 1 ? "" : "s");
    }

    // Two numbers "x y" read without a word: a value that is not one is named by the object's own reader.
    static std::optional<kx::misc::Vector<float>> ReadVector(const Group& group, const char* name)
    {
        const std::string& text = group.GetValue(name);
        if (!kx::core::IsVectorText(text))
            return std::nullopt;
        return kx::core::ParseVectorText(text);
    }

    // An object's offset is its centre. One wholly outside its scene is never drawn nor clicked: a level that asks
    // for it to be found never ends.
    void CheckInsideScene(const Group& group, const std::string& id, std::string_view level, std::string_view scene)
    {
        const auto offset = ReadVector(group, "offset");
        if (!m_sceneSize || !offset)
            return;
        const kx::misc::Vector<float> size = ReadVector(group, "size").value_or(kx::misc::Vector<float>{0, 0});
        const kx::misc::Vector<float> room = *m_sceneSize;
        const float halfX = size.X / 2, halfY = size.Y / 2;
        if (offset->X - halfX < room.X && offset->X + halfX > 0 && offset->Y - halfY < room.Y && offset->Y + halfY > 0)
            return;
        KX_LOG("quest", kx::diag::LogWarning,
               "%s: offset=\"%s\" places it outside its scene (%gx%g): it is never seen nor clicked",
               Place(group, "object", id, level, scene).c_str(), group.GetValue("offset").c_str(), room.X, room.Y);
    }

    // The scene widget draws only what lies inside the scene: said here, at the object's line, once for the quest
    // (a level's start comes again at each play).
    void CheckNotLargerThanScene(const Group& group, std::string_view kind, const std::string& id,
                                 std::string_view level, std::string_view scene)
    {
        const auto size = ReadVector(group, "size");
        if (!m_sceneSize || !size)
            return;
        const kx::misc::Vector<float> room = *m_sceneSize;
        if (size->X <= room.X && size->Y <= room.Y)
            return;
        KX_LOG("quest", kx::diag::LogWarning,
               "%s is %gx%g, larger than its scene (%gx%g): only what lies inside the scene is drawn",
               Place(group, kind, id, level, scene).c_str(), size->X, size->Y, room.X, room.Y);
    }

    std::string m_file;
    std::unique_ptr<lua_State, decltype(&lua_close)> m_state;
    // The size of the scene being walked, when it gives one with both sides positive (none else bounds its objects).
    std::optional<kx::misc::Vector<float>> m_sceneSize;
    // The ids of the scene or group being walked (none outside a scene), and of the levels.
    Ids* m_ids = nullptr;
    Ids m_levelIds;
    // The scene ids of the level being walked.
    Ids* m_sceneIds = nullptr;
    // The first main scene of the level being walked.
    const Group* m_mainScene = nullptr;
};

} // namespace

CQuestData& CQuestData::Instance() { return kx::core::TSingleton<CQuestData>::Instance(); }

CQuestData::~CQuestData() { Free(); }

void CQuestData::Free()
{
    m_file.Release();
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_image = nullptr;
    m_size = 0;
    m_built = false;
}

bool CQuestData::SetImage(std::vector<uint8_t> image)
{
    Free();
    if (!Validate(image.data(), image.size())) {
        KX_LOG("quest", kx::diag::LogError, "quest image rejected: damaged or inconsistent");
        return false;
    }
    m_owned = std::move(image);
    m_image = m_owned.data();
    m_size = m_owned.size();
    m_built = true;
    return true;
}

void CQuestData::Load(const std::string& dumpPath, const std::string& xmlPath, kx::core::CSettings::Faults faults)
{
    Free();
    m_xmlLoad = {};
    bool damaged = false;
    if (kx::core::CContentFile file = kx::core::CContentFile::FetchDump(dumpPath, xmlPath, false)) {
        const uint8_t* bytes = file.Data();
        const size_t size = file.Size();
        if (size < 4 || (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24) != Magic) {
            // A script's Load may come at every frame: the box once in a run.
            kx::diag::ShowErrorOnce("Error", "quest.bindump has incompatible version.");
            return;
        }
        if (Validate(bytes, size)) {
            m_image = bytes;
            m_size = size;
            m_built = false;
            m_file = std::move(file);
            return;
        }
        KX_LOG("quest", kx::diag::LogError, "%s is damaged: the quest is built from %s instead", dumpPath.c_str(),
               xmlPath.c_str());
        damaged = true;
    }
    kx::core::CSettings settings;
    settings.LoadXml(xmlPath, faults);
    m_xmlLoad = settings.GetLastLoad();
    const kx::core::CSettingsGroup* document = settings.GetFirstChildRef();
    std::vector<uint8_t> image = document ? Build(*document) : std::vector<uint8_t>();
    if (image.empty() && !document) {
        // Without a document the image holds the magic word alone: no levels.
        image = {uint8_t(Magic), uint8_t(Magic >> 8), uint8_t(Magic >> 16), uint8_t(Magic >> 24)};
    }
    if (document) {
        DeclareQuestAttributes();
        kx::core::ReportUnknownAttributes(*document, xmlPath);
        CDocumentCheck check(xmlPath);
        for (const auto& level : document->GetChildren())
            check.Walk(*level, "", "");
    }
    if (SetImage(std::move(image)) && damaged && document)
        kx::core::RewriteDamagedDump(dumpPath, xmlPath,
                                     std::string_view(reinterpret_cast<const char*>(m_image), m_size), "quest");
}

bool CQuestData::WriteDump(const std::string& path) const
{
    if (!m_image) {
        KX_LOG("quest", kx::diag::LogError, "%s not written: no quest image was built", path.c_str());
        return false;
    }
    if (!m_built) {
        KX_LOG("quest", kx::diag::LogInfo, "%s not written: the quest was read from that image", path.c_str());
        return false;
    }
    return kx::core::WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(m_image), m_size), "quest");
}

} // namespace qe
