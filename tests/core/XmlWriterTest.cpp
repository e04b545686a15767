#include "core/xml/XmlWriter.h"
#include "core/files/FileUtils.h"
#include "core/xml/XmlElement.h"

#include "tests/core/FilesTestUtil.h"

#include <gtest/gtest.h>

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
    const std::string golden = ReadFileBytes(std::string(KX_SOURCE_DIR) + "/tests/core/data/xmlwriter/profiles.xml");
    EXPECT_EQ(ReadFileBytes("profiles.xml"), golden);
    EXPECT_EQ(crc, kx::misc::CalcCRC(golden.data(), golden.size()));
    struct stat st {};
    ASSERT_EQ(::stat("profiles.xml", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists("profiles.xml.tmp"));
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
    EXPECT_TRUE(log.Contains("[xmlwriter][3]: Cannot open file to save (\"no/such/folder/x.xml\")"));
    EXPECT_EQ(w.GetText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // A save that fails at every try is counted, not logged again each time.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(w.SaveToFile(u"no/such/folder/x.xml"));
    EXPECT_EQ(log.Count("Cannot open file to save"), 1) << log.Text();
}

} // namespace
