// "properties/sounds.xml" compiled into the "SNDS" image, the image read back, and damaged images refused.
#include "sound/SoundDeclarations.h"
#include "tests/sound/SoundTestBase.h"
#include "tests/support/core/LogCapture.h"

#include <cstring>
#include <fstream>
#include <iterator>

using kx::core::CSoundDeclarations;

namespace {

const std::string Declaration = "<?xml version=\"1.0\"?>\n";

std::vector<uint8_t> Compile(const std::string& xml) { return CSoundDeclarations::Compile(xml.data(), xml.size()); }

// The record layout written field by field at the offsets of the format, to compare whole images with.
struct ExpectedRecord {
    uint8_t bytes[352] = {};
    void Name(size_t offset, uint16_t capacity, const char* text, bool set = true)
    {
        const uint16_t length = uint16_t(std::strlen(text));
        const uint16_t hash = set ? kx::detail::StringHash(text, length, 1) : 0;
        std::memcpy(bytes + offset, &length, 2);
        std::memcpy(bytes + offset + 2, &capacity, 2);
        std::memcpy(bytes + offset + 4, &hash, 2);
        std::memcpy(bytes + offset + 8, text, length);
    }
    template <class T>
    void At(size_t offset, T value)
    {
        std::memcpy(bytes + offset, &value, sizeof(T));
    }
};

std::vector<uint8_t> Image(std::initializer_list<const ExpectedRecord*> records)
{
    std::vector<uint8_t> image = {'S', 'N', 'D', 'S', uint8_t(records.size()), 0, 0, 0};
    for (const ExpectedRecord* r : records)
        image.insert(image.end(), std::begin(r->bytes), std::end(r->bytes));
    return image;
}

const char* const Xml = R"(<?xml version="1.0"?>
<sounds>
  <sound_group flags="preload,load_on_demand">
    <sound id="theme" file="Sounds\Music\Theme.OGG" group_template="music" balance="-0.5" volume="80"
           priority=" 3" repeat="-1" max_concurrent_sound_play="2" concurrent_sound_play_delay="1.5e2" speed="1"/>
    <sound_group>
      <sound id="click" file="sounds/click.ogg"/>
    </sound_group>
  </sound_group>
  <sound id="big" file="b.ogg" priority="99999999999" repeat="7x"/>
</sounds>)";

} // namespace

TEST(SoundDeclarations, XmlCompilesIntoTheImageByteForByte)
{
    ExpectedRecord theme;
    theme.Name(0, 120, "Sounds/Music/Theme.OGG");
    theme.Name(128, 88, "theme");
    theme.Name(224, 88, "music");
    theme.At<float>(320, -0.5f);
    theme.At<float>(324, 80.0f);
    theme.At<int32_t>(328, 3);
    theme.At<int32_t>(332, -1);
    theme.At<int32_t>(336, 2);
    theme.At<uint32_t>(340, 1); // the text "load_on_demand" inside the group's flags
    theme.At<float>(344, 150.0f);
    theme.At<float>(348, 1.0f);

    ExpectedRecord click; // an inner group without flags: 0; omitted numbers: 0
    click.Name(0, 120, "sounds/click.ogg");
    click.Name(128, 88, "click");
    click.Name(224, 88, "", false);

    ExpectedRecord big; // outside every group; the integer saturates, reading stops at the first non-digit
    big.Name(0, 120, "b.ogg");
    big.Name(128, 88, "big");
    big.Name(224, 88, "", false);
    big.At<int32_t>(328, 2147483647);
    big.At<int32_t>(332, 7);

    const std::vector<uint8_t> image = Compile(Xml);
    EXPECT_TRUE(image == Image({&theme, &click, &big}));
    EXPECT_TRUE(CSoundDeclarations::IsWellFormed(image.data(), image.size()));

    // A value given twice: the second one, with nothing of the first left behind it.
    const std::vector<uint8_t> twice = Compile(Declaration + "<s><sound id=\"abcdef\" id=\"ab\"/></s>");
    ExpectedRecord ab;
    ab.Name(0, 120, "", false);
    ab.Name(128, 88, "ab");
    ab.Name(224, 88, "", false);
    EXPECT_TRUE(twice == Image({&ab}));

    EXPECT_TRUE(Compile(Declaration + "<sounds><other/></sounds>") ==
                (std::vector<uint8_t>{'S', 'N', 'D', 'S', 0, 0, 0, 0}));
}

