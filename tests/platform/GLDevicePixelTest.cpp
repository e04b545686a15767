// Pixels drawn through the batcher by the OpenGL device, read back from the window.

#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "platform/gl/GLDevice.h"
#include "tests/support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kx;
using namespace kx::graphics;
using namespace kx::platform;

namespace {

// Side of the square window in pixels. Frames hold kSize * kSize values, and an index into one is
// y * kSize + x.
constexpr int kSize = 64;

struct Rgb {
    int r, g, b;
};

// Splits a 0xAARRGGBB value and drops the alpha: 0xFF204060 becomes (32, 64, 96).
Rgb Channels(uint32_t pixel) { return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; }

::testing::AssertionResult Near(uint32_t pixel, Rgb want, int tolerance = 2)
{
    const Rgb got = Channels(pixel);
    // The tolerance is inclusive and applies to each channel alone: with the default of 2, a
    // wanted 128 accepts 126 to 130.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") wanted ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// Two frames of kSize x kSize pixels alike, each channel within tolerance.
::testing::AssertionResult SameFrame(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int tolerance)
{
    // Starting first at the frame's size lets std::min replace it with the first differing index.
    // want must hold at least as many pixels as got, since the loop reads both with one index.
    size_t differing = 0, first = got.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (!Near(got[i], Channels(want[i]), tolerance)) {
            first = std::min(first, i);
            ++differing;
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // Turns the index back into a position: index 130 in rows of 64 is pixel (2, 2).
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % kSize << ", "
                                         << first / kSize << ")";
}

// Gives each test its own window, batcher and open scene. Quads are queued in the batcher and
// reach the window on a flush, so a test draws, flushes and then reads pixels; Pixel does the last
// two together.
class GLDevicePixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window comes first because the batcher's device states can be set only once there is
        // a device. A failed assertion leaves SetUp at once, and the test body is then skipped.
        window = std::make_unique<test::CGLTestWindow>(kSize, kSize);
        ASSERT_TRUE(window->Ready()) << window->Error();
        batcher = std::make_unique<CDeviceBatcher>();
        ASSERT_TRUE(batcher->InitDeviceStates());
        ASSERT_TRUE(batcher->BeginScene());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, so batcher may still be null or the window not
        // ready; the scene is ended only when both are there.
        if (batcher && window && window->Ready())
            batcher->EndScene();
        // Gives back the references the tests obtained while the device still exists.
        for (IDeviceTexture* texture : textures)
            texture->Release();
        // Reverse order of SetUp: the batcher goes before the window whose device it draws with.
        batcher.reset();
        window.reset();
    }

    IDeviceTexture* Texture(int w, int h, const uint32_t* pixels, uint32_t usage = 0)
    {
        IDeviceTexture* texture = window->MakeTexture(w, h, pixels, usage);
        EXPECT_NE(texture, nullptr);
        // The fixture holds the reference from here on, so a test must not release a texture it
        // got from this function.
        textures.push_back(texture);
        return texture;
    }

    // A quad over pixels [x0, x1) x [y0, y1), placed as the renderer places it (half a pixel up-left).
    static void QuadVertices(ScreenVertex* out, float x0, float y0, float x1, float y1, uint32_t diffuse)
    {
        // With pixel centres on whole coordinates, as in Direct3D 9, edges at 10 and 30 move to
        // 9.5 and 29.5 and enclose the centres 10 to 29. That is exactly the half-open range asked
        // for, with no centre lying on an edge.
        x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
        // Two triangles that share the diagonal from the top right to the bottom left corner. The
        // last two numbers of each vertex are the texture coordinates, (0, 0) at the top left and
        // (1, 1) at the bottom right.
        const ScreenVertex v[6] = {{x0, y0, 0, 1, diffuse, 0, 0, 0}, {x1, y0, 0, 1, diffuse, 0, 1, 0},
                                   {x0, y1, 0, 1, diffuse, 0, 0, 1}, {x1, y0, 0, 1, diffuse, 0, 1, 0},
                                   {x1, y1, 0, 1, diffuse, 0, 1, 1}, {x0, y1, 0, 1, diffuse, 0, 0, 1}};
        std::memcpy(out, v, sizeof v);
    }
    void Quad(float x0, float y0, float x1, float y1, uint32_t diffuse = 0xFFFFFFFF)
    {
        ScreenVertex v[6];
        QuadVertices(v, x0, y0, x1, y1, diffuse);
        // Only queues the vertices; nothing can be read back before the batcher is flushed.
        batcher->PushScreenVertices(PrimitiveType::TriangleList, v, 6);
    }

    uint32_t Pixel(int x, int y)
    {
        // Without the flush, quads pushed just before would still be waiting and the old pixel
        // would be read.
        batcher->Flush();
        return window->BackBufferPixel(x, y);
    }

    // The whole back buffer, row by row, without alpha.
    std::vector<uint32_t> Frame() const
    {
        // Does not flush, so the caller has to do that first. Removing the alpha lets frames be
        // compared with plain 0xRRGGBB values.
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(window->BackBufferPixel(x, y) & 0xFFFFFF);
        return pixels;
    }

    std::unique_ptr<test::CGLTestWindow> window;
    std::unique_ptr<CDeviceBatcher> batcher;
    std::vector<IDeviceTexture*> textures;
};

TEST_F(GLDevicePixelTest, TexelsLandOnWholePixelsTopRowFirst)
{
    // 2x2 texture, point filtered, stretched over 20x20 pixels from (10, 10).
    const uint32_t texels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    batcher->SetStageTexture(0, Texture(2, 2, texels));
    // Point filtering keeps the texels from mixing. Each one covers a block of 10 x 10 pixels, so
    // the corner pixels of the quad must show pure colours.
    batcher->SetStageState(0, CDeviceBatcher::SlotMagFilter, TextureFilter::Point);
    batcher->SetStageState(0, CDeviceBatcher::SlotMinFilter, TextureFilter::Point);
    Quad(10, 10, 30, 30);

    // The four texels are red and green in the top row, blue and white in the bottom row. A
    // flipped image would swap red with blue, and a shift by one pixel would show black at one of
    // the corners.
    EXPECT_TRUE(Near(Pixel(10, 10), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(29, 10), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(10, 29), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(29, 29), {255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(9, 9), {0, 0, 0})); // outside: the scene's black
    EXPECT_TRUE(Near(Pixel(30, 30), {0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(30, 10), {0, 0, 0}));
}

TEST_F(GLDevicePixelTest, BlendModesCombineHalfAlphaRedWithTheBackground)
{
    // Worked for red in normal mode: 255 * 128/255 + 32 * 127/255 is about 144, while green falls
    // from 64 to about 32. Additive mode keeps the whole background, so red is 128 + 32 = 160 and
    // the other channels stay.
    struct Case {
        BlendModes mode;
        Rgb want;
    };
    // Background (32, 64, 96); source red at alpha 128/255.
    const Case cases[] = {
        {BlendNone, {255, 0, 0}},
        {BlendNormal, {144, 32, 48}},
        {BlendAdditive, {160, 64, 96}},
    };
    const uint32_t texel = 0x80FF0000;
    IDeviceTexture* red = Texture(1, 1, &texel);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Repaints the whole window opaque and untextured, so each case blends over the same
        // background and not over the previous case's result.
        batcher->SetBlendMode(BlendNone);
        batcher->SetStageTexture(0, nullptr);
        Quad(0, 0, kSize, kSize, 0xFF204060);
        batcher->SetBlendMode(c.mode);
        batcher->SetStageTexture(0, red);
        Quad(8, 8, 24, 24);
        EXPECT_TRUE(Near(Pixel(16, 16), c.want));
        // A pixel outside the small quad must still show the background, whatever the mode.
        EXPECT_TRUE(Near(Pixel(30, 30), {32, 64, 96}));
    }
}

TEST_F(GLDevicePixelTest, VertexColourModulatesTheTexture)
{
    // Each channel is the product of texel and vertex colour: 128 * 255/255 stays 128, and 128 * 0
    // is 0. Grey under a red vertex colour is therefore (128, 0, 0).
    const uint32_t grey = 0xFF808080;
    batcher->SetBlendMode(BlendNone);
    batcher->SetStageTexture(0, Texture(1, 1, &grey));
    Quad(0, 0, 10, 10, 0xFFFF0000);
    Quad(10, 0, 20, 10, 0xFFFFFFFF);
    // The first two quads may still be queued when the texture changes here; they must be drawn
    // with the grey texture all the same.
    batcher->SetStageTexture(0, nullptr);
    Quad(20, 0, 30, 10, 0xFF00FF00); // untextured: the vertex colour alone
    EXPECT_TRUE(Near(Pixel(5, 5), {128, 0, 0}));
    EXPECT_TRUE(Near(Pixel(15, 5), {128, 128, 128}));
    EXPECT_TRUE(Near(Pixel(25, 5), {0, 255, 0}));
}

TEST_F(GLDevicePixelTest, DrawsIntoARenderTargetAndBackFromIt)
{
    // Created without pixels; the two quads below cover all 16 x 16 of it, so no check depends on
    // the initial content.
    IDeviceTexture* target = Texture(16, 16, nullptr, Usage::RenderTarget);
    batcher->SetRenderTarget(target);
    batcher->SetBlendMode(BlendNone);
    Quad(0, 0, 16, 8, 0xFFFF0000);  // top half red
    Quad(0, 8, 16, 16, 0xFF0000FF); // bottom half blue
    // The quads must have reached the target before its memory is locked and read.
    batcher->Flush();

    // The texture's own rows read top first.
    LockedRect locked;
    ASSERT_FALSE(Failed(target->LockRect(0, &locked, nullptr, Lock::ReadOnly)));
    const auto* rows = static_cast<const uint8_t*>(locked.bits);
    // Row 2, byte 8 is the third pixel at four bytes each, well inside the red half; row 13 below
    // lies in the blue half. The pitch is used because a row can be longer than its pixels.
    const uint32_t top = *reinterpret_cast<const uint32_t*>(rows + 2 * locked.pitch + 8);
    const uint32_t bottom = *reinterpret_cast<const uint32_t*>(rows + 13 * locked.pitch + 8);
    target->UnlockRect(0);
    EXPECT_TRUE(Near(top, {255, 0, 0}));
    EXPECT_TRUE(Near(bottom, {0, 0, 255}));

    // Drawing must return to the window before the target is used as a texture, since one texture
    // cannot serve as both target and source of a draw.
    batcher->SetRenderTarget(nullptr);
    batcher->SetStageTexture(0, target);
    batcher->SetStageState(0, CDeviceBatcher::SlotMagFilter, TextureFilter::Point);
    // Sixteen texels over sixteen pixels, so one texel lands on each pixel: y 34 shows row 2 of
    // the target and y 46 shows row 14. A target stored upside down would swap the two colours.
    Quad(32, 32, 48, 48);
    EXPECT_TRUE(Near(Pixel(40, 34), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(40, 46), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(20, 20), {0, 0, 0})); // the window was not drawn over while the target was bound
}

TEST_F(GLDevicePixelTest, EveryTextureFormatUploadsAndDraws)
{
    // The fill fills the entire texture with one colour, so filtering cannot affect the result and
    // a wrong pixel points at the format's upload or decoding.
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<uint8_t> fill; // repeated over the 4 x 4 texture (one pixel, or one DXT block)
        Rgb want;
    };
    const Case cases[] = {
        {"A8R8G8B8", Format::A8R8G8B8, {0x00, 0xFF, 0x00, 0xFF}, {0, 255, 0}},
        {"R5G6B5", Format::R5G6B5, {0x00, 0xF8}, {255, 0, 0}},
        {"A1R5G5B5", Format::A1R5G5B5, {0x1F, 0x80}, {0, 0, 255}},
        {"A4R4G4B4", Format::A4R4G4B4, {0xF0, 0xFF}, {255, 255, 0}},
        {"DXT1", Format::Dxt1, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}, {255, 0, 0}},
        {"DXT5", Format::Dxt5, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0}, {0, 0, 255}},
    };
    // Without blending, the alpha stored by a format has no influence on the colour compared.
    batcher->SetBlendMode(BlendNone);
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDeviceTexture* texture = nullptr;
        ASSERT_FALSE(Failed(window->Device()->CreateTexture(4, 4, 1, 0, c.format, Pool::Managed, &texture)));
        // Recorded before the next assertion can leave the test, so TearDown releases the texture
        // in that case too.
        textures.push_back(texture);
        LockedRect locked;
        ASSERT_FALSE(Failed(texture->LockRect(0, &locked, nullptr, Lock::Discard | Lock::NoSysLock)));
        // DXT formats store blocks of 4 x 4 pixels, so this texture has a single row of blocks,
        // where the other formats have four rows of pixels.
        const size_t rows = (c.format == Format::Dxt1 || c.format == Format::Dxt5) ? 1 : 4;
        // The pattern restarts with each row, so each row begins on a whole pixel or block
        // whatever the pitch is.
        for (size_t row = 0; row < rows; ++row)
            for (size_t at = 0; at < size_t(locked.pitch); ++at)
                static_cast<uint8_t*>(locked.bits)[row * locked.pitch + at] = c.fill[at % c.fill.size()];
        texture->UnlockRect(0);
        batcher->SetStageTexture(0, texture);
        // Each format gets its own 8 pixels along the top edge, sampled in the middle; six cases
        // reach x = 48 and fit in the window.
        Quad(x, 0, x + 8, 8);
        EXPECT_TRUE(Near(Pixel(int(x) + 4, 4), c.want, 4));
        x += 8;
    }
}

