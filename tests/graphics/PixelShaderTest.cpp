/*
 * Checks how pixel shaders are loaded, given constants, released and rebuilt, how default values
 * are read from shader source, and what the result looks like when OpenGL draws it. The tests
 * built on the fixture class run on a recording device, which lets them inspect compiled code,
 * register contents and creation calls; the device is made before a test body and released after
 * it. The parser tests need no device, and the OpenGL tests open a small window of their own. The
 * pointer from GetDeviceShader turns null on a release and is replaced on a rebuild, so the tests
 * fetch it again instead of keeping it.
 */
#include "graphics/device/PixelShader.h"
#include "core/files/ContentFile.h"
#include "core/files/PackFileSystem.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "platform/ShaderCompiler.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"
#include "tests/support/core/SourceDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace kx;
using namespace kx::graphics;
using namespace kx::platform;

namespace {

// Callers pass c_str() of the returned temporary straight into LoadShader, which is fine because
// the string lives until that call has returned.
std::string Fixture(const char* name)
{
    return std::string(kx::test::SourceDir()) + "/tests/graphics/fixtures/shaders/" + name;
}

class PixelShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda stores the api it makes in the member, so Device() follows the newest one
        // when a test drops the device and creates another.
        CDirect3DDevice::SetApiFactory([this](uint32_t) { return api = new test::CRecordingGraphicsApi; });
        ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 800, 600, false));
    }
    void TearDown() override { CDirect3DDevice::Instance().Release(false); }

    test::CRecordingDevice& Device() { return *api->Device(); }
    // The recorded constants are one flat float array with four floats to a register: Register(1,
    // 2) reads element 6.
    float Register(uint32_t index, uint32_t component) { return Device().shaderConstants[index * 4 + component]; }

    test::CRecordingGraphicsApi* api = nullptr;
};

TEST_F(PixelShaderTest, LoadsAndReportsItsConstantsAndInputs)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
    // The cast reaches the recording subclass, which keeps the compiled code it was created from.
    auto* created = dynamic_cast<test::CRecordingPixelShader*>(shader.GetDeviceShader());
    ASSERT_NE(created, nullptr);
    const ShaderCode& code = created->code;
    ASSERT_EQ(code.constants.size(), 3u);
    EXPECT_EQ(code.constants[0].name, "RedScale");
    EXPECT_EQ(code.constants[1].name, "GreenScale");
    // Offsets are in bytes: 4 is the second float of register 0, and 16 below is the start of
    // register 1. The next test relies on this layout when it looks for GreenScale in Register(0,
    // 1).
    EXPECT_EQ(code.constants[1].offset, 4u); // shares the first register
    EXPECT_EQ(code.constants[2].offset, 16u);
    ASSERT_EQ(code.inputs.size(), 2u);
    EXPECT_EQ(code.inputs[0].semantic + std::to_string(code.inputs[0].index), "COLOR0");
    EXPECT_EQ(code.inputs[1].semantic, "TEXCOORD");
    EXPECT_EQ(code.inputs[1].components, 2u);
    ASSERT_EQ(code.samplers.size(), 1u);
    EXPECT_EQ(code.samplers[0].unit, 0u);
}

