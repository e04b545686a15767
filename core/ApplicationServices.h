#pragma once
// The managers the framework application drives each frame and on activity changes (time, frame limiter,
// sound, videos, movies, textures, cursor, replay, Lua, widgets, strings). The application calls them only
// through this interface, so a game plugs in the managers it has and tests record the calls. The base drives
// the managers of the core area (time manager, frame limiter, string table); for the others it does nothing until a
// game plugs them in.

#include "platform/WindowMessage.h"

#include <cstdint>
#include <string>

namespace kx::core {

class CApplicationServices {
public:
    virtual ~CApplicationServices() = default;

    // Time manager.
    virtual void PauseTime();
    virtual void ResumeTime();
    virtual void UpdateTime();
    virtual uint32_t GetTime();
    // Frame limiter.
    virtual void SetFrameRate(uint32_t fps);
    virtual void WaitForFrame();
    virtual void StopFrameLimiter();
    // Sound, video and movies.
    virtual void SetSoundsOnDemand(bool onDemand) {}
    virtual void UpdateAudio() {}
    virtual void PauseAllSounds(bool pause) {}
    virtual void PauseCurrentVideo() {}
    virtual void ResumeCurrentVideo() {}
    virtual void PauseAllMovies(bool pause) {}
    // Textures.
    virtual void SetTexturesOnDemand(bool onDemand) {}
    virtual void TexturePreloadStep() {}
    // Cursor manager.
    virtual void UpdateCursor() {}
    virtual void ReapplyCursor() {}
    virtual void DrawCursor() {}
    // Input replay.
    virtual void PlaybackTick() {}
    virtual bool IsPlaybackPlaying() { return false; }
    virtual void StopPlayback() {}
    virtual void StartPlayback(const std::string& file) {}
    virtual void DrawReplayIndicators() {}
    // Lua hosts.
    virtual void LuaGarbageStep() {}
    // Widget manager.
    virtual void RegisterStandardWidgets() {}
    virtual void SwitchAndUpdateWindow() {}
    virtual void DrawWindow() {}
    virtual void ReleaseWindows() {}
    virtual void ReleaseMouseCapture() {}
    virtual void HandleWindowMessage(const WindowMessage& message) {}
    // Localised string table: loading, and the text of an id with its parameters ($n) replaced.
    virtual void LoadStringTable();
    virtual std::u16string Localise(const std::u16string& text);
};

} // namespace kx::core
