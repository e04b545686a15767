/*
 * Holds the options in layers: defaults from the constants, a map with one entry per profile that
 * is read from and written to "options.xml", and the working copy m_options, which is applied to
 * cursor and sound. SelectProfileOptions copies an entry into the working copy, and
 * UpdateLocalSettings copies it back. Save writes the map, not the working copy. The screen mode
 * is common to all profiles and kept apart from them. A saved copy of both the options and the
 * screen mode is what the Restore methods return to.
 */
#include "game/player/options/GameOptions.h"

#include "core/Singleton.h"

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/FileUtils.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "game/Constants.h"
#include "game/player/KeptAside.h"
#include "game/player/SaveNotice.h"
#include "game/player/options/OptionsSoundOutput.h"
#include "gui/Cursor.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace game {

namespace {

using kx::core::CSettingsGroup;

// The value of the first "option" whose "id" is the key, stored only when that option has a "value".
template <class T>
void ReadOption(const CSettingsGroup& group, const char* key, T& out)
{
    if (const CSettingsGroup* option = group.GetChildByAttributeRef("option", "id", key))
        option->ReadValue("value", out);
}

// As ReadOption, into [low, high]: a value outside is cut to the nearer end, and one that is no finite number
// (a hand edit, "nan", "1e39" beyond the float range) is refused, keeping what out held; each with a log line.
template <class T>
void ReadOptionInRange(const CSettingsGroup& group, const char* key, T& out, T low, T high)
{
    const CSettingsGroup* option = group.GetChildByAttributeRef("option", "id", key);
    // A missing option is normal and not logged; out keeps what the caller put there.
    if (!option || !option->IsValue("value"))
        return;
    const std::string& text = option->GetValue("value");
    // Read into a copy, so a value that is refused further down never reaches out.
    T value = out;
    bool number = option->ReadValue("value", value);
    // Needed before the range test: "nan" compares false with both limits and would pass as being
    // inside them. Integers have no such values, so the check is compiled for floating-point types
    // only.
    if constexpr (std::is_floating_point_v<T>)
        number = number && std::isfinite(value);
    if (!number) {
        KX_LOG("app", kx::diag::LogWarning, "option \"%s\" value \"%s\" is not a finite number: kept %g", key,
               text.c_str(), double(out));
        return;
    }
    // With a range of 0 to 1, a value of 1.5 becomes 1 and one of -0.2 becomes 0.
    if (value < low || value > high) {
        const T cut = value < low ? low : high;
        KX_LOG("app", kx::diag::LogWarning, "option \"%s\" value \"%s\" is outside %g..%g: %g used", key, text.c_str(),
               double(low), double(high), double(cut));
        value = cut;
    }
    out = value;
}

// Changes only the fields whose options are present and readable, so out must be filled
// beforehand. ReadTree passes an entry made from the defaults, which then supply whatever the file
// leaves out.
void ReadProfileOptions(const CSettingsGroup& group, CGameOptions::ProfileOptions& out)
{
    using Ranges = CGameOptions::Ranges;
    ReadOptionInRange(group, "brightness", out.brightness, Ranges::MinBrightness, Ranges::MaxBrightness);
    ReadOptionInRange(group, "sound_volume", out.soundVolume, 0.0f, Ranges::MaxVolume);
    ReadOptionInRange(group, "music_volume", out.musicVolume, 0.0f, Ranges::MaxVolume);
    ReadOptionInRange(group, "voice_volume", out.voiceVolume, 0.0f, Ranges::MaxVolume);
    ReadOption(group, "custom_cursors", out.customCursors);
    ReadOptionInRange(group, "dificulty_level", out.dificultyLevel, int(CGameOptions::DificultyLevelNoirmal),
                      int(CGameOptions::DificultyLevelHard));
}

void WriteOption(kx::misc::CXmlElement& parent, const char* id, const char* value)
{
    kx::misc::CXmlElement option(parent, "option");
    option.Attr("id", id);
    option.Attr("value", value);
}

} // namespace

