#include "core/text/StringTable.h"
#include "core/diag/MessageBox.h"
#include "core/files/PackFileSystem.h"
#include "core/text/LocalString.h"

#include "tests/core/FilesTestUtil.h"
#include "tests/support/core/GrowthTiming.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace {

using kx::core::CPackFileSystem;
using kx::misc::CStringTable;
using kx::test::CLogCapture;
using kx::test::CScratchFolder;
using kx::test::ReadFileBytes;
using kx::test::WriteFileBytes;

const char* const StringsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<strings>
  <string id="5">five</string>
  <string id="3">three &amp; more</string>
  <string id="4">четыре</string>
  <string id="1">Yes</string>
  <string id="2">No</string>
  <string id="9"/>
  <string>orphan gets 9</string>
  <string id="3">a second three</string>
</strings>
)";

std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct BoxRecorder {
    static inline std::vector<std::string> boxes;
    static bool Record(const char* caption, const char* text)
    {
        boxes.push_back(std::string(caption) + "|" + text);
        return true;
    }
    BoxRecorder()
    {
        boxes.clear();
        kx::diag::SetMessageBoxHook(Record);
    }
    ~BoxRecorder() { kx::diag::SetMessageBoxHook(nullptr); }
};

class StringTableTest : public ::testing::Test {
protected:
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    void SetUp() override { WriteFileBytes("properties/strings.xml", StringsXml); }
    CPackFileSystem& Fs()
    {
        fs = std::make_unique<CPackFileSystem>("game.pack", std::string());
        return *fs;
    }
    std::unique_ptr<CPackFileSystem> fs;
};

