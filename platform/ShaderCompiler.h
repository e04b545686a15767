#pragma once
// Compiles HLSL pixel shaders of shader model 2 style (entry point, "ps_*" profile) for the
// devices: HLSL to SPIR-V, SPIR-V to GLSL 3.30, with the inputs, samplers and float constants
// the devices need, and the constants' initial values taken from the source.

#include "platform/ShaderCode.h"

#include <string>
#include <string_view>

namespace kx::platform {

class CShaderCompiler {
public:
    // False with the compiler's message text in errors when the source does not compile.
    static bool CompilePixelShader(std::string_view source, const char* entry, const char* profile, ShaderCode* code,
                                   std::string* errors);

    // Initial values of the global numeric variables of an HLSL source, by name.
    static std::vector<std::pair<std::string, std::vector<float>>> ParseDefaults(std::string_view source);
};

} // namespace kx::platform