TEST(SoundDeclarations, TooLongNamesLeaveTheSoundOut)
{
    kx::test::CLogCapture log;
    const std::string xml =
        Declaration + "<s><sound id=\"" + std::string(88, 'x') + "\" file=\"a.ogg\"/><sound id=\"ok\"/></s>";
    const std::vector<uint8_t> image = Compile(xml);
    ASSERT_EQ(image.size(), 8u + 352u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[8 + 136])), "ok");
    EXPECT_EQ(log.Count("is too long"), 1);
}

// The audio manager keeps the later of two sounds of one id when its file plays: said with both lines.
// Each record keeps its line for the reports made after the compile (a volume group a letter off).
TEST(SoundDeclarations, ASecondSoundOfAnIdIsNamedWithBothLines)
{
    kx::test::CLogCapture log;
    const std::string xml = Declaration + "<s>\n<sound id=\"a\"/>\n<sound id=\"b\"/>\n\n<sound id=\"a\"/>\n"
                                          "<sound id=\"a\"/>\n</s>";
    std::vector<int> lines;
    const std::vector<uint8_t> image = CSoundDeclarations::Compile(xml.data(), xml.size(), "s.xml", &lines);
    EXPECT_EQ(image.size(), 8u + 4 * 352u) << "every record is kept: the audio manager keeps the later";
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 6, 7}));
    EXPECT_EQ(log.Count("[resdecl][2]: s.xml, line 6: <sound id=\"a\">: a second sound of this id: it replaces the "
                        "first (line 3) unless its own file cannot be played"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("line 7: <sound id=\"a\">: a second sound of this id: it replaces the first (line 6)"), 1)
        << log.Text();
    EXPECT_EQ(log.Count("second sound"), 2) << log.Text();
}

// The reader's lines name the file they are about, as every reader's do.
TEST(SoundDeclarations, AFileWithoutItsDeclarationIsNamed)
{
    kx::test::CLogCapture log;
    EXPECT_EQ(Compile("<sounds><sound id=\"click\" file=\"c.ogg\"/></sounds>"), Image({}));
    EXPECT_EQ(log.Count("[core][2]: ParseXml: properties/sounds.xml: no xml declaration at line 1"), 1) << log.Text();
}

TEST(SoundDeclarations, DamagedImagesAreRefused)
{
    std::vector<uint8_t> good = Compile(Xml);
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"letters", 0, 'X'},
        {"count beyond the file", 4, 4},
        {"file length beyond its capacity", 0 + 8, 200},
        {"id filling its whole capacity", 8 + 128, 88},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        EXPECT_FALSE(CSoundDeclarations::IsWellFormed(bad.data(), bad.size())) << c.what;
    }
    EXPECT_FALSE(CSoundDeclarations::IsWellFormed(good.data(), good.size() - 1));
    EXPECT_FALSE(CSoundDeclarations::IsWellFormed(good.data(), 7));
}

class SoundDeclarationFiles : public kx::test::CSoundTest {
protected:
    void WriteXml(const std::string& text)
    {
        std::filesystem::create_directories("properties");
        std::ofstream("properties/sounds.xml") << Declaration << text;
    }
};

