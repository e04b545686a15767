/*
 * Feeds small picture files, built in memory from known pixels, to the PNG, JPEG and PVR readers
 * and compares what comes back with those pixels. PNG and JPEG decode into 32-bit words with alpha
 * in the top byte, then red, green and blue; PVR parsing gives a view of the file's own bytes and
 * a count to upload. Damaged input is made by changing, cutting or erasing bytes of a good file at
 * fixed offsets, so those tests depend on the layout the fixtures write. Tests of functions that
 * take a path enter a scratch folder first, then write their files under relative names.
 */
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/JPEGDecoder.h"
#include "graphics/imagelib/PNGDecoder.h"
#include "graphics/imagelib/PixelFormats.h"
#include "graphics/imagelib/PvrImageContainer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <zlib.h>

namespace {

using namespace kx::misc::imagelib;
using kx::test::Bytes;

std::vector<uint32_t> Words(const DecodedImage& image)
{
    // The cast to size_t comes before the product, so width times height is not computed in 32
    // bits. The pixels must not be null here: callers check the decode first.
    return std::vector<uint32_t>(image.pixels.get(), image.pixels.get() + size_t(image.width) * image.height);
}

// Uses EXPECT_TRUE because the ASSERT macros only work in functions that return void. After a
// failed decode without pixels it returns an empty vector, so the caller's comparison fails
// instead of reading through null.
std::vector<uint32_t> DecodePng(const Bytes& file)
{
    DecodedImage image;
    CPNGDecoder decoder;
    EXPECT_TRUE(decoder.DecodeFromMemory(file.data(), file.size(), image));
    return image.pixels ? Words(image) : std::vector<uint32_t>{};
}

TEST(PngDecoder, GivesArgbWordsForEveryColourKind)
{
    struct Case {
        const char* what;
        kx::test::PngShape shape;
        std::vector<uint32_t> expected;
    };
    // Each shape lists width, height, colour kind, bit depth, interlacing, row bytes, palette and
    // palette alphas. The first case gives one alpha for two colours: index 0 becomes 0x80FF0000,
    // and index 1, which has none, becomes opaque. In the 1-bit case 0xA0 is 10100000 in binary,
    // hence white, black, white and five blacks. At 16 bits the high byte is kept: 0xABCD gives
    // 0xAB and 0x1234 gives 0x12.
    const Case cases[] = {
        {"palette with transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {255, 0, 0, 0, 255, 0}, {0x80}},
         {0x80FF0000u, 0xFF00FF00u}},
        {"palette without transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0}, {255, 0, 0, 0, 0, 255}, {}},
         {0xFF0000FFu, 0xFFFF0000u}},
        {"rgb", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {255, 0, 0, 1, 2, 3}, {}, {}}, {0xFFFF0000u, 0xFF010203u}},
        {"rgba", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {10, 20, 30, 40}, {}, {}}, {0x280A141Eu}},
        {"grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x40, 0xFF}, {}, {}}, {0xFF404040u, 0xFFFFFFFFu}},
        {"grey, 1 bit",
         {8, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0xA0}, {}, {}},
         {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}},
        {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0x11, 0x22}, {}, {}}, {0x22111111u}},
        {"16-bit rgb is cut to 8 bits",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xAB, 0xCD, 0, 0, 0x12, 0x34}, {}, {}},
         {0xFFAB0012u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodePng(kx::test::WritePng(c.shape)), c.expected);
    }
}

TEST(PngDecoder, DeinterlacesAdam7Files)
{
    // Adam7 repeats an 8 x 8 pattern, so a side of 9 makes the passes run into a second,
    // incomplete tile.
    kx::test::PngShape shape{9, 9, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {}};
    std::vector<uint32_t> expected;
    // Every pixel is different, so one put in the wrong place shows. With i at most 80, i * 2
    // reaches 160 and 255 - i stays at 175 or more: no channel overflows into its neighbour in the
    // expected word.
    for (uint32_t i = 0; i < 81; ++i) {
        shape.rows.insert(shape.rows.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(255 - i)});
        expected.push_back(0xFF000000u | i << 16 | (i * 2) << 8 | (255 - i));
    }
    EXPECT_EQ(DecodePng(kx::test::WritePng(shape)), expected);
}

