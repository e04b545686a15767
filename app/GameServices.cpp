#include "app/GameServices.h"

#include "core/Logger.h"
#include "core/PackFileSystem.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "graphics/texture/TextureDeclarations.h"
#include "script/Lua.h"
#include "sound/AudioManager.h"
#include "sound/SoundDeclarations.h"

namespace kx::app {

void CGameServices::LuaGarbageStep()
{
    lua::CLua::UpdateGarbageCollection();
}

void CGameServices::SetSoundsOnDemand(bool onDemand)
{
    core::CAudioManager::Instance().SetAllOnDemand(onDemand);
}

void CGameServices::UpdateAudio()
{
    if (core::CAudioManager::HasInstance())
        core::CAudioManager::Instance().Update();
}

void CGameServices::PauseAllSounds(bool pause)
{
    if (core::CAudioManager::HasInstance())
        core::CAudioManager::Instance().PauseAll(pause);
}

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
    {
        core::CSoundDeclarations sounds;
        sounds.Load();
        sounds.WriteDump();
    }
    // The clip, particle, font and quest images follow once their loaders are part of the build, in the
    // order clips, particles, (strings), fonts, quest.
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
