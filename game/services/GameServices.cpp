#include "game/services/GameServices.h"

#include "anim/ClipsLoader.h"
#include "anim/particles/ParticlesLoader.h"

#include "core/diag/Logger.h"
#include "core/files/PackFileSystem.h"
#include "core/files/SafeFileWriter.h"
#include "core/settings/Settings.h"
#include "core/text/StringTable.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/video/Flash.h"
#include "graphics/video/VideoPlayer.h"
#include "gui/Cursor.h"
#include "quest/QuestData.h"
#include "script/lua/Lua.h"
#include "sound/AudioManager.h"
#include "sound/SoundDeclarations.h"

namespace game {

void CGameServices::SetTexturesOnDemand(bool onDemand)
{
    kx::core::CTextureManager::Instance().SetAllOnDemand(onDemand);
}

void CGameServices::TexturePreloadStep() { kx::core::CTextureManager::Instance().PreloadStep(); }

void CGameServices::UpdateCursor() { kx::gui::CCursor::Instance().Update(); }

void CGameServices::ReapplyCursor() { kx::gui::CCursor::Instance().Update(); }

void CGameServices::DrawCursor()
{
    if (kx::graphics::CRenderer* renderer = GetRenderer())
        kx::gui::CCursor::Instance().Draw(*renderer);
}

void CGameServices::LuaGarbageStep() { kx::lua::CLua::UpdateGarbageCollection(); }

void CGameServices::PauseCurrentVideo() { kx::graphics::CVideoPlayer::PauseCurrentVideo(); }

void CGameServices::ResumeCurrentVideo() { kx::graphics::CVideoPlayer::ResumeCurrentVideo(); }

void CGameServices::PauseAllMovies(bool pause) { kx::graphics::CFlash::PauseAllMovies(pause); }

void CGameServices::SetSoundsOnDemand(bool onDemand) { kx::core::CAudioManager::Instance().SetAllOnDemand(onDemand); }

void CGameServices::UpdateAudio()
{
    if (kx::core::CAudioManager::HasInstance())
        kx::core::CAudioManager::Instance().Update();
}

void CGameServices::PauseAllSounds(bool pause)
{
    if (kx::core::CAudioManager::HasInstance())
        kx::core::CAudioManager::Instance().PauseAll(pause);
}

std::string CGameServices::WriteDumps(bool all)
{
    // A writer that fails has said so in the log; the tally tells the command line. An image not written because
    // there is nothing to write (a game without clips) is no failure.
    const kx::core::CWriteFailureTally failures;
    const bool quest = WriteEachDump(all);
    if (failures.Count() > 0)
        return std::to_string(failures.Count()) +
               " of the game's images could not be written; the first: " + failures.First();
    return quest ? std::string() : std::string(qe::CQuestData::DumpPath) + " could not be written (see the log)";
}

bool CGameServices::WriteEachDump(bool all)
{
    {
        kx::core::CTextureDeclarations textures;
        textures.LoadBindump();
        textures.SaveBindump();
    }
    if (!all)
        return true;
    {
        kx::core::CSoundDeclarations sounds;
        sounds.Load();
        sounds.WriteDump();
    }
    // The clips were loaded by the start-up.
    kx::misc::anim::CClipsLoader::Instance().SaveBindump();
    kx::misc::anim::CParticlesLoader::Instance().SaveBindump();
    kx::misc::CStringTable::Instance().DumpTables();
    kx::core::CFontManager::Instance().WriteDumps();
    // A game without saves has not loaded its quest at start-up.
    qe::CQuestData& quest = qe::CQuestData::Instance();
    if (!quest.GetImage())
        quest.Load();
    // The one dump the player asked for by name: a failure is said where the command was typed, not only in the log.
    const bool readFromDump = quest.GetImage() && !quest.IsBuilt();
    return quest.WriteDump() || readFromDump;
}

} // namespace game
