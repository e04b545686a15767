/*
 * Compiles XML lists of surfaces, groups and images into one flat binary image and checks the
 * result byte by byte. A test writes picture files into a scratch folder, builds with BuildFixture
 * or BuildXml, then follows offsets counted from the first byte of the image. The pictures must be
 * on disk before the build, because sizes and formats are read from them. The later tests save the
 * image, load it back, damage copies of it and bisect its name index.
 */
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"
#include "tests/support/core/SourceDir.h"

#include "graphics/imagelib/PixelFormats.h"
#include "graphics/texture/TextureDeclarations.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

using kx::core::CTextureDeclarations;
using namespace kx::core::teximage;
using kx::test::Bytes;

const std::filesystem::path FixtureXml =
    std::filesystem::path(kx::test::SourceDir()) / "tests/graphics/data/textures/properties/resources.xml";

Bytes GreyPng(uint32_t w, uint32_t h)
{
    return kx::test::WritePng({w, h, PNG_COLOR_TYPE_GRAY, 8, false, Bytes(size_t(w) * h, 0x7F), {}, {}});
}

// The image files the fixture's surfaces name.
void WriteFixtureImages()
{
    // The fixture also names gfx/missing.png, which is not written here: the image "broken"
    // depends on its absence to end up with a surface of size 0.
    kx::test::WriteFile("gfx/zeta.png", GreyPng(10, 6));
    kx::test::WriteFile("gfx/grid.png", GreyPng(64, 32));
    kx::test::WriteFile("gfx/atlas.png", GreyPng(4, 4)); // its parts use the declared 64 x 32
    kx::test::WriteFile("gfx/tiles!nearest.png", GreyPng(8, 8));
    kx::test::WriteFile("gfx/packed.pvrlzo", kx::test::PackLzo(kx::test::WritePvr(16, 8, 0x02, Bytes(256, 1))));
}

