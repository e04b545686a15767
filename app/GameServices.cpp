#include "app/GameServices.h"

#include "core/Logger.h"
#include "core/PackFileSystem.h"
#include "core/Settings.h"

namespace kx::app {

void CGameServices::WriteDumps(bool all)
{
    KX_LOG("app", diag::LogWarning, "no declaration images can be written by this build");
}

void CGameServices::InstallContentReader()
{
    core::CSettings::SetContentReader([](const std::string& path, std::string& bytes) {
        core::CPackFileSystem& files = core::CPackFileSystem::Instance();
        size_t size = 0;
        const uint8_t* data = files.GetFile(path.c_str(), size);
        if (!data)
            return false;
        bytes.assign(reinterpret_cast<const char*>(data), size);
        files.ReleaseFile(data);
        return true;
    });
}

} // namespace kx::app
