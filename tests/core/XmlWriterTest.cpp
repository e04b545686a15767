#include "core/xml/XmlWriter.h"
#include "core/files/FileUtils.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlReader.h"

#include "tests/core/FilesTestUtil.h"
#include "tests/support/core/GrowthTiming.h"
#include "tests/support/core/SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using kx::misc::CXmlElement;
using kx::misc::CXmlWriter;
using kx::test::CLogCapture;
using kx::test::CScratchFolder;
using kx::test::ReadFileBytes;

TEST(XmlWriter, SavedDocumentMatchesTheGoldenFileByteForByte)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    CXmlWriter w(true);
    {
        CXmlElement root(w, "Profiles");
        root.Attr("current", "1");
        {
            CXmlElement p(root, "Profile");
            p.Attr("name", u"Ann & <Bob> \"B\"");
            p.Attr("id", "a1");
        }
        {
            CXmlElement p(root, "Profile");
            p.Attr("name", u"Привет\tмир");
            p.Attr("note", "line1\nline2"); // narrow values go out raw: the line feed becomes CR LF on disk
            {
                CXmlElement level(p, "Level");
                level.Attr("id", "3");
            }
            CXmlElement empty(p, "Empty");
            empty.Flush();
            empty.Flush(); // a second flush writes nothing
        }
    }
    // The checksum handed back is that of the bytes on disk, line ends included, fed in pieces as written.
    uint32_t crc = 0;
    ASSERT_TRUE(w.SaveToFile(u"profiles.xml", &crc));
    const std::string golden =
        ReadFileBytes(std::string(kx::test::SourceDir()) + "/tests/core/data/xmlwriter/profiles.xml");
    EXPECT_EQ(ReadFileBytes("profiles.xml"), golden);
    EXPECT_EQ(crc, kx::misc::CalcCRC(golden.data(), golden.size()));
    struct stat st {};
    ASSERT_EQ(::stat("profiles.xml", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists("profiles.xml.tmp"));
}

TEST(XmlWriter, EveryByteBelowSpaceReadsBackAsWritten)
{
    // Each control byte (the zero byte included) alone, between letters and all together, escaped by the writer,
    // saved (CR LF line ends) and read back through the settings loader, as saves and the quest editor's files are.
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    std::vector<std::string> texts;
    std::string all;
    for (int c = 0; c < 0x20; ++c) {
        texts.push_back(std::string(1, char(c)));
        texts.push_back("a" + std::string(1, char(c)) + "b");
        all.push_back(char(c));
    }
    texts.push_back(all + "&<>\"' \xC3\xA9 &#65; end");
    CXmlWriter w(true);
    {
        CXmlElement root(w, "texts");
        for (const std::string& text : texts) {
            CXmlElement t(root, "t");
            t.Attr("narrow", kx::misc::EscapeXml(text).c_str());
            t.Attr("wide", std::u16string_view(kx::misc::Utf8ToWideUncapped(text)));
        }
    }
    ASSERT_TRUE(w.SaveToFile(u"texts.xml"));
    CLogCapture log;
    kx::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlDirect(u"texts.xml"));
    const auto& read = settings.GetChild("texts").GetChildren();
    ASSERT_EQ(read.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read[i]->GetValue("narrow"), texts[i]) << i;
        // A wide text ends at a zero, as every conversion of wide text does.
        EXPECT_EQ(read[i]->GetValue("wide"), texts[i].substr(0, texts[i].find('\0'))) << i;
    }
    EXPECT_FALSE(log.Contains("character reference")) << log.Text();
    // What the writer wrote is whole and within its own forms, whatever the values held.
    EXPECT_EQ(kx::misc::WrittenXmlProblem(ReadFileBytes("texts.xml")), "");
}

