#pragma once
// The managers of this build, as the framework application reaches them.

#include "core/ApplicationServices.h"

namespace kx::app {

class CGameServices : public core::CApplicationServices {
public:
    // "--create-dumps" (all images) or "--dump-textures" (the texture image alone).
    static void WriteDumps(bool all);
    // Content files (settings, property files) come through the virtual file system.
    static void InstallContentReader();

    // One incremental collection step of the Lua interpreters per frame.
    void LuaGarbageStep() override;
    // The most recent kit player and every Flash movie follow the window's activation.
    void PauseCurrentVideo() override;
    void ResumeCurrentVideo() override;
    void PauseAllMovies(bool pause) override;
};

} // namespace kx::app