TEST_F(StringTableTest, XmlSourceGivesSortedTextsAndExpandsReferences)
{
    CStringTable table;
    table.Load(Fs());
    ASSERT_TRUE(table.IsLoaded());
    ASSERT_EQ(table.Count(), 6u);
    const uint8_t* image = table.Image();
    int32_t ids[6];
    for (int i = 0; i < 6; ++i)
        std::memcpy(&ids[i], image + 8 + 8 * i, 4);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 6), (std::vector<int32_t>{1, 2, 3, 4, 5, 9}));

    EXPECT_EQ(Utf8(table.GetString(3)), "three & more"); // entity decoded; the later duplicate is dropped
    EXPECT_EQ(Utf8(table.GetString(4)), "четыре");
    EXPECT_EQ(Utf8(table.GetString(9)), "orphan gets 9");
    EXPECT_EQ(Utf8(table.GetString(7)), "String \"$7\" has not found!");
    EXPECT_EQ(Utf8(table.GetString(-12)), "String \"$-12\" has not found!");

    struct Case {
        const char16_t* in;
        const char* out;
    };
    const Case cases[] = {
        {u"$1/$2", "Yes/No"},
        {u"100$$", "100$"},
        {u"$$5", "$5"},
        {u"$5!", "five!"},
        {u"[$3]", "[three & more]"},
        {u"$", "String \"$0\" has not found!"},
        {u"a $99999999999999 b", "a String \"$99999999999999\" has not found! b"},
        {u"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(table.FormatByStringsID(std::u16string_view(c.in))), c.out) << Utf8(c.in);
    EXPECT_EQ(Utf8(table.FormatByStringsID("$4 \xd1\x8f")), "четыре я"); // narrow text is UTF-8 here
    EXPECT_EQ(table.FormatByStringsID(static_cast<const char*>(nullptr)), u"");
}

TEST_F(StringTableTest, DumpedImagesLoadBackAndTheWideImageHasOneUnitPerCodeUnit)
{
    {
        CStringTable table;
        table.Load(Fs());
        ASSERT_TRUE(table.DumpTables());
        EXPECT_EQ(ReadFileBytes("properties/strings.xml.bin_utf16le"),
                  std::string(reinterpret_cast<const char*>(table.Image()), table.ImageSize()));
    }
    const std::string wide = ReadFileBytes("properties/strings.xml.bin_utf32le");
    ASSERT_GE(wide.size(), 8u + 8 * 6);
    EXPECT_EQ(wide.substr(0, 4), "S32L");
    uint32_t count, id4, offset4;
    std::memcpy(&count, wide.data() + 4, 4);
    std::memcpy(&id4, wide.data() + 8 + 8 * 3, 4);
    std::memcpy(&offset4, wide.data() + 8 + 8 * 3 + 4, 4);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(id4, 4u);
    ASSERT_LE(offset4 + 7 * 4, wide.size());
    uint32_t first, terminator;
    std::memcpy(&first, wide.data() + offset4, 4);
    std::memcpy(&terminator, wide.data() + offset4 + 6 * 4, 4);
    EXPECT_EQ(first, 0x0447u); // "ч"
    EXPECT_EQ(terminator, 0u);

    // Written where the table reads it: the next load needs no XML.
    std::filesystem::remove("properties/strings.xml");
    CStringTable reloaded;
    reloaded.Load(Fs());
    EXPECT_EQ(Utf8(reloaded.GetString(5)), "five");
    EXPECT_EQ(Utf8(reloaded.FormatByStringsID(std::u16string_view(u"$1/$2"))), "Yes/No");
}

TEST_F(StringTableTest, CharacterReferencesReadAsTheirCharactersAndTheImageKeepsThem)
{
    struct Case {
        const char* xml;
        std::u16string text;
    };
    const Case cases[] = {
        {"&#65;&#233;&#x263A;&#x41;&#9;|", u"A\u00E9\u263AA\t|"},
        {"&#48;&#x1F600;&#10;&#x0D;", u"0\U0001F600\n\r"},
        {"a&#0;b&#xD800;c&#65", u"a&#0;b&#xD800;c&#65"}, // kept as written, each named in the log
        {"&amp;#65;", u"&#65;"},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += "<string id=\"" + std::to_string(i + 1) + "\">" + cases[i].xml + "</string>\n";
    WriteFileBytes("properties/strings.xml", xml + "</strings>\n");
    CLogCapture log;
    {
        CStringTable table;
        table.Load(Fs());
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(std::u16string(table.GetString(int(i + 1))), cases[i].text) << cases[i].xml;
        // The image written for the next start holds the texts as read.
        ASSERT_TRUE(table.DumpTables());
    }
    for (const char* where : {"properties/strings.xml:5:17: the character reference \"&#0;\" names no character",
                              "properties/strings.xml:5:22: the character reference \"&#xD800;\" names no character",
                              "properties/strings.xml:5:31: the character reference \"&#65\" is not closed"})
        EXPECT_EQ(log.Count(where), 1) << where << "\n" << log.Text();
    std::filesystem::remove("properties/strings.xml");
    CStringTable reloaded;
    reloaded.Load(Fs());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::u16string(reloaded.GetString(int(i + 1))), cases[i].text) << cases[i].xml;
}

// The format's own reading of strings.xml, written apart from the engine's reader: an id is the number its text
// begins with (blanks and a sign allowed), an id that begins with no number has no text, the first text of an id
// wins; the UTF-16 image holds the sorted index and the texts, the UTF-32 image one 32-bit unit per UTF-16 unit.
struct FormatReading {
    std::map<int32_t, std::u16string> texts;

    explicit FormatReading(const std::vector<std::pair<std::string, std::u16string>>& strings)
    {
        for (const auto& [id, text] : strings) {
            const size_t digit = id.find_first_not_of(" \t+-");
            if (digit == id.npos || id[digit] < '0' || id[digit] > '9')
                continue;
            texts.emplace(int32_t(std::atol(id.c_str())), text);
        }
    }
    template <class Unit>
    std::string Image(const char* magic) const
    {
        std::string index(magic, 4), body;
        const auto put = [](std::string& out, uint32_t v, size_t bytes) {
            for (size_t i = 0; i < bytes; ++i)
                out += char(v >> (8 * i));
        };
        put(index, uint32_t(texts.size()), 4);
        const size_t start = 8 + 8 * texts.size();
        for (const auto& [id, text] : texts) {
            put(index, uint32_t(id), 4);
            put(index, uint32_t(start + body.size()), 4);
            for (char16_t u : text)
                put(body, u, sizeof(Unit));
            put(body, 0, sizeof(Unit));
        }
        return index + body;
    }
};

// Ids that begin with a number and go on with something else are read as that number, as the images made before
// always held them, and each is named; a word is no id. The engine's table and both its images agree with the
// format's own reading.
TEST_F(StringTableTest, TheTableAndItsImagesAreTheFormatsReadingOfTheXml)
{
    const std::vector<std::pair<std::string, std::u16string>> strings = {
        {"1", u"one"},    {"7x", u"seven"},      {" 3 ", u"three"}, {"three", u"a word"}, {"12abc", u"twelve"},
        {"-4", u"minus"}, {"7", u"seven again"}, {"8 9", u"eight"}, {"x9", u"none"},      {"20", u"\u0447\u263A"},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n";
    for (const auto& [id, text] : strings)
        xml += "  <string id=\"" + id + "\">" + Utf8(text) + "</string>\n";
    WriteFileBytes("properties/strings.xml", xml + "</strings>\n");
    const FormatReading format(strings);
    CLogCapture log(dir.Path());
    CStringTable table;
    table.Load(Fs());
    ASSERT_EQ(table.Count(), format.texts.size());
    for (const auto& [id, text] : format.texts)
        EXPECT_EQ(std::u16string(table.GetString(id)), text) << id;
    ASSERT_TRUE(table.DumpTables());
    const std::string utf16 = ReadFileBytes("properties/strings.xml.bin_utf16le");
    const std::string utf32 = ReadFileBytes("properties/strings.xml.bin_utf32le");
    EXPECT_EQ(utf16.size(), format.Image<char16_t>("S16L").size());
    EXPECT_EQ(utf16, format.Image<char16_t>("S16L"));
    EXPECT_EQ(utf32.size(), format.Image<char32_t>("S32L").size());
    EXPECT_EQ(utf32, format.Image<char32_t>("S32L"));
    for (const char* line : {"properties/strings.xml, line 4: <string id=\"7x\">: the id is not a whole number: it is "
                             "read as 7",
                             "properties/strings.xml, line 7: <string id=\"12abc\">: the id is not a whole number: it "
                             "is read as 12",
                             "properties/strings.xml, line 10: <string id=\"8 9\">: the id is not a whole number: it "
                             "is read as 8",
                             "properties/strings.xml, line 6: <string id=\"three\">: the id is not a whole number: the "
                             "text is left out",
                             "properties/strings.xml, line 11: <string id=\"x9\">: the id is not a whole number: the "
                             "text is left out"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(log.Count("the id is not a whole number"), 5) << log.Text();
    // "7x" and "7" are one id: the first text is kept, the second named where it is written.
    EXPECT_EQ(log.Count("properties/strings.xml, line 9: <string id=\"7\">: a second text of this id: it is ignored "
                        "(the first, at line 4, is kept)"),
              1)
        << log.Text();
}

// The table is read before the log opens: what its reading logs (the XML reader's lines about character references
// too) is said once the log is open, each line once, as a file read later has it said.
TEST_F(StringTableTest, WhatTheReadingLoggedBeforeTheLogOpenedIsSaidOnceItIs)
{
    WriteFileBytes("properties/strings.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n"
                   "<string id=\"1\">&#x110000;&#65</string>\n<string id=\"two\">two</string>\n"
                   "</strings>\n");
    ASSERT_FALSE(kx::diag::CLogger::Instance().IsOpen());
    CStringTable table;
    table.Load(Fs());
    CLogCapture log(dir.Path());
    EXPECT_EQ(log.Count("ParseXml"), 0) << "said before the log opened";
    table.TellLoadProblems();
    table.TellLoadProblems();
    for (const char* line :
         {"[core][2]: ParseXml: properties/strings.xml:3:16: the character reference \"&#x110000;\" names no "
          "character; "
          "kept as written",
          "[core][2]: ParseXml: properties/strings.xml:3:26: the character reference \"&#65\" is not closed; kept as "
          "written",
          "[StringTable][2]: properties/strings.xml, line 4: <string id=\"two\">: the id is not a whole number: the "
          "text is left out"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(Utf8(table.GetString(1)), "&#x110000;&#65");
}

// A text over the longest a converted text may be is read as empty, as the format reads it, and named at its line;
// one at the limit is read whole.
TEST_F(StringTableTest, ATextOverTheLongestIsReadAsEmptyAndNamed)
{
    WriteFileBytes("properties/strings.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n<string id=\"1\">" +
                       std::string(65534, 'a') + "</string>\n<string id=\"2\">" + std::string(65535, 'b') +
                       "</string>\n</strings>\n");
    CLogCapture log(dir.Path());
    CStringTable table;
    table.Load(Fs());
    EXPECT_EQ(std::u16string(table.GetString(1)).size(), 65534u);
    EXPECT_EQ(std::u16string(table.GetString(2)), u"");
    EXPECT_EQ(log.Count("[StringTable][2]: properties/strings.xml, line 4: <string id=\"2\">: the text has 65535 "
                        "characters, over the 65534 a text may have: it is empty"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("the text has"), 1);
}

// A strings.xml saved as UTF-16 (with its byte-order mark or without) is named with its encoding, not as a file
// without an XML declaration.
TEST_F(StringTableTest, AStringsXmlInUtf16IsNamedWithItsEncoding)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><strings><string id=\"1\">Yes</string></strings>";
    const auto widen = [&](bool big, const std::string& mark) {
        std::string out = mark;
        for (char c : xml)
            out += big ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    const std::pair<std::string, const char*> cases[] = {
        {widen(false, "\xFF\xFE"), "little-endian, with a byte-order mark"},
        {widen(true, "\xFE\xFF"), "big-endian, with a byte-order mark"},
        {widen(false, ""), "little-endian, without a byte-order mark"},
        {widen(true, ""), "big-endian, without a byte-order mark"},
    };
    for (const auto& [bytes, kind] : cases) {
        WriteFileBytes("properties/strings.xml", bytes);
        CLogCapture log(dir.Path());
        CStringTable table;
        table.Load(Fs());
        EXPECT_EQ(log.Count(std::string("[StringTable][3]: properties/strings.xml is UTF-16 (") + kind +
                            "): save it as UTF-8 (its texts are not read)"),
                  1)
            << log.Text();
        EXPECT_EQ(log.Count("xml declaration"), 0) << log.Text();
        EXPECT_EQ(table.Count(), 0u);
    }
}

// A stray byte before the declaration (a zero one too, which is not how UTF-16 begins) is skipped and said by the
// reader, as in every other file, and the texts are read.
TEST_F(StringTableTest, AByteBeforeTheDeclarationIsSkippedAndTheTextsRead)
{
    WriteFileBytes("properties/strings.xml", std::string(1, '\0') + StringsXml);
    CLogCapture log(dir.Path());
    CStringTable table;
    table.Load(Fs());
    EXPECT_EQ(Utf8(table.GetString(5)), "five");
    EXPECT_EQ(log.Count("[core][2]: ParseXml: properties/strings.xml:1:1: 1 bytes before the declaration are skipped: "
                        "the declaration begins the file"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("UTF-16"), 0) << log.Text();
}

// A text holds no markup: of <string id="4">a <b>silver</b> coin</string> the reader gives the text inside <b> alone,
// and of one whose markup holds no text, none. Read so as ever, and said at the string's line with what was kept.
TEST_F(StringTableTest, MarkupInsideATextIsNamedWithWhatWasKept)
{
    WriteFileBytes("properties/strings.xml", "<?xml version=\"1.0\"?>\n<strings>\n"
                                             "  <string id=\"1\">Yes</string>\n"
                                             "  <string id=\"4\">a <b>silver</b> coin</string>\n"
                                             "  <string id=\"5\">a<br/>b</string>\n"
                                             "  <string id=\"6\">a &lt;b&gt; written</string>\n</strings>\n");
    CLogCapture log(dir.Path());
    CStringTable table;
    table.Load(Fs());
    EXPECT_EQ(Utf8(table.GetString(4)), "silver");
    EXPECT_FALSE(table.Contains(5));
    EXPECT_EQ(Utf8(table.GetString(6)), "a <b> written");
    for (const char* line :
         {"[StringTable][2]: properties/strings.xml, line 4: <string id=\"4\">: its text holds the element <b> (line "
          "4), which a text cannot hold: only \"silver\", the text inside it, is read (a \"<\" of the text is written "
          "&lt;)",
          "[StringTable][2]: properties/strings.xml, line 5: <string id=\"5\">: its text holds the element <br> (line "
          "5), which a text cannot hold: the text is left out (a \"<\" of the text is written &lt;)"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(log.Count("StringTable"), 2) << log.Text();
}

// A language with a strings.xml of its own: the common image (made from the common texts) is passed over, and the
// language's image is written beside its XML and read from there.
TEST_F(StringTableTest, ALanguagesOwnStringsHaveImagesOfTheirOwn)
{
    {
        CStringTable common;
        common.Load(Fs());
        ASSERT_TRUE(common.DumpTables());
    }
    const std::string commonImage = ReadFileBytes("properties/strings.xml.bin_utf16le");
    const char* const german = "!langs/de/properties/strings.xml";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    WriteFileBytes(german, declaration + R"(<strings><string id="1">Ja</string></strings>)");
    const auto load = [](CStringTable& table) {
        CPackFileSystem fs("game.pack", std::string("de"));
        table.Load(fs);
    };
    {
        CStringTable table;
        load(table);
        EXPECT_EQ(Utf8(table.GetString(1)), "Ja");
        ASSERT_TRUE(table.DumpTables());
    }
    EXPECT_EQ(ReadFileBytes("properties/strings.xml.bin_utf16le"), commonImage);
    EXPECT_FALSE(ReadFileBytes("!langs/de/properties/strings.xml.bin_utf32le").empty());
    // The texts come from the language's image now (a file system of one's own does not compare times).
    WriteFileBytes(german, declaration + R"(<strings><string id="1">Jawohl</string></strings>)");
    CStringTable table;
    load(table);
    EXPECT_EQ(Utf8(table.GetString(1)), "Ja");
}

// Half a translation: an id the language's own file lacks is shown as not found (the common file is not read for
// it), and the line names the file that was read.
TEST_F(StringTableTest, AStringMissingFromALanguagesFileNamesThatFile)
{
    WriteFileBytes("!langs/de/properties/strings.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings><string id=\"1\">Ja</string></strings>");
    CLogCapture log(dir.Path());
    CStringTable& table = CStringTable::Instance();
    CPackFileSystem fs("game.pack", std::string("de"));
    table.Load(fs);
    {
        const CStringTable::CAskedIn asked("properties/gui.xml");
        EXPECT_EQ(Utf8(table.FormatByStringsID(std::u16string_view(u"$1 $95"))), "Ja String \"$95\" has not found!");
    }
    EXPECT_EQ(log.Count("[StringTable][2]: no string 95 in !langs/de/properties/strings.xml (asked from "
                        "properties/gui.xml)"),
              1)
        << log.Text();
    table.FreeData();
}

TEST_F(StringTableTest, DamagedImagesShowTheErrorBoxAndFallBackToTheXml)
{
    std::string good;
    {
        CStringTable table;
        table.Load(Fs());
        good.assign(reinterpret_cast<const char*>(table.Image()), table.ImageSize());
    }
    const auto put32 = [](std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); };
    struct Case {
        const char* file;
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"properties/strings.bindump", "bindump with the UTF-16 magic", good});
    std::string dump = good;
    put32(dump, 0, CStringTable::MagicDump);
    cases.push_back({"properties/strings.xml.bin_utf16le", "UTF-16 image with the bindump magic", dump});
    std::string c = good;
    put32(c, 4, 1000000);
    cases.push_back({"properties/strings.xml.bin_utf16le", "count beyond the file", c});
    c = good;
    put32(c, 12, uint32_t(good.size() + 10));
    cases.push_back({"properties/strings.xml.bin_utf16le", "offset beyond the file", c});
    c = good;
    put32(c, 12, 9);
    cases.push_back({"properties/strings.xml.bin_utf16le", "offset inside the index", c});
    c = good.substr(0, good.size() - 2);
    cases.push_back({"properties/strings.xml.bin_utf16le", "last text not terminated", c});
    c = good;
    put32(c, 8, 100);
    cases.push_back({"properties/strings.xml.bin_utf16le", "index not sorted", c});
    cases.push_back({"properties/strings.xml.bin_utf16le", "shorter than the header", "S16L"});

    for (const Case& k : cases) {
        std::filesystem::remove("properties/strings.bindump");
        std::filesystem::remove("properties/strings.xml.bin_utf16le");
        WriteFileBytes(k.file, k.bytes);
        BoxRecorder boxes;
        CStringTable table;
        table.Load(Fs());
        EXPECT_EQ(BoxRecorder::boxes,
                  std::vector<std::string>{"Error|strings.bindump is corrupted or contains wrong encoding."})
            << k.what;
        EXPECT_EQ(Utf8(table.GetString(5)), "five") << k.what;
    }

    // A good UTF-16 image is used as it is, without a box.
    std::filesystem::remove("properties/strings.bindump");
    WriteFileBytes("properties/strings.xml.bin_utf16le", good);
    std::filesystem::remove("properties/strings.xml");
    BoxRecorder boxes;
    CStringTable table;
    table.Load(Fs());
    EXPECT_TRUE(BoxRecorder::boxes.empty());
    EXPECT_EQ(Utf8(table.GetString(1)), "Yes");
}

// No strings.xml, or a device in its place (never read: it would give no end), is said as what it is.
TEST_F(StringTableTest, NoSourceIsLoggedAndEveryLookupMisses)
{
    std::filesystem::remove("properties/strings.xml");
    CLogCapture log(dir.Path());
    CStringTable table;
    table.Load(Fs());
    EXPECT_TRUE(log.Contains("[StringTable][3]: Failed to load StringTable data: no properties/strings.xml"));
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(Utf8(table.FormatByStringsID(std::u16string_view(u"$1"))), "String \"$1\" has not found!");
    EXPECT_FALSE(table.DumpTables());

    std::filesystem::create_symlink("/dev/zero", "properties/strings.xml");
    CStringTable zero;
    zero.Load(Fs());
    EXPECT_EQ(log.Count("[StringTable][3]: Failed to load StringTable data: properties/strings.xml is a link to "
                        "/dev/zero, a character device, not a file"),
              1)
        << log.Text();
    EXPECT_FALSE(zero.IsLoaded());
}

// A missing id: said once with where it was asked, and its not-found text expanded again (a script's GetString
// put into a label) stays as it is.
TEST_F(StringTableTest, AMissingStringIsSaidOnceAndItsTextIsNotWrappedAgain)
{
    CLogCapture log(dir.Path());
    CStringTable& table = CStringTable::Instance();
    table.Load(Fs());
    const std::u16string shown(table.GetString(99));
    EXPECT_EQ(Utf8(shown), "String \"$99\" has not found!");
    EXPECT_EQ(table.FormatByStringsID(std::u16string_view(shown)), shown);
    EXPECT_EQ(Utf8(table.FormatByStringsID(std::u16string_view(u"[String \"$-7\" has not found!] $1"))),
              "[String \"$-7\" has not found!] Yes");
    EXPECT_EQ(log.Count("no string"), 0) << "GetString itself says nothing";
    {
        const CStringTable::CAskedIn asked("properties/gui.xml");
        table.FormatByStringsID(std::u16string_view(u"$98 and $98"));
    }
    kx::misc::CLocalString(u"$98");
    EXPECT_EQ(log.Count("[StringTable][2]: no string 98 in properties/strings.xml (asked from properties/gui.xml)"), 1)
        << log.Text();
    EXPECT_EQ(log.Count("no string 98"), 1) << log.Text();
    CStringTable().ReportMissing(97);
    EXPECT_EQ(log.Count("no string 97"), 0) << "a table of a script's own is empty: nothing to say";
    table.FreeData();
}

// A reference past the int range is no string's, though the id it would be cut to has one: it is named with where it
// was asked, once, and shown as not found (and stays so when expanded again).
TEST_F(StringTableTest, AReferencePastTheIntRangeIsNamedAndGivesNoString)
{
    WriteFileBytes("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n"
                                             "  <string id=\"1\">Yes</string>\n"
                                             "  <string id=\"2147483647\">last</string>\n</strings>\n");
    CLogCapture log(dir.Path());
    CStringTable& table = CStringTable::Instance();
    table.Load(Fs());
    {
        const CStringTable::CAskedIn asked("properties/gui.xml");
        for (const std::string digits : {"99999999999", "4294967297", "2147483648"}) {
            const std::string shown = "[String \"$" + digits + "\" has not found!] Yes";
            EXPECT_EQ(Utf8(table.FormatByStringsID("[$" + digits + "] $1")), shown);
            EXPECT_EQ(Utf8(table.FormatByStringsID(shown)), shown);
            EXPECT_EQ(log.Count("[StringTable][2]: the reference \"$" + digits +
                                "\" is past the ids a string can have (-2147483648..2147483647): it is shown as not "
                                "found (asked from properties/gui.xml)\n"),
                      1)
                << log.Text();
        }
        EXPECT_EQ(Utf8(table.FormatByStringsID("$2147483647/$0002147483647")), "last/last");
    }
    EXPECT_EQ(log.Count("past the ids"), 3) << log.Text();
    table.FreeData();
}

TEST_F(StringTableTest, LocalStringExpandsItsKeyThroughTheSharedTable)
{
    CStringTable::Instance().Load(Fs());
    kx::misc::CLocalString s(u"$1 or $2?");
    EXPECT_EQ(Utf8(s.c_str()), "Yes or No?");
    s.SetKey(u"$$4");
    EXPECT_EQ(Utf8(s.c_str()), "$4");
    EXPECT_EQ(s.GetKey(), u"$$4");
    EXPECT_EQ(kx::misc::CLocalString().c_str()[0], u'\0');
    CStringTable::Instance().FreeData();
}

} // namespace

// A strings.xml the reader cannot take whole is said, with where it stopped and how many texts it gave, and the texts
// read before the fault are kept.
TEST_F(StringTableTest, AnUnreadableXmlIsSaidWithWhereItStopped)
{
    struct Case {
        const char* xml;
        const char* said;
        size_t kept;
    };
    const Case cases[] = {
        {"<strings>\n  <string id=\"1\">Yes</string>\n</strings>\n", "no xml declaration at line 1", 0},
        {"<?xml version=\"1.0\"?>\n<strings>\n  <string id=\"1\">Yes</string>\n  <string id=\"2\">No</strin>\n",
         "line 4", 2},
        // Left open in the middle: end tags close by count, so the texts after it are read too.
        {"<?xml version=\"1.0\"?>\n<strings>\n  <string id=\"1\">Yes</string>\n  <string id=\"2\">No\n"
         "  <string id=\"3\">Maybe</string>\n  <string id=\"4\">Never</string>\n</strings>\n",
         "(<string> at line 4, column 3 is not closed): 1 strings were read before it and 2 after it", 3},
    };
    for (const Case& c : cases) {
        WriteFileBytes("properties/strings.xml", c.xml);
        CLogCapture log(dir.Path());
        CStringTable table;
        table.Load(Fs());
        EXPECT_TRUE(log.Contains("[StringTable][3]: properties/strings.xml is not readable (")) << c.xml;
        EXPECT_TRUE(log.Contains(c.said)) << c.xml << log.Text();
        EXPECT_EQ(table.Count(), c.kept) << c.xml;
    }
}

// An id that is not a number and a declaration are each named with their line; the other texts are read as ever. An
// id past the int range is read as the nearest int, as it always was, and named as "7x" is.
TEST_F(StringTableTest, SlipsOfTheXmlAreNamedWithTheirLine)
{
    WriteFileBytes("properties/strings.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE strings [\n"
                                             "  <!ENTITY coin \"a gold coin\">\n]>\n<strings>\n"
                                             "  <string id=\"1\">Yes</string>\n  <string id=\"three\">Three</string>\n"
                                             "  <string id=\" 4 \">&coin;</string>\n"
                                             "  <string id=\"99999999999\">far</string>\n"
                                             "  <string id=\"-99999999999\">below</string>\n</strings>\n");
    CLogCapture log(dir.Path());
    CStringTable table;
    table.Load(Fs());
    EXPECT_EQ(table.Count(), 4u);
    EXPECT_EQ(Utf8(table.GetString(1)), "Yes");
    EXPECT_EQ(Utf8(table.GetString(4)), "&coin;");
    EXPECT_EQ(Utf8(table.GetString(INT_MAX)), "far");
    EXPECT_EQ(Utf8(table.GetString(INT_MIN)), "below");
    for (const char* line :
         {"[StringTable][2]: properties/strings.xml, line 3: the declaration <!ENTITY coin> is not supported: it is "
          "ignored (a reference to it stays as written)",
          "[StringTable][2]: properties/strings.xml, line 7: <string id=\"three\">: the id is not a whole number: the "
          "text is left out",
          "properties/strings.xml, line 9: <string id=\"99999999999\">: the id is not within -2147483648..2147483647: "
          "it is read as 2147483647",
          "properties/strings.xml, line 10: <string id=\"-99999999999\">: the id is not within "
          "-2147483648..2147483647: it is read as -2147483648"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(log.Count("is not within"), 2) << log.Text();
    EXPECT_FALSE(log.Contains("not readable")) << log.Text();

    // A declaration cut short takes the rest of the file with it: said, and nothing read past it.
    WriteFileBytes("properties/strings.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE strings [\n  <!ENTITY coin\n");
    CStringTable cut;
    cut.Load(Fs());
    EXPECT_EQ(cut.Count(), 0u);
    EXPECT_EQ(log.Count("line 3: the declaration <!ENTITY coin> is not supported"), 2) << log.Text();
}

// A file with a slip on every line: read in time linear in its size (each slip's line is the reader's, not counted
// again from the start), and said within the log's share, with a line that says what was left out. The times are
// compared in this run, a small file against one 16 times its size (tests/support/core/GrowthTiming.h).
TEST_F(StringTableTest, ASlipOnEveryLineIsReadInLinearTimeAndSaidWithinTheLogsShare)
{
    const auto slips = [](int count) {
        std::string xml = "<?xml version=\"1.0\"?>\n<strings>\n";
        for (int i = 0; i < count; ++i)
            xml += "  <string id=\"" + std::to_string(i) + "a\">text " + std::to_string(i) + "</string>\n";
        return xml + "</strings>\n";
    };
    EXPECT_TRUE(kx::test::GrowsLinearly(kx::test::MeasureGrowth(4000, [&](int count) {
        WriteFileBytes("properties/strings.xml", slips(count));
        CStringTable table;
        const double seconds = kx::test::SecondsOf([&] { table.Load(Fs()); });
        EXPECT_EQ(table.Count(), size_t(count));
        return seconds;
    })));

    WriteFileBytes("properties/strings.xml", slips(60000));
    ASSERT_FALSE(kx::diag::CLogger::Instance().IsOpen());
    CStringTable table;
    table.Load(Fs());
    CLogCapture log(dir.Path());
    table.TellLoadProblems();
    const std::string text = log.Text();
    EXPECT_LT(text.size(), 1024u * 1024u);
    EXPECT_EQ(log.Count("properties/strings.xml, line 3: <string id=\"0a\">: the id is not a whole number: it is "
                        "read as 0"),
              1);
    EXPECT_TRUE(log.Contains("lines logged before the log opened (past the 128 KB kept of them)")) << text.size();
    EXPECT_EQ(Utf8(table.GetString(59999)), "text 59999");

    // Read with the log open, the slips take the log's share for new reports as well.
    std::filesystem::create_directories(dir.Path() / "open");
    CLogCapture open(dir.Path() / "open");
    CStringTable again;
    again.Load(Fs());
    EXPECT_LT(open.Text().size(), 1024u * 1024u);
    EXPECT_EQ(open.Count("line 60002: <string id=\"59999a\">"), 0);
    EXPECT_EQ(open.Count("new reports come faster than the log takes them"), 1);
}