class TextureDeclarationsTest : public ::testing::Test {
protected:
    // Follows recordOffset from the index entry to the record. A missing name fails the test
    // without stopping it, and the static zeroed record then gives the caller something to read
    // that outlives the call.
    const ImageRecord& Record(std::string_view name)
    {
        const IndexEntry* entry = CTextureDeclarations::FindImage(decl.GetImage(), name);
        EXPECT_NE(entry, nullptr) << name;
        static const ImageRecord empty{};
        return entry ? *CTextureDeclarations::At<ImageRecord>(decl.GetImage(), entry->recordOffset) : empty;
    }
    const SurfaceRecord& SurfaceOf(const ImageRecord& r)
    {
        return *CTextureDeclarations::At<SurfaceRecord>(decl.GetImage(), r.surfaceOffset);
    }
    // Copies just the counted entries. The array goes on for one more, an end mark of 0xFF that
    // sequenceCount leaves out; delays ends the same way with 0xFFFF.
    static std::vector<int> Sequence(const ImageRecord& r) { return {r.sequence, r.sequence + r.sequenceCount}; }
    static std::vector<int> Delays(const ImageRecord& r) { return {r.delays, r.delays + r.delayCount}; }
    static std::vector<std::array<float, 4>> Frames(const ImageRecord& r)
    {
        std::vector<std::array<float, 4>> out;
        for (int i = 0; i < r.frameCount; ++i)
            out.push_back({r.Frames()[i].u1, r.Frames()[i].v1, r.Frames()[i].u2, r.Frames()[i].v2});
        return out;
    }
    // The pictures come first, since the build measures them. Call this once per test: copy_file
    // throws when its target exists, and it does not create the folder it copies into.
    bool BuildFixture()
    {
        WriteFixtureImages();
        std::filesystem::create_directories("properties");
        std::filesystem::copy_file(FixtureXml, "properties/resources.xml");
        return decl.BuildFromXml("properties/resources.xml");
    }
    bool BuildXml(std::string_view body)
    {
        kx::test::WriteFile("properties/resources.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n" +
                                                            std::string(body) + "\n</resources>\n");
        return decl.BuildFromXml("properties/resources.xml");
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
    CTextureDeclarations decl;
};

TEST_F(TextureDeclarationsTest, FixtureCompilesIntoSortedSurfacesGroupsAndIndex)
{
    ASSERT_TRUE(BuildFixture());
    ASSERT_TRUE(decl.IsOwned());
    const uint8_t* image = decl.GetImage();
    ASSERT_TRUE(IsWellFormed(image, decl.GetSize()));
    const Header& header = CTextureDeclarations::HeaderOf(image);
    // The top byte is the revision, 1. Stored low byte first, it is byte 3 of the image, which the
    // test of damaged images changes to 2.
    EXPECT_EQ(header.magic, 0x01584554u);
    EXPECT_EQ(header.surfaceCount, 6u);
    EXPECT_EQ(header.groupCount, 3u);
    EXPECT_EQ(header.imageCount, 12u); // "dup" once, "nosurface" skipped

    std::vector<std::string> paths;
    for (uint32_t i = 0; i < header.surfaceCount; ++i)
        paths.emplace_back(CTextureDeclarations::SurfaceStart(image)[i].path.View());
    EXPECT_EQ(paths, (std::vector<std::string>{"gfx/atlas.png", "gfx/grid.png", "gfx/missing.png", "gfx/packed.pvrlzo",
                                               "gfx/tiles!nearest.png", "gfx/zeta.png"}));

    // A parent is given as a byte offset into the image, not as an index. Offset 0 means no
    // parent: the header lies there, so no group record can.
    const GroupRecord* groups = CTextureDeclarations::GroupStart(image);
    EXPECT_EQ(groups[0].name.View(), "gui");
    EXPECT_EQ(groups[0].flags, 1u);
    EXPECT_EQ(groups[0].parentOffset, 0u);
    EXPECT_EQ(groups[1].name.View(), "inner");
    EXPECT_EQ(groups[1].parentOffset, uint32_t(reinterpret_cast<const uint8_t*>(&groups[0]) - image));
    EXPECT_EQ(groups[2].name.View(), "misc");

    // The index is sorted and the records follow it in the same order.
    const IndexEntry* index = CTextureDeclarations::IndexStart(image);
    // The first record has to start where the last index entry ends. The loop then adds the size
    // of each record, which grows with its frameCount, so a gap or an overlap shows up as a wrong
    // recordOffset.
    uint32_t expectedOffset = uint32_t(reinterpret_cast<const uint8_t*>(index + header.imageCount) - image);
    for (uint32_t i = 0; i < header.imageCount; ++i) {
        // Strictly less, so a repeated name fails too: the lookup by bisection needs one entry per
        // name in ascending order.
        if (i > 0) {
            EXPECT_LT(index[i - 1].name.View(), index[i].name.View());
        }
        EXPECT_EQ(index[i].recordOffset, expectedOffset);
        const auto* record = CTextureDeclarations::At<ImageRecord>(image, index[i].recordOffset);
        EXPECT_EQ(record->name.View(), index[i].name.View());
        EXPECT_EQ(record->groupOffset, index[i].groupOffset);
        expectedOffset += uint32_t(ImageRecord::SizeFor(record->frameCount));
    }
    EXPECT_EQ(expectedOffset, decl.GetSize());
    EXPECT_TRUE(log.Contains("[texman][3]: properties/resources.xml, line 31: image \"broken\": the size of its "
                             "surface \"gfx/missing.png\" cannot be read"))
        << log.Text();
}

// Size and format come from the picture, except that an image cut into parts keeps the declared
// size: "icons" is 64 x 32 although gfx/atlas.png is 4 x 4. The grey PNG files are reported as
// ARGB8888.
TEST_F(TextureDeclarationsTest, SurfacesTakeTheirSizeAndFormatFromTheirFiles)
{
    ASSERT_TRUE(BuildFixture());
    struct Case {
        const char* image;
        uint16_t w, h, format, flags;
    };
    const Case cases[] = {
        {"zeta", 10, 6, kx::graphics::PixelARGB8888, 0},
        {"walk", 64, 32, kx::graphics::PixelARGB8888, 0},
        {"icons", 64, 32, kx::graphics::PixelARGB8888, 0}, // parts keep the declared size
        {"tile", 8, 8, kx::graphics::PixelARGB8888, 0x10},
        {"packed", 16, 8, kx::graphics::PixelRGB565, 0},
        {"broken", 0, 0, 0, 0},
        {"dup", 64, 32, kx::graphics::PixelARGB8888, 0}, // the later declaration wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const SurfaceRecord& s = SurfaceOf(Record(c.image));
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.pixelFormat, c.format);
        EXPECT_EQ(s.flags, c.flags);
    }
    EXPECT_EQ(CTextureDeclarations::FindImage(decl.GetImage(), "nosurface"), nullptr);
    EXPECT_TRUE(log.Contains("nosurface"));
}