TEST_F(PixelShaderTest, SetFloatAndSetDefaultsWriteTheRightRegisterComponents)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
    // Loading alone is not what is checked here: the initialisers written in the source reach the
    // registers through this call.
    shader.SetDefaults();
    EXPECT_FLOAT_EQ(Register(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(Register(0, 1), 1.0f);
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(Register(1, c), 1.0f);

    shader.SetFloat("GreenScale", 0.25f);
    EXPECT_FLOAT_EQ(Register(0, 1), 0.25f);
    EXPECT_FLOAT_EQ(Register(0, 0), 0.5f); // the neighbour in the same register is kept
    // An unknown name must be ignored, not written to some fallback offset such as 0, where
    // RedScale lives.
    shader.SetFloat("NoSuchConstant", 9.0f);
    EXPECT_FLOAT_EQ(Register(0, 0), 0.5f);
}

TEST_F(PixelShaderTest, ASyntaxErrorLogsOnceAndLeavesTheShaderEmpty)
{
    test::CLogCapture log;
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader(Fixture("broken.hlsl").c_str(), "ps_main", "ps_2_0"));
    // Exactly one message is expected, so reporting the same error at two levels would fail here.
    // The captured text is printed to show what was logged instead.
    EXPECT_EQ(log.Count("LoadShader failed: "), 1) << log.Text();
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
    // Alive() counts the recording shaders that currently exist, so it catches an object that was
    // created and then lost, which the null pointer above would not show.
    EXPECT_EQ(test::CRecordingPixelShader::Alive(), 0);
}

TEST_F(PixelShaderTest, MissingFileOrDeviceFailsQuietly)
{
    test::CLogCapture log;
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader(Fixture("absent.hlsl").c_str(), "ps_main", "ps_2_0"));
    // With the device gone, even a file that loads in the other tests has to be refused. TearDown
    // releases again afterwards, so a second release must be harmless.
    CDirect3DDevice::Instance().Release(false);
    EXPECT_FALSE(shader.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
    // Both refusals are reported through the return value alone, unlike a syntax error or a failed
    // creation, which do log.
    EXPECT_EQ(log.Count("failed"), 0) << log.Text();
}

TEST_F(PixelShaderTest, DeviceShaderCreationFailureIsLoggedAndKeepsNoDeviceObject)
{
    test::CLogCapture log;
    // The source itself is valid; the recording device is told to refuse the creation call, so the
    // failure comes from the step after compiling.
    Device().createPixelShaderResult = result::Fail;
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_EQ(log.Count("CreatePixelShader failed"), 1);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
}