CGameOptions& CGameOptions::Instance()
{
    // The constants have to be available by the time the instance is created, since the defaults
    // are read in the constructor.
    return kx::core::TSingleton<CGameOptions>::Instance([] { return new CGameOptions(GetConstants()); });
}

CGameOptions::CGameOptions(const CSettingsGroup& constants)
{
    const CSettingsGroup& defaults = constants.GetChild("default_options");
    ReadProfileOptions(defaults, m_defaults);
    ReadOption(defaults, "full_screen", m_screenMode.fullScreen);
    ReadOption(defaults, "save_proportions", m_screenMode.saveProportions);
    // Working and saved copies start out equal, so RestoreOptions has something valid to return to
    // before any Load or Save.
    m_options = m_savedOptions = m_defaults;
    m_savedScreenMode = m_screenMode;
}

CGameOptions::ProfileOptions CGameOptions::MakeDefault(const std::u16string& guid) const
{
    ProfileOptions options = m_defaults;
    options.guid = guid;
    return options;
}

void CGameOptions::SetFolder(const std::u16string& folder)
{
    m_folder = folder;
    if (!kx::misc::FileExists(folder))
        kx::misc::CreateDirectoryTree(folder);
}

void CGameOptions::Load()
{
    // Emptied first, so that a load which reads no file does not leave the groups of an earlier
    // document for ReadTree.
    while (!m_tree.GetChildren().empty())
        m_tree.RemoveChild(m_tree.GetChildren().back().get());
    const std::u16string file = kx::misc::AppendPath(m_folder, u"options.xml");
    const std::string path = kx::core::NarrowPath(file);
    std::string bytes;
    // What stands in its place is no first start: the player's options are not there to be read, and the next save
    // puts a file in its place.
    if (const std::string what = kx::core::NotAFile(path); !what.empty())
        KX_LOG("app", kx::diag::LogError, "\"%s\" is %s, not a file: the default options are used", path.c_str(),
               what.c_str());
    // A first start has none yet: the defaults are the options, nothing went wrong.
    else if (!kx::misc::FileExists(file))
        KX_LOG("app", kx::diag::LogInfo, "no \"%s\" yet: the default options are used until the first save",
               path.c_str());
    else if (!kx::core::ReadRegularFile(path, bytes))
        KX_LOG("app", kx::diag::LogError, "\"%s\" cannot be read (%s): the default options are used", path.c_str(),
               std::strerror(errno));
    else if (const std::string problem = m_tree.LoadWrittenXml(bytes, path); !problem.empty()) {
        // Cut short or altered, the file is not what the game wrote: the next save must not take its only copy.
        KeepAside({{path, bytes}}, "is damaged (" + problem + "): the default options are used", kx::diag::LogError);
    }
    // Runs in the failure cases as well: with an empty tree it clears the profile map and leaves
    // the screen mode as it was.
    ReadTree();
}

bool CGameOptions::ReadDocument(const std::string& bytes, std::string_view source)
{
    while (!m_tree.GetChildren().empty())
        m_tree.RemoveChild(m_tree.GetChildren().back().get());
    const bool parsed = m_tree.LoadXmlBuffer(bytes.data(), bytes.size(), source);
    // Runs even when the parsing failed, so the map never keeps the profiles of the document
    // before.
    ReadTree();
    return parsed;
}

