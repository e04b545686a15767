/*
 * Turns HLSL pixel shader source into GLSL 3.30 and the tables that describe its inputs, samplers
 * and constants. The source goes through glslang to SPIR-V, and SPIRV-Cross then reflects that,
 * gives the inputs, samplers and constant block predictable kx_ names and writes the text. Initial
 * values of global constants are read from the source text in a separate pass and joined to the
 * reflected constants by name. A failure in either translation leaves an empty ShaderCode and a
 * message in errors.
 */
#include "platform/ShaderCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kx::platform {

namespace {

void InitializeOnce()
{
    // glslang needs its process-wide setup before the first parse; call_once runs it a single time
    // even when several threads compile at once.
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

bool ToSpirv(std::string_view source, const char* entry, std::vector<uint32_t>* spirv, std::string* errors)
{
    InitializeOnce();
    glslang::TShader shader(EShLangFragment);
    // A string_view need not end in a zero, so the length goes along. glslang keeps these pointers
    // rather than a copy, so text and length must live until parse has run.
    const char* text = source.data();
    const int length = int(source.size());
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEntryPoint(entry);
    shader.setSourceEntryPoint(entry);
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps the HLSL semantics in the SPIR-V so inputs can be matched to the vertex stage.
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    // The source may leave out bindings and locations, which Vulkan SPIR-V requires; with these
    // two settings mapIO assigns them after linking.
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    // ReadHlsl selects the source language, and the DX9 flag makes glslang accept the older style
    // of samplers and semantics.
    const auto messages = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        *errors = shader.getInfoLog();
        return false;
    }
    // Declared after shader so that it is destroyed first; glslang requires a linked program to go
    // before the shaders linked into it.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        *errors = program.getInfoLog();
        return false;
    }
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    glslang::GlslangToSpv(*program.getIntermediate(EShLangFragment), *spirv, &logger, &options);
    // GlslangToSpv returns nothing, so an empty result is the sign of failure, and the reason is
    // in the logger.
    if (spirv->empty()) {
        *errors = logger.getAllMessages();
        return false;
    }
    return true;
}

// Accepts a base name alone, with one dimension or with two, each from 1 to 4: "float3x4" leaves
// "3x4" and passes, while "float5" and "interval" fail on what follows the base. No base is the
// beginning of another, so the first match can decide.
bool IsNumericType(const std::string& word)
{
    for (const char* base : {"float", "half", "int", "bool"}) {
        const size_t n = std::strlen(base);
        if (word.compare(0, n, base) != 0)
            continue;
        const std::string rest = word.substr(n);
        auto dimension = [](char c) { return c >= '1' && c <= '4'; };
        return rest.empty() || (rest.size() == 1 && dimension(rest[0])) ||
               (rest.size() == 3 && dimension(rest[0]) && rest[1] == 'x' && dimension(rest[2]));
    }
    return false;
}

// These words may stand before the type of a global without changing that it is a constant set
// from outside. "static" is not among them, so a static global yields no default.
bool IsConstantModifier(const std::string& word)
{
    for (const char* modifier : {"uniform", "const", "extern", "shared", "row_major", "column_major"})
        if (word == modifier)
            return true;
    return false;
}

// Splits off the trailing digits: "texcoord1" becomes "TEXCOORD" with index 1, and "COLOR" keeps
// index 0. An empty text gives an empty semantic and index 0.
void SplitSemantic(std::string text, ShaderInput* input)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    size_t digits = text.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
        --digits;
    input->index = digits < text.size() ? uint32_t(std::strtoul(text.c_str() + digits, nullptr, 10)) : 0;
    input->semantic = text.substr(0, digits);
}

// Owns the SPIRV-Cross context and gathers its error messages. The callback holds this object's
// address, so it must stay where it was built. Destroying the context also frees the parsed code,
// compiler, options, resource lists and strings obtained from it.
struct CrossContext {
    spvc_context context = nullptr;
    std::string errors;
    CrossContext()
    {
        spvc_context_create(&context);
        spvc_context_set_error_callback(
            context, [](void* user, const char* error) { static_cast<CrossContext*>(user)->errors += error; }, this);
    }
    ~CrossContext() { spvc_context_destroy(context); }
};

