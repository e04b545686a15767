/*
 * Builds GL programs for pre-transformed vertices in two ways: from texture stage settings, which
 * are written out as fragment shader source, or from a finished GLSL pixel shader, for which a
 * fitting vertex shader is generated. Both ways share the same vertex inputs and placement code
 * and end in one compile and link step. A failure comes back as a GLProgram whose program field
 * was never filled in. A successful build leaves the new program in use, so the caller's earlier
 * program is no longer bound.
 */
#include "platform/gl/GLPrograms.h"

#include "platform/DeviceTypes.h"

#include <vector>

namespace kx::platform::gl {

namespace {

// Fixed locations let one vertex layout serve every program built here. The two uniforms start at
// 0 after linking, so they must be set before drawing: the placement code divides by kx_Viewport.
// With a viewport 640 wide it sends x = -0.5 to -1 and x = 639.5 to 1; the z and w of the vertex
// are ignored.
const char* const kVertexHeader = R"(#version 330 core
layout(location = 0) in vec4 kx_Position;
layout(location = 1) in vec4 kx_Diffuse;
layout(location = 2) in vec4 kx_Specular;
layout(location = 3) in vec2 kx_TexCoord;
uniform vec2 kx_Viewport;
uniform float kx_Flip;
)";

// Half a pixel moves the engine's pixel-centre convention onto GL's.
const char* const kVertexPlacement = R"(
    vec2 p = (kx_Position.xy + 0.5) / kx_Viewport * 2.0 - 1.0;
    gl_Position = vec4(p.x, p.y * kx_Flip, 0.0, 1.0);
)";

// Returns 0 on failure, with the compiler's log in error if the caller passed a string. A shader
// that is returned belongs to the caller, who has to delete it.
GLuint CompileStage(GLenum kind, const std::string& source, std::string* error)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // GL counts the terminating null in the length and gives 0 when there is no log, hence at
        // least one byte. Assigning through c_str() stops at the null and keeps it out of the
        // message.
        std::string log(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        if (error)
            *error = log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLProgram Link(const std::string& vertex, const std::string& fragment, std::string* error)
{
    GLProgram result;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, error);
    if (!vs)
        return result;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return result;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion and frees it together with the program, so
    // both stages can be let go here whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(size_t(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        if (error)
            *error = log.c_str();
        glDeleteProgram(program);
        return result;
    }
    result.program = program;
    result.viewport = glGetUniformLocation(program, "kx_Viewport");
    result.flip = glGetUniformLocation(program, "kx_Flip");
    return result;
}

// Operation recognises white by comparing this exact text, so every white operand has to be
// spelled through this constant.
constexpr const char* kWhite = "vec4(1.0)";

// Gives the GLSL expression for a stage argument. The names t0, t1 and current are locals that
// BuildCombinerProgram declares ahead of their use.
std::string Argument(uint32_t arg, int stage, VertexColour colour)
{
    switch (arg) {
    case TextureArg::Diffuse:
        return colour == VertexColour::White ? kWhite : "kx_Color";
    case TextureArg::Current:
        return "current";
    case TextureArg::Texture:
        return "t" + std::to_string(stage);
    default:
        return kWhite; // the texture factor is never set: white
    }
}

// Whatever is not one of the two selects becomes a product. A white factor changes nothing and is
// left out: "t0" with "vec4(1.0)" gives "t0", while "t0" with "kx_Color" gives "t0 * kx_Color".
std::string Operation(uint32_t op, const std::string& a1, const std::string& a2)
{
    switch (op) {
    case TextureOp::SelectArg1:
        return a1;
    case TextureOp::SelectArg2:
        return a2;
    default:
        if (a2 == kWhite)
            return a1;
        return a1 == kWhite ? a2 : a1 + " * " + a2;
    }
}

std::string Swizzle(uint32_t components)
{
    switch (components) {
    case 1:
        return ".x";
    case 2:
        return ".xy";
    case 3:
        return ".xyz";
    default:
        return "";
    }
}

// GLSL has no vec1, so a single component is a float. The result must agree with Swizzle for the
// same count, or the generated assignment does not compile; counts run from 1 to 4.
std::string TypeOf(uint32_t components) { return components == 1 ? "float" : "vec" + std::to_string(components); }

} // namespace

