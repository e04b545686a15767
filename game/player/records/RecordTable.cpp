/*
 * Keeps a score list sorted best first by moving list nodes between the table and a spare list.
 * Clear fills the table with default entries; AddRecord raises an entry that has the profile's
 * guid, or inserts a new one and cuts the surplus. Both bump the version that iterators compare. A
 * new table is empty, and AddRecord refuses every score until Clear has run.
 */
#include "game/player/records/RecordTable.h"

#include "core/Singleton.h"

#include "core/files/FileUtils.h"
#include "core/text/StringTable.h"
#include "core/text/TextConversion.h"
#include "game/Constants.h"
#include "game/player/profiles/Profile.h"

#include <iterator>

namespace game {

CRecordTable& CRecordTable::Instance()
{
    return kx::core::TSingleton<CRecordTable>::Instance([] { return new CRecordTable(GetConstants()); });
}

CRecordTable::CRecordTable(const kx::core::CSettingsGroup& constants) : m_defaultName(u"Player")
{
    const kx::core::CSettingsGroup* window = constants.GetChildRef("records_window");
    if (!window)
        return;
    const std::string& name = window->GetValue("def_player_name");
    m_defaultName =
        name.empty() ? u"Player" : kx::misc::CStringTable::Instance().FormatByStringsID(kx::misc::Utf8ToWide(name));
}

void CRecordTable::SetFolder(const std::u16string& folder)
{
    m_folder = folder;
    if (!kx::misc::FileExists(folder))
        kx::misc::CreateDirectoryTree(folder);
}

void CRecordTable::Place(Records::iterator position, RecordInfo value)
{
    if (m_spare.empty())
        m_spare.emplace_back();
    // A reused node keeps its address, so a reference still held to its old entry shows the new
    // one from here on.
    m_spare.front() = std::move(value);
    m_records.splice(position, m_spare, m_spare.begin());
}

void CRecordTable::Clear()
{
    m_spare.splice(m_spare.end(), m_records);
    for (int i = 0; i < Size; ++i)
        Place(m_records.end(), RecordInfo{m_defaultName, 0, {}});
    m_lastRecordPos = -1;
    ++m_version;
}

int CRecordTable::AddRecord(const CProfile& profile, int score)
{
    const std::u16string& key = profile.GetGameGUID();
    for (RecordInfo& entry : m_records) {
        if (entry.gameGuid != key || entry.score > score)
            continue;
        entry.score = score;
        entry.name = profile.GetName();
        // Stable: equal scores keep their order.
        m_records.sort([](const RecordInfo& a, const RecordInfo& b) { return a.score > b.score; });
        ++m_version;
        int position = 1;
        // Needs no end check: the entry just updated carries key, so the walk stops there at the
        // latest.
        for (auto it = m_records.begin(); it->gameGuid != key; ++it)
            ++position;
        return m_lastRecordPos = position;
    }

    int position = 1;
    auto place = m_records.begin();
    // Equal scores are passed over, so a newcomer goes behind them: 40 against 50, 40, 40, 10
    // stops at place 4.
    while (place != m_records.end() && place->score >= score) {
        ++place;
        ++position;
    }
    // No entry is lower than the score; m_lastRecordPos and the version stay as they were.
    if (place == m_records.end())
        return -1;
    Place(place, RecordInfo{profile.GetName(), score, key});
    while (m_records.size() > Size)
        m_spare.splice(m_spare.end(), m_records, std::prev(m_records.end()));
    ++m_version;
    return m_lastRecordPos = position;
}

} // namespace game