TEST(PngDecoder, SizeQueryReadsOnlyTheHeader)
{
    kx::test::PngShape shape{3, 5, PNG_COLOR_TYPE_GRAY, 8, false, Bytes(15, 7), {}, {}};
    Bytes file = kx::test::WritePng(shape);
    // The signature takes 8 bytes and the header chunk 25 (length, type, 13 bytes of data, CRC),
    // so everything the size needs ends at byte 33.
    file.resize(45); // header chunk complete, image data gone
    uint32_t w = 0, h = 0;
    CPNGDecoder decoder;
    ASSERT_TRUE(decoder.SizeFromMemory(file.data(), file.size(), w, h));
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 5u);
}

// A fixed seed gives the same noise on every run. Bits 16 to 23 of the generator are taken because
// the low bits of such a sequence repeat after short periods. Noise compresses badly, which keeps
// the file long enough to be cut in the middle of its picture data.
Bytes NoisyJpeg(uint32_t w, uint32_t h)
{
    Bytes rgb;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < w * h * 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        rgb.push_back(uint8_t(seed >> 16));
    }
    return kx::test::WriteJpeg(w, h, 3, rgb);
}

Bytes RedJpeg(uint32_t w, uint32_t h)
{
    Bytes rgb;
    for (uint32_t i = 0; i < w * h; ++i)
        rgb.insert(rgb.end(), {255, 0, 0});
    return kx::test::WriteJpeg(w, h, 3, rgb);
}

// JPEG is lossy, so each colour may be off by 3 steps; alpha does not come from the file's samples
// and must match exactly.
void ExpectNear(uint32_t word, uint32_t expected)
{
    EXPECT_EQ(word >> 24, expected >> 24);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((word >> shift) & 0xFF), int((expected >> shift) & 0xFF), 3) << std::hex << word;
}

TEST(JpegDecoder, ColourAndGreyFilesGiveOpaqueWords)
{
    // One decoder and one image serve both files, so the second decode must replace the size and
    // pixels left by the first: 16 x 8 becomes 8 x 8.
    CJPEGDecoder decoder;
    DecodedImage image;
    const Bytes red = RedJpeg(16, 8);
    ASSERT_TRUE(decoder.DecodeFromMemory(red.data(), red.size(), image));
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 8u);
    for (uint32_t word : Words(image))
        ExpectNear(word, 0xFFFF0000u);

    const Bytes grey = kx::test::WriteJpeg(8, 8, 1, Bytes(64, 0x80));
    ASSERT_TRUE(decoder.DecodeFromMemory(grey.data(), grey.size(), image));
    for (uint32_t word : Words(image))
        ExpectNear(word, 0xFF808080u);
}

// A print shop's file: four inks per pixel, stored inverted as Photoshop stores them (the Adobe segment says so), as
// CMYK or as YCCK. Each is seen as a browser shows it.
TEST(JpegDecoder, InkFilesAreSeenAsABrowserShowsThem)
{
    struct Ink {
        uint8_t c, m, y, k;
        uint32_t seen;
    };
    // An ink of 0 is none and 255 is full, and black darkens what the other inks leave. With k =
    // 128 and no other ink, the stored byte is 255 - 128 = 127, which is the 0x7F expected in each
    // channel.
    const Ink inks[] = {
        {0, 255, 255, 0, 0xFFFF0000u},   // magenta and yellow: red
        {255, 0, 255, 0, 0xFF00FF00u},   // cyan and yellow: green
        {0, 0, 0, 0, 0xFFFFFFFFu},       // no ink: the paper
        {0, 0, 0, 255, 0xFF000000u},     // black
        {0, 0, 0, 128, 0xFF7F7F7Fu},     // half the black
        {255, 255, 255, 0, 0xFF000000u}, // all three inks
    };
    for (const bool ycck : {false, true})
        for (const Ink& ink : inks) {
            Bytes stored;
            for (int i = 0; i < 8 * 8; ++i)
                stored.insert(stored.end(),
                              {uint8_t(255 - ink.c), uint8_t(255 - ink.m), uint8_t(255 - ink.y), uint8_t(255 - ink.k)});
            const Bytes jpeg = kx::test::WriteJpeg(8, 8, 4, stored, 100, ycck);
            SCOPED_TRACE(testing::Message() << (ycck ? "YCCK " : "CMYK ") << std::hex << ink.seen);
            CJPEGDecoder decoder;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(decoder.SizeFromMemory(jpeg.data(), jpeg.size(), w, h));
            DecodedImage image;
            ASSERT_TRUE(decoder.DecodeFromMemory(jpeg.data(), jpeg.size(), image));
            ASSERT_EQ(image.width, 8u);
            for (uint32_t word : Words(image))
                ExpectNear(word, ink.seen);
        }
}

