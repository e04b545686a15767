/*
 * Checks the table that tells by texture name whether a pixel is opaque: run lengths in both scan
 * orders, uniform entries, the name search and the refusal of damaged files. LoadTable writes a
 * file into a scratch folder and loads it into the one shared instance, replacing what it held. A
 * test therefore has to load its own table before it asks for pixels.
 */
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include "graphics/texture/NameImage.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TexturesAlpha.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kx::graphics::CTexturesAlpha;
using kx::test::AlphaMaskShape;

// The top bit of a run marks it opaque and the low 15 bits are its length, so 0x8003 is three
// opaque pixels.
constexpr uint16_t Opaque = 0x8000;

class TexturesAlphaTest : public ::testing::Test {
protected:
    CTexturesAlpha& LoadTable(const kx::test::Bytes& file)
    {
        kx::test::WriteFile("properties/texturesalpha.bindump", file);
        CTexturesAlpha::Instance().Load();
        return CTexturesAlpha::Instance();
    }

    // The folder is entered when the fixture is built, so the relative path in LoadTable points
    // into it and no earlier file is seen.
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
};

TEST(NameHash, MatchesTheFixedCapacityStringHash)
{
    EXPECT_EQ(kx::graphics::HashNameText("abc"), 0xB193);
    EXPECT_EQ(kx::graphics::HashNameText(""), 1);
    // Two characters come back as their own bytes, the second in the high half: 0x61 and 0x62 give
    // 0x6261.
    EXPECT_EQ(kx::graphics::HashNameText("ab"), 0x6261);
}

TEST_F(TexturesAlphaTest, AbsentFileLeavesTheTableUnloadedWithoutALogLine)
{
    CTexturesAlpha::Instance().Load();
    EXPECT_FALSE(CTexturesAlpha::Instance().IsLoaded());
    EXPECT_FALSE(CTexturesAlpha::Instance().IsPixelOpaque("anything", 0, 0));
    EXPECT_FALSE(log.Contains("textures_alpha"));
}

TEST_F(TexturesAlphaTest, RunsAnswerInScanOrder)
{
    // Five clear pixels, then three opaque ones at 5 to 7. The runs cover 8 of the 10 pixels; the
    // rest answer as clear, and so does a negative x.
    auto& table = LoadTable(kx::test::WriteAlphaMasks({{"strip", 10, 1, false, false, 1, {5, Opaque | 3}}}));
    ASSERT_TRUE(table.IsLoaded());
    const bool expected[] = {false, false, false, false, false, true, true, true, false, false};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(table.IsPixelOpaque("strip", x, 0), expected[x]) << x;
    EXPECT_FALSE(table.IsPixelOpaque("strip", -1, 0));
}

TEST_F(TexturesAlphaTest, ColumnOrderAnswersForTheTransposedPosition)
{
    // 3 x 2 mask:  row 0 = 1 1 0, row 1 = 0 1 1
    const bool mask[2][3] = {{true, true, false}, {false, true, true}};
    // Runs go on across the end of a row or column. By rows the mask reads 1 1 0 0 1 1, three runs
    // of two; by columns it reads 1 0 1 1 0 1. Pixel (2, 0) is position 2 in the first order and 2
    // * 2 + 0 = 4 in the second.
    auto& table = LoadTable(kx::test::WriteAlphaMasks({
        {"rows", 3, 2, false, false, 1, {Opaque | 2, 2, Opaque | 2}},
        {"cols", 3, 2, false, false, 0, {Opaque | 1, 1, Opaque | 2, 1, Opaque | 1}},
    }));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(table.IsPixelOpaque("rows", x, y), mask[y][x]) << x << "," << y;
            EXPECT_EQ(table.IsPixelOpaque("cols", x, y), mask[y][x]) << x << "," << y;
        }
}

