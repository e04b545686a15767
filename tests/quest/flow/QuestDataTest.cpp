/*
 * Checks the binary quest image byte by byte and from its behaviour: XML text is turned into an
 * image by CQuestData::Build, checked by Validate or taken by SetImage, and read back through
 * CreateLevel into scenes, objects and areas. The later tests go through CQuestData::Load instead,
 * which picks between properties/quest.bindump and properties/quest.xml, and read the captured log
 * for the reports of the document's mistakes. A log capture has to exist before the build or load
 * whose lines it counts. Offsets into the image are written out as sums of record sizes, so a
 * change of the format has to be followed here by hand.
 */
#include "tests/quest/flow/QuestFlowFixtures.h"
#include "tests/support/core/GrowthTiming.h"
#include "tests/support/core/LogCapture.h"

#include "core/diag/MessageBox.h"
#include "quest/Quest.h"
#include "quest/QuestData.h"
#include "quest/objects/Area.h"
#include "quest/objects/ClipObject.h"
#include "quest/objects/ImageObject.h"
#include "quest/objects/SceneGroup.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using kx::test::CQuestFolder;
using qe::CQuestData;

std::vector<uint8_t> BuildText(const char* body)
{
    const std::string xml = std::string("<?xml version=\"1.0\"?>") + body;
    kx::core::CSettings settings;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a vector cannot do.
    EXPECT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size()));
    return settings.GetFirstChildRef() ? CQuestData::Build(*settings.GetFirstChildRef()) : std::vector<uint8_t>();
}

// Dereferences the fixture's root without a check: the fixture file must load, or the tests that
// use it stop here.
std::vector<uint8_t> BuildFixture()
{
    kx::core::CSettings settings;
    kx::test::LoadQuestFixture(settings);
    return CQuestData::Build(*settings.GetFirstChildRef());
}

// Reads four bytes, low byte first, whatever the byte order of the machine. There is no bounds
// check: at + 4 must not pass the end of b.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    // Bytes are promoted to int before a shift. The top byte is made unsigned first, since 0x80 <<
    // 24 does not fit a signed 32-bit int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The ids in list order, copied into strings, so that one comparison checks both the members and
// their order.
std::vector<std::string> Ids(const std::list<qe::CBaseSceneObjectPtrT>& list)
{
    std::vector<std::string> ids;
    for (const auto& o : list)
        ids.emplace_back(o->GetId().view());
    return ids;
}

// Pins the layout with literal offsets. A level record starts at byte 4, after the magic, and has
// 108 fixed bytes: the id field (length, capacity, hash, 88 bytes of text), two script slots at
// +96 and +98, the scene count at +100 and the record's length at +104. The texts follow.
TEST(QuestImage, RecordsHoldIdsSlotsAndLengthsAsLaidOut)
{
    const std::vector<uint8_t> b = BuildText(R"(<Quest><level id="abc" s1="abcd" s2="abcde"/></Quest>)");
    // 4 for the magic, 108 for the fixed part, then a slot of 8 for each script: 128 bytes.
    ASSERT_EQ(b.size(), 4u + 108 + 8 + 8);
    EXPECT_EQ(U32(b, 0), CQuestData::Magic);
    EXPECT_EQ(U16(b, 4), 3);      // length
    EXPECT_EQ(U16(b, 6), 88);     // capacity
    EXPECT_EQ(U16(b, 8), 0xB193); // hash of "abc"
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[12]), 3), "abc");
    // The id's text field runs from byte 12 to 99; what "abc" leaves free must be zero, or two
    // builds of one document could differ.
    EXPECT_TRUE(std::all_of(b.begin() + 15, b.begin() + 100, [](uint8_t c) { return c == 0; }));
    // A slot holds the text and its terminator, rounded up to a multiple of 4: "abcd" needs 5
    // bytes and "abcde" 6, and both become 8.
    EXPECT_EQ(U16(b, 100), 8); // 4 bytes take 8
    EXPECT_EQ(U16(b, 102), 8); // 5 bytes take 8
    EXPECT_EQ(U32(b, 104), 0u);
    // The length covers the record from its own start, without the magic: 108 + 8 + 8 = 124.
    EXPECT_EQ(U32(b, 108), 108u + 16);
    // The explicit length 8 keeps the zero bytes in the comparison; without it the literal would
    // end at the first of them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[112]), 8), std::string("abcd\0\0\0\0", 8));

    // An empty text has slot 0 and no bytes; a group counts once among the objects and records both children.
    const std::vector<uint8_t> g = BuildText(R"(<Quest><level id="l"><scene id="s"><objects><group id="g">)"
                                             R"(<object type="image" id="a"/><object type="clip" id="b"/>)"
                                             R"(</group></objects></scene></level></Quest>)");
    // This level has no scripts, so both its slots are 0 and the scene follows the 108 fixed bytes
    // at once.
    const size_t scene = 4 + 108;
    EXPECT_EQ(U16(g, scene + 124), 1);
    EXPECT_EQ(U32(g, scene + 116), 0u);
    // A scene has 128 fixed bytes and its script slot is 0 here, so its first object starts at
    // scene + 128. The part common to objects takes 112 bytes, with the kind in its last two; the
    // group's own data follows it.
    const size_t group = scene + 128 + 112;
    EXPECT_EQ(U16(g, scene + 128 + 110), 1); // kind group
    // The group's data is its own 8 bytes (this length and the child count), an image of 112 + 124
    // and a clip of 112 + 128: 8 + 236 + 240 = 484.
    EXPECT_EQ(U32(g, group), 8u + (112 + 124) + (112 + 128));
    EXPECT_EQ(U32(g, group + 4), 2u);
    EXPECT_TRUE(CQuestData::Validate(g.data(), g.size()));
}

