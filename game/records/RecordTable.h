#pragma once
// The high-score table: ten entries, best first, kept in memory only. Scripts reach the singleton as
// "g_RecordTable".

#include "core/SettingsGroup.h"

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

    // Walks the entries from best to worst ("RecordsIteratorT" for scripts).
    class Iterator {
    public:
        explicit Iterator(const Records& records) : m_records(&records), m_it(records.begin()) {}
        const RecordInfo* Get() const { return IsEnd() ? nullptr : &*m_it; }
        void Next()
        {
            if (!IsEnd())
                ++m_it;
        }
        bool IsEnd() const { return m_it == m_records->end(); }

    private:
        const Records* m_records;
        Records::const_iterator m_it;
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
    Iterator GetRecords() const { return Iterator(m_records); }
    // The table is never written: it lives for one run.
    void Save() const {}

    const std::u16string& GetDefaultPlayerName() const { return m_defaultName; }

private:
    int m_lastRecordPos = -1;
    Records m_records;
    std::u16string m_folder;
    std::u16string m_defaultName;
};

} // namespace game