// An Exif block (APP1 "Exif", a TIFF directory whose tag 0x0112 is the orientation) put after the start of image, in
// the byte order asked; the directory's offset can be said wrong (a damaged block: its directory lies past its end).
Bytes WithOrientation(const Bytes& jpeg, int orientation, bool bigEndian, uint32_t directory = 8)
{
    // The six bytes of "Exif" and two zeros come before the TIFF data. Offsets inside the block
    // count from the byte-order mark after them, so the default directory offset of 8 points just
    // past the mark, the 42 and the offset itself.
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    const auto u16 = [&](uint16_t v) {
        payload.insert(payload.end(), bigEndian ? std::initializer_list<uint8_t>{uint8_t(v >> 8), uint8_t(v)}
                                                : std::initializer_list<uint8_t>{uint8_t(v), uint8_t(v >> 8)});
    };
    // Both the halves and the bytes within them follow the byte order: 8 is written 08 00 00 00 in
    // little-endian and 00 00 00 08 in big-endian.
    const auto u32 = [&](uint32_t v) {
        u16(uint16_t(bigEndian ? v >> 16 : v));
        u16(uint16_t(bigEndian ? v : v >> 16));
    };
    payload.insert(payload.end(), {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')});
    u16(42);
    u32(directory);
    // One directory entry follows: the tag, type 3 (a 16-bit number), a count of 1 and a value
    // field of four bytes. The orientation fills the first two bytes of that field in either byte
    // order, so the zero after it is padding. The last 32-bit zero says that no other directory
    // follows.
    u16(1);
    u16(0x0112);
    u16(3);
    u32(1);
    u16(uint16_t(orientation));
    u16(0);
    u32(0);
    // A JPEG segment's length counts its own two bytes but not the marker: 32 bytes of payload
    // give 34. It is written high byte first whatever the byte order inside the block.
    const size_t length = payload.size() + 2;
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The colours of an image's four quarters, left to right and top to bottom: R, G, B, or ? for none of them.
std::string Quarters(const DecodedImage& image)
{
    std::string out;
    // Samples the middle of each quarter, away from the edges where JPEG blurs colours together.
    // In a 32 x 16 picture the points are (8, 4), (24, 4), (8, 12) and (24, 12). The height is
    // multiplied before it is divided, so no fraction is lost early.
    for (const auto& [x, y] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        const uint32_t word = image.pixels[size_t(y * image.height / 4) * image.width + x * image.width / 4];
        const int r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
        // The wide limits let compression shift the colours while still keeping red, green and
        // blue apart.
        out += r > 200 && g < 60 && b < 60   ? 'R'
               : g > 200 && r < 60 && b < 60 ? 'G'
               : b > 200 && r < 60 && g < 60 ? 'B'
                                             : '?';
    }
    return out;
}

// A camera's picture taken sideways carries its orientation in its Exif block: it is turned and mirrored as a
// browser shows it, its size with it, whatever the block's byte order; a block that cannot be read leaves the picture
// as stored.
TEST(JpegDecoder, TheExifOrientationIsAppliedAsABrowserShowsThePicture)
{
    // 32 x 16: the top left quarter red, the top right blue, the bottom half green.
    Bytes rgb;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            rgb.insert(rgb.end(), y >= 8   ? std::initializer_list<uint8_t>{0, 255, 0}
                                  : x < 16 ? std::initializer_list<uint8_t>{255, 0, 0}
                                           : std::initializer_list<uint8_t>{0, 0, 255});
    const Bytes plain = kx::test::WriteJpeg(32, 16, 3, rgb);
    struct Case {
        int orientation;
        const char* quarters;
    };
    // The stored picture reads RB over GG. Orientation 6 turns it a quarter clockwise: the left
    // column, read from the bottom up, becomes the top row GR, and the right column becomes GB,
    // giving GRGB. Having two green quarters still leaves all eight results different.
    const Case cases[] = {
        {1, "RBGG"}, {2, "BRGG"}, {3, "GGBR"}, {4, "GGRB"}, {5, "RGBG"}, {6, "GRGB"}, {7, "GBGR"}, {8, "BGRG"},
    };
    CJPEGDecoder decoder;
    for (const Case& c : cases) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::to_string(c.orientation) + (bigEndian ? ", big-endian" : ", little-endian"));
            const Bytes file = WithOrientation(plain, c.orientation, bigEndian);
            // Orientations 5 to 8 swap the sides. The sides add up to 48, so the height is 48 -
            // across: 16 x 32 for these and 32 x 16 for the others. The size query must give the
            // turned size too, in agreement with the decode.
            const uint32_t across = c.orientation >= 5 ? 16u : 32u;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(decoder.SizeFromMemory(file.data(), file.size(), w, h));
            EXPECT_EQ(w, across);
            EXPECT_EQ(h, 48u - across);
            DecodedImage image;
            ASSERT_TRUE(decoder.DecodeFromMemory(file.data(), file.size(), image));
            EXPECT_EQ(image.width, across);
            EXPECT_EQ(image.height, 48u - across);
            EXPECT_EQ(Quarters(image), c.quarters);
        }
    }
    // The first block asks for a quarter turn, but its directory offset of 5000 lies outside it;
    // the second can be read but holds 9, outside the range 1 to 8. A width of 32 shows that
    // neither turned the picture.
    for (const Bytes& file : {WithOrientation(plain, 6, false, 5000), WithOrientation(plain, 9, true)}) {
        DecodedImage image;
        ASSERT_TRUE(decoder.DecodeFromMemory(file.data(), file.size(), image));
        EXPECT_EQ(image.width, 32u);
        EXPECT_EQ(Quarters(image), "RBGG");
    }
}