// Two builds of the same document must give equal bytes, and the file must hold exactly those
// bytes, with nothing added before or after them.
TEST(QuestImage, TheFixtureBuildsTheSameBytesEveryTimeAndRoundTripsThroughTheFile)
{
    const std::vector<uint8_t> image = BuildFixture();
    ASSERT_GT(image.size(), 4u);
    EXPECT_TRUE(CQuestData::Validate(image.data(), image.size()));
    EXPECT_EQ(BuildFixture(), image);

    CQuestFolder folder;
    CQuestData built;
    ASSERT_TRUE(built.SetImage(image));
    ASSERT_TRUE(built.WriteDump());
    const std::string file = kx::test::ReadBytes("properties/quest.bindump");
    ASSERT_EQ(file.size(), image.size());
    EXPECT_EQ(std::memcmp(file.data(), image.data(), image.size()), 0);

    // A second object, so that the image can come only from Load and not from what SetImage left
    // in the first. IsBuilt being false shows that the file was used and not the document.
    CQuestData read;
    read.Load();
    ASSERT_NE(read.GetImage(), nullptr);
    EXPECT_FALSE(read.IsBuilt());
    EXPECT_EQ(std::memcmp(read.GetImage(), image.data(), image.size()), 0);
    EXPECT_FALSE(read.WriteDump()) << "an image read from the file is never written over it";
}

// Scenes come out last first, while objects keep the order of the document. Code that walks
// GetScenes or takes the first match of an id depends on that order.
TEST(QuestImage, CreateLevelBuildsScenesInReverseAndObjectsInDocumentOrder)
{
    CQuestData data;
    ASSERT_TRUE(data.SetImage(BuildFixture()));
    // An id the image does not hold gives null and leaves the image usable: the next call still
    // makes "garden".
    EXPECT_EQ(data.CreateLevel("cellar"), nullptr);
    qe::CLevelPtrT level = data.CreateLevel("garden");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLuaScript(qe::CLevel::ScriptLevel), "level_ran = 1");
    std::vector<std::string> scenes;
    for (const auto& s : level->GetScenes()) {
        scenes.emplace_back(s->GetId().view());
        EXPECT_EQ(s->GetParentLevel(), level.get());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"C", "B", "A"}));

    qe::CScene* a = level->GetSceneById("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFlags(), 1);
    EXPECT_EQ(a->GetScript(), "shown = _current_scene");
    EXPECT_EQ(a->GetSize().X, 400);
    EXPECT_EQ(Ids(a->GetObjects()), (std::vector<std::string>{"key", "box", "fountain"}));
    // GetChilds flattens the groups: "box" itself is missing and its two states stand in its
    // place, between "key" and "fountain". GetObjects keeps the group as one entry.
    EXPECT_EQ(Ids(a->GetChilds()), (std::vector<std::string>{"key", "__inv", "__cur", "fountain"}));
    EXPECT_EQ(level->GetSceneById("C")->GetOffset().X, 300);

    // Despite its name IsContentObject gives the object itself and not a yes or no. The cast then
    // proves that the kind stored in the record chose the right class.
    auto* key = dynamic_cast<qe::CImageObject*>(a->IsContentObject("key"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetHint(), u"Schlüssel");
    EXPECT_EQ(key->GetLuaScript(qe::CBaseSceneObject::ScriptMouseClick), "quest.Take(self)");
    EXPECT_EQ(key->GetPos().X, 50);
    EXPECT_EQ(key->GetSize().Y, 20);
    EXPECT_EQ(key->GetParentScene(), a);
    auto* group = dynamic_cast<qe::CSceneGroup*>(a->IsContentObject("box"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->EnumChilds(), 2u);
    EXPECT_EQ(group->GetChilds()[0]->GetParentGroup(), group);
    EXPECT_EQ(group->GetChilds()[0]->GetObjectFlags(), 2);
    EXPECT_EQ(group->GetChilds()[0]->GetColor().r, 10);
    auto* clip = dynamic_cast<qe::CClipObject*>(a->IsContentObject("fountain"));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsUsingAlpha());
    EXPECT_FLOAT_EQ(clip->GetAngle(), 0.5f);
    // ASSERT and not EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(a->EnumAreas(), 1u);
    auto* door = dynamic_cast<qe::CArea*>(a->GetAreas().front().get());
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->EnumPoints(), 4u);
    EXPECT_TRUE(door->IsContains({350, 150}));

    qe::CLevelPtrT attic = data.CreateLevel("attic");
    ASSERT_NE(attic, nullptr);
    EXPECT_EQ(attic->GetLuaScript(qe::CLevel::ScriptStart), "start = 2");
}

