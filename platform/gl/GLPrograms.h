#pragma once
// GLSL programs of the device: the generated combiner that stands for the texture-stage states,
// and programs around compiled pixel shaders. Both share one vertex stage that places
// pre-transformed vertices at pixel centres as the engine's coordinates expect.

#include "platform/ShaderCode.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>
#include <string>

namespace kx::platform::gl {

// Vertex attribute locations of the screen vertex.
enum : GLuint { AttribPosition = 0, AttribDiffuse = 1, AttribSpecular = 2, AttribTexCoord = 3 };

struct CombinerStage {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    bool hasTexture;
};

struct GLProgram {
    GLuint program = 0;
    GLint viewport = -1; // vec2: render-target size
    GLint flip = -1;     // float: -1 for the window (rows bottom-up), 1 for render targets
    GLuint constantBlock = GL_INVALID_INDEX;
};

// How the diffuse colour varies over one draw. A software rasteriser pays per pixel for every interpolated input
// and every product: a draw whose vertices share one colour needs no interpolation, and one whose vertices are all
// opaque white needs no colour at all.
enum class VertexColour : uint8_t { Varying, Uniform, White };

// A program for the stage states of stages 0 and 1; program 0 when it does not link.
GLProgram BuildCombinerProgram(const CombinerStage stages[2], VertexColour colour);
// A program for a compiled pixel shader; program 0 and the GL's log in error when it fails.
GLProgram BuildShaderProgram(const ShaderCode& code, std::string* error);

} // namespace kx::platform::gl
