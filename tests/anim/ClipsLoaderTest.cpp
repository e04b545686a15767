// Clip declarations: the XML compiled into the clip image, the image written and read back, look-ups, and the
// refusals of damaged images and misplaced records.

#include "ClipFixtures.h"

#include "anim/ClipImageBuilder.h"
#include "tests/support/core/ScratchFolder.h"
#include "tests/support/core/SourceDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace kx::misc::anim;
using kx::test::Bytes;

// Built from the source directory because the tests work in a scratch folder, where relative names
// such as "clips" and "properties/clips.xml" mean the test's own files.
const std::filesystem::path FixtureClips = std::filesystem::path(kx::test::SourceDir()) / "tests/anim/data/clips";

// Fixture for the tests below: a scratch folder to load from, a log capture for counting messages,
// and the one shared loader. Pointers and references to clips point into the loader's current
// image, so a test that loads again copies what it still needs first.
class ClipsLoaderTest : public ::testing::Test {
protected:
    // The loader is a singleton that outlives the test, so its clips are dropped here to keep them
    // from reaching the next one. TearDown runs before the members are destroyed, while the
    // scratch folder still exists.
    void TearDown() override { loader.Release(); }

    // The fixture folder as the game's "clips" folder, without "properties/clips.xml".
    void LoadFixtureFolder()
    {
        std::filesystem::copy(FixtureClips, "clips");
        loader.Load();
    }
    // Returns a reference and never a copy: a record's objects lie in the bytes behind its
    // ClipBase, so a copied header would lose them. A missing id records a failure and yields a
    // static empty clip, which lets the test go on without dereferencing null.
    const ClipBase& Clip(std::string_view id)
    {
        const ClipBase* clip = loader.FindClip(id);
        EXPECT_NE(clip, nullptr) << id;
        static const ClipBase none{};
        return clip ? *clip : none;
    }
    // Walks the chain of variable-size object records in file order. The pointers stay useful
    // until the loader loads again or is released.
    static std::vector<const ClipObjectBase*> Objects(const ClipBase& clip)
    {
        std::vector<const ClipObjectBase*> out;
        for (const ClipObjectBase* o = clip.FirstObject(); o; o = NextObject(o))
            out.push_back(o);
        return out;
    }
    // A copy of the whole image, so that it can be compared with, or damaged after, a later load.
    Bytes Image() const { return Bytes(loader.GetImage(), loader.GetImage() + loader.GetSize()); }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
    CClipsLoader& loader = CClipsLoader::Instance();
};

// Takes the channels as int so that a call can pass plain literals in the order r, g, b, a.
bool SameColor(const kx::graphics::Color& c, int r, int g, int b, int a)
{
    return c.r == r && c.g == g && c.b == b && c.a == a;
}

