// Shader sources are data files: reading their constants' initial values must survive any bytes.

#include "platform/ShaderCompiler.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto defaults =
        kx::platform::CShaderCompiler::ParseDefaults(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [name, values] : defaults)
        if (name.empty() || values.empty())
            __builtin_trap();
    return 0;
}
