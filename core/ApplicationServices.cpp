/*
 * Forwards the clock, frame limiter and string table calls to process-wide singletons and keeps no
 * state of its own, so every object using these base versions drives the same managers.
 */
#include "core/ApplicationServices.h"

#include "core/text/StringTable.h"
#include "core/time/FrameLimiter.h"
#include "core/time/TimeManager.h"

namespace kx::core {

void CApplicationServices::PauseTime() { CTimeManager::Instance().Pause(true); }

void CApplicationServices::ResumeTime() { CTimeManager::Instance().Pause(false); }

void CApplicationServices::UpdateTime() { CTimeManager::Instance().Update(); }

// The manager's time is cut to 32 bits here, so a wider count would lose its high part.
uint32_t CApplicationServices::GetTime() { return static_cast<uint32_t>(CTimeManager::Instance().GetTime()); }

void CApplicationServices::SetFrameRate(uint32_t fps) { CFrameLimiter::Instance().SetFPS(fps); }

void CApplicationServices::WaitForFrame() { CFrameLimiter::Instance().Wait(); }

void CApplicationServices::StopFrameLimiter() { CFrameLimiter::Instance().Stop(); }

void CApplicationServices::LoadStringTable() { misc::CStringTable::Instance().Load(); }

std::u16string CApplicationServices::Localise(const std::u16string& text)
{
    return misc::CStringTable::Instance().FormatByStringsID(text);
}

} // namespace kx::core