TEST_F(ClipsLoaderTest, FolderOfClipFilesCompilesIntoRecords)
{
    LoadFixtureFolder();
    EXPECT_TRUE(loader.IsCompiled());
    // Without "properties/clips.xml" the folder is read, and its absence is information, not an error.
    EXPECT_EQ(log.Count("no properties/clips.xml (optional)"), 1);
    EXPECT_EQ(log.Count("Can't load clip"), 0);
    EXPECT_EQ(log.Count("Found 4 clips"), 1);
    EXPECT_EQ(log.Count("Clips loaded"), 1);
    // "groups.xml" is not a clip file; of two "sparkle" clips the later file's wins.
    EXPECT_EQ(loader.GetClipCount(), 2u);
    EXPECT_EQ(loader.FindClip("groups_clip"), nullptr);
    EXPECT_EQ(Clip("sparkle").w, 77.0f);

    const ClipBase& scene = Clip("scene");
    EXPECT_EQ(scene.id.view(), "scene");
    EXPECT_EQ(std::vector<float>({scene.x, scene.y, scene.w, scene.h}), std::vector<float>({10, 20, 200, 100}));
    const auto objects = Objects(scene);
    ASSERT_EQ(objects.size(), 6u);

    const ClipObjectBase& track = *objects[0];
    EXPECT_EQ(track.kind, KindPath);
    EXPECT_EQ(track.ExtensionAs<PathExtension>().closed, 1);
    ASSERT_EQ(track.ExtensionAs<PathExtension>().count, 3);
    EXPECT_EQ(track.ExtensionAs<PathExtension>().Points()[1].control1, kx::misc::Vector<float>(1, 0.5f));
    EXPECT_EQ(track.ExtensionAs<PathExtension>().Points()[1].anchor, kx::misc::Vector<float>(1, 0));
    // 276 bytes of object header, 4 of path extension and 24 for each of the three points: 352.
    EXPECT_EQ(track.size, 276u + 4 + 3 * 24);

    const ClipObjectBase& hero = *objects[1];
    EXPECT_EQ(hero.kind, KindImage);
    // Header and image extension, then two key points of 72 bytes and two sound points of 100: 276
    // + 96 + 144 + 200 = 716.
    EXPECT_EQ(hero.size, 276u + 96 + 2 * 72 + 2 * 100);
    EXPECT_EQ(hero.ExtensionAs<ImageExtension>().imageId.view(), "hero_tex");
    EXPECT_EQ(hero.pathId.view(), "track");
    EXPECT_EQ(std::make_tuple(hero.snapToPath, hero.visible, hero.additiveBlend), std::make_tuple(1, 1, 1));
    EXPECT_EQ(std::make_tuple(hero.userFlags, hero.animationType, hero.animationDirection, hero.flipFlags),
              std::make_tuple(7u, 1u, 1u, 2u));
    // -1 has all 32 bits set, so each channel is 255. Alpha is the top byte, which is why
    // 2147483647 (0x7FFFFFFF) gives 127 further down.
    EXPECT_TRUE(SameColor(hero.color, 255, 255, 255, 255)); // "-1"
    EXPECT_EQ(hero.pos, kx::misc::Vector<float>(5, 6));
    EXPECT_EQ(hero.poly.Points[3], kx::misc::Vector<float>(-7, 8));
    EXPECT_FLOAT_EQ(hero.angle, 0.5f);
    const KeyPoint* kp = hero.KeyPoints();
    EXPECT_EQ(std::make_tuple(kp[0].t, kp[0].customFlags, kp[0].interpolate), std::make_tuple(0, 4u, 1));
    EXPECT_FLOAT_EQ(kp[0].k, 0.25f);
    EXPECT_TRUE(SameColor(kp[0].color, 0, 0, 0, 0)); // a key point without "c" is transparent black
    // "4294967295" saturates to 2147483647: white with alpha 127.
    EXPECT_TRUE(SameColor(kp[1].color, 255, 255, 255, 127));
    EXPECT_EQ(std::make_tuple(kp[1].t, kp[1].flipFlags, kp[1].interpolate), std::make_tuple(500, 1u, 0));
    EXPECT_EQ(kp[1].pos, kx::misc::Vector<float>(30, 40));
    const SoundPoint* sd = hero.SoundPoints();
    EXPECT_EQ(std::make_tuple(sd[0].keyTime, std::string(sd[0].id.view())), std::make_tuple(0, std::string("step")));
    EXPECT_EQ(std::make_tuple(sd[1].keyTime, std::string(sd[1].id.view())), std::make_tuple(500, std::string("land")));

    EXPECT_EQ(objects[2]->kind, KindClip);
    EXPECT_EQ(objects[2]->ExtensionAs<ClipViewExtension>().clipId.view(), "sparkle");
    EXPECT_EQ(objects[3]->visible, 0); // no "vis"
    // A "path" inside an object is no object: its attributes and points belong to nothing.
    EXPECT_EQ(objects[4]->id.view(), "decor");
    // Header and image extension alone, 372 bytes: nothing of the inner path was added to the
    // record.
    EXPECT_EQ(objects[4]->size, 276u + 96);
    EXPECT_EQ(log.Count("<p> belongs to a path object only"), 1);
    // "closed" is an integer: "true" reads as 0.
    EXPECT_EQ(objects[5]->ExtensionAs<PathExtension>().closed, 0);
}