// Expects code->spirv to be filled and adds the reflection tables and the text. The order matters:
// samplers are combined before they are listed, and names are set before the text is written.
bool ToGlsl(ShaderCode* code, std::string* errors)
{
    CrossContext cross;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    // Prefers the library's own message and falls back to the given one when the callback reported
    // nothing.
    auto fail = [&](const char* what) {
        *errors = cross.errors.empty() ? std::string(what) : cross.errors;
        return false;
    };
    // The compiler takes ownership of ir, so ir must not be used after this.
    if (spvc_context_parse_spirv(cross.context, code->spirv.data(), code->spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(cross.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler) != SPVC_SUCCESS)
        return fail("cannot read the compiled shader");

    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(compiler, &options);
    // These settings take effect at the install call below. With the 420pack extension off, the
    // text carries no binding qualifiers, so a sampler's unit is known just from the table built
    // here.
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);
    // The SPIR-V can hold textures and samplers as separate objects, but desktop GLSL has only the
    // combined kind. This makes one combined sampler for each pair the shader uses.
    if (spvc_compiler_build_combined_image_samplers(compiler) != SPVC_SUCCESS)
        return fail("cannot combine textures and samplers");

    spvc_resources resources = nullptr;
    spvc_compiler_create_shader_resources(compiler, &resources);
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;

    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    // Loose globals are gathered into a single block, so a second block means the source declares
    // a constant buffer of its own.
    if (count > 1)
        return fail("only the global constants are supported, not constant buffers");
    if (count == 1) {
        const spvc_type type = spvc_compiler_get_type_handle(compiler, list[0].base_type_id);
        // GLSL takes a block's name from its struct type, so the type is renamed here and not the
        // variable.
        spvc_compiler_set_name(compiler, list[0].base_type_id, "kx_Constants");
        code->constantBlock = "kx_Constants";
        size_t size = 0;
        spvc_compiler_get_declared_struct_size(compiler, type, &size);
        code->constantBlockSize = uint32_t(size);
        const unsigned members = spvc_type_get_num_member_types(type);
        // Offsets and sizes are in bytes as laid out in the block: a float4 followed by a float
        // gives offsets 0 and 16 and sizes 16 and 4, which puts the float in register 1.
        for (unsigned i = 0; i < members; ++i) {
            ShaderConstant constant;
            const char* name = spvc_compiler_get_member_name(compiler, list[0].base_type_id, i);
            constant.name = name ? name : "";
            unsigned offset = 0;
            size_t memberSize = 0;
            spvc_compiler_type_struct_member_offset(compiler, type, i, &offset);
            spvc_compiler_get_declared_struct_member_size(compiler, type, i, &memberSize);
            constant.offset = offset;
            constant.size = uint32_t(memberSize);
            code->constants.push_back(constant);
        }
    }

    // Samplers that were already combined in the SPIR-V come first. Both loops number by the size
    // of the same vector, so names cannot clash: after two from this list, the next loop starts at
    // kx_Sampler2.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        ShaderSampler sampler;
        sampler.unit = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
        sampler.name = "kx_Sampler" + std::to_string(code->samplers.size());
        spvc_compiler_set_name(compiler, list[i].id, sampler.name.c_str());
        code->samplers.push_back(sampler);
    }
    const spvc_combined_image_sampler* combined = nullptr;
    spvc_compiler_get_combined_image_samplers(compiler, &combined, &count);
    for (size_t i = 0; i < count; ++i) {
        ShaderSampler sampler;
        // The combined sampler was made during this compile and has no binding of its own, so its
        // unit comes from the texture half.
        sampler.unit = spvc_compiler_get_decoration(compiler, combined[i].image_id, SpvDecorationBinding);
        sampler.name = "kx_Sampler" + std::to_string(code->samplers.size());
        spvc_compiler_set_name(compiler, combined[i].combined_id, sampler.name.c_str());
        code->samplers.push_back(sampler);
    }

    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        ShaderInput input;
        // The semantic is in the SPIR-V because ToSpirv turned on the HLSL functionality; without
        // it an input could not be matched to a vertex field.
        const char* semantic = spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic);
        SplitSemantic(semantic ? semantic : "", &input);
        const spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
        input.components = spvc_type_get_vector_size(type);
        input.name = "kx_Input" + std::to_string(i);
        spvc_compiler_set_name(compiler, list[i].id, input.name.c_str());
        code->inputs.push_back(input);
    }

    const char* glsl = nullptr;
    // Runs last so that the text contains the names set above. The returned string belongs to the
    // context, hence the copy into code before cross is destroyed.
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || !glsl)
        return fail("cannot write the shader as GLSL");
    code->glsl = glsl;
    return true;
}

} // namespace

// Both code and errors must be non-null, and both are cleared first, so nothing from an earlier
// call survives. A null entry means "main".
bool CShaderCompiler::CompilePixelShader(std::string_view source, const char* entry, const char* profile,
                                         ShaderCode* code, std::string* errors)
{
    *code = ShaderCode{};
    errors->clear();
    // Only the prefix counts: "ps_2_0" and "ps_3_0" are compiled alike. The null test comes first
    // because a string_view cannot be built from a null pointer.
    if (!profile || std::string_view(profile).substr(0, 3) != "ps_") {
        *errors = std::string("unsupported profile: ") + (profile ? profile : "(null)");
        return false;
    }
    // The second step reads the SPIR-V of the first, and the short circuit keeps the first step's
    // message when that one fails.
    if (!ToSpirv(source, entry ? entry : "main", &code->spirv, errors) || !ToGlsl(code, errors)) {
        *code = ShaderCode{};
        return false;
    }
    // A default whose name is not in the constant block is dropped, and if a name occurs twice the
    // later values win.
    for (auto& [name, values] : ParseDefaults(source))
        for (ShaderConstant& constant : code->constants)
            if (constant.name == name)
                constant.defaults = values;
    return true;
}

