#include "quest/QuestData.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/SafeFile.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/Settings.h"
#include "quest/scripts/LevelScripts.h"

#include <memory>
#include <string_view>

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

// Compiles each script of the quest's levels, scenes and objects, so that a syntax error is named with its object and
// file when the quest loads instead of at the first click, in the words the click's box uses for it.
class CScriptCheck {
    using Group = kx::core::CSettingsGroup;
    static bool IsNamed(const Group& g, std::string_view name) { return g.GetId().view() == name; }

public:
    explicit CScriptCheck(std::string_view file) : m_file(file), m_state(luaL_newstate(), &lua_close) {}

    void Walk(const Group& group, const std::string& level, const std::string& scene)
    {
        const std::string& id = group.GetValue("id");
        if (IsNamed(group, "level")) {
            Check(group, {"s1", "s2"}, "level", id, {}, {});
            for (const auto& c : group.GetChildren())
                Walk(*c, id, scene);
            return;
        }
        if (IsNamed(group, "scene")) {
            Check(group, {"script"}, "scene", id, level, {});
            for (const auto& c : group.GetChildren())
                Walk(*c, level, id);
            return;
        }
        if (IsNamed(group, "object") || IsNamed(group, "group") || IsNamed(group, "area"))
            Check(group, {"s1", "s2", "s3", "s4"}, group.GetId().view(), id, level, scene);
        for (const auto& c : group.GetChildren())
            Walk(*c, level, scene);
    }

private:
    void Check(const Group& group, std::initializer_list<const char*> names, std::string_view kind,
               const std::string& id, std::string_view level, std::string_view scene)
    {
        for (const char* name : names) {
            const std::string& text = group.GetValue(name);
            if (text.empty())
                continue;
            const std::string error = CompileErrorOf(m_state.get(), text);
            if (!error.empty())
                KX_LOG("quest", kx::diag::LogWarning, "%s, %s",
                       DescribeQuestScript(m_file, kind, id, level, scene, name).c_str(), error.c_str());
        }
    }

    std::string m_file;
    std::unique_ptr<lua_State, decltype(&lua_close)> m_state;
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

void CQuestData::Load(const std::string& dumpPath, const std::string& xmlPath)
{
    Free();
    m_xmlLoad = {};
    bool damaged = false;
    if (kx::core::CContentFile file = kx::core::CContentFile::FetchDump(dumpPath, xmlPath, false)) {
        const uint8_t* bytes = file.Data();
        const size_t size = file.Size();
        if (size < 4 || (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24) != Magic) {
            kx::diag::ShowA("Error", "quest.bindump has incompatible version.");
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
    settings.LoadXml(xmlPath);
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
        CScriptCheck check(xmlPath);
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