// A file of clips inside one root (<Clips>, as properties/clips.xml may be written) reads each clip as a file of one
// clip does: its path objects too, with their points.
TEST_F(ClipsLoaderTest, AFileOfClipsReadsItsClipsAsFilesOfOneClipDo)
{
    LoadFixtureFolder();
    const ClipBase& alone = Clip("scene");
    // The raw bytes of the record are copied out before the next load replaces the image that
    // "alone" refers to.
    const Bytes record(reinterpret_cast<const uint8_t*>(&alone), reinterpret_cast<const uint8_t*>(&alone) + alone.size);
    std::filesystem::remove_all("clips");
    const Bytes file = kx::test::ReadFile(FixtureClips / "a_scene.xml");
    const std::string text(file.begin(), file.end());
    // A capture of its own for the second load, because loading the folder has already logged one
    // line about a misplaced <p>.
    kx::test::CLogCapture wrapped;
    // Starting at the first "<Clip " drops whatever the file has before it, so the helper gets
    // bare clip elements as in the other tests.
    kx::test::LoadClipsXml(text.substr(text.find("<Clip ")));
    const ClipBase& inside = Clip("scene");
    ASSERT_EQ(inside.size, record.size());
    // Comparing bytes covers every field, point and padding byte of the record, not just those the
    // fixture's other test names.
    EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(&inside), reinterpret_cast<const uint8_t*>(&inside) + inside.size),
              record);
    EXPECT_EQ(Objects(inside)[0]->kind, KindPath);
    EXPECT_EQ(Objects(inside)[0]->ExtensionAs<PathExtension>().count, 3);
    EXPECT_EQ(wrapped.Count("is outside"), 0) << wrapped.Text();
    // The path inside an object is still no object.
    EXPECT_EQ(wrapped.Count("<p> belongs to a path object only"), 1) << wrapped.Text();
}

