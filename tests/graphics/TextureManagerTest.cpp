/*
 * Runs the texture manager on a recording graphics device, with declarations compiled from small
 * XML files in a scratch folder. Build compiles the XML and hands it to the manager; asking a
 * surface for its device texture then stands for drawing it, which loads it on first use and marks
 * when it was last used. The manager and the device are singletons shared by the tests, so SetUp
 * prepares both and TearDown clears them. Both clocks are replaced, which makes unloading by age
 * and preloading by time slice repeatable.
 */
#include "tests/support/TextureFixtures.h"

#include "core/files/ContentFile.h"
#include "core/files/PackFileSystem.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using kx::core::CTextureDeclarations;
using kx::core::CTextureManager;
using kx::graphics::CDirect3DDevice;
using kx::graphics::CSurface;
using kx::graphics::CTexture;
using kx::test::Bytes;

constexpr uint32_t MiB = 1u << 20;

Bytes RgbPng(uint32_t w, uint32_t h, uint8_t seed)
{
    Bytes rows;
    for (uint32_t i = 0; i < w * h; ++i)
        rows.insert(rows.end(), {uint8_t(i + seed), uint8_t(i * 3), uint8_t(255 - i)});
    return kx::test::WritePng({w, h, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

// Gives the pixels of RgbPng as opaque ARGB words, so the two functions must change together. With
// seed 7, pixel 1 has red 8, green 3 and blue 254: 0xFF0803FE. The inner uint8_t casts wrap at 256
// before the shift, or a large i would spill into the next channel.
std::vector<uint32_t> PngWords(uint32_t w, uint32_t h, uint8_t seed)
{
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < w * h; ++i)
        words.push_back(0xFF000000u | uint32_t(uint8_t(i + seed)) << 16 | uint32_t(uint8_t(i * 3)) << 8 |
                        uint8_t(255 - i));
    return words;
}

class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be set before the device is created, because creation calls it. api
        // is a plain pointer for the tests to look through, and the fixture does not delete it.
        CDirect3DDevice::SetApiFactory([this](uint32_t) {
            api = new kx::test::CRecordingGraphicsApi;
            return api;
        });
        ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 64, 64, false));
        // The manager outlives a single test, so it starts from a reset. With all surfaces on
        // demand, building the declarations creates no device texture; the first use does.
        manager.Reset();
        manager.SetAllOnDemand(true);
        // The first clock gives the frame time, which stands still until a test moves it. The
        // second measures elapsed time and advances by clockStep whenever it is read.
        manager.SetClocks([this] { return now; }, [this] { return clock += clockStep; });
    }
    void TearDown() override
    {
        manager.Reset();
        // The clocks and the factory capture this, so they are taken out before the fixture is
        // destroyed. Left in place, they would refer to a dead object in the next test.
        manager.SetClocks(nullptr, nullptr);
        kx::core::CContentFile::UseFileSystem(nullptr);
        CDirect3DDevice::SetApiFactory({});
        CDirect3DDevice::Instance().Release(false);
    }

    kx::test::CRecordingDevice& Device() { return *api->Device(); }

    void Build(std::string_view body)
    {
        kx::test::WriteFile("properties/resources.xml",
                            "<?xml version=\"1.0\"?>\n<resources>\n" + std::string(body) + "\n</resources>\n");
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        manager.BuildTextureInfo(declarations);
    }
    // A texture's surface asked for its device texture at the next time step.
    kx::platform::IDeviceTexture* Touch(CSurface* surface)
    {
        // A new time for each call makes the order of calls the order of last use, which the
        // unloading tests rely on. Surfaces drawn in one frame must share a time, so the frame
        // tests do without this helper.
        ++now;
        return surface->GetDeviceTexture();
    }
    // Meant for formats of four bytes a pixel, to compare with PngWords. The cast holds because
    // the textures here are made by the recording device.
    static std::vector<uint32_t> DeviceWords(kx::platform::IDeviceTexture* texture)
    {
        const auto& bytes = static_cast<kx::test::CRecordingTexture*>(texture)->Bytes();
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
    kx::test::CRecordingGraphicsApi* api = nullptr;
    CTextureDeclarations declarations;
    CTextureManager& manager = CTextureManager::Instance();
    uint32_t now = 1000;
    double clock = 0;
    double clockStep = 1;
};