TEST_F(SoundDeclarationFiles, TheImageIsWrittenOnceAndPreferredAfterwards)
{
    // Every number is given: an omitted one is 0 (no instance at all for max_concurrent_sound_play).
    WriteXml(
        "<sounds><sound id=\"click\" file=\"Short.ogg\" volume=\"50\" max_concurrent_sound_play=\"-1\"/></sounds>");
    CSoundDeclarations compiled;
    ASSERT_TRUE(compiled.Load());
    EXPECT_TRUE(compiled.IsCompiled());
    EXPECT_EQ(compiled.GetCount(), 1u);
    ASSERT_TRUE(compiled.WriteDump());

    CSoundDeclarations read;
    ASSERT_TRUE(read.Load());
    EXPECT_FALSE(read.IsCompiled());
    ASSERT_EQ(read.GetSize(), compiled.GetSize());
    EXPECT_EQ(std::memcmp(read.GetImage(), compiled.GetImage(), read.GetSize()), 0);
    EXPECT_FALSE(read.WriteDump());

    m_audio->RegisterSounds(read);
    EXPECT_TRUE(m_audio->IsSound("click"));
    EXPECT_FLOAT_EQ(m_audio->GetVolume("click"), 50);
    EXPECT_NE(m_audio->Play("click"), 0u);
}

TEST_F(SoundDeclarationFiles, ADamagedImageIsLoggedAndTheXmlUsed)
{
    kx::test::CLogCapture log;
    WriteXml("<sounds><sound id=\"click\" file=\"short.ogg\"/></sounds>");
    std::filesystem::create_directories("properties");
    std::ofstream("properties/sounds.bindump", std::ios::binary) << std::string("SNDS\x05\0\0\0", 8);
    CSoundDeclarations declarations;
    ASSERT_TRUE(declarations.Load());
    EXPECT_TRUE(declarations.IsCompiled());
    EXPECT_EQ(declarations.GetCount(), 1u);
    EXPECT_EQ(log.Count("properties/sounds.bindump is damaged"), 1);

    std::filesystem::remove("properties/sounds.xml");
    std::filesystem::remove("properties/sounds.bindump");
    EXPECT_FALSE(declarations.Load());
    m_audio->RegisterSounds(declarations); // an empty holder registers nothing
    EXPECT_FALSE(m_audio->IsSound("click"));
}

// A file name is looked up as the maker wrote it; one that differs from the file on disk in letter case only is
// played all the same and said once (the names were written for a file system that ignores case).
TEST_F(SoundDeclarationFiles, AFileIsFoundAsItsNameIsWrittenAndInAnotherCaseSaid)
{
    kx::test::CLogCapture log(m_folder.Path());
    std::filesystem::create_directories("Sounds/Bells");
    std::filesystem::copy_file("short.ogg", "Sounds/Bells/Chime.ogg");
    std::string sounds = "<sounds>";
    for (const auto& [id, file] : {std::pair{"chime", "Sounds\\Bells\\Chime.ogg"}, std::pair{"click", "Short.ogg"},
                                   std::pair{"bell", "sounds/bells/chime.OGG"}, std::pair{"gone", "Sounds/Gone.ogg"}})
        sounds += "<sound id=\"" + std::string(id) + "\" file=\"" + file + "\" max_concurrent_sound_play=\"-1\"/>";
    WriteXml(sounds + "</sounds>");
    CSoundDeclarations declarations;
    ASSERT_TRUE(declarations.Load());
    m_audio->RegisterSounds(declarations);
    m_audio->RegisterSounds(declarations);
    for (const char* id : {"chime", "click", "bell"}) {
        EXPECT_TRUE(m_audio->IsSound(id)) << id;
        EXPECT_NE(m_audio->Play(id), 0u) << id;
    }
    ASSERT_NE(m_audio->GetFileProblem("gone"), nullptr);
    EXPECT_EQ(*m_audio->GetFileProblem("gone"), "its file \"Sounds/Gone.ogg\" is missing");
    EXPECT_EQ(log.Count("not there under that name"), 2) << log.Text();
    EXPECT_EQ(log.Count("[sound][2]: the file \"sounds/bells/chime.OGG\" is not there under that name: "
                        "\"Sounds/Bells/Chime.ogg\" is played in its place (names are matched exactly: write it as "
                        "on disk)"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("the file \"Short.ogg\" is not there under that name: \"short.ogg\" is played"), 1);
    // A name written with "\" is said once, at its declaration in sounds.xml.
    EXPECT_EQ(log.Count("[files][2]: properties/sounds.xml, line 2: \"Sounds\\Bells\\Chime.ogg\" names no file, "
                        "\"Sounds/Bells/Chime.ogg\" does: it is read"),
              1)
        << log.Text();
}