// Damages a good image in two ways, by cutting it at each possible length and by overwriting one
// field at a time, and expects Validate to refuse the whole image instead of keeping the levels
// before the damage.
TEST(QuestImage, DamagedImagesAreRejectedWholeAndNeverReadOutside)
{
    const std::vector<uint8_t> image = BuildFixture();
    // The end of the first level: the magic's 4 bytes plus the length stored at +104 of its
    // record.
    const size_t levelEnd = 4 + U32(image, 4 + 104);
    // Every cut: only the ends of whole levels leave a consistent image.
    for (size_t size = 0; size < image.size(); ++size) {
        // Size 0 is part of the loop: Validate then gets a length of 0 and a pointer that may be
        // null. At size 4 only the magic is left, which is a valid quest of no levels.
        std::vector<uint8_t> cut(image.begin(), image.begin() + long(size));
        EXPECT_EQ(CQuestData::Validate(cut.data(), cut.size()), size == 4 || size == levelEnd) << size;
    }
    // One overwritten field: at is the offset from the start of the image, width the number of
    // bytes replaced.
    struct Damage {
        const char* what;
        size_t at;
        uint32_t value;
        int width;
    };
    // The first scene starts after the level's fixed part and both its script slots, whose sizes
    // are read from the image so that a longer script in the fixture does not move the damage
    // elsewhere.
    const size_t scene = 4 + 108 + U16(image, 4 + 96) + U16(image, 4 + 98);
    // Each value breaks one rule alone. An id length of 88 fills the capacity and leaves no byte
    // for the terminator, so 87 is the most. A slot of 14 would just hold the 13 bytes of
    // "level_ran = 1" and a terminator, but is no multiple of 4; the builder gives 16. An object's
    // kind lies 110 bytes into its record, which follows the scene's 128 bytes and its script
    // slot.
    const Damage damages[] = {
        {"level length beyond the end", 4 + 104, 0x7FFFFFF0, 4},
        {"level length short of its record", 4 + 104, 16, 4},
        {"scene count inflated", 4 + 100, 40, 4},
        {"id length past its capacity", 4, 88, 2},
        {"id capacity changed", 6, 87, 2},
        {"level script slot not a multiple of 4", 4 + 96, 14, 2},
        {"scene length beyond its level", scene + 120, 0x100000, 4},
        {"object count inflated", scene + 124, 900, 2},
        {"area count inflated", scene + 126, 3, 2},
        {"unknown object kind", scene + 128 + U32(image, scene + 116) + 110, 7, 2},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = image;
        // Writes the value low byte first, as U16 and U32 read it: 0x7FFFFFF0 goes in as F0 FF FF
        // 7F.
        for (int i = 0; i < d.width; ++i)
            bad[d.at + size_t(i)] = uint8_t(d.value >> (8 * i));
        EXPECT_FALSE(CQuestData::Validate(bad.data(), bad.size())) << d.what;
        // SetImage must refuse what Validate refuses, and after a refusal no level can be made,
        // not even one whose record was untouched.
        CQuestData data;
        EXPECT_FALSE(data.SetImage(bad)) << d.what;
        EXPECT_EQ(data.CreateLevel("garden"), nullptr) << d.what;
    }
    // A text without its terminator.
    std::vector<uint8_t> unterminated = image;
    // Fills the whole slot of the level's first script, padding and terminator included, so a
    // reader looking for the end of the text would run into the next one.
    std::memset(&unterminated[4 + 108], 'x', U16(image, 4 + 96));
    EXPECT_FALSE(CQuestData::Validate(unterminated.data(), unterminated.size()));
}

// Three loads into one object, each replacing the result of the one before: no image file, a
// damaged one, and one with another magic. Only the last is not replaced by a build from the
// document.
TEST(QuestImage, LoadPrefersTheFileRefusesAWrongMagicAndRebuildsADamagedOne)
{
    kx::diag::Supress(true);
    kx::test::CLogCapture log;
    CQuestFolder folder;
    folder.Write("properties/quest.xml", kx::test::ReadBytes(kx::test::QuestDataFolder() / "quest.xml"));

    CQuestData data;
    data.Load(); // no image file: built from the document
    EXPECT_TRUE(data.IsBuilt());
    EXPECT_NE(data.CreateLevel("garden"), nullptr);

    std::vector<uint8_t> damaged = BuildFixture();
    // Changes the low byte of the first level's length; the magic stays right, so the file counts
    // as damaged and not as of another version.
    damaged[4 + 104] = 0xF0;
    folder.Write("properties/quest.bindump", std::string(damaged.begin(), damaged.end()));
    data.Load();
    EXPECT_TRUE(data.IsBuilt()) << "a damaged image falls back to the document";
    EXPECT_NE(data.CreateLevel("garden"), nullptr);
    EXPECT_TRUE(log.Contains("is damaged")) << log.Text();

    // The lengths are given because the string has to carry zero bytes. quest.xml is still in the
    // folder, yet Load must not fall back to it here, and the image of the load before must be
    // gone too.
    folder.Write("properties/quest.bindump", std::string("\x01\xA6\xBC\xEA", 4) + std::string(8, '\0'));
    data.Load();
    EXPECT_EQ(data.GetImage(), nullptr);
    EXPECT_EQ(data.CreateLevel("garden"), nullptr);
    EXPECT_TRUE(log.Contains("quest.bindump has incompatible version.")) << log.Text();
}

