#pragma once
// The managers the framework application drives each frame and on activity changes (time, frame limiter,
// sound, videos, movies, textures, cursor, replay, Lua, widgets, strings). The application calls them only
// through this interface, so a game plugs in the managers it has and tests record the calls. A service the
// build does not have yet is simply not overridden: the base does nothing for it.

#include "core/WindowMessage.h"

#include <cstdint>
#include <string>

namespace kx::core {

// The values of the group "settings" of "game.xml" that the framework application reads. Integers that are
// not numbers are reported and left absent.
struct GameSettings {
    bool hasDebug = false;
    uint32_t debug = 0;
    std::u16string company;
    std::u16string product;
    bool hasVersion = false;
    uint32_t version = 0;
    std::u16string windowTitle;
    bool allOnDemand = true;
    // "Constants"/"default_options": the design resolution; 0 when not given.
    int32_t designWidth = 0;
    int32_t designHeight = 0;
};

class CApplicationServices {
public:
    virtual ~CApplicationServices() = default;

    // Time manager.
    virtual void PauseTime() {}
    virtual void ResumeTime() {}
    virtual void UpdateTime() {}
    virtual uint32_t GetTime() { return 0; }
    // Frame limiter.
    virtual void SetFrameRate(uint32_t fps) {}
    virtual void WaitForFrame() {}
    virtual void StopFrameLimiter() {}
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
    virtual void LoadStringTable() {}
    virtual std::u16string Localise(const std::u16string& text) { return text; }
    // The group "settings" of "game.xml"; false when the file could not be read.
    virtual bool LoadGameSettings(GameSettings& settings) { return false; }
};

} // namespace kx::core