// The generated stage program is specialised (one product for texture times colour, interpolation without
// perspective, a colour shared by a whole draw taken flat, no colour for opaque white); every pixel must come out
// as the general form draws it: perspective interpolation and the colour and alpha of the stage taken apart, here as
// a pixel shader of the same inputs.
TEST_F(GLDevicePixelTest, TheSpecialisedStageProgramDrawsWhatTheGeneralFormDraws)
{
    // Every channel changes differently over the texture, so a misplaced sample shows. All stay
    // within a byte: alpha reaches 15 * 17 = 255, red goes down to 60, green up to 225, and blue
    // numbers the texels 0 to 255.
    std::vector<uint32_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels[size_t(y * 16 + x)] =
                uint32_t(x * 17) << 24 | uint32_t(255 - y * 13) << 16 | uint32_t(x * y) << 8 | uint32_t(y * 16 + x);
    IDeviceTexture* texture = Texture(16, 16, texels.data());

    ShaderCode general;
    general.glsl = "#version 330 core\nin vec4 colour;\nin vec2 uv;\nuniform sampler2D image;\n"
                   "layout(location = 0) out vec4 result;\nvoid main() {\n    vec4 c = colour;\n"
                   "    vec4 t = texture(image, uv);\n    result = vec4((t * c).rgb, (t * c).a);\n}\n";
    // The names repeat the variables in the source above, which is how the vertex colour, the
    // texture coordinates and the sampler find their places.
    general.inputs = {{"colour", "COLOR", 0, 4}, {"uv", "TEXCOORD", 0, 2}};
    general.samplers = {{"image", 0}};
    IDevicePixelShader* shader = nullptr;
    ASSERT_FALSE(Failed(window->Device()->CreatePixelShader(general, &shader)));

    // One colour per vertex of the two triangles. The rows cover a varying colour, a colour shared
    // by the whole draw, and opaque white, which are the forms the stage program treats
    // separately.
    struct Case {
        const char* name;
        uint32_t colours[6];
    };
    const Case cases[] = {
        {"a colour and alpha gradient", {0xFFFF8040, 0x8040C0FF, 0xC0FFFFFF, 0x60FF00FF, 0xFF00FF80, 0xF0F0F0F0}},
        {"one colour", {0xC0FF8040, 0xC0FF8040, 0xC0FF8040, 0xC0FF8040, 0xC0FF8040, 0xC0FF8040}},
        {"opaque white", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
    };
    // Turned triangles over a background, blended, filtered and stretched.
    auto scene = [&](const Case& c, IDevicePixelShader* program) {
        // The background is drawn without a pixel shader in both runs, so the two frames can
        // differ only where the triangles are.
        batcher->SetPixelShader(nullptr);
        batcher->SetBlendMode(BlendNone);
        batcher->SetStageTexture(0, nullptr);
        Quad(0, 0, kSize, kSize, 0xFF204060);
        batcher->SetBlendMode(BlendNormal);
        batcher->SetStageTexture(0, texture);
        batcher->SetPixelShader(program);
        // Fractional corners and slanted edges make the interpolation matter, and texture
        // coordinates such as -0.1 and 1.2 reach beyond the image.
        const ScreenVertex v[6] = {
            {3.2f, 5.7f, 0, 1, c.colours[0], 0, -0.1f, 0.05f},    {60.4f, 12.1f, 0, 1, c.colours[1], 0, 1.2f, 0.0f},
            {20.9f, 61.3f, 0, 1, c.colours[2], 0, 0.3f, 1.1f},    {40.5f, 2.25f, 0, 1, c.colours[3], 0, 0.9f, 0.1f},
            {62.75f, 40.5f, 0, 1, c.colours[4], 0, 0.75f, 0.95f}, {10.1f, 33.3f, 0, 1, c.colours[5], 0, 0.0f, 0.5f}};
        batcher->PushScreenVertices(PrimitiveType::TriangleList, v, 6);
        // Frame does not flush, so the triangles have to be drawn here, while the chosen program
        // is still set.
        batcher->Flush();
        batcher->SetPixelShader(nullptr);
        return Frame();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null program leaves the drawing to the generated stage program; the second run sends
        // the same vertices through the reference shader.
        const std::vector<uint32_t> specialised = scene(c, nullptr);
        const std::vector<uint32_t> reference = scene(c, shader);
        // Tolerance 0: every channel of every pixel has to match.
        EXPECT_TRUE(SameFrame(specialised, reference, 0));
        // Pixel (30, 20) lies under the triangles. Without this check, two frames showing nothing
        // but the background would also count as equal.
        EXPECT_NE(specialised[size_t(20 * kSize + 30)], 0x204060u) << "the triangles were drawn";
    }
    // The fixture tracks only textures, so the shader is released here, after scene has unset it.
    shader->Release();
}

// Triangles reaching past the window are cut to it before the GL sees them; every pixel must come out as the GL's
// own clipping draws it, up to a step of rounding in the colours and texture coordinates of the cut corners.
TEST_F(GLDevicePixelTest, TrianglesReachingPastTheWindowDrawAsTheGLClipsThem)
{
    // Alpha runs from 128 to 248, so every texel is visible when blended, and the other channels
    // vary with x, y or both so that shifted texture coordinates change the colour.
    std::vector<uint32_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels[size_t(y * 16 + x)] = uint32_t(128 + x * 8) << 24 | uint32_t(x * 16) << 16 |
                                         uint32_t(255 - y * 16) << 8 | uint32_t((x + y) * 8);
    IDeviceTexture* texture = Texture(16, 16, texels.data());
    // ClipToTarget is called on the GL device class, so the window's device is cast to it.
    auto* device = static_cast<gl::CGLDevice*>(window->Device());

    // Over each edge and corner, one triangle far past all four, and one wholly outside.
    const ScreenVertex v[] = {
        {-20.3f, 10.2f, 0, 1, 0xFFFF0000, 0, 0.0f, 0.0f},
        {30.1f, -15.7f, 0, 1, 0x8000FF00, 0, 1.0f, 0.1f},
        {25.6f, 40.4f, 0, 1, 0xFF0000FF, 0, 0.4f, 1.0f},
        {50.2f, 30.3f, 0, 1, 0xFFFFFFFF, 0, 0.0f, 0.2f},
        {90.7f, 45.1f, 0, 1, 0x40FFFF00, 0, 1.0f, 0.6f},
        {40.9f, 80.6f, 0, 1, 0xFF00FFFF, 0, 0.3f, 1.0f},
        {-200, -150, 0, 1, 0x60808080, 0, 0.5f, 0.5f},
        {300, -100, 0, 1, 0x60808080, 0, 0.5f, 0.5f},
        {10, 400, 0, 1, 0x60808080, 0, 0.5f, 0.5f},
        {-30, -40, 0, 1, 0xFFFFFFFF, 0, 0, 0},
        {-10, -40, 0, 1, 0xFFFFFFFF, 0, 1, 0},
        {-20, -5, 0, 1, 0xFFFFFFFF, 0, 0, 1},
    };
    // Draws the same background and triangles with the device's own cutting on or off; with it
    // off, the GL does the clipping and supplies the reference.
    auto scene = [&](bool clip) {
        device->ClipToTarget(clip);
        batcher->SetBlendMode(BlendNone);
        batcher->SetStageTexture(0, nullptr);
        Quad(0, 0, kSize, kSize, 0xFF204060);
        batcher->SetBlendMode(BlendNormal);
        batcher->SetStageTexture(0, texture);
        batcher->PushScreenVertices(PrimitiveType::TriangleList, v, std::size(v));
        batcher->Flush();
        return Frame();
    };
    const std::vector<uint32_t> cut = scene(true);
    const std::vector<uint32_t> reference = scene(false);
    // The reference run switched the cutting off, so it is switched on again.
    device->ClipToTarget(true);
    EXPECT_TRUE(SameFrame(cut, reference, 1));
    EXPECT_NE(cut[0], 0x204060u) << "the triangle over the corner was drawn";
    EXPECT_NE(cut[size_t(40 * kSize + 60)], 0x204060u) << "the triangle over the right edge was drawn";
}

// Draws through the device's vertex ring.
class StreamedDrawTest : public GLDevicePixelTest {
protected:
    const gl::CGLVertexStream* Stream() const { return static_cast<gl::CGLDevice*>(window->Device())->Stream(); }
    // Gives each index its own colour: red rises and green falls by 8 a step, so 5 gives (40, 215,
    // 128). The index must stay below 32 or red leaves its byte; the test uses 0 to 29.
    static uint32_t Colour(int i) { return 0xFF000000u | uint32_t(i * 8) << 16 | uint32_t(255 - i * 8) << 8 | 0x80; }
};

TEST_F(StreamedDrawTest, EveryBatchDrawsItsOwnVerticesPastTheRingsEndAndSize)
{
    // The stream may be null, and the checks below read its counters.
    ASSERT_NE(Stream(), nullptr);

    // 30 full batches of 192,000 bytes pass the ring (4 x 1 MB) once: batch i paints pixel (i, 0).
    constexpr int kBatches = 30;
    // The number of quads that fills one batch. It has to come out even, because the test expects
    // exactly one stream flush for each of the kBatches rounds.
    constexpr uint32_t kQuadsPerBatch = CDeviceBatcher::BatchBytes / (6 * sizeof(ScreenVertex));
    // All quads of a round paint the same pixel in the same colour. A batch drawn from another
    // batch's part of the ring would leave its pixel black or in the wrong colour.
    for (int batch = 0; batch < kBatches; ++batch)
        for (uint32_t i = 0; i < kQuadsPerBatch; ++i)
            Quad(float(batch), 0, float(batch + 1), 1, Colour(batch));
    // Sends what is still queued, so that the count below includes the last batch.
    batcher->Flush();
    EXPECT_EQ(Stream()->Flushes(), size_t(kBatches));

    // One draw of 2 MB, larger than a region, whose last quad alone paints (5, 1); then a small one.
    const uint32_t quads = (2u << 20) / (6 * sizeof(ScreenVertex));
    std::vector<ScreenVertex> big(size_t(quads) * 6);
    // Stops one short of the end; these quads all paint (4, 1), and the last one is set apart
    // below.
    for (uint32_t i = 0; i + 1 < quads; ++i)
        QuadVertices(&big[size_t(i) * 6], 4, 1, 5, 2, Colour(4));
    // Proves that the draw reached its end: if the data were cut off at the size of a region, (5,
    // 1) would stay black.
    QuadVertices(&big[size_t(quads - 1) * 6], 5, 1, 6, 2, Colour(5));
    // Goes straight to the device, past the batcher, which was flushed above and holds nothing
    // that should have come first. Each quad counts as two triangles.
    ASSERT_FALSE(Failed(
        window->Device()->DrawPrimitiveUP(PrimitiveType::TriangleList, quads * 2, big.data(), sizeof(ScreenVertex))));
    // Checks that ordinary batches still draw their own vertices after the oversized draw.
    Quad(6, 1, 7, 2, Colour(6));
    batcher->Flush();
    // The regions began at 1 MB, so the stream must have grown them to take the large draw.
    EXPECT_GE(Stream()->RegionBytes(), size_t(2) << 20);

    // Read only after all the draws, so a later one that overwrote vertices still in use would
    // show up here. The colours are compared exactly.
    for (int batch = 0; batch < kBatches; ++batch) {
        SCOPED_TRACE(batch);
        EXPECT_EQ(window->BackBufferPixel(batch, 0) & 0xFFFFFF, Colour(batch) & 0xFFFFFF);
    }
    for (int x : {4, 5, 6}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(window->BackBufferPixel(x, 1) & 0xFFFFFF, Colour(x) & 0xFFFFFF);
    }
    // The pixel next to the last quad must still be black, so no draw spilled past its own area.
    EXPECT_EQ(window->BackBufferPixel(7, 1) & 0xFFFFFF, 0u);
}

} // namespace