// The player's files are read back only when whole and within what the writer makes; anything else is damage. The
// strict mode refuses what the lenient reading names (cut short, slips, failures) and, beyond that, markup the
// writer never makes that the lenient reading passes over quietly.
TEST(WrittenXml, TheStrictModeRefusesWhatTheReaderNamesAndWhatTheWriterNeverMakes)
{
    for (const char* golden : {"tests/core/data/xmlwriter/profiles.xml", "tests/game/data/golden/saves.xml",
                               "tests/game/data/golden/options.xml"})
        EXPECT_EQ(kx::misc::WrittenXmlProblem(ReadFileBytes(std::string(kx::test::SourceDir()) + "/" + golden)), "")
            << golden;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const std::string markup = "markup that the saved files never hold (a document type, an entity declaration, a "
                               "CDATA section or a processing instruction) at line 2";
    std::string deep;
    for (int i = 0; i < 65; ++i)
        deep = "<e>" + deep + "</e>";
    const struct {
        std::string body;
        std::string problem;          // empty: whole
        bool beyondTheWriter = false; // read quietly by the lenient reading
    } cases[] = {
        {"<a x='1' x=\"2\" >\r\n<!-- a note -->\r\n<b y=\"&amp;&#x0A;&#233;\" />\r\n</a >\r\n<!-- end -->", ""},
        {"<a-b.c:d x-y.z:w=\"1\" \xC3\xA9t\xC3\xA9=\"2\">\r\n<_e.f/>\r\n</a-b.c:d>", ""},
        {"<a>caf\xC3\xA9 &lt;b&gt;<b/>and more</a>", ""},
        {"", "no element at line 2", true},
        {"<a", "ends early: a tag not finished at line 2"},
        {"<a x", "ends early: an attribute without a value at line 2"},
        {"<a x=\"1", "ends early: an attribute value not closed at line 2"},
        {"<a>\r\n<b/>", "ends early: <a> is not closed at line 2"},
        {"<a><!-- x", "ends early: a comment not closed at line 2"},
        {"<a></a", "ends early: an end tag not closed at line 2"},
        {"<a><b></a></b>", "</a> that closes no open element of its name at line 2"},
        {"<a>\r\n</b>", "</b> that closes no open element of its name at line 3"},
        {"<a>&nbsp;</a>", "an entity reference \"&nbsp;\" that the saved files never hold at line 2"},
        {"<a>x<b/>&bad;</a>", "an entity reference \"&bad;\" that the saved files never hold at line 2", true},
        {"<a x=\"&#;\"/>", "an entity reference \"&#;\" that the saved files never hold at line 2"},
        {"<a x=\"&#xD800;\"/>", "an entity reference \"&#xD800;\" that the saved files never hold at line 2"},
        {"<a x=\"<\"/>", "a \"<\" in an attribute value at line 2"},
        {"<a x=\"1\"y=\"2\"/>", "a quote inside an attribute value, or no blank after one at line 2"},
        {"<a x=1/>", "an attribute value without quotes at line 2"},
        {deep, "elements nested deeper than 64 at line 2"},
        {"<!DOCTYPE a>\r\n<a/>", markup},
        {"<a><![CDATA[x]]></a>", markup},
        {"<a><?pi x?></a>", markup},
        {"<a/><b/>", "more after its element at line 2", true},
        {"x<a/>", "text outside the element at line 2", true},
        {"<a x/>", "an attribute without a value at line 2"},
    };
    CLogCapture log;
    int row = 0;
    for (const auto& c : cases) {
        const std::string document = declaration + c.body;
        EXPECT_EQ(kx::misc::WrittenXmlProblem(document), c.problem) << c.body;
        const std::string source = "w" + std::to_string(++row) + ".xml";
        bool endedEarly = false;
        const bool read = kx::misc::ParseXml(
            document.data(), document.size(), nullptr, nullptr,
            [](void*, kx::misc::XmlStackEntry*, int, kx::misc::XmlSlice, kx::misc::XmlSlice, bool) {}, nullptr, nullptr,
            [](void*, kx::misc::XmlStackEntry*, int, bool) {}, &endedEarly, nullptr, source);
        const bool named = !read || endedEarly || log.Contains("ParseXml: " + source + ":");
        EXPECT_EQ(named, !c.problem.empty() && !c.beyondTheWriter) << c.body << "\n" << log.Text();
    }
    EXPECT_EQ(kx::misc::WrittenXmlProblem("<a/>"), "no XML declaration at line 1");
    EXPECT_EQ(kx::misc::WrittenXmlProblem(""), "no XML declaration at line 1");
    EXPECT_EQ(kx::misc::WrittenXmlProblem("\xEF\xBB\xBF" + declaration + "<a/>"), "");
    // Bytes that are not UTF-8 are the scripts' to store: a saved document holding them is whole.
    EXPECT_EQ(kx::misc::WrittenXmlProblem(declaration + "<a v=\"\xE9\xFF\"/>"), "");
}

// The check runs at every load and every save, on documents that grow with the player's variables: its time grows
// with the document's size, not with its square. Measured against a document sixteen times smaller in the same run
// (tests/support/core/GrowthTiming.h).
TEST(WrittenXml, TheCheckTakesTimeInProportionToTheDocument)
{
    EXPECT_TRUE(kx::test::GrowsLinearly(kx::test::MeasureGrowth(2000, [](int profiles) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Profiles current=\"a\" >\r\n";
        for (int i = 0; i < profiles; ++i)
            text += "<var name=\"Room" + std::to_string(i) + ".visited\" value=\"true\" type=\"boolean\" />\r\n";
        text += "</Profiles>\r\n";
        std::string problem;
        const double seconds = kx::test::SecondsOf([&] { problem = kx::misc::WrittenXmlProblem(text); });
        EXPECT_EQ(problem, "");
        return seconds;
    })));
}

TEST(XmlWriter, EmptyWriterSavesAnEmptyFileAndOverwritesTheOldOne)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    kx::test::WriteFileBytes("options.xml", "old content");
    CXmlWriter w(false);
    EXPECT_EQ(w.GetSize(), 0u);
    ASSERT_TRUE(w.SaveToFile(u"options.xml"));
    EXPECT_EQ(ReadFileBytes("options.xml"), "");
}

TEST(XmlWriter, TextFillsBlocksExactlyBeforeStartingANewOne)
{
    CXmlWriter w(false);
    const std::string block(CXmlWriter::BlockSize, 'x');
    w.Write(block.c_str(), long(block.size()));
    EXPECT_EQ(w.BlockCount(), 1u);
    w.Write("yz", 1);
    EXPECT_EQ(w.BlockCount(), 2u);
    EXPECT_EQ(w.GetSize(), CXmlWriter::BlockSize + 1);
    const std::string big(2 * CXmlWriter::BlockSize + 10, 'q');
    w.Write(big.c_str());
    EXPECT_EQ(w.BlockCount(), 4u);
    EXPECT_EQ(w.GetText(), block + "y" + big);
}

TEST(XmlWriter, UnwritablePathIsLoggedAndTheTextKept)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    CLogCapture log(dir.Path());
    CXmlWriter w(true);
    EXPECT_FALSE(w.SaveToFile(u"no/such/folder/x.xml"));
    EXPECT_TRUE(
        log.Contains("[xmlwriter][3]: Cannot open file to save (\"no/such/folder/x.xml\": No such file or directory)"));
    EXPECT_EQ(w.GetText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // A save that fails at every try is counted, not logged again each time.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(w.SaveToFile(u"no/such/folder/x.xml"));
    EXPECT_EQ(log.Count("Cannot open file to save"), 1) << log.Text();
}

} // namespace