TEST(QuestImage, CharacterReferencesInScriptsReadAsTheirCharacters)
{
    // A line feed written as a reference used to cut the script: "does not compile" at load, half a script run
    // on a click.
    struct Case {
        const char* written;
        const char* script;
    };
    // By the XML standard a plain line break in an attribute reads as a space, so a script of
    // several lines needs references. The cases cover decimal and hexadecimal forms, leading
    // zeros, and characters of one to four UTF-8 bytes: &#233; becomes C3 A9 and &#x1F600; becomes
    // F0 9F 98 80.
    const Case cases[] = {
        {"x = 1&#10;y = x + 1", "x = 1\ny = x + 1"},
        {"x = 1&#x0A;y = 2&#xA;z = 3", "x = 1\ny = 2\nz = 3"},
        {"t = '&#65;&#233;&#x263A;'", "t = 'A\xC3\xA9\xE2\x98\xBA'"},
        {"t = '&#x1F600;'&#13;&#10;u = 1", "t = '\xF0\x9F\x98\x80'\r\nu = 1"},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Quest><level id=\"l\" s1=\"a = 1&#10;b = 2\">"
                      "<scene id=\"main\"><objects>\n";
    // Case i becomes object "o" + i, the id by which the loop at the end finds it again.
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += "<object type=\"image\" id=\"o" + std::to_string(i) + "\" image_id=\"key\" s1=\"" + cases[i].written +
               "\"/>\n";
    kx::test::CLogCapture log;
    CQuestFolder folder;
    folder.Write("properties/quest.xml", xml + "</objects></scene></level></Quest>\n");
    CQuestData data;
    data.Load();
    // Load compiles the scripts it meets, so a script cut or joined at a reference would show here
    // before any text is compared.
    EXPECT_FALSE(log.Contains("does not compile")) << log.Text();
    EXPECT_FALSE(log.Contains("character reference")) << log.Text();
    qe::CLevelPtrT level = data.CreateLevel("l");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLuaScript(qe::CLevel::ScriptLevel), "a = 1\nb = 2");
    qe::CScene* scene = level->GetSceneById("main");
    ASSERT_NE(scene, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const qe::CBaseSceneObject* object = scene->IsContentObject(qe::ObjectId(("o" + std::to_string(i)).c_str()));
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(object->GetLuaScript(qe::CBaseSceneObject::ScriptMouseClick), cases[i].script) << cases[i].written;
    }
}

// Tries both limits on each side. A slot's size is a 16-bit multiple of 4, so 65532 is the
// largest: 65531 bytes and a terminator. One byte more would round up to 65536.
TEST(QuestImage, TheBuilderRefusesWhatTheFormatCannotHold)
{
    const auto level = [](const std::string& id, size_t s1, size_t s2) {
        return "<Quest><level id=\"" + id + "\" s1=\"" + std::string(s1, 'x') + "\" s2=\"" + std::string(s2, 'x') +
               "\"/></Quest>";
    };
    struct Case {
        const char* what;
        std::string xml;
        const char* refusal; // null: the image builds
    };
    // A level record is 108 bytes and the slots of its two scripts: 65532 + 65432 fill 0x20000 exactly.
    const Case cases[] = {
        {"a text past its 16-bit slot", level("l", 65532, 0), "a text longer than 65531 bytes"},
        {"a record of exactly 0x20000 bytes", level("l", 65531, 65431), nullptr},
        {"a record past 0x20000 bytes", level("l", 65531, 65432), "a record with its texts beyond 0x20000 bytes"},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        EXPECT_EQ(BuildText(c.xml.c_str()).empty(), c.refusal != nullptr) << c.what;
        // Where the image should build, only the common start of the message is looked for, so a
        // refusal for any other reason is caught as well.
        const std::string line =
            std::string("quest image not built") + (c.refusal ? ": " + std::string(c.refusal) : "");
        EXPECT_EQ(log.Count(line), c.refusal ? 1 : 0) << c.what << "\n" << log.Text();
    }
}