// An image goes through the file and back without changing a byte. Only an image compiled from XML
// is written: after loading from the bindump, IsCompiled() is false and SaveBindump() returns
// false.
TEST_F(ClipsLoaderTest, SavedImageLoadsBackUnchangedAndIsNotWrittenAgain)
{
    LoadFixtureFolder();
    const Bytes compiled = Image();
    ASSERT_TRUE(loader.SaveBindump());
    EXPECT_EQ(kx::test::ReadFile(CClipsLoader::BindumpPath), compiled);
    // The mask drops bits outside the ordinary permissions, and what is left must be exactly read
    // and write for the owner.
    EXPECT_EQ(std::filesystem::status(CClipsLoader::BindumpPath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::filesystem::remove_all("clips"); // the image alone must do
    loader.Load();
    EXPECT_FALSE(loader.IsCompiled());
    EXPECT_EQ(Image(), compiled);
    EXPECT_EQ(Clip("scene").w, 200.0f);
    EXPECT_FALSE(loader.SaveBindump());
}

TEST_F(ClipsLoaderTest, FindClipBisectsTheIndex)
{
    // The clips are declared out of order, and one id has bytes above 127, so a search that
    // trusted the order of declaration or compared signed chars could miss some of them.
    kx::test::LoadClipsXml("<Clip id=\"b\"/><Clip id=\"d\"/><Clip id=\"a\"/><Clip id=\"e\"/><Clip id=\"c\"/>"
                           "<Clip id=\"\xC3\xA9t\xC3\xA9\"/>");
    for (std::string_view id : {"a", "b", "c", "d", "e", "\xC3\xA9t\xC3\xA9"})
        EXPECT_EQ(Clip(id).id.view(), id);
    // Longer than the 96 bytes an index entry has in front of its offset, so it can't equal a
    // stored id.
    const std::string tooLong(120, 'a');
    // In byte order these misses fall before the first id ("", "0", "A"), between neighbours
    // ("bb", "f") and at a value too long to store, so the search has to end properly on both
    // sides.
    for (std::string_view id : {std::string_view(), std::string_view("0"), std::string_view("bb"),
                                std::string_view("f"), std::string_view("A"), std::string_view(tooLong)})
        EXPECT_EQ(loader.FindClip(id), nullptr) << id;

    // The smallest indexes are the edge cases of a bisection: one entry, then none, then no image
    // at all after Release().
    kx::test::LoadClipsXml("<Clip id=\"only\"/>");
    EXPECT_NE(loader.FindClip("only"), nullptr);
    EXPECT_EQ(loader.FindClip("other"), nullptr);
    kx::test::LoadClipsXml("");
    EXPECT_EQ(loader.GetClipCount(), 0u);
    EXPECT_EQ(loader.FindClip("only"), nullptr);
    loader.Release();
    EXPECT_EQ(loader.FindClip("only"), nullptr);
}

// Counts are kept in a uint8_t, so 255 is the most a record can tell. Points beyond that are
// dropped, while the object, its earlier points and the clips after it stay.
TEST_F(ClipsLoaderTest, PointLimitsRefuseThe256thAndGoOn)
{
    // One generator serves both elements: a key point takes its time from "t", a sound point from
    // "k".
    const auto points = [](const char* element, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "<" + std::string(element) + " a=\"0 0\" t=\"" + std::to_string(i) + "\" k=\"" + std::to_string(i) +
                 "\"/>";
        return s;
    };
    kx::test::LoadClipsXml("<Clip id=\"full\"><image id=\"i\">" + points("kp", 255) + points("sd", 255) +
                           "</image></Clip><Clip id=\"over\"><image id=\"i\">" + points("kp", 256) + points("sd", 257) +
                           "</image></Clip><Clip id=\"after\"/>");
    const ClipObjectBase* full = Clip("full").FirstObject();
    const ClipObjectBase* over = Clip("over").FirstObject();
    ASSERT_TRUE(full && over);
    EXPECT_EQ(std::make_pair(full->keyPointCount, full->soundPointCount), std::make_pair(uint8_t(255), uint8_t(255)));
    EXPECT_EQ(std::make_pair(over->keyPointCount, over->soundPointCount), std::make_pair(uint8_t(255), uint8_t(255)));
    EXPECT_EQ(over->KeyPoints()[254].t, 254);
    // One line is logged for each refused point: 256 key points give one, 257 sound points give
    // two.
    EXPECT_EQ(log.Count("ClipsLoader - clip can't have more than 255 keypoints, aborting"), 1);
    EXPECT_EQ(log.Count("ClipsLoader - clip can't have more than 255 soundpoints, aborting"), 2);
    EXPECT_NE(loader.FindClip("after"), nullptr);

    // Path points through a root clip file.
    std::string path = "<?xml version=\"1.0\"?><Clip id=\"p\"><path id=\"long\">";
    for (int i = 0; i < 256; ++i)
        path += "<p a=\"0.5 0.5\"/>";
    // The folder is read when "properties/clips.xml" is absent, so the file has to go before the
    // next load.
    std::filesystem::remove("properties/clips.xml");
    kx::test::WriteFile("clips/long.xml", path + "</path></Clip>");
    loader.Load();
    EXPECT_EQ(Clip("p").FirstObject()->ExtensionAs<PathExtension>().count, 255);
    EXPECT_EQ(log.Count("ClipsLoader - path can't have more than 255 points, aborting"), 1);
}

// A misplaced element is dropped with a log line while the clip around it is kept. The exact
// record size shows that nothing of the refused element got in.
TEST_F(ClipsLoaderTest, MisplacedRecordsAreRejectedWithALogLine)
{
    struct Case {
        const char* xml;
        const char* logLine;
        uint32_t recordSize; // of clip "c"
    };
    // An empty clip is its 116-byte header and 4 closing bytes. An image object without points is
    // its 276-byte header and 96-byte extension.
    const uint32_t emptyClip = 116 + 4, image = 276 + 96;
    // The expected size counts what came before the refusal. In the <sd>, <kp> case the sound
    // point stays and the key point goes: 120 + 372 + 100 = 592. In the nested clip case the inner
    // image must not land in "c" either, so 120 is left.
    const Case cases[] = {
        {"<image id=\"x\"/><Clip id=\"c\"/>", "<image> is outside a clip", emptyClip},
        {"<Clip id=\"c\"><kp t=\"1\"/></Clip>", "<kp> is outside an object", emptyClip},
        {"<Clip id=\"c\"><image id=\"i\"><p a=\"0 0\"/></image></Clip>", "<p> belongs to a path object only",
         emptyClip + image},
        {"<Clip id=\"c\"><image id=\"i\"><sd k=\"0\" id=\"s\"/><kp t=\"5\"/></image></Clip>",
         "<kp> comes after a later kind of point", emptyClip + image + 100},
        {"<Clip id=\"c\"><image id=\"i\"><kp t=\"5\"><kp t=\"6\"/></kp></image></Clip>", "<kp> is inside another point",
         emptyClip + image + 72},
        {"<Clip id=\"c\"><image id=\"i\"><image id=\"j\"/></image></Clip>", "<image> is inside another object",
         emptyClip + image},
        {"<Clip id=\"c\"><Clip id=\"d\"><image id=\"j\"/></Clip></Clip>", "<Clip> inside another clip", emptyClip},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of 1 can't include lines from earlier
        // cases.
        kx::test::CLogCapture caseLog;
        kx::test::LoadClipsXml(c.xml);
        EXPECT_EQ(caseLog.Count(c.logLine), 1) << c.xml;
        EXPECT_EQ(Clip("c").size, c.recordSize) << c.xml;
        EXPECT_EQ(loader.FindClip("d"), nullptr) << c.xml;
    }
    // A refused object takes its points with it: they do not land on the next object.
    kx::test::LoadClipsXml("<Clip id=\"c\"><image id=\"i\"><image id=\"j\"><kp t=\"1\" p=\"9 9\"/></image><kp t=\"2\"/>"
                           "</image></Clip>");
    const ClipObjectBase* i = Clip("c").FirstObject();
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->keyPointCount, 1);
    EXPECT_EQ(i->KeyPoints()[0].t, 2);
    // The "9 9" stood on the refused object's point and must not turn up as the position of the
    // object that was kept.
    EXPECT_EQ(i->pos, kx::misc::Vector<float>(0, 0));
    // An end tag without a name closes its element without a word: the clip's end then closes the object too,
    // and the clip keeps it and its point.
    kx::test::LoadClipsXml("<Clip id=\"c\"><image id=\"i\"><kp t=\"3\"/></></Clip><Clip id=\"d\"/>");
    EXPECT_EQ(Clip("c").size, emptyClip + image + 72);
    ASSERT_NE(Clip("c").FirstObject(), nullptr);
    EXPECT_EQ(Clip("c").FirstObject()->KeyPoints()[0].t, 3);
    // The next clip starts clean: "d" is neither taken for a clip inside "c" nor given any of its
    // objects.
    EXPECT_EQ(Clip("d").size, emptyClip);
}

TEST_F(ClipsLoaderTest, ClipLargerThanTheBuildBufferKeepsWhatFits)
{
    // Each object needs 276 + 96 + 255 * 72 = 18732 bytes. Six of them with the clip's own 120
    // make 112512, which leaves 18560 of the 131072: the seventh object fits with at most 252 of
    // its key points, and the eighth finds no room.
    std::string objects;
    for (int o = 0; o < 8; ++o) {
        objects += "<image id=\"i" + std::to_string(o) + "\">";
        for (int k = 0; k < 255; ++k)
            objects += "<kp t=\"" + std::to_string(k) + "\"/>";
        objects += "</image>";
    }
    kx::test::LoadClipsXml("<Clip id=\"big\">" + objects + "</Clip><Clip id=\"next\"/>");
    const ClipBase& big = Clip("big");
    EXPECT_LE(big.size, CClipImageBuilder::BufferSize);
    EXPECT_GE(log.Count("does not fit into the clip's 131072 bytes"), 1);
    // The clip's size must equal its header, its closing 4 bytes and the sizes of its objects.
    // This shows that the cut-off object's size was kept in step with the points it really holds,
    // so the walk over the objects still ends where the record does.
    uint32_t total = sizeof(ClipBase) + 4;
    for (const ClipObjectBase* o : Objects(big))
        total += o->size;
    EXPECT_EQ(total, big.size);
    EXPECT_EQ(Objects(big).size(), 7u);
    EXPECT_NE(loader.FindClip("next"), nullptr);
}

// Values too long, too large or with the wrong number of parts are fitted to the field, and the
// object is kept.
TEST_F(ClipsLoaderTest, LongValuesAreCutToTheirFields)
{
    const std::string longId(200, 'x');
    kx::test::LoadClipsXml("<Clip id=\"c\"><text id=\"" + longId + "\" tx=\"" + std::string(53, 'a') +
                           "\xC3\xA9\xC3\xA9\" tx_fl=\"99999999999\" bnd=\"1 2\" ins=\"1 2 3 4 5\"/></Clip>");
    const ClipObjectBase* text = Clip("c").FirstObject();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->id.view(), std::string(87, 'x'));
    const auto& ext = text->ExtensionAs<TextExtension>();
    // Cut to 55 bytes on a character boundary: 53 + one two-byte character.
    EXPECT_EQ(ext.text.view(), std::string(53, 'a') + "\xC3\xA9");
    // The number saturates at the largest signed 32-bit value although the field is unsigned.
    EXPECT_EQ(ext.textFlags, 2147483647u);
    // Missing numbers of a list read as 0, and a fifth one is ignored.
    EXPECT_EQ(std::vector<float>(ext.bounds, ext.bounds + 4), std::vector<float>({1, 2, 0, 0}));
    EXPECT_EQ(std::vector<float>(ext.insets, ext.insets + 4), std::vector<float>({1, 2, 3, 4}));
    // No background colour is given, and the default is opaque white, unlike a key point's colour,
    // which defaults to transparent black.
    EXPECT_TRUE(SameColor(ext.backgroundColor, 255, 255, 255, 255));
}