void CGameOptions::ReadTree()
{
    const CSettingsGroup& root = m_tree.GetChild("Options");
    // Only the map is rebuilt. m_options keeps its values until SelectProfileOptions copies an
    // entry into it.
    m_profiles.clear();
    for (const auto& child : root.GetChild("Profiles_Options").GetChildren()) {
        if (child->GetId().view() != "profile_options")
            continue;
        const std::u16string guid = kx::misc::Utf8ToWide(child->GetValue("guid"));
        // An entry that is already there is kept, so a second group with the same guid is read
        // over the first. If the first sets brightness and music volume and the second only the
        // music volume, the brightness of the first remains.
        ProfileOptions& entry = m_profiles.try_emplace(guid, MakeDefault(guid)).first->second;
        if (child->IsValue("guid"))
            entry.guid = guid;
        ReadProfileOptions(*child, entry);
    }
    // Without this group the screen mode stays as it is, which at the first load means the
    // defaults from the constants.
    if (const CSettingsGroup* common = root.GetChildRef("Common_Options")) {
        ReadOption(*common, "full_screen", m_screenMode.fullScreen);
        ReadOption(*common, "save_proportions", m_screenMode.saveProportions);
    }
    m_savedScreenMode = m_screenMode;
}

// Edits in m_options that UpdateLocalSettings has not copied into the map become the new restore
// point here, but do not get into the file.
bool CGameOptions::Save()
{
    // What was chosen stays the run's options either way: RestoreOptions goes back to it.
    const bool written = m_folder.empty() ? NothingSaved("the options") : WriteFile();
    m_savedOptions = m_options;
    m_savedScreenMode = m_screenMode;
    return written;
}

bool CGameOptions::WriteFile() const
{
    using kx::misc::BoolToString;
    using kx::misc::FloatToString;
    kx::misc::CXmlWriter writer(true);
    {
        // The block ends the lifetime of every element object before SaveToFile is called, and the
        // inner one ends "Common_Options" before "Profiles_Options" begins.
        kx::misc::CXmlElement root(writer, "Options");
        {
            kx::misc::CXmlElement common(root, "Common_Options");
            WriteOption(common, "full_screen", BoolToString(m_screenMode.fullScreen));
            WriteOption(common, "save_proportions", BoolToString(m_screenMode.saveProportions));
        }
        kx::misc::CXmlElement profiles(root, "Profiles_Options");
        for (const auto& [key, options] : m_profiles) {
            kx::misc::CXmlElement element(profiles, "profile_options");
            element.Attr("guid", options.guid);
            // The ids have to match those in ReadProfileOptions letter for letter,
            // "dificulty_level" included. One that differs would not be found at the next load,
            // and the default would be used in its place.
            WriteOption(element, "sound_volume", FloatToString(options.soundVolume));
            WriteOption(element, "music_volume", FloatToString(options.musicVolume));
            WriteOption(element, "voice_volume", FloatToString(options.voiceVolume));
            WriteOption(element, "brightness", FloatToString(options.brightness));
            WriteOption(element, "custom_cursors", BoolToString(options.customCursors));
            WriteOption(element, "dificulty_level", kx::misc::IntToString(options.dificultyLevel));
        }
    }
    const bool written = writer.SaveToFile(kx::misc::AppendPath(m_folder, u"options.xml"));
    if (!written)
        NoteSaveFailure(kx::core::NarrowPath(m_folder));
    return written;
}

void CGameOptions::SelectProfileOptions(std::u16string guid)
{
    // A guid that is not in the map gets an entry with the defaults, so UpdateLocalSettings finds
    // it later and the next Save writes it. m_options is a copy: changing it leaves the entry
    // alone.
    m_options = m_profiles.try_emplace(guid, MakeDefault(guid)).first->second;
    // Moves the restore point along, so RestoreOptions cannot bring back the options of the
    // profile selected before.
    m_savedOptions = m_options;
    ApplyOptionsChanges();
    ApplyMusicChanges();
}

void CGameOptions::UpdateLocalSettings()
{
    // An empty guid means that the working copy belongs to no profile, so there is no entry to
    // update.
    if (m_options.guid.empty())
        return;
    // Looked up without inserting: a profile that is not in the map is not added by a working copy
    // left over from it.
    const auto it = m_profiles.find(m_options.guid);
    if (it != m_profiles.end())
        it->second = m_options;
}

