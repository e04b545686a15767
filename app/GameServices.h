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
    // The audio manager: created by the first of these calls, at the framework's start-up.
    void SetSoundsOnDemand(bool onDemand) override;
    void UpdateAudio() override;
    void PauseAllSounds(bool pause) override;
};

} // namespace kx::app