TEST(JpegDecoder, FileCutShortStillDecodesToFullSize)
{
    // Noise is used because a flat 64 x 64 picture could be so short that two thirds of it would
    // end near the headers. Above 4000 bytes, the cut falls after byte 2600.
    const Bytes full = NoisyJpeg(64, 64);
    const Bytes cut(full.begin(), full.begin() + ptrdiff_t(full.size() * 2 / 3));
    ASSERT_GT(full.size(), 4000u); // the cut lies well inside the entropy-coded data
    CJPEGDecoder decoder;
    DecodedImage image;
    ASSERT_TRUE(decoder.DecodeFromMemory(cut.data(), cut.size(), image));
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(decoder.SizeFromMemory(full.data(), full.size(), w, h));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 64u);
}

// The address space the process has reserved and the most it ever had, in kB (Linux).
std::pair<long, long> VirtualMemory()
{
    // If the file cannot be opened, the loop does not run and both values stay 0.
    std::ifstream status("/proc/self/status");
    long size = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test. The label is seven characters long; atol then skips the blanks and stops
        // at the unit.
        if (line.rfind("VmSize:", 0) == 0)
            size = std::atol(line.c_str() + 7);
        if (line.rfind("VmPeak:", 0) == 0)
            peak = std::atol(line.c_str() + 7);
    }
    return {size, peak};
}

