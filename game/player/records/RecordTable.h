#pragma once
// The high-score table: ten entries, best first, kept in memory only. Scripts reach the singleton as
// "g_RecordTable".

#include "core/settings/SettingsGroup.h"

#include <cstdint>
#include <list>
#include <string>

namespace game {

class CProfile;

struct RecordInfo {
    std::u16string name;
    int score = 0;
    // The profile's game guid; empty for the entries Clear fills in.
    std::u16string gameGuid;
};

class CRecordTable {
public:
    using Records = std::list<RecordInfo>;

    // Walks the entries from best to worst ("RecordsIteratorT" for scripts). Once the table changed (Clear, a
    // placed score) an older iterator stands at its end: its position may lie in another list by then.
    class Iterator {
    public:
        using Value = RecordInfo;
        // Over no table: at its end.
        Iterator() = default;
        explicit Iterator(CRecordTable& table)
            : m_table(&table), m_position(table.m_records.begin()), m_version(table.m_version)
        {
        }
        // Only while !IsEnd().
        RecordInfo& Get() const { return *m_position; }
        void Next()
        {
            if (!IsEnd())
                ++m_position;
        }
        bool IsEnd() const
        {
            return !m_table || m_table->m_version != m_version || m_position == m_table->m_records.end();
        }

    private:
        CRecordTable* m_table = nullptr;
        Records::iterator m_position{};
        uint64_t m_version = 0;
    };

    static constexpr int Size = 10;

    static CRecordTable& Instance();
    // The default player name from "records_window" of constants (tests pass their own).
    explicit CRecordTable(const kx::core::CSettingsGroup& constants);

    void SetFolder(const std::u16string& folder);
    void InitEmpty() {}
    void Clear();
    // The 1-based place of the profile's entry, or -1 when the score did not make the table.
    int AddRecord(const CProfile& profile, int score);
    int GetLastRecordPos() const { return m_lastRecordPos; }
    Iterator GetRecords() { return Iterator(*this); }
    // The table is never written: it lives for one run.
    void Save() const {}

    const std::u16string& GetDefaultPlayerName() const { return m_defaultName; }

private:
    // Puts value into a node before position, reusing a spare node when there is one.
    void Place(Records::iterator position, RecordInfo value);

    int m_lastRecordPos = -1;
    Records m_records;
    // Entries are never freed while the table lives, since scripts may hold one, its name or an iterator: a
    // node cut from the table waits here for the next entry.
    Records m_spare;
    uint64_t m_version = 0;
    std::u16string m_folder;
    std::u16string m_defaultName;
};

} // namespace game
