#pragma once
// The managers of this build, as the framework application reaches them.

#include "core/ApplicationServices.h"

namespace kx::app {

class CGameServices : public core::CApplicationServices {
public:
    bool LoadGameSettings(core::GameSettings& settings) override;

    // "--create-dumps" (all images) or "--dump-textures" (the texture image alone).
    static void WriteDumps(bool all);
};

} // namespace kx::app