// Carries a value named current through the stages, starting from the vertex colour or white, so
// with stage 0 disabled that colour is the output. A textured stage 0 that multiplies texture by
// diffuse in both operations becomes "current = t0 * kx_Color".
GLProgram BuildCombinerProgram(const CombinerStage stages[2], VertexColour colour)
{
    // Vertices come pre-transformed with w = 1, where interpolation with and without perspective gives the same
    // values: without it a software rasteriser has no division per pixel to make. A colour shared by all vertices
    // is the same value flat.
    const std::string colourInput = colour == VertexColour::Uniform ? "flat" : "noperspective";
    std::string vertex = std::string(kVertexHeader) + colourInput +
                         " out vec4 kx_Color;\nnoperspective out vec2 kx_Uv;\nvoid main() {" + kVertexPlacement +
                         "    kx_Color = kx_Diffuse;\n    kx_Uv = kx_TexCoord;\n}\n";
    std::string fragment = "#version 330 core\n" + colourInput +
                           " in vec4 kx_Color;\nnoperspective in vec2 kx_Uv;\n"
                           "uniform sampler2D kx_Texture0;\nuniform sampler2D kx_Texture1;\n"
                           "layout(location = 0) out vec4 kx_Out;\nvoid main() {\n    vec4 current = " +
                           Argument(TextureArg::Diffuse, 0, colour) + ";\n";
    for (int i = 0; i < 2; ++i) {
        const CombinerStage& s = stages[i];
        // The first disabled stage ends the chain, so stage 1 is not looked at when stage 0 is
        // off.
        if (s.colorOp == TextureOp::Disable)
            break;
        const std::string t = "t" + std::to_string(i);
        // A stage without a texture reads white, so untextured draws show the vertex colour.
        fragment += "    vec4 " + t + " = " +
                    (s.hasTexture ? "texture(kx_Texture" + std::to_string(i) + ", kx_Uv)" : std::string("vec4(1.0)")) +
                    ";\n";
        const std::string rgb =
            Operation(s.colorOp, Argument(s.colorArg1, i, colour), Argument(s.colorArg2, i, colour));
        // With alpha disabled the incoming alpha passes through unchanged, while the colour
        // operation still applies.
        const std::string alpha =
            s.alphaOp == TextureOp::Disable
                ? std::string("current")
                : Operation(s.alphaOp, Argument(s.alphaArg1, i, colour), Argument(s.alphaArg2, i, colour));
        // The common stage (texture times colour for both) is one product of the whole vector.
        if (rgb == alpha)
            fragment += "    current = " + rgb + ";\n";
        else
            fragment += "    current = vec4((" + rgb + ").rgb, (" + alpha + ").a);\n";
    }
    fragment += "    kx_Out = current;\n}\n";

    GLProgram program = Link(vertex, fragment, nullptr);
    if (program.program) {
        // glUniform1i writes to the program in use, so this has to come first. A sampler the
        // shader never reads may have location -1, which GL ignores.
        glUseProgram(program.program);
        glUniform1i(glGetUniformLocation(program.program, "kx_Texture0"), 0);
        glUniform1i(glGetUniformLocation(program.program, "kx_Texture1"), 1);
    }
    return program;
}

// Uses code.glsl unchanged as the fragment stage and writes a vertex stage around its inputs. GL
// matches the two by name and type, so each input gets an output declared with its own name and
// component count.
GLProgram BuildShaderProgram(const ShaderCode& code, std::string* error)
{
    std::string vertex = kVertexHeader;
    std::string body;
    for (const ShaderInput& input : code.inputs) {
        // Stays in place for inputs the vertices cannot supply, such as TEXCOORD with index 1.
        std::string value = "vec4(0.0, 0.0, 0.0, 1.0)";
        if (input.semantic == "COLOR" && input.index == 0)
            value = "kx_Diffuse";
        else if (input.semantic == "COLOR" && input.index == 1)
            value = "kx_Specular";
        else if (input.semantic == "TEXCOORD" && input.index == 0)
            value = "vec4(kx_TexCoord, 0.0, 1.0)";
        // Declarations go outside main and assignments inside it, hence two strings. A
        // two-component TEXCOORD 0 is declared as vec2 and assigned "(vec4(kx_TexCoord, 0.0,
        // 1.0)).xy"; the parentheses make the swizzle apply to the whole value.
        vertex += "out " + TypeOf(input.components) + " " + input.name + ";\n";
        body += "    " + input.name + " = (" + value + ")" + Swizzle(input.components) + ";\n";
    }
    vertex += std::string("void main() {") + kVertexPlacement + body + "}\n";

    GLProgram program = Link(vertex, code.glsl, error);
    if (!program.program)
        return program;
    glUseProgram(program.program);
    for (const ShaderSampler& sampler : code.samplers)
        glUniform1i(glGetUniformLocation(program.program, sampler.name.c_str()), GLint(sampler.unit));
    // Binding point 0 is the same for every program, so a buffer bound there feeds whichever one
    // is in use. The linker may drop an unused block, and its index is then GL_INVALID_INDEX,
    // which glUniformBlockBinding would reject with an error.
    if (!code.constantBlock.empty()) {
        program.constantBlock = glGetUniformBlockIndex(program.program, code.constantBlock.c_str());
        if (program.constantBlock != GL_INVALID_INDEX)
            glUniformBlockBinding(program.program, program.constantBlock, 0);
    }
    return program;
}

} // namespace kx::platform::gl