TEST(PngDecoder, ASizeTheDataCannotHoldIsRefusedBeforeThePixelsAreAllocated)
{
    // A 1 x 1 file whose header says 16384 x 16384 RGBA, checksum redone: 1 GiB of pixels from 69 bytes.
    Bytes file = kx::test::WritePng({1, 1, PNG_COLOR_TYPE_RGB, 8, false, Bytes(3, 7), {}, {}});
    // Width starts at byte 16 and height at byte 20, after the signature, the chunk length and the
    // chunk type. Both are stored high byte first, so 00 00 40 00 is 16384.
    for (int at : {16, 20}) {
        file[size_t(at)] = 0, file[size_t(at) + 1] = 0, file[size_t(at) + 2] = 0x40, file[size_t(at) + 3] = 0;
    }
    file[25] = PNG_COLOR_TYPE_RGBA;
    // The CRC covers the chunk type and its 13 bytes of data, 17 bytes from offset 12, and is
    // stored at 29. Without this step the file would be refused for its checksum and the size
    // would never be tested.
    const uint32_t crc = uint32_t(::crc32(0, file.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        file[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    const auto [size, peakBefore] = VirtualMemory();
    if (peakBefore > size + (900 << 10))
        GTEST_SKIP() << "the process reserved 1 GiB more before; the peak cannot show this decode";
    DecodedImage image;
    CPNGDecoder decoder;
    EXPECT_FALSE(decoder.DecodeFromMemory(file.data(), file.size(), image));
    // The peak does not fall when memory is released, so it would show a buffer the decoder
    // allocated and then freed on failure. The values are in kB: 512 << 10 is 512 MiB, half of
    // what the pixels would take.
    EXPECT_LT(VirtualMemory().second, size + (512 << 10)) << "the pixels were allocated";

    // A flat picture compresses about as far as deflate goes, and still loads.
    const Bytes flat =
        kx::test::WritePng({2048, 2048, PNG_COLOR_TYPE_RGBA, 8, false, Bytes(2048 * 2048 * 4, 0), {}, {}});
    // Deflate can shrink data by roughly a thousand times, so these 16 MiB of zeros become a file
    // of some tens of kB at most. A limit on size against data that was too strict would refuse
    // this valid file.
    DecodedImage flatImage;
    EXPECT_TRUE(decoder.DecodeFromMemory(flat.data(), flat.size(), flatImage)) << flat.size() << " bytes";
    EXPECT_EQ(flatImage.width, 2048u);
}

TEST(ImageDecoders, DamagedFilesAreRefused)
{
    kx::test::PngShape shape{4, 4, PNG_COLOR_TYPE_RGB, 8, false, Bytes(48, 9), {}, {}};
    const Bytes png = kx::test::WritePng(shape);
    Bytes badCrc = png;
    badCrc[30] ^= 0xFF; // inside the header chunk, so its CRC fails
    Bytes badData = png;
    badData[45] ^= 0x55; // inside the compressed image data
    const Bytes jpeg = RedJpeg(8, 8);
    Bytes jpegGarbage = jpeg;
    // The first two bytes, the start-of-image marker, are kept, so the file still begins like a
    // JPEG and fails on what follows.
    for (size_t i = 2; i < 40 && i < jpegGarbage.size(); ++i)
        jpegGarbage[i] = 0xFF;

    struct Case {
        const char* what;
        bool png;
        Bytes bytes;
    };
    // The closing PNG chunk is 12 bytes long, so dropping 20 also takes 8 bytes from the chunk
    // before it.
    const Case cases[] = {
        {"empty png", true, {}},
        {"png signature only", true, Bytes(png.begin(), png.begin() + 8)},
        {"png cut in its data", true, Bytes(png.begin(), png.end() - 20)},
        {"png with a broken header crc", true, badCrc},
        {"png with damaged data", true, badData},
        {"jpeg bytes given to the png decoder", true, jpeg},
        {"empty jpeg", false, {}},
        {"jpeg without markers", false, Bytes(100, 0x42)},
        {"jpeg with a wrecked header", false, jpegGarbage},
        {"png bytes given to the jpeg decoder", false, png},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CImageDecoder> decoder;
        if (c.png)
            decoder = std::make_unique<CPNGDecoder>();
        else
            decoder = std::make_unique<CJPEGDecoder>();
        DecodedImage image;
        EXPECT_FALSE(decoder->DecodeFromMemory(c.bytes.data(), c.bytes.size(), image));
        // A decode that fails partway must not hand over a partly filled buffer: callers may take
        // non-null pixels to mean a picture.
        EXPECT_EQ(image.pixels, nullptr);
    }
}

// The content decides (a maker's tool saves JPEG data under any name); the name only when the content is neither
// signature, and a name that says the other kind is said once.
TEST(ImageLib, DecoderIsChosenByContentAndTheNameOnlyFallsBack)
{
    // The folder is declared before the log capture, which uses its path, so it is also destroyed
    // after it.
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log(dir.Path());
    // The PNG is 2 x 3 and the JPEG 5 x 4, so the size alone tells which content was read under
    // each name.
    kx::test::PngShape shape{2, 3, PNG_COLOR_TYPE_RGB, 8, false, Bytes(18, 1), {}, {}};
    const Bytes png = kx::test::WritePng(shape);
    const Bytes jpeg = RedJpeg(5, 4);
    kx::test::WriteFile("a.PNG", png);
    kx::test::WriteFile("b.JPG", jpeg);
    kx::test::WriteFile("c.jpeg", jpeg);
    kx::test::WriteFile("noext", png);
    kx::test::WriteFile("d.jpg", png);
    kx::test::WriteFile("teapot.png", jpeg);
    kx::test::WriteFile("text.png", Bytes{'h', 'e', 'l', 'l', 'o'});

    struct Case {
        const char* path;
        bool ok;
        uint32_t w, h;
        const char* said; // the mismatch's line, or null for none
    };
    const Case cases[] = {
        {"a.PNG", true, 2, 3, nullptr},
        {"b.JPG", true, 5, 4, nullptr},
        {"c.jpeg", true, 5, 4, nullptr},
        {"noext", true, 2, 3, nullptr},
        {"d.jpg", true, 2, 3, "[imagelib][2]: d.jpg holds PNG data under a JPEG name: it is read as PNG"},
        {"teapot.png", true, 5, 4, "[imagelib][2]: teapot.png holds JPEG data under a PNG name: it is read as JPEG"},
        {"text.png", false, 0, 0, nullptr},
        {"missing.png", false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        uint32_t w = 0, h = 0;
        // Each path is opened twice, once for its size and once for its pixels, yet a mismatch may
        // be logged only once in total. The count of 2 after the loop shows that no file other
        // than the two misnamed ones caused such a line.
        EXPECT_EQ(GetImageSize(c.path, w, h), c.ok);
        DecodedImage image;
        EXPECT_EQ(LoadImage(c.path, image), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(image.width, c.w);
            EXPECT_EQ(image.height, c.h);
        }
        if (c.said)
            EXPECT_EQ(log.Count(c.said), 1) << log.Text();
    }
    EXPECT_EQ(log.Count(" data under a "), 2) << log.Text();
}

// A maker reads why a picture's size cannot be read: the kind it is, or its size past the bound.
TEST(ImageLib, AFileWhoseSizeCannotBeReadIsToldWhy)
{
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    // Builds one PNG chunk: a length that counts the data alone, the four-letter type, the data,
    // and a CRC over type and data. The numbers are written high byte first.
    const auto chunk = [](const char* kind, const Bytes& data) {
        Bytes out = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                     uint8_t(data.size())};
        Bytes typed(kind, kind + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        const uLong crc = crc32(0, typed.data(), uInt(typed.size()));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(crc >> shift));
        return out;
    };
    // This file ends after its header chunk, so its size must be judged without any image data.
    Bytes huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes header = chunk("IHDR", {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 6, 0, 0, 0}); // 20000 x 20000
    huge.insert(huge.end(), header.begin(), header.end());
    // A JPEG whose frame says 17000 pixels across.
    Bytes wide = RedJpeg(5, 4);
    // Looks for the baseline frame marker FF C0. After it come two bytes of length, one of
    // precision, two of height and two of width, so the width is at i + 7 and i + 8; the loop's
    // bound keeps both inside the file. The height stays 4, which is why the message says 17000x4.
    for (size_t i = 2; i + 9 <= wide.size(); ++i)
        if (wide[i] == 0xFF && wide[i + 1] == 0xC0) {
            wide[i + 7] = 17000 >> 8;
            wide[i + 8] = 17000 & 0xFF;
            break;
        }
    const Bytes png = kx::test::WritePng({2, 3, PNG_COLOR_TYPE_RGB, 8, false, Bytes(18, 1), {}, {}});
    kx::test::WriteFile("empty.png", Bytes{});
    kx::test::WriteFile("anim.png", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
    kx::test::WriteFile("photo.png", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0});
    kx::test::WriteFile("text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
    kx::test::WriteFile("huge.png", huge);
    kx::test::WriteFile("wide.jpg", wide);
    // Twenty bytes hold the signature, the chunk's length and type, and the width; the height is
    // gone.
    kx::test::WriteFile("cut.png", Bytes(png.begin(), png.begin() + 20));
    kx::test::WriteFile("good.png", png);
    const std::pair<const char*, const char*> cases[] = {
        {"missing.png", "the file is missing"},
        {"empty.png", "the file is empty"},
        {"anim.png", "it is a GIF picture; only PNG and JPEG are read: save it as PNG"},
        {"photo.png", "it is a BMP picture; only PNG and JPEG are read: save it as PNG"},
        {"text.png", "it is no PNG picture: its first bytes are not one's"},
        {"huge.png", "it is 20000x20000 pixels, over the 16384 a side a picture may have"},
        {"wide.jpg", "it is 17000x4 pixels, over the 16384 a side a picture may have"},
        {"cut.png", "its PNG header is damaged or cut short"},
        {"good.png", ""},
    };
    // A file that can be read gives an empty reason.
    for (const auto& [path, why] : cases)
        EXPECT_EQ(DescribeUnreadableImage(path), why) << path;
    // The size of a picture over the bound is not read either: it would be declared and fail at its upload, far from
    // its file and line.
    for (const char* over : {"huge.png", "wide.jpg"}) {
        uint32_t w = 0, h = 0;
        EXPECT_FALSE(GetImageSize(over, w, h)) << over << ": " << w << "x" << h;
    }
}

// ---- PVR and LZO-packed PVR

using namespace pvrimagecontainer;

TEST(Pvr, HeaderGivesSizeAndFormat)
{
    struct Case {
        uint32_t pixelType;
        uint8_t format;
    };
    // Format 0 marks a pixel type that Parse must refuse. 0x105 gives the same format as 0x05, so
    // the bit above the low byte does not change the result.
    const Case cases[] = {{0x00, 3},  {0x01, 6},  {0x02, 5},  {0x05, 1}, {0x10, 4},  {0x11, 7},
                          {0x12, 2},  {0x13, 5},  {0x18, 9},  {0x19, 8}, {0x20, 11}, {0x22, 13},
                          {0x24, 15}, {0x36, 10}, {0x105, 1}, {0x07, 0}, {0x23, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelType);
        const Bytes file = kx::test::WritePvr(8, 4, c.pixelType, Bytes(8 * 4 * 4, 0));
        PvrImage image;
        EXPECT_EQ(Parse(file.data(), file.size(), image), c.format != 0);
        if (c.format) {
            EXPECT_EQ(image.width, 8u);
            EXPECT_EQ(image.height, 4u);
            EXPECT_EQ(image.format, c.format);
            // The pixels are not copied: data points into the file's bytes, just past the 52-byte
            // header, so those bytes must outlive the image.
            EXPECT_EQ(image.data, file.data() + 52);
        }
    }
}

TEST(Pvr, UploadCountFollowsThePixelType)
{
    struct Case {
        const char* what;
        uint32_t w, h, pixelType, dataLength;
        size_t count;
    };
    // PVRTC counts come from the size, even with a header length of 0, in blocks of 8 bytes. A
    // block covers 4 x 4 pixels at 4 bits and 8 x 4 at 2 bits: 32 x 16 and 64 x 16 both make 8 x 4
    // blocks, or 256 bytes. A 4 x 4 picture is raised to 2 x 2 blocks, or 32 bytes.
    const Case cases[] = {
        {"PVRTC 4 bpp, 4 x 4: the 2 x 2 block minimum", 4, 4, 0x19, 0, 32},
        {"PVRTC 4 bpp, 32 x 16", 32, 16, 0x19, 0, 8 * 4 * 8},
        {"PVRTC 2 bpp, 4 x 4", 4, 4, 0x18, 0, 32},
        {"PVRTC 2 bpp, 64 x 16", 64, 16, 0x18, 0, 8 * 4 * 8},
        {"ARGB 8888 uses the header's length", 2, 2, 0x05, 16, 16},
        {"DXT1", 8, 8, 0x20, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = kx::test::WritePvr(c.w, c.h, c.pixelType, Bytes(c.count, 0xAB), c.dataLength);
        PvrImage image;
        ASSERT_TRUE(Parse(file.data(), file.size(), image));
        EXPECT_EQ(image.count, c.count);
    }
}

TEST(Pvr, ShortOrDamagedFilesAreRefusedBeforeReading)
{
    const Bytes good = kx::test::WritePvr(4, 4, 0x05, Bytes(64, 1));
    Bytes badTag = good;
    badTag[47] = '?';
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case breaks one rule. A 4 x 4 picture of type 0x05 needs 4 * 4 * 4 = 64 bytes, so an
    // announced length of 16 is refused even though those 16 bytes are there. The PVRTC case has
    // 31 bytes, one short of its minimum of 32.
    const Case cases[] = {
        {"shorter than the header", Bytes(good.begin(), good.begin() + 51)},
        {"wrong tag", badTag},
        {"data shorter than announced", Bytes(good.begin(), good.end() - 1)},
        {"announced length fits but the pixels do not", kx::test::WritePvr(4, 4, 0x05, Bytes(16, 1), 16)},
        {"PVRTC data under the block minimum", kx::test::WritePvr(4, 4, 0x19, Bytes(31, 0), 31)},
        {"side beyond any texture", kx::test::WritePvr(1u << 20, 1, 0x05, Bytes(16, 1), 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PvrImage image;
        EXPECT_FALSE(Parse(c.bytes.data(), c.bytes.size(), image));
    }
}

TEST(PvrLzo, UnpacksIntoTheSharedBufferUpToItsSize)
{
    // The lengths lie on both sides of the limit: a result of exactly SharedBufferSize bytes still
    // has no owned block, and one byte more gets its own. Without an owned block, out.data points
    // to memory that out does not hold, so the contents are compared before the next Unpack.
    for (size_t length : {size_t(1000), SharedBufferSize, SharedBufferSize + 1}) {
        SCOPED_TRACE(length);
        Bytes plain(length);
        // i * 7 alone would repeat every 256 bytes; adding i / 251 shifts the pattern, so a run
        // copied from the wrong distance is noticed.
        for (size_t i = 0; i < length; ++i)
            plain[i] = uint8_t(i * 7 + i / 251);
        const Bytes packed = kx::test::PackLzo(plain);
        Unpacked out;
        ASSERT_TRUE(Unpack(packed.data(), packed.size(), out));
        EXPECT_EQ(out.owned != nullptr, length > SharedBufferSize);
        ASSERT_EQ(out.size, length);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.data));
    }
}

TEST(PvrLzo, AbsurdLengthsAndBrokenStreamsAreRefused)
{
    const Bytes plain = kx::test::WritePvr(4, 4, 0x05, Bytes(64, 3));
    // LZO streams carry no checksum: only damage that breaks the stream's structure is detectable.
    Bytes broken(40, 0xFF);
    // The trailer is eight bytes, with the unpacked length in the last four, low byte first. The
    // plain file is 52 + 64 = 116 bytes, so one byte holds its length. The length is right, which
    // leaves the stream as the reason for refusal.
    broken.insert(broken.end(), {0, 0, 0, 0, uint8_t(plain.size()), 0, 0, 0});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"shorter than the trailer", Bytes(7, 0)},
        {"stated length 0", kx::test::PackLzo(plain, 0)},
        {"stated length beyond the cap", kx::test::PackLzo(plain, 0xFFFFFFF0u)},
        {"stated length too small for the stream", kx::test::PackLzo(plain, 10)},
        {"stream cut short",
         [&] {
             Bytes b = kx::test::PackLzo(plain);
             // The bytes are taken from the middle so that the trailer stays whole and still
             // states the full length.
             b.erase(b.begin() + 10, b.begin() + 20);
             return b;
         }()},
        {"damaged stream", broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unpacked out;
        EXPECT_FALSE(Unpack(c.bytes.data(), c.bytes.size(), out));
    }
}

TEST(PvrFiles, ReadInfoAndLoadDataGoThroughTheFileAndItsPacking)
{
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    Bytes pixels(16 * 8 * 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    const Bytes pvr = kx::test::WritePvr(16, 8, 0x02, pixels);
    kx::test::WriteFile("t/a.pvr", pvr);
    kx::test::WriteFile("t/b.pvrlzo", kx::test::PackLzo(pvr));
    // The same bytes load as t/a.pvr, but under the packed extension they must be refused: the
    // name decides whether a file is unpacked.
    kx::test::WriteFile("t/bad.pvrlzo", pvr);

    for (const char* path : {"t/a.pvr", "t/b.pvrlzo"}) {
        SCOPED_TRACE(path);
        uint32_t w = 0, h = 0;
        uint8_t format = 0;
        ASSERT_TRUE(ReadInfo(path, &w, &h, &format));
        EXPECT_EQ(w, 16u);
        EXPECT_EQ(h, 8u);
        EXPECT_EQ(format, kx::graphics::PixelRGB565);
        // Each output is optional; with none asked for, the call still tells whether the file can
        // be read.
        EXPECT_TRUE(ReadInfo(path, nullptr, nullptr, nullptr));
        Bytes uploaded;
        ASSERT_TRUE(LoadData(path, [&](const PvrImage& image) {
            // The bytes are copied inside the callback because a PvrImage holds only a pointer to
            // them.
            uploaded.assign(image.data, image.data + image.count);
            return true;
        }));
        EXPECT_EQ(uploaded, pixels);
    }
    EXPECT_FALSE(ReadInfo("t/bad.pvrlzo", nullptr, nullptr, nullptr));
    EXPECT_FALSE(ReadInfo("t/missing.pvr", nullptr, nullptr, nullptr));
    // This callback would accept anything, so the failure comes from the empty path. In the next
    // line the file is good and the callback's false becomes the result.
    EXPECT_FALSE(LoadData("", [](const PvrImage&) { return true; }));
    EXPECT_FALSE(LoadData("t/a.pvr", [](const PvrImage&) { return false; }));
}

} // namespace
