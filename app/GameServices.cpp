#include "app/GameServices.h"

#include "core/Logger.h"

namespace kx::app {

bool CGameServices::LoadGameSettings(core::GameSettings& settings)
{
    return false;
}

void CGameServices::WriteDumps(bool all)
{
    KX_LOG("app", diag::LogWarning, "no declaration images can be written by this build");
}

} // namespace kx::app
