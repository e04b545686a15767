#pragma once
// The managers of this build, as the framework application reaches them: the widget and replay services of the
// toolkit, the texture manager's on-demand setting and preloading, the cursor manager and the Lua hosts.

#include "gui/GuiServices.h"

#include <string>

namespace game {

class CGameServices : public kx::gui::CGuiServices {
public:
    // "--create-dumps" (all images) or "--dump-textures" (the texture image alone). Empty when every image was
    // written; else what to tell the terminal: the count and the first file with its reason. The caller says it once
    // the standard error is the terminal's again (a game of debug level 2 sends it to a file while it runs).
    static std::string WriteDumps(bool all);

    void SetTexturesOnDemand(bool onDemand) override;
    void TexturePreloadStep() override;
    void UpdateCursor() override;
    void ReapplyCursor() override;
    void DrawCursor() override;
    // One incremental collection step of the Lua interpreters per frame.
    void LuaGarbageStep() override;
    // The most recent kit player and every Flash movie follow the window's activation.
    void PauseCurrentVideo() override;
    void ResumeCurrentVideo() override;
    void PauseAllMovies(bool pause) override;
    // The audio manager: created by the first of these calls, at the framework's start-up.
    void SetSoundsOnDemand(bool onDemand) override;
    void UpdateAudio() override;
    void PauseAllSounds(bool pause) override;

private:
    // False when the quest's image, the one a maker asks for by name, was not written.
    static bool WriteEachDump(bool all);
};

} // namespace game