// Finds global numeric declarations with an initialiser: "float4 tint : register(c0) = {1, 0.5, 0,
// 1};" yields "tint" with those four numbers. Works on the text alone, so it reports names whether
// or not the compiled shader kept them.
std::vector<std::pair<std::string, std::vector<float>>> CShaderCompiler::ParseDefaults(std::string_view source)
{
    // Comments go first; then the global scope is cut into statements. A brace after '=' opens an
    // initialiser list that stays in its statement; any other brace opens a body that is skipped.
    std::string clean;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            // Stops on the newline, which the outer loop then steps over; the one added to clean
            // takes its place.
            while (i < source.size() && source[i] != '\n')
                ++i;
            clean += '\n';
        } else if (source.compare(i, 2, "/*") == 0) {
            // An unclosed comment swallows the rest of the source. Otherwise i ends on the closing
            // slash, and the added space keeps the words on either side apart.
            const size_t close = source.find("*/", i + 2);
            i = close == std::string_view::npos ? source.size() : close + 1;
            clean += ' ';
        } else {
            clean += source[i];
        }
    }
    std::vector<std::string> statements;
    std::string statement;
    for (size_t i = 0; i < clean.size(); ++i) {
        const char c = clean[i];
        if (c == '{') {
            const bool initialiser = statement.find('=') != std::string::npos;
            int depth = 0;
            size_t j = i;
            // Counts nested braces to find the partner of the one at i. If there is none, j
            // reaches the end, substr is cut to what is left and the outer loop finishes.
            for (; j < clean.size(); ++j) {
                if (clean[j] == '{')
                    ++depth;
                else if (clean[j] == '}' && --depth == 0)
                    break;
            }
            if (initialiser)
                statement += clean.substr(i, j - i + 1);
            else
                statement.clear();
            i = j;
        } else if (c == ';') {
            // Text after the last semicolon is never stored. The semicolon behind a struct body
            // stores an empty statement, which is skipped later for want of '='.
            statements.push_back(statement);
            statement.clear();
        } else {
            statement += c;
        }
    }

    // Each statement is matched by hand: a regular expression's backtracking over a long statement
    // of a data file could exhaust the stack.
    std::vector<std::pair<std::string, std::vector<float>>> out;
    for (const std::string& statement : statements) {
        const size_t equals = statement.find('=');
        if (equals == std::string::npos)
            continue;
        std::string left = statement.substr(0, equals);
        if (const size_t colon = left.find(':'); colon != std::string::npos)
            left.resize(colon); // a register binding
        // Cut into words, "uniform float4 tint" has the name last, the type just before it and
        // modifiers in front.
        std::vector<std::string> words;
        bool other = false;
        for (size_t i = 0; i < left.size();) {
            const unsigned char c = static_cast<unsigned char>(left[i]);
            if (std::isspace(c)) {
                ++i;
            } else if (std::isalpha(c) || c == '_') {
                size_t j = i;
                while (j < left.size() && (std::isalnum(static_cast<unsigned char>(left[j])) || left[j] == '_'))
                    ++j;
                words.push_back(left.substr(i, j - i));
                i = j;
            } else {
                other = true; // arrays, templates, anything else: not a plain numeric global
                break;
            }
        }
        // The size test must come before the index, because size() - 2 would wrap around for fewer
        // than two words.
        if (other || words.size() < 2 || !IsNumericType(words[words.size() - 2]))
            continue;
        bool modifiersOk = true;
        for (size_t i = 0; i + 2 < words.size(); ++i)
            modifiersOk = modifiersOk && IsConstantModifier(words[i]);
        if (!modifiersOk)
            continue;

        std::vector<float> numbers;
        const std::string right = statement.substr(equals + 1);
        for (size_t i = 0; i < right.size();) {
            const unsigned char c = static_cast<unsigned char>(right[i]);
            // Words are consumed whole, so the 4 of "float4(1, 0, 0, 1)" is not taken for a value,
            // and neither is the suffix left over from "1.5f".
            if (std::isalpha(c) || c == '_') {
                size_t j = i;
                while (j < right.size() && (std::isalnum(static_cast<unsigned char>(right[j])) || right[j] == '_'))
                    ++j;
                const std::string word = right.substr(i, j - i);
                if (word == "true" || word == "false")
                    numbers.push_back(word == "true" ? 1.0f : 0.0f);
                i = j;
            } else if (std::isdigit(c) ||
                       ((c == '.' || c == '-' || c == '+') && i + 1 < right.size() &&
                        (std::isdigit(static_cast<unsigned char>(right[i + 1])) || right[i + 1] == '.'))) {
                char* end = nullptr;
                const float value = std::strtof(right.c_str() + i, &end);
                const size_t used = size_t(end - (right.c_str() + i));
                // A sign and a point without digits, as in "-.x", pass the test above but give
                // strtof nothing to read; stepping one character on keeps the loop from standing
                // still.
                if (used == 0) {
                    ++i;
                    continue;
                }
                numbers.push_back(value);
                i += used;
            } else {
                ++i;
            }
        }
        // An initialiser without any number gives no entry, so that constant's defaults stay
        // empty.
        if (!numbers.empty())
            out.emplace_back(words.back(), std::move(numbers));
    }
    return out;
}

} // namespace kx::platform
