#include "core/settings/AttributeCheck.h"
#include "core/files/ContentFile.h"
#include "core/files/RewriteDamagedDump.h"
#include "core/settings/Settings.h"
#include "core/text/ClosestName.h"

#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using kx::core::CSettings;
using kx::core::CSettingsGroup;

TEST(ClosestNameTest, NamesTheNearestSlipOnly)
{
    const std::vector<std::string_view> names = {"label_template", "label_underline", "image_id", "s1", "s2", "size"};
    const struct {
        std::string_view name;
        std::string_view closest;
    } cases[] = {
        {"label_templat", "label_template"}, // a letter left out
        {"image_idd", "image_id"},           // one too many
        {"sl", "s1"},                        // one changed; equal distances keep the first listed
        {"sise", "size"},
        {"imgae_id", "image_id"}, // two neighbours swapped count as one edit
        {"label_template", ""},   // the name itself is not a slip
        {"colour", ""},           // too far from everything
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::misc::ClosestName(c.name, names), c.closest) << c.name;
}

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

TEST(AttributeCheckTest, NamesEachAttributeNoReaderAskedForOnce)
{
    CSettings settings;
    const std::string doc = kDecl + "<gui>\n"
                                    "  <button id=\"a\" text=\"A\" colr=\"1\"/>\n"
                                    "  <button id=\"b\" text=\"B\" color=\"2\"/>\n"
                                    "  <button id=\"c\" txt=\"C\" color=\"3\"/>\n"
                                    "  <template id=\"unused\" fnt=\"x\"/>\n"
                                    "  <box><inner wdth=\"3\" height=\"4\"/></box>\n"
                                    "</gui>\n";
    ASSERT_TRUE(settings.LoadXmlBuffer(doc.data(), doc.size(), "check.xml"));
    const CSettingsGroup& gui = settings.GetChild("gui");
    // The reader: buttons read their id, text and colour; the inner element of a box its height; the template is
    // read by nothing yet.
    for (const auto& child : gui.GetChildren()) {
        if (child->GetId().view() == "button") {
            child->GetValue("id");
            child->GetValue("text");
            child->GetValue("color");
        }
        if (child->GetId().view() == "box")
            child->GetFirstChild().GetValue("height");
    }
    kx::test::CLogCapture log;
    kx::core::ReportUnknownAttributes(gui);
    kx::core::ReportUnknownAttributes(gui); // said once: the second walk adds nothing
    EXPECT_EQ(log.Count("[settings][2]: check.xml, line 3: <button id=\"a\">: unknown attribute \"colr\" "
                        "(closest known: \"color\")"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("[settings][2]: check.xml, line 5: <button id=\"c\">: unknown attribute \"txt\" "
                        "(closest known: \"text\")"),
              1)
        << log.Text();
    // An element without an id is named by the nearest one above it with an id, or alone.
    EXPECT_EQ(log.Count("[settings][2]: check.xml, line 7: <inner>: unknown attribute \"wdth\"\n"), 1) << log.Text();
    EXPECT_FALSE(log.Contains("fnt")) << "an element nothing read yet is passed over";
    // ... and so is one whose id alone was looked up (a search passing over it).
    gui.GetChildByAttribute("template", "id", "no such template");
    kx::core::ReportUnknownAttributes(gui);
    EXPECT_FALSE(log.Contains("fnt")) << log.Text();
    EXPECT_FALSE(log.Contains("\"color\"\n")) << "an attribute read on another element of its kind is known";
    EXPECT_EQ(log.Count("unknown attribute"), 3) << log.Text();
}

TEST(AttributeCheckTest, DeclaredNamesAreKnownAndHintCandidates)
{
    kx::core::DeclareAttributes("declared_kind", {"id", "only_when_asked"});
    CSettings settings;
    const std::string doc =
        kDecl + "<root><declared_kind id=\"x\" other=\"0\" only_when_asked=\"1\" only_when_askd=\"2\"/></root>";
    ASSERT_TRUE(settings.LoadXmlBuffer(doc.data(), doc.size(), "declared.xml"));
    settings.GetChild("root").GetFirstChild().GetValue("other");
    kx::test::CLogCapture log;
    kx::core::ReportUnknownAttributes(settings.GetChild("root"));
    EXPECT_EQ(log.Count("unknown attribute"), 1) << log.Text();
    EXPECT_TRUE(log.Contains("declared.xml, line 2: <declared_kind id=\"x\">: unknown attribute "
                             "\"only_when_askd\" (closest known: \"only_when_asked\")"))
        << log.Text();
}

TEST(AttributeCheckTest, XmlProblemsGiveLineAndColumn)
{
    const struct {
        std::string doc;
        std::string line;
    } cases[] = {
        {kDecl + "<a>\n  <b x=\"1\" y=\"2/>\n</a>\n",
         "[core][2]: CSettings::LoadXml: file bad.xml ends early (an attribute value not closed at line 3, column 12), "
         "keeping what it holds"},
        {kDecl + "<a>\n  <!-- never closed\n", "ends early (a comment not closed at line 3, column 3)"},
        {kDecl + "<a>\n  <b/>\n", "ends early (<a> at line 2, column 1 is not closed)"},
        {kDecl + "<a/>\n</a>", "[core][3]: CSettings::LoadXml: bad.xml:3:1: end tag without an open element"},
        // End tags close by count: the element left open is the one an end tag of an outer element met, not the
        // root that the count finds open at the end.
        {kDecl + "<a>\n  <w>\n    <b x=\"1\">\n    <c/>\n  </w>\n</a>\n",
         "ends early (<b> at line 4, column 5 is not closed)"},
        {kDecl + "<a>\n  <w>\n  </v></w>\n</a>\n",
         "[core][3]: CSettings::LoadXml: file bad.xml is not readable: </v> at line 4, column 3 closes no open "
         "element"},
    };
    for (const auto& c : cases) {
        kx::test::CLogCapture log;
        CSettings settings;
        settings.LoadXmlBuffer(c.doc.data(), c.doc.size(), "bad.xml");
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
    }
}

TEST(DumpFilesTest, AnImageOlderThanItsSourceIsNotUsed)
{
    const kx::test::CScratchFolder folder{kx::test::CScratchFolder::Enter, "kx_dumps"};
    namespace fs = std::filesystem;
    std::ofstream("source.xml") << "<x/>";
    std::ofstream("image.bindump") << "image";
    fs::create_directory("sources");
    std::ofstream("sources/one.xml") << "<y/>";
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time("source.xml", now - std::chrono::hours(2));
    fs::last_write_time("sources/one.xml", now - std::chrono::hours(2));
    fs::last_write_time("image.bindump", now - std::chrono::hours(1));
    kx::test::CLogCapture log;
    EXPECT_TRUE(kx::core::CContentFile::FetchDump("image.bindump", "source.xml"));
    EXPECT_TRUE(kx::core::CContentFile::FetchDump("image.bindump", "sources"));
    EXPECT_TRUE(kx::core::CContentFile::FetchDump("image.bindump", "no-such-source.xml")) << "no source: the image";
    EXPECT_EQ(log.Count("older than"), 0) << log.Text();
    // The source edited after the image was written: the image is left alone, one line says why.
    fs::last_write_time("source.xml", now);
    fs::last_write_time("sources/one.xml", now);
    EXPECT_FALSE(kx::core::CContentFile::FetchDump("image.bindump", "source.xml"));
    EXPECT_FALSE(kx::core::CContentFile::FetchDump("image.bindump", "sources"));
    EXPECT_EQ(log.Count("[files][1]: image.bindump is older than source.xml: the XML is read instead "
                        "(\"--create-dumps\" writes the image again)"),
              1)
        << log.Text();
    // A damaged image written again from its source says so.
    EXPECT_TRUE(kx::core::RewriteDamagedDump("image.bindump", "source.xml", "fresh", "files"));
    EXPECT_TRUE(log.Contains("[files][1]: image.bindump rewritten from source.xml")) << log.Text();
    std::ifstream in("image.bindump");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "fresh");
}

} // namespace
