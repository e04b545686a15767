/*
 * Forwards the framework application's calls to the managers for textures, cursor, Lua, video and
 * sound, and writes the binary images for the dump jobs. The forwarders keep no results and leave
 * the work to the managers. Audio updates and pauses reach the audio manager only while it exists,
 * whereas SetSoundsOnDemand asks for the instance unconditionally.
 */
#include "app/GameServices.h"

#include "anim/ClipsLoader.h"
#include "anim/particles/ParticlesLoader.h"

#include "core/Logger.h"
#include "core/PackFileSystem.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/video/Flash.h"
#include "graphics/video/VideoPlayer.h"
#include "gui/Cursor.h"
#include "script/Lua.h"
#include "sound/AudioManager.h"
#include "sound/SoundDeclarations.h"

namespace kx::app {

void CGameServices::SetTexturesOnDemand(bool onDemand)
{
    core::CTextureManager::Instance().SetAllOnDemand(onDemand);
}

void CGameServices::TexturePreloadStep()
{
    core::CTextureManager::Instance().PreloadStep();
}

void CGameServices::UpdateCursor()
{
    gui::CCursor::Instance().Update();
}

void CGameServices::ReapplyCursor()
{
    gui::CCursor::Instance().Update();
}

void CGameServices::DrawCursor()
{
    // The renderer is handed over during the application's Init, so a call before that draws
    // nothing.
    if (graphics::CRenderer* renderer = GetRenderer())
        gui::CCursor::Instance().Draw(*renderer);
}

void CGameServices::LuaGarbageStep()
{
    lua::CLua::UpdateGarbageCollection();
}

void CGameServices::PauseCurrentVideo() { graphics::CVideoPlayer::PauseCurrentVideo(); }

void CGameServices::ResumeCurrentVideo() { graphics::CVideoPlayer::ResumeCurrentVideo(); }

void CGameServices::PauseAllMovies(bool pause) { graphics::CFlash::PauseAllMovies(pause); }

void CGameServices::SetSoundsOnDemand(bool onDemand)
{
    core::CAudioManager::Instance().SetAllOnDemand(onDemand);
}

void CGameServices::UpdateAudio()
{
    // Asking first keeps a late update from reaching for the manager after DoShutdown has
    // destroyed it.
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
        // A local set of declarations, separate from the singleton the start-up fills, is loaded,
        // written and dropped at the end of the block.
        core::CTextureDeclarations textures;
        textures.LoadBindump();
        textures.SaveBindump();
    }
    // With all false, the texture image is the whole job.
    if (!all)
        return;
    {
        core::CSoundDeclarations sounds;
        sounds.Load();
        sounds.WriteDump();
    }
    // The clips were loaded by the start-up. The quest image joins the others once its loader is part of the build.
    misc::anim::CClipsLoader::Instance().SaveBindump();
    // Written from the singleton that LoadClips fills, so the start-up must have run first, as for
    // the clips.
    misc::anim::CParticlesLoader::Instance().SaveBindump();
    misc::CStringTable::Instance().DumpTables();
    core::CFontManager::Instance().WriteDumps();
}

} // namespace kx::app
