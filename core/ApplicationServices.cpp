#include "core/ApplicationServices.h"

#include "core/TimeManager.h"

namespace kx::core {

void CApplicationServices::PauseTime()
{
    CTimeManager::Instance().Pause(true);
}

void CApplicationServices::ResumeTime()
{
    CTimeManager::Instance().Pause(false);
}

void CApplicationServices::UpdateTime()
{
    CTimeManager::Instance().Update();
}

uint32_t CApplicationServices::GetTime()
{
    return static_cast<uint32_t>(CTimeManager::Instance().GetTime());
}

} // namespace kx::core