// One id or text the XML loader would cut or leave empty costs only that record, never the quest: the image gives
// the object the XML gives, and one line names what was changed.
TEST(QuestImage, ALongIdIsCutAndAnUnconvertibleTextLeftEmptyAsTheXmlLoaderDoes)
{
    // 90 bytes against the 87 that fit beside the terminator, so the last three are cut.
    const std::string longId(90, 'k');
    const std::string xml = "<Quest><level id=\"l\" s1=\"" + std::string(70000, 'x') +
                            "\" s2=\"start = 1\"><scene id=\"main\"><objects><object type=\"image\" id=\"" + longId +
                            "\" image_id=\"key\" s1=\"taken = 1\"/></objects></scene></level></Quest>";
    // Captures from before BuildText, because the line about the emptied text is written during
    // the build and not by SetImage.
    kx::test::CLogCapture log;
    CQuestData data;
    ASSERT_TRUE(data.SetImage(BuildText(xml.c_str()))) << log.Text();
    EXPECT_EQ(log.Count("quest image: \"s1\" of \"l\" does not convert, left empty"), 1) << log.Text();

    qe::CLevelPtrT level = data.CreateLevel("l");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLuaScript(qe::CLevel::ScriptLevel), "");
    EXPECT_EQ(level->GetLuaScript(qe::CLevel::ScriptStart), "start = 1");
    qe::CScene* scene = level->GetSceneById("main");
    ASSERT_NE(scene, nullptr);
    // The object is taken by position, since its id is no longer the one in the document.
    ASSERT_EQ(scene->EnumObjects(), 1u);
    const qe::CBaseSceneObject& object = *scene->GetObjects().front();
    EXPECT_EQ(std::string(object.GetId().view()), longId.substr(0, 87));
    EXPECT_EQ(object.GetLuaScript(qe::CBaseSceneObject::ScriptMouseClick), "taken = 1");
}

// An object without "color" looks the same from the image as from the XML: opaque white, not transparent.
TEST(QuestImage, AnObjectWithoutColourIsWhiteFromTheImageAsFromTheXml)
{
    // Two kinds without a colour, and one object with a colour of its own, which shows that a
    // given value is kept and not replaced by the default.
    const char* xml = "<Quest><level id=\"l\"><scene id=\"main\"><objects>"
                      "<object type=\"image\" id=\"plain\" image_id=\"key\"/>"
                      "<object type=\"clip\" id=\"candle\" clip_id=\"c\"/>"
                      "<object type=\"image\" id=\"tinted\" image_id=\"key\" color=\"-16777216\"/>"
                      "</objects></scene></level></Quest>";
    CQuestData data;
    ASSERT_TRUE(data.SetImage(BuildText(xml)));
    qe::CLevelPtrT fromImage = data.CreateLevel("l");
    ASSERT_NE(fromImage, nullptr);

    // Parses the same text again and loads the level straight from the XML tree, without an image
    // in between, as the measure for the other.
    kx::core::CSettings settings;
    const std::string text = std::string("<?xml version=\"1.0\"?>") + xml;
    ASSERT_TRUE(settings.LoadXmlBuffer(text.data(), text.size()));
    qe::CLevel fromXml;
    fromXml.Load(settings.GetFirstChildRef()->GetChildRef("level"), false);

    for (const char* id : {"plain", "candle", "tinted"}) {
        const kx::graphics::Color image = fromImage->FindObjectById("main", id, false, false)->GetColor();
        const kx::graphics::Color xmlColor = fromXml.FindObjectById("main", id, false, false)->GetColor();
        EXPECT_EQ(std::vector<int>({image.a, image.r, image.g, image.b}),
                  std::vector<int>({xmlColor.a, xmlColor.r, xmlColor.g, xmlColor.b}))
            << id;
    }
    // The loop only shows that the two ways agree; they would also agree if both gave a
    // transparent object. This fixes the value itself.
    EXPECT_EQ(fromImage->FindObjectById("main", "plain", false, false)->GetColor().a, 255);
}

// A level is made anew at each start: an image its objects cannot show is said at the first start alone.
TEST(QuestImage, AnImageThatCannotBeShownIsNamedAtTheLevelsFirstStartAlone)
{
    const char* xml = "<Quest><level id=\"once\"><scene id=\"main\"><objects>"
                      "<object type=\"image\" id=\"plain\" image_id=\"no_such_image\"/>"
                      "</objects></scene></level></Quest>";
    CQuestData data;
    ASSERT_TRUE(data.SetImage(BuildText(xml)));
    kx::test::CLogCapture log;
    // The level is held only by a pointer local to each pass, so what has been reported must be
    // remembered outside the level.
    for (int start = 0; start < 3; ++start) {
        const qe::CLevelPtrT level = data.CreateLevel("once");
        ASSERT_NE(level, nullptr);
        level->ReportMissingImages();
    }
    EXPECT_EQ(log.Count("[quest][2]: level \"once\": image \"no_such_image\" cannot be shown"), 1) << log.Text();
}

