#pragma once
// The game options: the screen mode shared by all players and, per profile guid, the volumes, brightness,
// custom-cursor switch and difficulty, stored in "options.xml" in the saves folder. Each has a default in
// "default_options" of the game's constants. Scripts reach the singleton as "g_GameOptions".

#include "core/settings/Settings.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class IOptionsSoundOutput;

struct ScreenModeInfo {
    uint32_t width = 1024;
    uint32_t height = 768;
    bool bpp32 = false;
    bool fullScreen = false;
    bool saveProportions = true;
};

class CGameOptions {
public:
    enum DificultyLevel { DificultyLevelNoirmal = 0, DificultyLevelHard = 1 };

    // What "options.xml" and "default_options" may hold. Volumes go to the mixer's groups unchanged, and the
    // mixer takes 0..100: a game may keep them on that scale or on 0..1. The engine does not use the brightness,
    // so a game's own scale of either kind, with negative values, fits.
    struct Ranges {
        static constexpr float MaxVolume = 100.0f;
        static constexpr float MinBrightness = -100.0f;
        static constexpr float MaxBrightness = 100.0f;
    };

    struct ProfileOptions {
        int dificultyLevel = 0;
        std::u16string guid;
        float soundVolume = 0;
        float musicVolume = 0;
        float voiceVolume = 0;
        float brightness = 0;
        bool customCursors = true;
    };

    // Created on first use from the game's constants, which must be loaded by then.
    static CGameOptions& Instance();
    // Defaults from the "default_options" child of constants (tests pass their own).
    explicit CGameOptions(const kx::core::CSettingsGroup& constants);

    void SetFolder(const std::u16string& folder);
    void SetWindowedSize(uint32_t width, uint32_t height) { m_windowedWidth = width, m_windowedHeight = height; }
    void SetSoundOutput(IOptionsSoundOutput* output) { m_soundOutput = output; }

    void Load();
    // The options of an "options.xml" document held in memory; false when it does not parse. source names the
    // document in the reader's log lines.
    bool ReadDocument(const std::string& bytes, std::string_view source = "options.xml");
    // Writes "options.xml"; false (logged) when it could not be written, or when no folder was set (a game that
    // keeps no saves: nothing is written). Either way the current values become the saved ones.
    bool Save();
    void SelectProfileOptions(std::u16string guid);
    void UpdateLocalSettings();
    bool RestoreOptions();
    bool RestoreResolution();
    bool ApplyOptionsChanges();
    void ApplyMusicChanges();

    ScreenModeInfo GetScreenMode() const { return m_screenMode; }
    bool SetScreenMode(const ScreenModeInfo& mode);
    bool GetFullScreenMode() const { return m_screenMode.fullScreen; }
    void SetFullScreenMode(bool on) { m_screenMode.fullScreen = on; }
    bool GetProportionsMode() const { return m_screenMode.saveProportions; }
    void SetProportionsMode(bool on) { m_screenMode.saveProportions = on; }
    float GetSoundVolume() const { return m_options.soundVolume; }
    void SetSoundVolume(float volume)
    {
        if (Finite("SoundVolume", volume))
            m_options.soundVolume = volume;
    }
    float GetMusicVolume() const { return m_options.musicVolume; }
    void SetMusicVolume(float volume)
    {
        if (Finite("MusicVolume", volume))
            m_options.musicVolume = volume;
    }
    float GetVoiceVolume() const { return m_options.voiceVolume; }
    void SetVoiceVolume(float volume)
    {
        if (Finite("VoiceVolume", volume))
            m_options.voiceVolume = volume;
    }
    float GetBrightness() const { return m_options.brightness; }
    void SetBrightness(float value)
    {
        if (Finite("Brightness", value))
            m_options.brightness = value;
    }
    bool IsCustomCursors() const { return m_options.customCursors; }
    void SetCustomCursors(bool on) { m_options.customCursors = on; }
    int GetDificultyLevel() const { return m_options.dificultyLevel; }
    void SetDificultyLevel(int level) { m_options.dificultyLevel = level; }

    const std::map<std::u16string, ProfileOptions>& GetProfileOptions() const { return m_profiles; }

private:
    // False, with a log line, for not a number and the infinities.
    static bool Finite(const char* name, float value);
    ProfileOptions MakeDefault(const std::u16string& guid) const;
    void ReadTree();
    bool WriteFile() const;

    ProfileOptions m_defaults;
    std::map<std::u16string, ProfileOptions> m_profiles;
    kx::core::CSettings m_tree;
    ProfileOptions m_options;
    ScreenModeInfo m_screenMode;
    ProfileOptions m_savedOptions;
    ScreenModeInfo m_savedScreenMode;
    std::u16string m_folder;
    uint32_t m_windowedWidth = 1024;
    uint32_t m_windowedHeight = 768;
    IOptionsSoundOutput* m_soundOutput = nullptr;
    // The mode last asked of the application and the renderer's state it gave: the same request on an unchanged
    // screen (a volume or cursor change applied with the options) leaves the screen alone.
    struct AppliedMode {
        bool fullScreen, bpp32;
        uint32_t width, height;
        uint32_t rendererWidth, rendererHeight;
        bool rendererFullScreen;
        bool operator==(const AppliedMode&) const = default;
    };
    std::optional<AppliedMode> m_applied;
};

} // namespace game