TEST_F(TexturesAlphaTest, UniformEntriesAnswerEverywhere)
{
    auto& table = LoadTable(kx::test::WriteAlphaMasks({
        {"solid", 4, 4, true, true, 1, {}},
        {"clear", 4, 4, true, false, 1, {}},
    }));
    // A uniform entry has no runs and answers without a range check, so even (100, -7) gets the
    // entry's value.
    for (auto [x, y] : {std::pair{0, 0}, {3, 3}, {100, -7}}) {
        EXPECT_TRUE(table.IsPixelOpaque("solid", x, y));
        EXPECT_FALSE(table.IsPixelOpaque("clear", x, y));
    }
    // A texture is looked up by the name in its record; one without a name is not in the table.
    kx::graphics::CTexture texture(nullptr, 4, 4);
    EXPECT_FALSE(table.IsPixelOpaque(texture, 0, 0));
    const_cast<kx::core::teximage::ImageRecord*>(texture.GetRecord())->name.Assign("solid");
    EXPECT_TRUE(table.IsPixelOpaque(texture, 0, 0));
}

TEST_F(TexturesAlphaTest, EveryNameOfASortedTableIsFoundAndOthersAreNot)
{
    std::vector<AlphaMaskShape> masks;
    for (const char* name : {"a", "b_button", "gui_x", "gui_y", "m", "z9", "zz"})
        masks.push_back({name, 1, 1, true, true, 1, {}});
    auto& table = LoadTable(kx::test::WriteAlphaMasks(masks));
    for (const auto& m : masks)
        EXPECT_TRUE(table.IsPixelOpaque(m.name, 0, 0)) << m.name;
    // The misses fall before the first name, between neighbours and after the last, so the search
    // has to end correctly on either side.
    for (const char* name : {"", "0", "gui_", "gui_z", "zzz"})
        EXPECT_FALSE(table.IsPixelOpaque(name, 0, 0)) << name;

    auto& single = LoadTable(kx::test::WriteAlphaMasks({{"only", 1, 1, true, true, 1, {}}}));
    EXPECT_TRUE(single.IsPixelOpaque("only", 0, 0));
    EXPECT_FALSE(single.IsPixelOpaque("other", 0, 0));
}

TEST_F(TexturesAlphaTest, DamagedFilesAreRefusedWithTheRevisionLine)
{
    // The damaged variants each change one byte of this good file, so a refusal has a single
    // cause.
    const kx::test::Bytes good = kx::test::WriteAlphaMasks({{"m", 2, 1, false, false, 1, {Opaque | 2}}});
    kx::test::Bytes revision2 = good;
    revision2[3] = 2;
    kx::test::Bytes runsOutside = good;
    // The header takes 8 bytes and the first entry follows it.
    runsOutside[8 + 100] = 0xF0; // run offset far beyond the end
    kx::test::Bytes countTooLarge = good;
    // The file has room for one entry but now claims three, so the count must be checked against
    // the file size before entries are read.
    countTooLarge[4] = 3;
    kx::test::Bytes nameUnterminated = good;
    nameUnterminated[8] = 90; // length beyond the field

    struct Case {
        const char* what;
        kx::test::Bytes bytes;
        const char* revision;
    };
    const Case cases[] = {
        {"revision 2", revision2, "bindump's revision2"},
        {"runs outside the file", runsOutside, "bindump's revision1"},
        {"more entries than the file holds", countTooLarge, "bindump's revision1"},
        {"name longer than its field", nameUnterminated, "bindump's revision1"},
        {"shorter than the header", kx::test::Bytes(good.begin(), good.begin() + 6), "bindump's revision1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& table = LoadTable(c.bytes);
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_FALSE(table.IsPixelOpaque("m", 0, 0));
        EXPECT_TRUE(log.Contains("[textures_alpha][3]: Textures alpha bindump is corrupted or has another version. "
                                 "Current revision: 1, "));
        EXPECT_TRUE(log.Contains(c.revision));
    }
    // A refusal leaves nothing behind that would stop a good file from loading.
    EXPECT_TRUE(LoadTable(good).IsLoaded());
}

} // namespace
