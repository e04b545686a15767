/*
 * Counts, per host and entry point name, how often a call was stopped at the time limit, and turns
 * off one that keeps running over. The constructor looks up whether the entry point is already
 * skipped and clears any pending time-out; the destructor takes the time-out left by the call and
 * updates the shared records. The caller must therefore keep the object alive across the whole
 * call and test IsSkipped before making it.
 */
#include "script/bind/EntryPointCall.h"

#include "core/diag/Logger.h"
#include "core/time/ScriptTimeLimit.h"
#include "script/bind/ChunkNames.h"
#include "script/bind/TimeHook.h"

#include <string>
#include <vector>

namespace kxbind {

namespace {

using kx::core::CScriptTimeLimit;

struct EntryPointRecord {
    const CHost* host;
    std::string name;
    int inARow = 0;
    int total = 0;
    bool skipped = false;
};
// Only entry points that have timed out: empty in a game whose scripts all end in time.
std::vector<EntryPointRecord> g_entryPoints;

// The pointer is valid only until a record is added or erased, since the vector may move its
// elements.
EntryPointRecord* FindEntryPoint(const CHost& host, const char* name)
{
    for (EntryPointRecord& record : g_entryPoints)
        if (record.host == &host && record.name == name)
            return &record;
    return nullptr;
}

} // namespace

// The name is kept as a pointer, so its text must outlive this object; a null name counts as an
// empty one.
CEntryPointCall::CEntryPointCall(const CHost& host, const char* name)
    : m_host(host), m_name(name ? name : ""), m_outermost(!CScriptTimeLimit::IsCallRunning()), m_skipped(false)
{
    if (!g_entryPoints.empty())
        if (const EntryPointRecord* record = FindEntryPoint(host, m_name))
            m_skipped = record->skipped;
    if (m_outermost && !m_skipped)
        ForgetTimeOut();
}

CEntryPointCall::~CEntryPointCall()
{
    if (!m_outermost || m_skipped)
        return;
    const char* const timedOutAt = TakeTimeOut();
    EntryPointRecord* record = g_entryPoints.empty() ? nullptr : FindEntryPoint(m_host, m_name);
    // A call that ends in time breaks the row but leaves the total.
    if (!timedOutAt) {
        if (record)
            record->inARow = 0;
        return;
    }
    try {
        if (!record)
            record = &g_entryPoints.emplace_back(EntryPointRecord{&m_host, m_name});
        ++record->inARow;
        ++record->total;
        // A quest file's script runs under a short name: the line names the object whose script it is.
        const std::string where = kxbind::SpellOutChunkNames(timedOutAt);
        KX_LOG("lua", kx::diag::LogWarning,
               "%s ran past the time limit of %g s (stopped at %s): %d time-out%s in a row, %d in this run", m_name,
               double(CScriptTimeLimit::GetLimitMilliseconds()) / 1000.0, where.c_str(), record->inARow,
               record->inARow == 1 ? "" : "s", record->total);
        // Two time-outs, a call in time and another time-out give rows of 1, 2, 0, 1 and a total
        // of 3, so nothing is skipped; three without a break reach the limit. The flag then stays
        // set until ForgetEntryPoints drops the record.
        if (record->inARow >= kTimeOutsInARow) {
            record->skipped = true;
            KX_LOG("lua", kx::diag::LogError,
                   "%s is no longer called: it ran past the time limit %d times in a row (stopped at %s)", m_name,
                   record->inARow, where.c_str());
        }
    } catch (...) {
        // Counting is not worth an exception out of a destructor.
    }
}

void ForgetEntryPoints(const CHost& host)
{
    std::erase_if(g_entryPoints, [&](const EntryPointRecord& record) { return record.host == &host; });
}

} // namespace kxbind