bool CGameOptions::RestoreOptions()
{
    // The volumes go back in m_options only; they reach the sound output with the next
    // ApplyMusicChanges.
    m_options = m_savedOptions;
    m_screenMode = m_savedScreenMode;
    return ApplyOptionsChanges();
}

bool CGameOptions::RestoreResolution()
{
    // Takes back the screen mode alone; other unsaved changes in m_options stay, unlike in
    // RestoreOptions.
    m_screenMode = m_savedScreenMode;
    return ApplyOptionsChanges();
}

bool CGameOptions::Finite(const char* name, float value)
{
    if (std::isfinite(value))
        return true;
    // Not a number or an infinity would reach the mixer and be written back into "options.xml".
    KX_LOG("app", kx::diag::LogWarning, "CGameOptions::Set%s: %g refused, the value stays", name, double(value));
    return false;
}

bool CGameOptions::SetScreenMode(const ScreenModeInfo& mode)
{
    // Only records the wish, with the restore point unchanged; the screen itself changes in
    // ApplyOptionsChanges.
    m_screenMode = mode;
    return true;
}

bool CGameOptions::ApplyOptionsChanges()
{
    kx::core::CApplication* app = kx::core::CApplication::Instance();
    if (!app) {
        KX_LOG("app", kx::diag::LogWarning, "CGameOptions::ApplyOptionsChanges: no application");
        return false;
    }
    // Windowed mode always takes the size given at start-up, never the one in the screen mode record.
    kx::core::CRendererPort& renderer = app->GetRenderer();
    // Joins the mode asked for with the size and mode the renderer reports at this moment.
    // Comparing both parts notices a new request as well as a renderer that has changed since:
    // with the same request, a width gone from 1024 to 800 counts as different.
    const auto now = [&](bool fullScreen, bool bpp32) {
        return AppliedMode{fullScreen,
                           bpp32,
                           m_windowedWidth,
                           m_windowedHeight,
                           renderer.GetWidth(),
                           renderer.GetHeight(),
                           renderer.IsFullscreen()};
    };
    // When nothing differs the switch is skipped and the method returns true, as the mode is
    // already in force.
    const bool same = m_applied && *m_applied == now(m_screenMode.fullScreen, m_screenMode.bpp32);
    bool changed = true;
    if (!same) {
        const bool fullScreen = m_screenMode.fullScreen, bpp32 = m_screenMode.bpp32;
        changed = fullScreen ? app->ChangeScreenMode(true, bpp32, 0, 0)
                             : app->ChangeScreenMode(false, bpp32, m_windowedWidth, m_windowedHeight);
        // Taken after the switch, so it records the size the renderer ended up with. A failed
        // switch clears the record, which makes the next call try again.
        m_applied = changed ? std::optional<AppliedMode>(now(fullScreen, bpp32)) : std::nullopt;
    }
    renderer.SetKeepAspect(m_screenMode.saveProportions);
    // Read back from the renderer, so the options show the mode really in use. If full screen was
    // asked for and the renderer stayed windowed, this becomes false, and a following Save writes
    // false.
    m_screenMode.fullScreen = renderer.IsFullscreen();
    m_screenMode.saveProportions = renderer.GetKeepAspect();
    kx::gui::CCursor::Instance().EnableCustomCursors(m_options.customCursors);
    return changed;
}

void CGameOptions::ApplyMusicChanges()
{
    // Without a sound output the volumes simply wait in m_options for a later call.
    if (!m_soundOutput)
        return;
    // The music volume goes to the tracks and to the "music" group alike. Video has no option of
    // its own and follows the sound volume.
    m_soundOutput->SetTracksVolume(m_options.musicVolume);
    m_soundOutput->SetGroupVolume("music", m_options.musicVolume);
    m_soundOutput->SetGroupVolume("sound", m_options.soundVolume);
    m_soundOutput->SetVideoVolume(m_options.soundVolume);
    m_soundOutput->SetGroupVolume("voice", m_options.voiceVolume);
}

} // namespace game
