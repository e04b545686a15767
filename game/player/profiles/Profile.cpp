/*
 * Keeps one player's progress in memory, names and checksums the save file that goes with it, and
 * turns the profile into XML and back. Two records, base and bonus, hold the step and checksum of
 * each save type, and m_saveGameType picks the one that the file name and checksum methods work
 * on. The checksum has to be taken after the save file is written and before SaveXml, or the
 * stored value describes an older file. LoadXml fills a profile that already exists, so a guid
 * made by the constructor stays where the document gives none.
 */
#include "game/player/profiles/Profile.h"

#include "core/diag/Logger.h"
#include "core/files/FileUtils.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "core/xml/XmlElement.h"
#include "game/player/profiles/ProfileManager.h"
#include "game/player/profiles/ProfileNames.h"

namespace game {

namespace {

using kx::misc::IntToString;

// Tests whether the value exists, not whether it has text: an empty game guid replaces the old
// one, and LoadXml then makes a new one.
void ReadWide(const kx::core::CSettingsGroup& node, const char* name, std::u16string& out)
{
    if (node.IsValue(name))
        out = ReadScriptWide(node, name);
}

// An empty value leaves out as it was, so a profile can keep the guid its constructor made.
void ReadNonEmptyWide(const kx::core::CSettingsGroup& node, const char* name, std::u16string& out)
{
    if (!node.GetValue(name).empty())
        out = ReadScriptWide(node, name);
}

// Reads through a local so that out changes only when a number was read; otherwise a fresh record
// keeps its -1.
void ReadChecksum(const kx::core::CSettingsGroup& node, int32_t& out)
{
    int value = 0;
    if (node.ReadValue("save_game_CRC", value))
        out = value;
}

} // namespace

namespace {
std::u16string NewGuid() { return kx::misc::ToWide(kx::misc::CreateGuidString()); }
} // namespace

// The record table keys its entries by the game guid: each player needs one of their own from the start.
CProfile::CProfile(const std::u16string& name) : m_name(name), m_guid(NewGuid()), m_gameGuid(NewGuid()) {}

// m_saveGameType indexes the two elements of m_records, so numbers other than 0 and 1 have to stop
// here. After a refusal the earlier type stays selected.
void CProfile::SetSaveGameType(SaveGameType type)
{
    if (type != SaveGameTypeBase && type != SaveGameTypeBonus) {
        KX_LOG("app", kx::diag::LogWarning, "CProfile::SetSaveGameType: no save game type %d", int(type));
        return;
    }
    m_saveGameType = type;
    // SaveXml writes the bonus record only when it is marked used, while the base record is
    // written regardless and needs no mark.
    if (type != SaveGameTypeBase)
        m_records[type].used = true;
}

std::u16string CProfile::GetSaveFileName() const
{
    return GetSaveFileName(CProfileManager::Instance().GetSavesFolder());
}

std::u16string CProfile::GetSaveFileName(const std::u16string& folder) const
{
    // Guids read from files are checked at load; this keeps any other way in from naming a path. A profile
    // without a game guid names the file ".sav" in the folder.
    if (!m_guid.empty() && !IsSafeGuid(m_guid))
        return {};
    // For a guid G the base type gives "G.sav" and the bonus type "G_bonus.sav", so a player's two
    // saves can lie side by side.
    return kx::misc::AppendPath(folder, m_guid + (m_saveGameType == SaveGameTypeBonus ? u"_bonus.sav" : u".sav"));
}

// A profile without a usable file name counts as 0xFFFFFFFF, which is -1 as int32_t, the value a
// record starts with. It therefore matches until some other checksum is stored.
bool CProfile::CheckSaveFileCRC() const
{
    const std::u16string file = GetSaveFileName();
    const uint32_t crc = file.empty() ? 0xFFFFFFFFu : kx::misc::CalcFileCRC(file);
    return int32_t(crc) == Record().saveGameCRC;
}

void CProfile::UpdateSaveFileCRC()
{
    const std::u16string file = GetSaveFileName();
    Record().saveGameCRC = int32_t(file.empty() ? 0xFFFFFFFFu : kx::misc::CalcFileCRC(file));
}

// An unset variable reads as 0 and is not added to the map, so asking for it does not change what
// SaveXml writes. Callers cannot tell it from one set to 0.
int CProfile::GetVariableValue(const std::string& name) const
{
    const auto it = m_variables.find(name);
    return it == m_variables.end() ? 0 : it->second;
}

// The base record goes into the element's own attributes and the bonus record into a child.
// LoadXml reads the same names, so the two must change together. The selected save type is not
// written.
void CProfile::SaveXml(kx::misc::CXmlElement& element) const
{
    const SaveGameRecord& base = m_records[SaveGameTypeBase];
    WriteScriptWide(element, "name", m_name);
    element.Attr("guid", m_guid);
    element.Attr("save_game_CRC", IntToString(base.saveGameCRC));
    WriteScriptWide(element, "game_guid", m_gameGuid);
    WriteScriptWide(element, "step", base.step);
    element.Attr("points_count", IntToString(m_pointsCount));
    element.Attr("hints_count", IntToString(m_hintsCount));
    element.Attr("thermometer_points", IntToString(m_thermometerPoints));
    element.Attr("alpha_thermometer_points", IntToString(m_alphaThermometerPoints));
    element.Attr("step_type", IntToString(base.stepType));
    element.Attr("level_state", IntToString(base.levelState));
    element.Attr("hints_use_count", IntToString(m_hintsUseCount));
    element.Attr("hints_use_flag", IntToString(m_hintsUseFlag));

    const SaveGameRecord& bonus = m_records[SaveGameTypeBonus];
    if (bonus.used) {
        kx::misc::CXmlElement info(element, "aditional_levels_info");
        info.Attr("index", "1");
        WriteScriptWide(info, "step", bonus.step);
        info.Attr("level_state", IntToString(bonus.levelState));
        info.Attr("step_type", IntToString(bonus.stepType));
        info.Attr("save_game_CRC", IntToString(bonus.saveGameCRC));
    }
    for (const auto& [name, value] : m_variables) {
        kx::misc::CXmlElement var(element, "var");
        WriteScriptText(var, "name", name);
        var.Attr("value", IntToString(value));
    }
    // Both sets use the element name "step", so the "type" attribute is what separates them on
    // load; comparing the pointer tells which set is being written.
    for (const auto* steps : {&m_comicsSteps, &m_levelSteps}) {
        for (const std::string& id : *steps) {
            kx::misc::CXmlElement step(element, "step");
            WriteScriptText(step, "id", id);
            step.Attr("type", steps == &m_comicsSteps ? "comics" : "level");
        }
    }
    kx::misc::CXmlElement achStats(element, "ach_stats");
    m_stats.SaveXml(achStats);
}

void CProfile::LoadXml(const kx::core::CSettingsGroup& node)
{
    // Emptied first so that entries from an earlier load do not mix with the new ones. The name is
    // not read in this method: the profile manager passes it to the constructor.
    m_variables.clear();
    m_comicsSteps.clear();
    m_levelSteps.clear();

    // Read into a local so that a refused guid does not reach m_guid, from which the save file
    // name is built.
    std::u16string guid;
    ReadNonEmptyWide(node, "guid", guid);
    if (IsSafeGuid(guid))
        m_guid = guid;
    else if (!guid.empty())
        KX_LOG("app", kx::diag::LogWarning, "profile \"%s\": guid \"%.80s\" refused, keeping \"%s\"",
               kx::misc::WideToUtf8(m_name).c_str(), node.GetValue("guid").c_str(),
               kx::misc::WideToUtf8(m_guid).c_str());

    SaveGameRecord& base = m_records[SaveGameTypeBase];
    ReadNonEmptyWide(node, "step", base.step);
    node.ReadValue("points_count", m_pointsCount);
    node.ReadValue("hints_count", m_hintsCount);
    node.ReadValue("thermometer_points", m_thermometerPoints);
    node.ReadValue("alpha_thermometer_points", m_alphaThermometerPoints);
    node.ReadValue("hints_use_count", m_hintsUseCount);
    node.ReadValue("hints_use_flag", m_hintsUseFlag);
    node.ReadValue("step_type", base.stepType);
    node.ReadValue("level_state", base.levelState);
    ReadChecksum(node, base.saveGameCRC);
    ReadWide(node, "game_guid", m_gameGuid);
    if (m_gameGuid.empty()) {
        // Saves of before every profile had one: all such players shared one entry of the record table.
        m_gameGuid = NewGuid();
        KX_LOG("app", kx::diag::LogInfo, "profile \"%s\" gets its own game guid \"%s\"",
               kx::misc::WideToUtf8(m_name).c_str(), kx::misc::WideToUtf8(m_gameGuid).c_str());
    }

    // Children may come in any order, and other ids are skipped. A later "var" replaces an earlier
    // one of the same name, and a "step" of any type but "comics" counts as a level step.
    for (const auto& child : node.GetChildren()) {
        const std::string_view id = child->GetId().view();
        if (id == "var") {
            int value = 0;
            child->ReadValue("value", value);
            m_variables[ReadScriptText(*child, "name")] = value;
        } else if (id == "step") {
            (child->GetValue("type") == "comics" ? m_comicsSteps : m_levelSteps).insert(ReadScriptText(*child, "id"));
        } else if (id == "aditional_levels_info") {
            int index = -1;
            // Only 0 and 1 are valid indexes into m_records, so an element with index 2 is dropped
            // whole. SaveXml writes just 1.
            if (!child->ReadValue("index", index) || index < 0 || index > 1)
                continue;
            SaveGameRecord& record = m_records[index];
            ReadNonEmptyWide(*child, "step", record.step);
            child->ReadValue("level_state", record.levelState);
            child->ReadValue("step_type", record.stepType);
            ReadChecksum(*child, record.saveGameCRC);
            // Without this mark the next SaveXml would leave the bonus record out, and its step
            // and checksum would be lost.
            record.used = true;
        }
    }
    m_stats.LoadXml(node.GetChild("ach_stats"));
}

} // namespace game