TEST_F(TextureDeclarationsTest, GridAndPartFramesAndAnimations)
{
    ASSERT_TRUE(BuildFixture());
    using F = std::vector<std::array<float, 4>>;
    // The cells of a 2 x 2 grid, row by row from the top left. Halves and quarters are exact in
    // binary, so these floats can be compared with == and no tolerance.
    const F grid = {{0, 0, .5f, .5f}, {.5f, 0, 1, .5f}, {0, .5f, .5f, 1}, {.5f, .5f, 1, 1}};

    const ImageRecord& walk = Record("walk");
    EXPECT_EQ(walk.animType, 2u);
    EXPECT_EQ(Frames(walk), grid);
    EXPECT_EQ(Delays(walk), (std::vector<int>{100, 200, 200, 200}));
    EXPECT_EQ(walk.delays[4], 0xFFFF);
    EXPECT_EQ(Sequence(walk), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(walk.sequence[4], 0xFF);
    EXPECT_EQ(walk.totalLength, 700);
    EXPECT_EQ(walk.frameWidth, 32);
    EXPECT_EQ(walk.frameHeight, 16);
    EXPECT_EQ(walk.flags, 1u);

    const ImageRecord& back = Record("walk_back");
    EXPECT_EQ(back.animType, 4u);
    EXPECT_EQ(Sequence(back), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(Delays(back), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(back.flags, 0u); // the flags of its own group

    const ImageRecord& pp = Record("pp");
    // Both ways take 4 + 4 - 2 = 6 entries, but they turn differently: forward first shows frame 3
    // twice, backward first shows frame 0 once. A frame's delay counts each time it is shown, so
    // the total below adds 30 and 40 twice and comes to 170.
    EXPECT_EQ(Sequence(pp), (std::vector<int>{0, 1, 2, 3, 3, 2}));
    EXPECT_EQ(pp.totalLength, 10 + 20 + 30 + 40 + 40 + 30);
    EXPECT_EQ(Sequence(Record("bpp")), (std::vector<int>{3, 2, 1, 0, 1, 2}));
    EXPECT_EQ(Sequence(Record("mapped")), (std::vector<int>{3, 0, 3}));

    const ImageRecord& icons = Record("icons");
    // The rectangles are divided by the declared 64 x 32: the second part covers x 16 to 48 and y
    // 8 to 32. The frame size is that of the first part, 16 x 16, not of the larger second one, 32
    // x 24.
    EXPECT_EQ(Frames(icons), (F{{0, 0, .25f, .5f}, {.25f, .25f, .75f, 1}}));
    EXPECT_EQ(icons.frameWidth, 16);
    EXPECT_EQ(icons.frameHeight, 16);
    EXPECT_EQ(Delays(icons), std::vector<int>{0});
    EXPECT_EQ(Sequence(icons), std::vector<int>{0});

    // Not animated: one whole-surface frame, while the frame size still follows the grid.
    const ImageRecord& still = Record("still_grid");
    EXPECT_EQ(Frames(still), (F{{0, 0, 1, 1}}));
    EXPECT_EQ(still.frameWidth, 32);
    EXPECT_EQ(still.frameHeight, 16);
    // One delay of 0 is stored even without an animation, so the total length is 0. Code that
    // takes a time modulo that length has to test for it first.
    EXPECT_EQ(still.delayCount, 1);
    EXPECT_EQ(still.totalLength, 0);
}

TEST_F(TextureDeclarationsTest, AnimTypeMatchesTheBeginningOfATypeName)
{
    struct Case {
        const char* value;
        uint32_t type;
    };
    // Case does not matter, and a value may be shorter than the type name but not longer: "PING"
    // finds type 3, while "loops" finds nothing and gives 0. An exact name beats a longer one it
    // begins, so "backward" is 4 and not 5.
    const Case cases[] = {{"once", 1},   {"Loop", 2}, {"", 1}, {"PING", 3}, {"backward", 4}, {"backward pingpong", 5},
                          {"bounce", 0}, {"loops", 0}};
    std::string body = "<surfaces><surface path=\"g.png\"/></surfaces>\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        body += "<image id=\"i" + std::to_string(i) + "\" path=\"g.png\" cols=\"2\" rows=\"1\" anim_type=\"" +
                cases[i].value + "\"/>\n";
    kx::test::WriteFile("g.png", GreyPng(4, 2));
    ASSERT_TRUE(BuildXml(body));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        const ImageRecord& r = Record("i" + std::to_string(i));
        EXPECT_EQ(r.animType, cases[i].type);
        // Type 0 counts as not animated, so the two columns are ignored and one frame covers the
        // surface.
        EXPECT_EQ(r.frameCount, cases[i].type ? 2 : 1);
    }
}

TEST_F(TextureDeclarationsTest, OutOfFormatDeclarationsAreCutWithALogLine)
{
    kx::test::WriteFile("g.png", GreyPng(64, 64));
    kx::test::WriteFile("wide.png", GreyPng(16500, 1));
    std::string delays, parts;
    // The values run from 1 to 40, so delays[31] == 32 below proves that the first 32 are the ones
    // kept. The comma after the last number adds no item: the log speaks of 40.
    for (int i = 0; i < 40; ++i)
        delays += std::to_string(i + 1) + ",";
    for (int i = 0; i < 520; ++i)
        parts += "<part rect_x=\"0\" rect_y=\"0\" rect_w=\"1\" rect_h=\"1\"/>";
    const std::string longName(100, 'n');
    ASSERT_TRUE(BuildXml(
        "<surfaces><surface path=\"g.png\"/><surface path=\"wide.png\"/></surfaces>\n"
        "<image id=\"wide\" path=\"wide.png\"/>\n"
        "<image id=\"many_delays\" path=\"g.png\" cols=\"8\" rows=\"8\" anim_type=\"loop\" frame_delay=\"" +
        delays +
        "\"/>\n"
        "<image id=\"bad_map\" path=\"g.png\" cols=\"2\" rows=\"2\" anim_type=\"loop\" frame_map=\"1 200 3 4\"/>\n"
        "<image id=\"big_pingpong\" path=\"g.png\" cols=\"5\" rows=\"4\" anim_type=\"pingpong\"/>\n"
        "<image id=\"parts\" path=\"g.png\">" +
        parts +
        "</image>\n"
        "<image id=\"zero_grid\" path=\"g.png\" cols=\"0\" rows=\"2\"/>\n"
        "<image id=\"" +
        longName +
        "\" path=\"g.png\"/>\n"
        "<image id=\"outside\" path=\"g.png\"/>\n"));
    ASSERT_TRUE(IsWellFormed(decl.GetImage(), decl.GetSize()));

    // All 64 cells become frames, but the delay and sequence tables stop at 32 entries, so at most
    // half of the frames are ever played.
    const ImageRecord& many = Record("many_delays");
    EXPECT_EQ(many.frameCount, 64);
    EXPECT_EQ(many.delayCount, 32);
    EXPECT_EQ(many.delays[31], 32);
    EXPECT_EQ(many.sequenceCount, 32);

    // The 2 x 2 grid has frames 0 to 3, so 200 and 4 are dropped from the map and the rest close
    // up.
    EXPECT_EQ(Sequence(Record("bad_map")), (std::vector<int>{1, 3}));
    // There and back over 20 frames would need 20 + 18 = 38 entries.
    EXPECT_EQ(Record("big_pingpong").sequenceCount, 32);
    EXPECT_EQ(Record("parts").frameCount, 512);
    EXPECT_EQ(Record("zero_grid").frameHeight, 32);
    EXPECT_EQ(Record("zero_grid").frameWidth, 64);
    // The long name is cut, not refused, so the image answers to its first 87 characters.
    EXPECT_NE(CTextureDeclarations::FindImage(decl.GetImage(), longName.substr(0, 87)), nullptr);
    EXPECT_EQ(Record("outside").groupOffset, 0u);
    EXPECT_EQ(Record("outside").flags, 0u);
    for (const char* text :
         {"frame_delay holds 40 items", "names frames it does not have", "more than 512 parts",
          "image \"zero_grid\": cols=\"0\" rows=\"2\": 0 cells on a side, taken as 1", "longer than 87 characters",
          "properties/resources.xml, line 4: image \"wide\": the size of its surface \"wide.png\" cannot be read "
          "(it is 16500x1 pixels, over the 16384 a side a picture may have): it is not drawn"})
        EXPECT_TRUE(log.Contains(text)) << text;
    // Left out, cols and rows are 1 without a word.
    EXPECT_EQ(log.Count("0 cells on a side"), 1) << log.Text();
}

// Cells narrower than a pixel and parts past their surface would draw nothing or the surface's far side: each is
// named with the image's line and fitted to the surface, which parts measure when it declares no size.
TEST_F(TextureDeclarationsTest, CellsAndPartsBeyondTheirSurfaceAreNamedAndFitted)
{
    kx::test::WriteFile("g.png", GreyPng(40, 20));
    ASSERT_TRUE(BuildXml("<surfaces><surface path=\"g.png\"/></surfaces>\n"
                         "<image id=\"cells\" path=\"g.png\" cols=\"1000\" rows=\"300\"/>\n"
                         "<image id=\"past\" path=\"g.png\"><part rect_x=\"30\" rect_y=\"0\" rect_w=\"20\" "
                         "rect_h=\"10\"/><part rect_x=\"50\" rect_y=\"0\" rect_w=\"4\" rect_h=\"4\"/></image>\n"
                         "<image id=\"away\" path=\"g.png\"><part rect_x=\"60\" rect_y=\"0\" rect_w=\"4\" "
                         "rect_h=\"4\"/></image>\n"));
    // 1000 columns come down to 40 and 300 rows to 20, one cell for each pixel along a side, so a
    // cell is 40 / 40 by 20 / 20.
    EXPECT_EQ(Record("cells").frameWidth, 1);
    EXPECT_EQ(Record("cells").frameHeight, 1);
    // The first part spans x 30 to 50 and is cut at 40, which leaves 10 pixels. The second starts
    // at 50, outside the surface, and adds no frame.
    EXPECT_EQ(Record("past").frameCount, 1);
    EXPECT_EQ(Record("past").frameWidth, 10);
    // Its one part is left out, so no frame remains and the image gets no index entry.
    EXPECT_EQ(CTextureDeclarations::FindImage(decl.GetImage(), "away"), nullptr);
    for (const char* text :
         {"line 4: image \"cells\": cols=\"1000\" is more cells than the 40 pixels of its surface's width: 40 is "
          "taken instead",
          "line 4: image \"cells\": rows=\"300\" is more cells than the 20 pixels of its surface's height: 20 is "
          "taken instead",
          "line 5: image \"past\": <part> rect_x=\"30\" rect_y=\"0\" rect_w=\"20\" rect_h=\"10\" reaches past its "
          "surface \"g.png\" (40x20): it is cut to it",
          "line 5: image \"past\": <part> rect_x=\"50\" rect_y=\"0\" rect_w=\"4\" rect_h=\"4\" lies outside its "
          "surface \"g.png\" (40x20): it is left out",
          "line 6: image \"away\": <part> rect_x=\"60\""})
        EXPECT_EQ(log.Count(text), 1) << text << log.Text();
    EXPECT_EQ(log.Count("size 0"), 0) << log.Text();
}

TEST_F(TextureDeclarationsTest, ASecondImageOfAnIdReplacesTheFirstAndIsNamed)
{
    kx::test::WriteFile("a.png", GreyPng(8, 4));
    kx::test::WriteFile("b.png", GreyPng(16, 2));
    ASSERT_TRUE(BuildXml("<surfaces><surface path=\"a.png\"/><surface path=\"b.png\"/></surfaces>\n"
                         "<image id=\"coin\" path=\"a.png\"/>\n"
                         "<group id=\"later\"><image id=\"coin\" path=\"b.png\"/></group>\n"
                         "<image id=\"coin\" path=\"none.png\"/>\n"));
    EXPECT_EQ(Record("coin").frameWidth, 16) << "the later declaration is drawn";
    EXPECT_EQ(log.Count("properties/resources.xml, line 5: image \"coin\": a second image of this id: it replaces the "
                        "first (line 4), which is never drawn"),
              1)
        << log.Text();
    // One that names no surface is skipped, and replaces nothing.
    EXPECT_EQ(log.Count("a second image of this id"), 1) << log.Text();
}

// LoadBindump chooses between the saved image and the XML by their modification times. IsOwned
// tells which one was taken: false for an image read from the file, true for one compiled in this
// run.
TEST_F(TextureDeclarationsTest, SavedImageLoadsBackUnchanged)
{
    ASSERT_TRUE(BuildFixture());
    const Bytes built(decl.GetImage(), decl.GetImage() + decl.GetSize());
    ASSERT_TRUE(decl.SaveBindump());
    EXPECT_EQ(kx::test::ReadFile(CTextureDeclarations::BindumpPath), built);

    // The file wins over an XML that is not newer, even when the XML would now compile differently.
    kx::test::WriteFile("properties/resources.xml", std::string_view("<?xml version=\"1.0\"?><resources/>"));
    // The XML is dated 10 seconds before and later 10 seconds after the saved image, because two
    // files written in quick succession can get the same time on a coarse file clock.
    const auto dumpTime = std::filesystem::last_write_time(CTextureDeclarations::BindumpPath);
    std::filesystem::last_write_time("properties/resources.xml", dumpTime - std::chrono::seconds(10));
    CTextureDeclarations loaded;
    ASSERT_TRUE(loaded.LoadBindump());
    EXPECT_FALSE(loaded.IsOwned());
    EXPECT_EQ(Bytes(loaded.GetImage(), loaded.GetImage() + loaded.GetSize()), built);
    EXPECT_NE(CTextureDeclarations::FindImage(loaded.GetImage(), "walk"), nullptr);
    EXPECT_FALSE(loaded.SaveBindump()); // only an image compiled in this run is written
    loaded.Release();
    EXPECT_EQ(loaded.GetImage(), nullptr);

    // An XML edited after the image was written is read instead of the stale image.
    std::filesystem::last_write_time("properties/resources.xml", dumpTime + std::chrono::seconds(10));
    // The XML now declares no images, so the absence of "walk" proves that it was read and the
    // saved image was not.
    CTextureDeclarations fresh;
    ASSERT_TRUE(fresh.LoadBindump());
    EXPECT_TRUE(fresh.IsOwned());
    EXPECT_EQ(CTextureDeclarations::FindImage(fresh.GetImage(), "walk"), nullptr);
}

TEST_F(TextureDeclarationsTest, WithoutImageTheXmlIsCompiledAndWithoutEitherNothingIsLogged)
{
    CTextureDeclarations empty;
    EXPECT_FALSE(empty.LoadBindump());
    EXPECT_EQ(empty.GetImage(), nullptr);
    EXPECT_FALSE(log.Contains("[texman]"));

    // The steps of BuildFixture without its last one, which would compile the XML into decl and
    // leave LoadBindump untested.
    WriteFixtureImages();
    std::filesystem::create_directories("properties");
    std::filesystem::copy_file(FixtureXml, "properties/resources.xml");
    CTextureDeclarations fromXml;
    ASSERT_TRUE(fromXml.LoadBindump());
    EXPECT_TRUE(fromXml.IsOwned());
    EXPECT_NE(CTextureDeclarations::FindImage(fromXml.GetImage(), "zeta"), nullptr);
}

// Loads one altered copy per case with the fixture XML still in place. The revision byte decides
// the outcome: a damaged image of revision 1 is replaced by compiling the XML, another revision is
// refused and leaves the object empty.
TEST_F(TextureDeclarationsTest, DamagedImagesAreReportedAndRebuiltFromTheXmlAnotherRevisionIsRefused)
{
    ASSERT_TRUE(BuildFixture());
    const Bytes good(decl.GetImage(), decl.GetImage() + decl.GetSize());
    const uint8_t* base = decl.GetImage();
    const auto* index = CTextureDeclarations::IndexStart(base);
    // The positions in the cases below count from here or from the first record. They depend on
    // the order and size of the fields, so a change of layout has to change them too.
    const size_t indexAt = size_t(reinterpret_cast<const uint8_t*>(index) - base);
    const size_t firstRecord = index[0].recordOffset;
    // Works on a copy, so damage does not add up between cases. It writes the low bytes of value:
    // patch(3, 2, 1) sets byte 3 to 2 and touches nothing else. The target bytes must lie inside
    // the image.
    const auto patch = [&](size_t at, uint32_t value, size_t width = 4) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, width);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* revision;
    };
    // Every count and offset has to be checked before it is followed. An offset of 20 does not hit
    // the start of a surface record, sequence entry 40 lies past a delay table of 32, and a name
    // length of 200 is more than the 87 characters a name may have.
    const Case cases[] = {
        {"revision 2", patch(3, 2, 1), "bindump's revision2"},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 10), "bindump's revision1"},
        {"image count beyond the file", patch(12, 0x10000000), "bindump's revision1"},
        {"cut inside the last record", Bytes(good.begin(), good.end() - 4), "bindump's revision1"},
        {"record offset outside", patch(indexAt + 96, uint32_t(good.size())), "bindump's revision1"},
        {"record offset inside the index", patch(indexAt + 96, uint32_t(indexAt)), "bindump's revision1"},
        {"surface offset between records", patch(firstRecord + 208, 20), "bindump's revision1"},
        {"sequence entry beyond the delay table", patch(firstRecord + 172, 40, 1), "bindump's revision1"},
        {"frame count beyond the file", patch(firstRecord + 218, 0xFFFF, 2), "bindump's revision1"},
        {"unterminated name", patch(indexAt, 200, 2), "bindump's revision1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::test::WriteFile(CTextureDeclarations::BindumpPath, c.bytes);
        CTextureDeclarations loaded;
        // Byte 3 holds the revision. The shortest case still has 10 bytes, so the index is in
        // range.
        if (c.bytes[3] == 1) {
            // Ours but damaged: the declarations come from the XML beside it.
            ASSERT_TRUE(loaded.LoadBindump());
            ASSERT_NE(loaded.GetImage(), nullptr);
            // Compiling the same XML and pictures twice has to give identical bytes, or this
            // comparison could not hold.
            EXPECT_EQ(Bytes(loaded.GetImage(), loaded.GetImage() + loaded.GetSize()), good);
        } else {
            // Another revision stands alone, as it was shipped.
            EXPECT_FALSE(loaded.LoadBindump());
            EXPECT_EQ(loaded.GetImage(), nullptr);
            EXPECT_EQ(loaded.GetSize(), 0u);
        }
        EXPECT_TRUE(
            log.Contains("[texman][3]: Textures bindump is corrupted or has another version. Current revision: 1, "));
        EXPECT_TRUE(log.Contains(c.revision));
    }
}