// A bindump of another revision does not fall back to the XML, unlike a damaged one of the right
// revision: the loader ends up with no image, even though a usable "properties/clips.xml" lies
// beside it.
TEST_F(ClipsLoaderTest, OtherRevisionIsRefusedAndLeavesNoClips)
{
    kx::test::WriteFile("properties/clips.xml", std::string_view("<?xml version=\"1.0\"?><Clip id=\"from_xml\"/>"));
    // A complete 8-byte header: three letters, the revision in the fourth byte, then a 32-bit clip
    // count of 0. The revision is what differs from a supported empty image.
    kx::test::WriteFile(CClipsLoader::BindumpPath, Bytes{'C', 'L', 'P', 2, 0, 0, 0, 0});
    loader.Load();
    EXPECT_EQ(log.Count("'properties/clips.bindump' has wrong format version or is corrupted.\nSupported format: 1, "
                        "format in bindump: 2"),
              1);
    EXPECT_EQ(loader.GetImage(), nullptr);
    EXPECT_EQ(loader.FindClip("from_xml"), nullptr);
    EXPECT_EQ(log.Count("Clips loaded"), 1);
}

// Each case spoils one thing in a good image. The loader must refuse the whole image, log it once
// and compile the XML instead.
TEST_F(ClipsLoaderTest, DamagedImagesAreRefusedAndTheXmlIsUsed)
{
    LoadFixtureFolder();
    const Bytes good = Image();
    std::filesystem::remove_all("clips");
    // "from_xml" is in no bindump, so finding it proves that the clips came from the XML.
    kx::test::WriteFile("properties/clips.xml", std::string_view("<?xml version=\"1.0\"?><Clip id=\"from_xml\"/>"));
    // memcpy writes the four bytes at any offset, whatever its alignment.
    const auto put32 = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // The records start behind the 8-byte header and two index entries of 100 bytes, at 208. An
    // entry keeps its record's offset in its last 4 bytes, hence 8 + 96 below. The first object
    // follows the 116-byte clip header, at 324.
    const uint32_t firstClip = 8 + 2 * 100;
    const uint32_t firstObject = firstClip + 116;
    // The cases go from the file's length through the index to the records. The huge clip size is
    // still positive as a signed number, but 208 + 0x7FFFFFF0 is 0x800000C0, which a signed sum
    // could not hold. Swapping the two index entries leaves each pointing at its own record, so
    // just their order is wrong.
    const std::pair<const char*, std::function<void(Bytes&)>> damages[] = {
        {"cut short", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"count beyond the file", [&](Bytes& b) { put32(b, 4, 1000000); }},
        {"offset beyond the file", [&](Bytes& b) { put32(b, 8 + 96, uint32_t(b.size())); }},
        {"offset into the index", [&](Bytes& b) { put32(b, 8 + 96, 8); }},
        {"clip size beyond the file", [&](Bytes& b) { put32(b, firstClip, 0x7FFFFFF0); }},
        {"object size too small", [&](Bytes& b) { put32(b, firstObject, 100); }},
        {"key point count that does not match", [&](Bytes& b) { b[firstObject + 271] += 1; }},
        {"id without terminator", [&](Bytes& b) { b[8] = 96; }},
        {"index out of order", [&](Bytes& b) { std::swap_ranges(b.begin() + 8, b.begin() + 108, b.begin() + 108); }},
    };
    for (const auto& [what, damage] : damages) {
        // Each damage is done to a fresh copy, so that the cases don't add up.
        Bytes bad = good;
        damage(bad);
        kx::test::WriteFile(CClipsLoader::BindumpPath, bad);
        kx::test::CLogCapture caseLog;
        loader.Load();
        EXPECT_EQ(caseLog.Count("has wrong format version or is corrupted"), 1) << what;
        EXPECT_NE(loader.FindClip("from_xml"), nullptr) << what;
        // "scene" was in the good image, so finding it would mean that part of a refused image had
        // been used.
        EXPECT_EQ(loader.FindClip("scene"), nullptr) << what;
    }
}

// Wrong id hashes are no reason to refuse an image: both clips must still be found.
TEST_F(ClipsLoaderTest, ImageWithMissingOrWrongHashesIsReadThroughACopy)
{
    kx::test::LoadClipsXml("<Clip id=\"a\"/><Clip id=\"b\"><image id=\"i\"/></Clip>");
    Bytes image = Image();
    // One index hash "not computed", as another writer may leave it, and one wrong.
    image[8 + 4] = image[8 + 5] = 0;
    // Byte 4 of the second index entry. XOR with a non-zero value changes the byte whatever it
    // was.
    image[108 + 4] ^= 0x5A;
    kx::test::WriteFile(CClipsLoader::BindumpPath, image);
    loader.Load();
    EXPECT_NE(loader.FindClip("a"), nullptr);
    ASSERT_NE(loader.FindClip("b"), nullptr);
    // The clips still count as loaded from the bindump and not as compiled, so the file isn't
    // written again.
    EXPECT_FALSE(loader.IsCompiled());
    EXPECT_FALSE(loader.SaveBindump());
}

} // namespace