// Loads a quest of one level "l" and one scene "s" of 100 by 50 whose objects list holds objects (its first line is
// the file's third).
void LoadSceneOf100By50(const std::string& objects)
{
    // The quest and its folder are local and gone on return: what a caller can check is the log,
    // so its capture must be made before this call.
    kx::diag::Supress(true);
    CQuestFolder folder;
    folder.Write("properties/quest.xml", "<?xml version=\"1.0\"?>\n"
                                         "<Quest><level id=\"l\"><scene id=\"s\" size=\"100 50\"><objects>\n" +
                                             objects + "</objects></scene></level></Quest>\n");
    CQuestData data;
    data.Load();
}

// An object's offset is its centre: one wholly outside its scene is named, one that shows a part of itself is not.
TEST(QuestImage, AnObjectWhollyOutsideItsSceneIsNamed)
{
    kx::test::CLogCapture log;
    // The scene spans 0 to 100 by 0 to 50. "edge" covers x from 95 to 115 and shows 5 units.
    // "right" covers 100 to 120 and "above" covers y from -10 to 0: both only touch the border,
    // which counts as outside.
    LoadSceneOf100By50("<object type=\"image\" id=\"in\" offset=\"50 25\" size=\"10 10\"/>\n"
                       "<object type=\"image\" id=\"edge\" offset=\"105 25\" size=\"20 10\"/>\n"
                       "<object type=\"image\" id=\"right\" offset=\"110 25\" size=\"20 10\"/>\n"
                       "<object type=\"image\" id=\"above\" offset=\"50 -5\" size=\"10 10\"/>\n"
                       "<object type=\"image\" id=\"far\" offset=\"900 900\" size=\"48 48\"/>\n");
    for (const char* line :
         {"properties/quest.xml, line 5: object \"right\" (level \"l\", scene \"s\"): offset=\"110 25\" places it "
          "outside its scene (100x50): it is never seen nor clicked",
          "line 6: object \"above\"", "line 7: object \"far\""})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    // With the three lines found above, a total of three shows that "in" and "edge" were not
    // named.
    EXPECT_EQ(log.Count("outside its scene"), 3) << log.Text();
}

