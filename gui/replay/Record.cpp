/*
 * Turns input calls into event records while recording is on and writes the whole list out on
 * request. The public Add functions choose a type and pack their arguments; all of them go through
 * the private Add, which drops the event unless recording is on and stamps its time. SaveEvents
 * works on the list as it stands, so it needs no Stop first.
 */
#include "gui/replay/Record.h"

#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"
#include "core/text/TextConversion.h"
#include "core/time/TimeManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kx::replay {

CRecord& CRecord::Instance()
{
    static CRecord record;
    return record;
}

CRecord::CRecord(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return core::CTimeManager::Instance().GetAppTime(); };
}

void CRecord::Start()
{
    m_recording = true;
    m_startTime = m_clock();
}

void CRecord::Add(EventType type, int state, int code, uint32_t extra)
{
    if (!m_recording)
        return;
    ReplayEvent e;
    // Unsigned, so a clock that wraps after Start still gives the true span: 5 - 0xFFFFFFFB is 10.
    e.Time = m_clock() - m_startTime;
    e.Type = type;
    e.State = uint8_t(state & 0x0F);
    // Negative wheel steps survive the cast: -1 is stored as 0xFFFF, which the player reads back
    // as a signed 16-bit number.
    e.Code = uint16_t(code);
    e.Extra = extra;
    m_events.push_back(e);
}

namespace {
// (100, 50) gives 0x00320064. The inner 16-bit casts keep the sign bits of a negative x out of y's
// half.
uint32_t PackPoint(const misc::Vector<int>& p) { return uint32_t(uint16_t(p.X)) | uint32_t(uint16_t(p.Y)) << 16; }
} // namespace

void CRecord::AddMouseDown(const misc::Vector<int>& p, int button, int state)
{
    Add(EventMouseDown, state, button, PackPoint(p));
}
void CRecord::AddMouseUp(const misc::Vector<int>& p, int button, int state)
{
    Add(EventMouseUp, state, button, PackPoint(p));
}
void CRecord::AddMouseMove(const misc::Vector<int>& p, int state) { Add(EventMouseMove, state, 0, PackPoint(p)); }
void CRecord::AddDoubleClick(const misc::Vector<int>& p, int state) { Add(EventDoubleClick, state, 0, PackPoint(p)); }
void CRecord::AddMouseWheel(const misc::Vector<int>& p, int steps, int state)
{
    Add(EventMouseWheel, state, steps, PackPoint(p));
}
void CRecord::AddKeyDown(int key, int state, uint32_t value) { Add(EventKeyDown, state, key, value); }
void CRecord::AddKeyUp(int key, int state, uint32_t value) { Add(EventKeyUp, state, key, value); }
void CRecord::AddChar(int character, int state, uint32_t value) { Add(EventChar, state, character, value); }

bool CRecord::SaveEvents(const std::u16string& path) const
{
    const std::string target = misc::WideToUtf8(path);
    if (target.empty())
        return false;
    std::vector<uint8_t> bytes(8);
    const uint32_t header[2] = {uint32_t(kEventSize), uint32_t(m_events.size())};
    // Least significant byte first on any host: i = 5 takes bits 8 to 15 of the count.
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(header[i / 4] >> (8 * (i % 4)));
    for (const ReplayEvent& e : m_events) {
        const auto rec = e.Encode();
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }

    return core::WriteFileSafely(target, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, "core");
}

} // namespace kx::replay