TEST_F(TextureManagerTest, LooksUpTexturesByNameOnceBuilt)
{
    kx::test::WriteFile("gfx/a.png", RgbPng(8, 4, 0));
    // Written without Build, so that the manager can be asked between the compile and
    // BuildTextureInfo. The root is <r> here: the compile accepts it like <resources>.
    kx::test::WriteFile("properties/resources.xml", std::string_view("<?xml version=\"1.0\"?><r><surfaces>"
                                                                     "<surface path=\"gfx/a.png\"/></surfaces>"
                                                                     "<image id=\"a\" path=\"gfx/a.png\"/></r>"));
    ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
    EXPECT_EQ(manager.GetItem("a"), nullptr); // not built yet
    manager.BuildTextureInfo(declarations);
    CTexture* a = manager.GetItem("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(manager.GetItemId(a), "a");
    EXPECT_EQ(a->GetWidth(), 8);
    EXPECT_EQ(a->GetSurface()->GetWidth(), 8);
    EXPECT_EQ(a->GetSurface()->GetRefCount(), 1);
    EXPECT_EQ(std::string(a->GetSurface()->GetPath()), "gfx/a.png");
    EXPECT_EQ(manager.GetItem(""), nullptr);
    EXPECT_EQ(manager.GetItem("b"), nullptr);
    EXPECT_EQ(manager.GetItemId(nullptr), "");
    EXPECT_TRUE(log.Contains("[texman][0]: Texture information created in "));
}

TEST_F(TextureManagerTest, SurfacesLoadOnFirstUseFromTheirFiles)
{
    kx::test::WriteFile("gfx/a.png", RgbPng(8, 4, 7));
    // Two bytes a pixel, 256 in all. 5 is odd, so i * 5 modulo 256 gives 256 different bytes, and
    // a shifted copy cannot match.
    Bytes pvrPixels(16 * 8 * 2);
    for (size_t i = 0; i < pvrPixels.size(); ++i)
        pvrPixels[i] = uint8_t(i * 5);
    kx::test::WriteFile("gfx/b.pvrlzo", kx::test::PackLzo(kx::test::WritePvr(16, 8, 0x02, pvrPixels)));
    kx::test::WriteFile("gfx/c.pvr", kx::test::WritePvr(8, 8, 0x19, Bytes(32, 1)));
    Build("<surfaces><surface path=\"gfx/a.png\"/><surface path=\"gfx/b.pvrlzo\"/><surface "
          "path=\"gfx/c.pvr\"/></surfaces>"
          "<image id=\"a\" path=\"gfx/a.png\"/><image id=\"b\" path=\"gfx/b.pvrlzo\"/><image id=\"c\" "
          "path=\"gfx/c.pvr\"/>");
    EXPECT_EQ(Device().createTextureCount, 0u); // nothing is created before it is drawn

    CSurface* a = manager.GetItem("a")->GetSurface();
    // Both flags stand after Build. The first request loads the surface and clears FlagUnloaded,
    // while FlagOnDemand stays and keeps the surface open to unloading later.
    EXPECT_EQ(a->GetFlags(), CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    kx::platform::IDeviceTexture* texture = Touch(a);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(a->GetFlags(), CSurface::FlagOnDemand);
    // The file has three bytes a pixel and the device texture four, so this covers the conversion
    // too. The memory use follows the device: 8 x 4 x 4 = 128 bytes.
    EXPECT_EQ(DeviceWords(texture), PngWords(8, 4, 7));
    EXPECT_EQ(manager.GetMemoryUse(), 8u * 4 * 4);
    EXPECT_EQ(manager.FindSurfaceByDeviceTexture(texture), a);

    CSurface* b = manager.GetItem("b")->GetSurface();
    texture = Touch(b);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Device().CallsStartingWith("CreateTexture(16, 8, 1, 0, 23, 1)").size(), 1u); // R5G6B5, managed
    EXPECT_EQ(static_cast<kx::test::CRecordingTexture*>(texture)->Bytes(), pvrPixels);

    // PVRTC has no device format here: refused once per request, nothing created.
    const uint32_t created = Device().createTextureCount;
    EXPECT_EQ(Touch(manager.GetItem("c")->GetSurface()), nullptr);
    EXPECT_EQ(Device().createTextureCount, created);
    EXPECT_TRUE(log.Contains("[texman][3]: unknown format for windows texture: 8"));
    EXPECT_TRUE(log.Contains("[texman][3]: Can't create surface"));
}

// A file that fails only when its pixels are read (its header, read when it was declared, gave its size) is named
// with the image that declared it, at its line: once, however often it is drawn.
TEST_F(TextureManagerTest, UnreadableFilesAreLoggedAndLeaveTheTextureEmpty)
{
    kx::test::WriteFile("gfx/gone.png", RgbPng(4, 4, 0));
    kx::test::WriteFile("gfx/gone.pvr", kx::test::WritePvr(4, 4, 0x05, Bytes(64, 1)));
    const Bytes whole = RgbPng(64, 64, 0);
    // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so the first 60 still give the
    // size, while the pixel data after them is cut off.
    kx::test::WriteFile("gfx/cut.png", Bytes(whole.begin(), whole.begin() + 60));
    Build("<surfaces><surface path=\"gfx/gone.png\"/><surface path=\"gfx/gone.pvr\"/><surface path=\"gfx/cut.png\"/>"
          "</surfaces>\n<image id=\"png\" path=\"gfx/gone.png\"/><image id=\"pvr\" path=\"gfx/gone.pvr\"/>\n"
          "<image id=\"coin\" path=\"gfx/cut.png\"/><image id=\"coin2\" path=\"gfx/cut.png\"/>");
    // The files are spoilt after Build, which needed them whole to read their sizes. What fails
    // now is the reading of pixels.
    std::filesystem::remove("gfx/gone.png");
    kx::test::WriteFile("gfx/gone.pvr", Bytes(20, 0));
    EXPECT_NE(Touch(manager.GetItem("png")->GetSurface()), nullptr);
    EXPECT_NE(Touch(manager.GetItem("pvr")->GetSurface()), nullptr);
    // The surface is drawn through "coin2", yet the log names "coin", the first image declared on
    // it. Three frames have to give one message.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NE(Touch(manager.GetItem("coin2")->GetSurface()), nullptr);
    EXPECT_TRUE(
        log.Contains("[texman][3]: Cannot load surface data with imagelib: \"gfx/gone.png\" "
                     "(properties/resources.xml, line 4: image \"png\"): the file is missing; it is drawn empty"));
    EXPECT_TRUE(log.Contains("[texman][3]: Cannot load surface data with pvrimagecontainer: \"gfx/gone.pvr\": its "
                             "pixels cannot be read (the file is cut short or damaged)"));
    EXPECT_EQ(log.Count("[texman][3]: Cannot load surface data with imagelib: \"gfx/cut.png\" "
                        "(properties/resources.xml, line 5: image \"coin\"): its pixels cannot be read (the file is "
                        "cut short or damaged); it is drawn empty"),
              1)
        << log.Text();
}

TEST_F(TextureManagerTest, ASurfaceWithoutAUsableSizeFailsOnceAndIsNotTriedEveryFrame)
{
    // The signature and then nothing a reader can take a size from.
    const Bytes png = RgbPng(4, 4, 0);
    // The first 8 bytes are the PNG signature. The 32 bytes of 0xEE stand where the first chunk
    // should be, so no size can be read.
    Bytes sizeless(png.begin(), png.begin() + 8);
    sizeless.resize(40, 0xEE);
    kx::test::WriteFile("gfx/sizeless.png", sizeless);
    Build("<surfaces><surface path=\"gfx/sizeless.png\"/></surfaces><image id=\"s\" path=\"gfx/sizeless.png\"/>");
    CSurface* surface = manager.GetItem("s")->GetSurface();
    const uint32_t before = Device().createTextureCount;
    // The answer is null in all five frames, but at most one request may reach the device and one
    // message may be logged.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Touch(surface), nullptr);
    EXPECT_LE(Device().createTextureCount - before, 1u);
    EXPECT_EQ(log.Count("Can't create surface \"gfx/sizeless.png\""), 1) << log.Text();
    EXPECT_EQ(log.Count("unknown format for windows texture"), 1) << log.Text();
}

TEST_F(TextureManagerTest, LeastRecentlyUsedOnDemandSurfacesAreUnloadedDownToTheLowLimit)
{
    // Nine declared surfaces of 16 MiB (declared sizes, cut into parts: no file is read to build them).
    std::string body = "<surfaces>";
    // 2048 x 2048 pixels of four bytes make 16 MiB. The files are never written: the surfaces
    // still get device textures, and their size counts in full.
    for (int i = 0; i < 9; ++i)
        body += "<surface path=\"big/s" + std::to_string(i) + ".png\" width=\"2048\" height=\"2048\"/>";
    body += "</surfaces>";
    for (int i = 0; i < 9; ++i)
        body += "<image id=\"s" + std::to_string(i) + "\" path=\"big/s" + std::to_string(i) +
                ".png\"><part rect_x=\"0\" rect_y=\"0\" rect_w=\"2048\" rect_h=\"2048\"/></image>";
    Build(body);
    std::vector<CSurface*> s;
    for (int i = 0; i < 9; ++i)
        s.push_back(manager.GetItem("s" + std::to_string(i))->GetSurface());

    // A surface made at run time is not unloadable, even when used longest ago.
    CSurface* runtime = manager.CreateSurface(2048, 2048);
    ASSERT_NE(runtime, nullptr);
    Touch(runtime);
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(Touch(s[size_t(i)]), nullptr);
    // The run-time surface and seven declared ones, 8 x 16 MiB. Unloading starts above 128 MiB,
    // not at it.
    EXPECT_EQ(manager.GetMemoryUse(), 128 * MiB); // at the limit: nothing goes yet
    // This one makes 144 MiB, so unloading runs until 96 MiB are left: 48 MiB go, the three
    // declared surfaces used longest ago, s0 to s2. The run-time surface is older than they are
    // and is passed over.
    ASSERT_NE(Touch(s[7]), nullptr);

    EXPECT_EQ(manager.GetMemoryUse(), 96 * MiB);
    EXPECT_TRUE(runtime->IsValid());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(s[size_t(i)]->IsValid()) << i;
        EXPECT_TRUE(s[size_t(i)]->GetFlags() & CSurface::FlagUnloaded) << i;
    }
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(s[size_t(i)]->IsValid()) << i;

    // An unloaded surface comes back the next time it is asked for.
    EXPECT_NE(Touch(s[0]), nullptr);
    // 96 + 16 MiB stays under the limit, so loading s0 again unloads nothing else.
    EXPECT_EQ(manager.GetMemoryUse(), 112 * MiB);
    EXPECT_FALSE(s[0]->GetFlags() & CSurface::FlagUnloaded);
}