TEST_F(PixelShaderTest, LoadingASecondFileReleasesTheFirstDeviceShader)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
    // Loading into an object that already holds a shader must let go of the old one. A count of 2
    // here would mean that the tint shader leaked.
    ASSERT_TRUE(shader.LoadShader(Fixture("solid.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_EQ(test::CRecordingPixelShader::Alive(), 1);
    shader.Release();
    EXPECT_EQ(test::CRecordingPixelShader::Alive(), 0);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
}

TEST_F(PixelShaderTest, ReleaseAllEmptiesEntriesAndRecreateAllFillsThem)
{
    CPixelShader first, second;
    ASSERT_TRUE(first.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
    ASSERT_TRUE(second.LoadShader(Fixture("solid.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_EQ(test::CRecordingPixelShader::Alive(), 2);

    // The call is static and gets no list, yet it reaches both objects. They stay usable, because
    // they keep what is needed to build their device shaders again.
    CPixelShader::ReleaseAll();
    EXPECT_EQ(first.GetDeviceShader(), nullptr);
    EXPECT_EQ(second.GetDeviceShader(), nullptr);
    EXPECT_EQ(test::CRecordingPixelShader::Alive(), 0);

    // Explicitly on the same device: new device objects.
    CPixelShader::RecreateAll();
    IDevicePixelShader* again = first.GetDeviceShader();
    EXPECT_NE(again, nullptr);
    EXPECT_NE(second.GetDeviceShader(), nullptr);
    EXPECT_EQ(test::CRecordingPixelShader::Alive(), 2);
    // Two creations from loading plus two from RecreateAll; a lower count would mean that a device
    // object had been reused.
    EXPECT_EQ(Device().CallsStartingWith("CreatePixelShader").size(), 4u);
}

TEST_F(PixelShaderTest, ANewDeviceGetsTheShadersBackWithoutReloading)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
    // Device shaders go first, while the device that made them still exists; only then is the
    // device released.
    CPixelShader::ReleaseAll();
    CDirect3DDevice::Instance().Release(false);
    // No RecreateAll follows in this test: creating the device is itself expected to bring the
    // shaders back.
    ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 800, 600, false));
    auto* recreated = dynamic_cast<test::CRecordingPixelShader*>(shader.GetDeviceShader());
    ASSERT_NE(recreated, nullptr);
    EXPECT_EQ(recreated->code.constants.size(), 3u);
    // The count is read from the new recording device, so the creation made by the first load is
    // not part of it.
    EXPECT_EQ(Device().CallsStartingWith("CreatePixelShader").size(), 1u); // made on the new device

    // A reset keeps the device and its shaders.
    ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 800, 600, false));
    // Comparing pointers proves that the reset did not quietly rebuild the shader.
    EXPECT_EQ(shader.GetDeviceShader(), recreated);
}

TEST_F(PixelShaderTest, SourcesComeThroughTheFileSystemWithLanguageVersionsFirst)
{
    const kx::test::CScratchFolder root{kx::test::CScratchFolder::Enter, "kx_shader_vfs"};
    std::filesystem::create_directories(root / "shaders");
    std::filesystem::create_directories(root / "!langs/ru/shaders");
    // The two versions differ in the name and the value of their constant, so the checks below can
    // tell which file was compiled.
    std::ofstream(root / "shaders/s.hlsl") << "float Base = 1;\nfloat4 ps_main() : COLOR0 { return Base; }\n";
    std::ofstream(root / "!langs/ru/shaders/s.hlsl")
        << "float Local = 2;\nfloat4 ps_main() : COLOR0 { return Local; }\n";
    {
        // No game.pack is written to the scratch folder, so the sources have to be found as loose
        // files.
        core::CPackFileSystem files("game.pack", std::string("ru"));
        core::CContentFile::UseFileSystem(&files);
        CPixelShader shader;
        const bool loaded = shader.LoadShader("shaders/s.hlsl", "ps_main", "ps_2_0");
        // The file system is a local object installed by address, so it is uninstalled before it
        // goes out of scope. This also has to come before ASSERT_TRUE, which leaves the test on
        // failure; that is why the result is kept in a variable first.
        core::CContentFile::UseFileSystem(nullptr);
        ASSERT_TRUE(loaded);
        auto* created = dynamic_cast<test::CRecordingPixelShader*>(shader.GetDeviceShader());
        ASSERT_NE(created, nullptr);
        ASSERT_EQ(created->code.constants.size(), 1u);
        EXPECT_EQ(created->code.constants[0].name, "Local");
        EXPECT_EQ(created->code.constants[0].defaults, (std::vector<float>{2.0f}));
    }
}

TEST(ShaderDefaults, InitialisersOfGlobalsAreRead)
{
    const char* source = R"(
        // float Commented = 3.0;
        float A = 0.25;
        uniform float2 B : register(c1) = float2(1, -2.5e1);
        float4 C = {0.1f, 0.2f, 0.3f, 0.4f};
        static float Hidden = 7;   /* static: not a constant */
        bool D = true;
        float NoValue;
        float4 ps_main(float4 c : COLOR0) : COLOR0 { float Local = 5.0; return c * A; }
        float E = 2;
    )";
    const auto defaults = CShaderCompiler::ParseDefaults(source);
    // A missing name gives an empty list, so the checks for ignored declarations can simply ask
    // for empty().
    auto find = [&](const std::string& name) -> std::vector<float> {
        for (const auto& [n, v] : defaults)
            if (n == name)
                return v;
        return {};
    };
    EXPECT_EQ(find("A"), (std::vector<float>{0.25f}));
    // The exponent and the sign are both read: -2.5e1 is -25. The register binding between name
    // and initialiser must not get in the way.
    EXPECT_EQ(find("B"), (std::vector<float>{1.0f, -25.0f}));
    EXPECT_EQ(find("C"), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    // Values are stored as floats whatever the declared type, so true becomes 1.
    EXPECT_EQ(find("D"), (std::vector<float>{1.0f}));
    // E stands after the function body, so finding it shows that the parser returns to global
    // scope at the closing brace, while Local inside the body is skipped.
    EXPECT_EQ(find("E"), (std::vector<float>{2.0f}));
    EXPECT_TRUE(find("Commented").empty());
    EXPECT_TRUE(find("Local").empty());
    EXPECT_TRUE(find("Hidden").empty());
    EXPECT_TRUE(find("NoValue").empty());
}

TEST(ShaderDefaults, AVeryLongInitialiserIsReadWithoutTrouble)
{
    std::string source = "float4 Big = {";
    for (int i = 0; i < 100000; ++i)
        source += "1.5, ";
    source += "2};\nfloat After = 3;";
    const auto defaults = CShaderCompiler::ParseDefaults(source);
    ASSERT_EQ(defaults.size(), 2u);
    // 100000 repeated values plus the final 2. The list is not cut to the four components of
    // float4; the parser hands back what was written.
    EXPECT_EQ(defaults[0].second.size(), 100001u);
    // The declaration after the long list must still be found, so parsing has to resume at the
    // right place.
    EXPECT_EQ(defaults[1].second, (std::vector<float>{3.0f}));
}

// The shader drawn by the OpenGL device: its constant changes the colour on screen.
TEST(PixelShaderOnGL, SetFloatChangesTheDrawnColour)
{
    // The window is declared outside the inner block, so the shader, the batcher and the texture
    // are gone before the device they belong to.
    test::CGLTestWindow window(32, 32);
    ASSERT_TRUE(window.Ready()) << window.Error();
    {
        CPixelShader shader;
        ASSERT_TRUE(shader.LoadShader(Fixture("tint.hlsl").c_str(), "ps_main", "ps_2_0"));
        auto batcher = std::make_unique<CDeviceBatcher>();
        ASSERT_TRUE(batcher->InitDeviceStates());
        ASSERT_TRUE(batcher->BeginScene());
        const uint32_t white = 0xFFFFFFFF;
        IDeviceTexture* texture = window.MakeTexture(1, 1, &white);
        batcher->SetStageTexture(0, texture);
        batcher->SetPixelShader(shader.GetDeviceShader());
        batcher->SetBlendMode(BlendNone);
        auto quad = [&](uint32_t diffuse) {
            // The half-pixel offset follows the Direct3D 9 rule that pixel centres lie on whole
            // coordinates: -0.5 to 31.5 covers exactly the 32 pixels of a side.
            const ScreenVertex v[6] = {{-0.5f, -0.5f, 0, 1, diffuse, 0, 0, 0}, {31.5f, -0.5f, 0, 1, diffuse, 0, 1, 0},
                                       {-0.5f, 31.5f, 0, 1, diffuse, 0, 0, 1}, {31.5f, -0.5f, 0, 1, diffuse, 0, 1, 0},
                                       {31.5f, 31.5f, 0, 1, diffuse, 0, 1, 1}, {-0.5f, 31.5f, 0, 1, diffuse, 0, 0, 1}};
            batcher->PushScreenVertices(PrimitiveType::TriangleList, v, 6);
            // Pushed vertices are only batched. Flushing draws them with the constants set at this
            // moment, before the pixel is read or a constant changes.
            batcher->Flush();
        };

        shader.SetDefaults();
        quad(0xFFFFFF00); // yellow: red halved by the default scale
        uint32_t pixel = window.BackBufferPixel(16, 16);
        // Red sits in bits 16 to 23. 255 * 0.5 is 127.5, and the tolerance of 2 leaves room for
        // rounding.
        EXPECT_NEAR(int(pixel >> 16 & 0xFF), 128, 2);
        EXPECT_NEAR(int(pixel >> 8 & 0xFF), 255, 2);

        shader.SetFloat("RedScale", 1.0f);
        shader.SetFloat("GreenScale", 0.0f);
        quad(0xFFFFFF00);
        pixel = window.BackBufferPixel(16, 16);
        EXPECT_NEAR(int(pixel >> 16 & 0xFF), 255, 2);
        EXPECT_NEAR(int(pixel >> 8 & 0xFF), 0, 2);

        batcher->EndScene();
        // The texture came from the window's device, so it is released while the window is still
        // open.
        texture->Release();
    }
}

TEST(PixelShaderOnGL, ConstantRangesPastTheRegisterFileAreRefusedWithoutWrapping)
{
    test::CGLTestWindow window(16, 16);
    ASSERT_TRUE(window.Ready()) << window.Error();
    // 32 registers of four floats, enough for the largest count that is accepted. The larger count
    // below must be refused before the buffer is touched.
    std::vector<float> values(4 * 32, 1.0f);
    struct Case {
        uint32_t start, count;
        HResult expected;
    };
    // The cases place the limit at 224 registers: 220 + 4 just fits and 221 + 4 does not. The last
    // two would pass a plain 32-bit sum, since 0xFFFFFFF0 + 32 wraps to 16 and 1 + 0xFFFFFFFF
    // wraps to 0.
    const Case cases[] = {{0, 32, result::Ok},
                          {220, 4, result::Ok},
                          {221, 4, result::InvalidCall},
                          {0xFFFFFFF0u, 32, result::InvalidCall},
                          {1, 0xFFFFFFFFu, result::InvalidCall}};
    for (const Case& c : cases) {
        EXPECT_EQ(window.Device()->SetPixelShaderConstantF(c.start, values.data(), c.count), c.expected) << c.start;
        EXPECT_EQ(window.Device()->GetPixelShaderConstantF(c.start, values.data(), c.count), c.expected) << c.start;
    }
}

// After ReleaseAll the owners bind no device shader: drawing continues with the fixed function.
TEST(PixelShaderOnGL, AShaderReleasedWhileBoundFallsBackToFixedFunction)
{
    test::CGLTestWindow window(16, 16);
    ASSERT_TRUE(window.Ready()) << window.Error();
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Fixture("solid.hlsl").c_str(), "ps_main", "ps_2_0"));
    shader.SetDefaults();
    auto batcher = std::make_unique<CDeviceBatcher>();
    ASSERT_TRUE(batcher->InitDeviceStates());
    ASSERT_TRUE(batcher->BeginScene());
    batcher->SetBlendMode(BlendNone);
    const uint32_t red = 0xFFFF0000;
    // The long edge runs along x + y = 39.5, beyond the far corner of the 16x16 window, so the
    // triangle covers every pixel. Red vertices against a blue shader show which path coloured it.
    const ScreenVertex v[3] = {
        {-0.5f, -0.5f, 0, 1, red, 0, 0, 0}, {40, -0.5f, 0, 1, red, 0, 0, 0}, {-0.5f, 40, 0, 1, red, 0, 0, 0}};
    batcher->SetPixelShader(shader.GetDeviceShader());
    batcher->PushScreenVertices(PrimitiveType::TriangleList, v, 3);
    batcher->Flush();
    EXPECT_EQ(window.BackBufferPixel(2, 2) & 0xFFFFFF, 0x0000FFu); // the shader's blue

    CPixelShader::ReleaseAll();
    // GetDeviceShader now returns null, and binding null replaces the released pointer the batcher
    // was given earlier.
    batcher->SetPixelShader(shader.GetDeviceShader());
    batcher->PushScreenVertices(PrimitiveType::TriangleList, v, 3);
    batcher->Flush();
    EXPECT_EQ(window.BackBufferPixel(2, 2) & 0xFFFFFF, 0xFF0000u); // the vertex colour
    batcher->EndScene();
}

} // namespace
