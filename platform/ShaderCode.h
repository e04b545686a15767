#pragma once
// A compiled pixel shader as the devices take it: the cross-compiled GLSL fragment shader and
// what the device needs to feed it (its inputs by semantic, its constant block, its samplers).

#include <cstdint>
#include <string>
#include <vector>

namespace kx::platform {

struct ShaderInput {
    std::string name;     // the input's name in the GLSL text
    std::string semantic; // upper case without index, e.g. "COLOR", "TEXCOORD"
    uint32_t index = 0;   // the semantic's index
    uint32_t components = 4;
};

struct ShaderSampler {
    std::string name; // the sampler uniform in the GLSL text
    uint32_t unit = 0;
};

struct ShaderConstant {
    std::string name;
    uint32_t offset = 0;         // bytes into the constant block; register = offset / 16
    uint32_t size = 0;           // bytes
    std::vector<float> defaults; // from the source's initialiser; empty when it has none
};

struct ShaderCode {
    std::vector<uint32_t> spirv;
    std::string glsl;
    std::vector<ShaderInput> inputs;
    std::vector<ShaderSampler> samplers;
    std::string constantBlock; // the uniform block's name in the GLSL text; empty when none
    uint32_t constantBlockSize = 0;
    std::vector<ShaderConstant> constants;
};

} // namespace kx::platform