TEST_F(TextureDeclarationsTest, FindImageBisectsTheIndex)
{
    kx::test::WriteFile("g.png", GreyPng(2, 2));
    ASSERT_TRUE(BuildXml("<surfaces><surface path=\"g.png\"/></surfaces><image id=\"only\" path=\"g.png\"/>"));
    EXPECT_NE(CTextureDeclarations::FindImage(decl.GetImage(), "only"), nullptr);
    EXPECT_NE(CTextureDeclarations::FindImage(decl.GetImage(), kx::String<char, 88>("only")), nullptr);
    EXPECT_EQ(CTextureDeclarations::FindImage(decl.GetImage(), "other"), nullptr);
    EXPECT_EQ(CTextureDeclarations::FindImage(decl.GetImage(), ""), nullptr);

    std::string body = "<surfaces><surface path=\"g.png\"/></surfaces>";
    std::vector<std::string> names;
    for (int i = 0; i < 37; ++i) {
        // 7919 and 1000 share no factor, so the 37 numbers differ, and they come out of order: 0,
        // 919, 838 and so on. The build has to sort them before bisection can work.
        names.push_back("img_" + std::to_string(i * 7919 % 1000));
        body += "<image id=\"" + names.back() + "\" path=\"g.png\"/>";
    }
    ASSERT_TRUE(BuildXml(body));
    for (const std::string& name : names)
        EXPECT_NE(CTextureDeclarations::FindImage(decl.GetImage(), name), nullptr) << name;
    // Misses at different places of the index: "img_" and "a" sort before its first name, "z" and
    // "img_9999" after its last, and "img_0000" falls right behind "img_0".
    for (const char* name : {"img_", "img_0000", "a", "z", "img_9999"})
        EXPECT_EQ(CTextureDeclarations::FindImage(decl.GetImage(), name), nullptr) << name;
    EXPECT_EQ(CTextureDeclarations::FindImage(nullptr, "img_0"), nullptr);

    // A list without images still compiles, to an image whose index is empty, and the lookup has
    // to cope with that.
    ASSERT_TRUE(BuildXml("<surfaces/>"));
    EXPECT_EQ(CTextureDeclarations::HeaderOf(decl.GetImage()).imageCount, 0u);
    EXPECT_EQ(CTextureDeclarations::FindImage(decl.GetImage(), "x"), nullptr);
}

} // namespace