// An object or group wider or taller than its scene is named once, at its line, as the quest loads (a level's start
// no longer looks at sizes, so no start can say it again).
TEST(QuestImage, AnObjectLargerThanItsSceneIsNamedOnceAtItsLine)
{
    kx::test::CLogCapture log;
    // "fits" has exactly the size of the scene, which is not larger. "wide" exceeds the width
    // alone and "tall" the height alone, so each side is compared separately.
    LoadSceneOf100By50("<object type=\"image\" id=\"fits\" offset=\"50 25\" size=\"100 50\"/>\n"
                       "<object type=\"image\" id=\"wide\" offset=\"50 25\" size=\"120 10\"/>\n"
                       "<group id=\"tall\" offset=\"50 25\" size=\"10 60\"/>\n");
    for (const char* line :
         {"[quest][2]: properties/quest.xml, line 4: object \"wide\" (level \"l\", scene \"s\") is 120x10, larger "
          "than its scene (100x50): only what lies inside the scene is drawn",
          "[quest][2]: properties/quest.xml, line 5: group \"tall\" (level \"l\", scene \"s\") is 10x60, larger "
          "than its scene"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(log.Count("larger than its scene"), 2) << log.Text();
}

// Each mistake of a quest document is named once, at its line, while the quest loads; a script's error is given in
// its own line and tokens, not those of the function the level wraps it in. The level keeps the rest: the picture
// after an object of an unknown type stays in its group.
TEST(QuestImage, TheLoadNamesEachMistakeOfTheDocumentAtItsLine)
{
    kx::diag::Supress(true);
    CQuestFolder folder;
    folder.Write("properties/quest.xml", "<?xml version=\"1.0\"?>\n"
                                         "<Quest><level id=\"l\" s1=\"start(\">\n"
                                         "<scene id=\"main\" script=\"x = = 1\"><objects>\n"
                                         "<object type=\"image\" id=\"key\" image_id=\"k\"/>\n"
                                         "<group id=\"box\">\n"
                                         "<object type=\"clp\" id=\"lid\" clip_id=\"c\"/>\n"
                                         "<object id=\"bare\" image_id=\"k\"/>\n"
                                         "<object type=\"image\" id=\"key\" image_id=\"k\" s4=\"Take(self\"/>\n"
                                         "<object type=\"image\" id=\"bare\" image_id=\"k\"/>\n"
                                         "</group>\n"
                                         "<object type=\"image\" id=\"box\" image_id=\"k\"/>\n"
                                         "</objects><areas>\n"
                                         "<area id=\"door\"><point offset=\"0 0\"/><point offset=\"9 0\"/></area>\n"
                                         "<area id=\"gate\"><point/><point/><point/></area>\n"
                                         "</areas></scene></level>\n"
                                         "<level id=\"l\"/>\n"
                                         "<level id=\"two\"><scene id=\"s\"/>\n"
                                         "<scene id=\"s\"><objects><object type=\"image\" id=\"" +
                                             std::string(90, 'k') +
                                             "\" image_id=\"k\"/></objects></scene></level></Quest>\n");
    kx::test::CLogCapture log;
    CQuestData data;
    data.Load();
    const std::string thing = " (level \"l\", scene \"main\")";
    const std::string lines[] = {
        "properties/quest.xml, line 2: level \"l\": s1, line 1: unexpected symbol near '<eof>'",
        "properties/quest.xml, line 3: scene \"main\" (level \"l\"): script, line 1: unexpected symbol near '='",
        "properties/quest.xml, line 6: object \"lid\"" + thing +
            ": unknown type \"clp\" (closest: \"clip\"), the object is left out",
        "properties/quest.xml, line 7: object \"bare\"" + thing +
            ": no type (the types: \"image\", \"clip\"), the object is left out",
        "properties/quest.xml, line 8: object \"key\"" + thing + ": s4, line 1: ')' expected near '<eof>'",
        // A state's id is its group's: "key" in "box" is not the scene's "key".
        "properties/quest.xml, line 9: object \"bare\"" + thing +
            ": the group has this id already (line 7): scripts that look it up find only the first",
        "properties/quest.xml, line 11: object \"box\"" + thing +
            ": the scene has this id already (line 5): scripts that look it up find only the first",
        "properties/quest.xml, line 13: area \"door\"" + thing +
            ": 2 points, it can never be clicked (an area needs 3 or more)",
        "properties/quest.xml, line 16: level \"l\": a second level of this id: it is never played (the first, at "
        "line 2, is)",
        // The scripts' look-up finds the later of two scenes of an id; an id past its field is cut.
        "properties/quest.xml, line 18: scene \"s\" (level \"two\"): the level has a scene of this id already (line "
        "17): a script's GetSceneById finds this one, never the first",
        "properties/quest.xml, line 18: object \"" + std::string(90, 'k') +
            "\" (level \"two\", scene \"s\"): the id has 90 bytes, over the 87 an id may have: it is cut to \"" +
            std::string(87, 'k') + "\", the id scripts and the inventory know it by",
    };
    for (const std::string& line : lines)
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(log.Count("has this id already"), 2) << log.Text();
    // Three points are enough for an area, even when none of them has an offset.
    EXPECT_FALSE(log.Contains("area \"gate\"")) << log.Text();
    // Mistakes in the content are reported in the log alone; the load itself counts as having no
    // problem, and levels can be made afterwards.
    EXPECT_TRUE(data.GetXmlLoad().problem.empty());

    const qe::CLevelPtrT level = data.CreateLevel("l");
    ASSERT_NE(level, nullptr);
    const auto* box = dynamic_cast<qe::CSceneGroup*>(level->FindObjectById("main", "box", false, false));
    ASSERT_NE(box, nullptr);
    // The state after the one of unknown type is still there, so leaving one out does not end the
    // reading of its group.
    EXPECT_TRUE(box->FindState("key"));
    EXPECT_FALSE(box->FindState("lid"));
    const qe::CLevelPtrT two = data.CreateLevel("two");
    ASSERT_NE(two, nullptr);
    ASSERT_NE(two->GetSceneById("s"), nullptr);
    // The first "s" is empty and the second has one object, so the count tells which of them was
    // found.
    EXPECT_EQ(two->GetSceneById("s")->EnumObjects(), 1u) << "the later scene of the id";
    EXPECT_NE(two->FindObjectById("s", std::string(87, 'k').c_str(), false, false), nullptr);
}

// Scripts find a group's states in their group: every group may have its "__inv" and "__cur".
TEST(QuestImage, ASceneOfGroupsWithTheirStatesLoadsWithoutAReport)
{
    CQuestFolder folder;
    std::string xml = "<?xml version=\"1.0\"?>\n<Quest><level id=\"l\"><scene id=\"main\"><objects>\n";
    for (const char* group : {"drawer", "chest"})
        xml += std::string("<group id=\"") + group +
               "\"><object type=\"image\" id=\"__inv\" image_id=\"k\"/><object type=\"image\" id=\"__cur\" "
               "image_id=\"k\"/></group>\n";
    folder.Write("properties/quest.xml", xml + "</objects></scene></level></Quest>\n");
    kx::test::CLogCapture log;
    CQuestData data;
    data.Load();
    // Looks for the tag that quest reports carry and not for one message, so a report of another
    // kind fails the test too.
    EXPECT_EQ(log.Count("[quest]"), 0) << log.Text();
    const qe::CLevelPtrT level = data.CreateLevel("l");
    ASSERT_NE(level, nullptr);
    for (const char* group : {"drawer", "chest"}) {
        const auto* g = dynamic_cast<qe::CSceneGroup*>(level->FindObjectById("main", group, false, false));
        ASSERT_NE(g, nullptr) << group;
        EXPECT_TRUE(g->FindState("__inv")) << group;
        EXPECT_TRUE(g->FindState("__cur")) << group;
    }
}

// A report's line is the one the reader saw: a document of many slips loads in time linear in its size. Timed
// against itself in the same run, sixteen times the slips may take about sixteen times as long; a search of the
// document for each report took 256 (tests/support/core/GrowthTiming.h).
TEST(QuestImage, ManySlipsLoadInTimeLinearInTheirCount)
{
    kx::diag::Supress(true);
    CQuestFolder folder;
    // The lambda makes one document of the given number of slips and returns the seconds its load
    // took; MeasureGrowth chooses the counts, starting from 1000.
    EXPECT_TRUE(kx::test::GrowsLinearly(kx::test::MeasureGrowth(1000, [&](int slips) {
        std::string xml = "<?xml version=\"1.0\"?>\n<Quest><level id=\"l\"><scene id=\"main\"><objects>\n";
        for (int i = 0; i < slips; ++i)
            xml += "<object type=\"image\" id=\"twice\" image_id=\"k\" offset=\"" + std::to_string(i) + " 0\"/>\n";
        folder.Write("properties/quest.xml", xml + "</objects></scene></level></Quest>\n");
        // A new capture for each run, so that the count below is not added to that of the run
        // before.
        kx::test::CLogCapture log;
        CQuestData data;
        // Only Load is timed. Making the text, writing the file and searching the log stay
        // outside, or their cost would blur the growth being measured.
        const double seconds = kx::test::SecondsOf([&] { data.Load(); });
        EXPECT_EQ(log.Count("the scene has this id already (line 3)"), slips - 1);
        return seconds;
    })));
}

// One scene over what the image counts costs its level alone, with a box naming the scene at its line; a scene at
// the limit builds.
TEST(QuestImage, ASceneOverTheLimitCostsOnlyItsLevel)
{
    struct Case {
        const char* what;
        int objects;
        int areas;
        const char* box; // null: the level builds
    };
    // A scene record keeps each count in 16 bits, so 65535 is the most. Objects and areas are
    // tried apart because each has its own count.
    const Case cases[] = {
        {"65,535 objects and areas", 65535, 65535, nullptr},
        {"65,536 objects", 65536, 0, "holds 65536 objects, over the 65535 a scene may have"},
        {"65,536 areas", 1, 65536, "holds 65536 areas, over the 65535 a scene may have"},
    };
    kx::diag::Supress(true);
    for (const Case& c : cases) {
        std::string xml = "<Quest>\n<level id=\"small\"><scene id=\"s\"/></level>\n<level id=\"big\">\n"
                          "<scene id=\"first\"/>\n<scene id=\"kitchen\"><objects>";
        for (int i = 0; i < c.objects; ++i)
            xml += "<object type=\"image\"/>";
        xml += "</objects><areas>";
        for (int i = 0; i < c.areas; ++i)
            xml += "<area/>";
        xml += "</areas></scene></level>\n<level id=\"after\"/></Quest>";
        kx::test::CLogCapture log;
        CQuestData data;
        // SetImage must succeed in the cases over the limit too: the image is built without "big"
        // and is not refused as a whole.
        ASSERT_TRUE(data.SetImage(BuildText(xml.c_str()))) << c.what;
        const std::vector<std::string> expected =
            c.box ? std::vector<std::string>{"small", "after"} : std::vector<std::string>{"small", "big", "after"};
        EXPECT_EQ(data.GetLevelIds(), expected) << c.what;
        // Without a box this is only the start of the message, and it must then not appear at all.
        const std::string box =
            std::string("Level \"big\" cannot be played: its scene \"kitchen\" ((buffer), line 5) ") +
            (c.box ? c.box : "");
        EXPECT_EQ(log.Count(box), c.box ? 1 : 0) << c.what << "\n" << log.Text();
        EXPECT_EQ(log.Count("cannot be played"), c.box ? 1 : 0) << c.what;
    }
}

// A quest an editor saved through the quest tree (every attribute it writes: a scene's group_id, an object's ud and
// editor_flags) starts the game without a report of an attribute no reader knows.
TEST(QuestImage, WhatTheQuestTreeSavesLoadsWithoutUnknownAttributes)
{
    kx::diag::Supress(true);
    CQuestFolder folder;
    folder.Write("properties/quest.xml", kx::test::ReadBytes(kx::test::QuestDataFolder() / "quest.xml"));
    // CQuest is the editable tree, a reader and writer apart from CQuestData: it loads the fixture
    // and saves it under another name, and that text then takes the place of quest.xml.
    qe::CQuest quest;
    quest.Load();
    ASSERT_TRUE(quest.Save(u"properties/saved.xml"));
    const std::string saved = kx::test::ReadBytes("properties/saved.xml");
    // Without this attribute in the saved text the check at the end would pass without having
    // tried what it is for.
    ASSERT_NE(saved.find("group_id=\"g\""), std::string::npos) << saved;
    folder.Write("properties/quest.xml", saved);

    // Made after the tree's own load and save, so only the load of the saved document is judged.
    kx::test::CLogCapture log;
    CQuestData data;
    data.Load();
    // Shows that the saved document was really read: an image taken from a file would bring no
    // report about attributes.
    EXPECT_TRUE(data.IsBuilt());
    EXPECT_FALSE(log.Contains("unknown attribute")) << log.Text();
}

} // namespace