// Declared surfaces of the given sides (square, no file read to build them), each with an image of its name.
std::string DeclaredSurfaces(const std::vector<std::pair<std::string, int>>& surfaces)
{
    std::string body = "<surfaces>";
    for (const auto& [name, side] : surfaces)
        body += "<surface path=\"big/" + name + ".png\" width=\"" + std::to_string(side) + "\" height=\"" +
                std::to_string(side) + "\"/>";
    body += "</surfaces>";
    // The part covering the whole surface is what makes the declared width and height stand.
    // Without parts the size would be taken from the picture, which does not exist.
    for (const auto& [name, side] : surfaces)
        body += "<image id=\"" + name + "\" path=\"big/" + name + ".png\"><part rect_x=\"0\" rect_y=\"0\" rect_w=\"" +
                std::to_string(side) + "\" rect_h=\"" + std::to_string(side) + "\"/></image>";
    return body;
}

TEST_F(TextureManagerTest, WhatTheFrameBeingDrawnUsesStaysLoadedPastTheBudget)
{
    // One surface of 100 MiB, above the 96 MiB the budget unloads down to, and three of 16 MiB.
    Build(DeclaredSurfaces({{"huge", 5120}, {"a", 2048}, {"b", 2048}, {"c", 2048}}));
    const auto surface = [&](const char* id) { return manager.GetItem(id)->GetSurface(); };
    const auto frame = [&](std::initializer_list<const char*> ids) {
        ++now; // every surface of one frame is asked for at one frame time
        for (const char* id : ids)
            EXPECT_NE(surface(id)->GetDeviceTexture(), nullptr) << id;
    };

    // 5120 x 5120 x 4 bytes are 100 MiB, and with two of 16 MiB the frame passes the 128 MiB
    // limit. All three carry the time of the current frame, which protects them from unloading.
    frame({"huge", "a", "b"});
    const uint32_t created = Device().createTextureCount;
    EXPECT_EQ(manager.GetMemoryUse(), 132 * MiB);
    // The next frames draw the same: nothing is unloaded, so nothing is made again.
    for (int i = 0; i < 3; ++i)
        frame({"huge", "a", "b"});
    EXPECT_EQ(Device().createTextureCount, created);
    EXPECT_EQ(log.Count("[texman][2]: surface \"big/huge.png\" of 5120x5120 takes 100 MiB, more than the 96 MiB "
                        "that unloading brings the textures down to: it stays loaded while it is drawn"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("the textures one frame draws take 132 MiB, more than the 128 MiB past which textures are "
                        "unloaded"),
              1)
        << log.Text();

    // A frame without it: the large one is the least recently used and goes first, the budget holds again.
    frame({"a", "c"});
    // Loading "c" brings 132 MiB to 148. Without "huge" 48 MiB are left, already below 96, so "b"
    // stays although this frame did not draw it.
    EXPECT_FALSE(surface("huge")->IsValid());
    EXPECT_TRUE(surface("a")->IsValid() && surface("b")->IsValid() && surface("c")->IsValid());
    EXPECT_EQ(manager.GetMemoryUse(), 48 * MiB);

    // Back in a frame that also loads others: the others of earlier frames go, never one this frame drew.
    frame({"c", "huge", "a"});
    // "a" is asked for last, so it still carries the time of the frame before while "huge" loads.
    // What counts is the state once the whole frame has been drawn.
    EXPECT_TRUE(surface("huge")->IsValid() && surface("c")->IsValid() && surface("a")->IsValid());
    EXPECT_FALSE(surface("b")->IsValid());
    EXPECT_EQ(manager.GetMemoryUse(), 132 * MiB);
    EXPECT_EQ(log.Count("takes 100 MiB"), 1) << log.Text(); // said once
}

TEST_F(TextureManagerTest, AFrameOfManySurfacesPastTheBudgetKeepsThemAll)
{
    // Nine surfaces of 16 MiB drawn in every frame: 144 MiB, past the 128 MiB limit.
    std::vector<std::pair<std::string, int>> declared;
    for (int i = 0; i < 9; ++i)
        declared.emplace_back("s" + std::to_string(i), 2048);
    Build(DeclaredSurfaces(declared));
    for (int f = 0; f < 3; ++f) {
        // Moved once per frame and not per surface: with a time of its own for each, s0 would look
        // old by the time s8 loads and would be unloaded.
        ++now;
        for (const auto& [id, side] : declared)
            ASSERT_NE(manager.GetItem(id)->GetSurface()->GetDeviceTexture(), nullptr) << id;
    }
    // 27 requests and nine creations: nothing was unloaded and made again between the frames.
    EXPECT_EQ(Device().createTextureCount, 9u);
    EXPECT_EQ(manager.GetMemoryUse(), 144 * MiB);
    EXPECT_EQ(log.Count("the textures one frame draws take"), 1) << log.Text();
}

TEST_F(TextureManagerTest, PreloadingByPrefixStaysWithinItsSlice)
{
    for (const char* path : {"pre/a.png", "pre/b.png", "pre/c.png", "other/d.png"})
        kx::test::WriteFile(path, RgbPng(2, 2, 0));
    Build("<surfaces><surface path=\"pre/a.png\"/><surface path=\"pre/b.png\"/><surface path=\"pre/c.png\"/>"
          "<surface path=\"other/d.png\"/></surfaces><image id=\"a\" path=\"pre/a.png\"/>"
          "<image id=\"b\" path=\"pre/b.png\"/><image id=\"c\" path=\"pre/c.png\"/><image id=\"d\" "
          "path=\"other/d.png\"/>");
    const auto valid = [&](const char* id) { return manager.GetItem(id)->GetSurface()->IsValid(); };

    manager.PreloadSurfacesByPrefix("nothing/");
    EXPECT_FALSE(manager.IsPreloading());

    manager.PreloadSurfacesByPrefix("other/");
    manager.PreloadSurfacesByPrefix("pre/"); // replaces the first queue
    ASSERT_TRUE(manager.IsPreloading());
    clockStep = 6; // two surfaces fit in one 10 ms slice, the third does not
    manager.PreloadStep();
    // 6 ms have passed after the first surface and 12 after the second, which is beyond the slice.
    // The sum is checked rather than names, so the order inside the queue stays open.
    EXPECT_EQ(int(valid("a")) + int(valid("b")) + int(valid("c")), 2);
    EXPECT_TRUE(manager.IsPreloading());
    clockStep = 50; // a slow step still handles one surface
    manager.PreloadStep();
    // The last surface loads although one reading of the clock uses up the slice. Without that
    // rule a slow machine would never finish the queue.
    EXPECT_TRUE(valid("a") && valid("b") && valid("c"));
    EXPECT_FALSE(manager.IsPreloading());
    // "d" was waiting in the queue that the second prefix replaced, so it was never loaded.
    EXPECT_FALSE(valid("d"));
}

TEST_F(TextureManagerTest, LanguageVersionReplacesTheDeclaredCut)
{
    // Set before Build, because the textures take the sizes of the language files there. The test
    // keeps ownership and deletes the object at the end.
    auto* fs = new kx::core::CPackFileSystem("no.pack", std::string("ru"));
    kx::core::CContentFile::UseFileSystem(fs);
    kx::test::WriteFile("gfx/hud_2!.png", RgbPng(64, 64, 0));
    kx::test::WriteFile("gfx/plain.png", RgbPng(64, 64, 0));
    kx::test::WriteFile("!langs/ru/gfx/hud_2!.png", RgbPng(512, 256, 9));
    kx::test::WriteFile("!langs/ru/gfx/plain.png", RgbPng(30, 20, 9));
    Build("<surfaces><surface path=\"gfx/hud_2!.png\"/><surface path=\"gfx/plain.png\"/></surfaces>"
          "<image id=\"hud\" path=\"gfx/hud_2!.png\" cols=\"2\" rows=\"2\" anim_type=\"loop\"/>"
          "<image id=\"plain\" path=\"gfx/plain.png\"/>");
    const CTexture* hud = manager.GetItem("hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetSurface()->GetWidth(), 512);
    // Half of the surface's 512 x 256 on each side. The declared loop over 2 x 2 cells is gone:
    // the record has one frame and the texture is not animated, though it keeps its id.
    EXPECT_EQ(hud->GetWidth(), 256);
    EXPECT_EQ(hud->GetHeight(), 128);
    EXPECT_FALSE(hud->IsAnimated());
    EXPECT_EQ(hud->GetRecord()->frameCount, 1);
    EXPECT_EQ(manager.GetItemId(hud), "hud");
    EXPECT_EQ(manager.GetItem("plain")->GetWidth(), 30);
    // The language file is what gets loaded.
    EXPECT_EQ(DeviceWords(Touch(const_cast<CSurface*>(manager.GetItem("plain")->GetSurface()))), PngWords(30, 20, 9));
    // The order matters: the manager lets go of its surfaces while the file system still exists,
    // and the pointer is unhooked before the object behind it is deleted.
    manager.Reset();
    kx::core::CContentFile::UseFileSystem(nullptr);
    delete fs;
}

TEST_F(TextureManagerTest, DeviceLossReleasesTexturesAndTheyReloadOnUse)
{
    kx::test::WriteFile("gfx/a.png", RgbPng(4, 4, 3));
    Build("<surfaces><surface path=\"gfx/a.png\"/></surfaces><image id=\"a\" path=\"gfx/a.png\"/>");
    CSurface* a = manager.GetItem("a")->GetSurface();
    ASSERT_NE(Touch(a), nullptr);
    CSurface* target = manager.CreateRenderTarget(32, 32);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Device().CallsStartingWith("CreateTexture(32, 32, 1, 1, 21, 0)").size(),
              1u); // render target, default pool

    // Direct3D requires textures of the default pool to be released before a reset, while managed
    // ones survive it. With true the render target goes and "a" stays; with false, below, "a" goes
    // as well.
    manager.ReleaseDeviceResources(true); // a reset: render targets only
    EXPECT_TRUE(a->IsValid());
    EXPECT_FALSE(target->IsValid());

    manager.ReleaseDeviceResources(false);
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(manager.GetMemoryUse(), 0u);
    // Releasing dropped the texture but not the surface, so the next request reads the file again
    // without another Build.
    EXPECT_EQ(DeviceWords(Touch(a)), PngWords(4, 4, 3));

    // Surfaces made at run time that no texture uses go on request.
    manager.RemoveUnusedSurfaces();
    // The list falls from two surfaces to the one that the texture "a" uses. The render target had
    // no texture, so target must not be used from here on.
    EXPECT_EQ(manager.Surfaces().size(), 1u);
    // With the device refusing, CreateSurface has to return null and leave no half-made surface in
    // the list.
    Device().createTextureResult = kx::platform::result::InvalidCall;
    EXPECT_EQ(manager.CreateSurface(8, 8), nullptr);
    EXPECT_EQ(manager.Surfaces().size(), 1u);
}

} // namespace
