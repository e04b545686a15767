#include "app/GameServices.h"

#include "core/Logger.h"
#include "core/PackFileSystem.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/video/Flash.h"
#include "graphics/video/VideoPlayer.h"
#include "script/Lua.h"

namespace kx::app {

void CGameServices::LuaGarbageStep()
{
    lua::CLua::UpdateGarbageCollection();
}

void CGameServices::PauseCurrentVideo() { graphics::CVideoPlayer::PauseCurrentVideo(); }

void CGameServices::ResumeCurrentVideo() { graphics::CVideoPlayer::ResumeCurrentVideo(); }

void CGameServices::PauseAllMovies(bool pause) { graphics::CFlash::PauseAllMovies(pause); }

void CGameServices::WriteDumps(bool all)
{
    // Results are not looked at: a writer that fails has said so in the log.
    {
        core::CTextureDeclarations textures;
        textures.LoadBindump();
        textures.SaveBindump();
    }
    if (!all)
        return;
    // The sound, clip, particle, font and quest images follow the texture and string images once their
    // loaders are part of the build, in the order sounds, clips, particles, (strings), fonts, quest.
    misc::CStringTable::Instance().DumpTables();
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
