/*
 * Checks the path, folder, checksum and gzip helpers against fixed expected values and real files.
 * A test that touches the disk first enters a scratch folder, and its relative names resolve
 * there, so that object has to be built before the first file is written. Permission checks mask
 * the mode from stat with 0777, which drops the file type bits.
 */
#include "core/files/FileUtils.h"
#include "core/files/FileFunctions.h"

#include "tests/core/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

using namespace kx::misc;
using kx::test::CScratchFolder;
using kx::test::ReadFileBytes;
using kx::test::WriteFileBytes;

TEST(Crc, CheckValuesOfThisVariant)
{
    struct Case {
        std::string bytes;
        uint32_t crc;
    };
    // The common CRC-32 gives 0xCBF43926 for "123456789", so a stock routine cannot stand in for
    // this one.
    const Case cases[] = {{"123456789", 0x2DFD2D88u}, {"abc", 0xCA6598D0u}, {"", 0u}};
    for (const Case& c : cases)
        EXPECT_EQ(CalcCRC(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;

    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    WriteFileBytes("abc.bin", "abc");
    WriteFileBytes("empty.bin", "");
    EXPECT_EQ(CalcFileCRC(u"abc.bin"), 0xCA6598D0u);
    // An empty file gives the same value as a missing one, not the 0 that CalcCRC gives for no
    // bytes, so the result cannot tell the two apart.
    EXPECT_EQ(CalcFileCRC(u"empty.bin"), 0xFFFFFFFFu);
    EXPECT_EQ(CalcFileCRC(u"missing.bin"), 0xFFFFFFFFu);
}

TEST(Gzip, CompressedFilesAreRealGzipAndComeBackIntact)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    std::string original;
    // 7919 leaves 15 when divided by 26, so the letters run a, p, e, t and repeat after 26. Such a
    // pattern packs well, which the size check below relies on.
    for (int i = 0; i < 100000; ++i)
        original += char('a' + (i * 7919) % 26);
    // The explicit length keeps the leading zero byte, at which the literal would otherwise end.
    original += std::string("\0\xff\r\n", 4);
    WriteFileBytes("save.xml", original);
    ASSERT_TRUE(Compress(u"save.xml", u"save.gz"));
    EXPECT_LT(std::filesystem::file_size("save.gz"), original.size());
    struct stat st {};
    ASSERT_EQ(::stat("save.gz", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A separate gzip program reads the file, so an error shared by Compress and Uncompress cannot
    // hide. It has to be on the PATH.
    ASSERT_EQ(std::system("gzip -dc save.gz > by-gzip.xml"), 0);
    EXPECT_EQ(ReadFileBytes("by-gzip.xml"), original);
    ASSERT_TRUE(Uncompress(u"save.gz", u"back.xml"));
    EXPECT_EQ(ReadFileBytes("back.xml"), original);

    EXPECT_FALSE(Compress(u"missing.xml", u"x.gz"));
    EXPECT_FALSE(Compress(u"save.xml", u"no/such/folder/x.gz"));
    EXPECT_FALSE(Uncompress(u"missing.gz", u"x.xml"));
    // A stream cut short is an error, not a shorter success, and leaves the target as it was.
    const std::string gz = ReadFileBytes("save.gz");
    WriteFileBytes("cut.gz", gz.substr(0, gz.size() / 2));
    // The target exists beforehand, so a truncated or partly written one would show in the
    // comparison.
    WriteFileBytes("cut.xml", "the earlier file");
    EXPECT_FALSE(Uncompress(u"cut.gz", u"cut.xml"));
    EXPECT_EQ(ReadFileBytes("cut.xml"), "the earlier file");
}

TEST(Paths, JoinsFoldDotsAndAbsolutePartsWin)
{
    struct Case {
        std::u16string a, b, expected;
    };
    // A leading slash on the second part does not make it win here: "data" and "/saves" give
    // "data/saves". ".." removes the folder before it, but stays when there is none, as in "../x".
    const Case appends[] = {
        {u"data", u"saves", u"data/saves"},
        {u"data/", u"saves/x.xml", u"data/saves/x.xml"},
        {u"data", u"/saves", u"data/saves"},
        {u"data/saves", u"../options.xml", u"data/options.xml"},
        {u"/home/u/./game", u"./a//b", u"/home/u/game/a/b"},
        {u"", u"file", u"file"},
        {u"..", u"x", u"../x"},
    };
    for (const Case& c : appends)
        EXPECT_EQ(AppendPath(c.a, c.b), c.expected);

    std::u16string out;
    ASSERT_TRUE(PathCombine(out, u"/game/data", u"../props/a.xml"));
    EXPECT_EQ(out, u"/game/props/a.xml");
    // Unlike AppendPath, an absolute second part replaces the first.
    ASSERT_TRUE(PathCombine(out, u"/game", u"/etc/other"));
    EXPECT_EQ(out, u"/etc/other");
    EXPECT_FALSE(PathCombine(out, u"", u""));
    EXPECT_TRUE(IsRelativePath(u"a/b"));
    EXPECT_FALSE(IsRelativePath(u"/a"));
}

TEST(Paths, RemoveLastPathPart)
{
    struct Case {
        std::u16string in;
        bool result;
        std::u16string out;
    };
    // Where the result is false the string stays as it was. "data/" has nothing after its
    // separator; the bare "file.xml" is emptied with true, yet the one-character "x" is refused.
    const Case cases[] = {
        {u"data/saves/x.xml", true, u"data/saves"},
        {u"data\\saves", true, u"data"},
        {u"data/", false, u"data/"},
        {u"file.xml", true, u""},
        {u"x", false, u"x"},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        std::u16string s = c.in;
        EXPECT_EQ(RemoveLastPathPart(s), c.result);
        EXPECT_EQ(s, c.out);
    }
}

TEST(Paths, DirectoryTreesAreCreatedOwnerOnly)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    EXPECT_TRUE(CreateDirectoryTree(u"company/product/saves"));
    EXPECT_TRUE(FileExists(u"company/product/saves"));
    // False also covers a tree that exists already, so it does not by itself mean the folder is
    // unusable.
    EXPECT_FALSE(CreateDirectoryTree(u"company/product/saves")); // already there
    EXPECT_TRUE(CreateDirectoryTree(u"company/product/other"));
    for (const char* p : {"company", "company/product", "company/product/saves"}) {
        struct stat st {};
        ASSERT_EQ(::stat(p, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    WriteFileBytes("plain", "x");
    EXPECT_FALSE(CreateDirectoryTree(u"plain/below"));
    // Access is never widened, but callers are told to go on.
    EXPECT_TRUE(SetNamedFullAccess(u"company", true));
    struct stat st {};
    ASSERT_EQ(::stat("company", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(SetNamedFullAccess(u"nowhere", false));

    std::u16string cwd;
    ASSERT_TRUE(GetCurrentDirectoryW(cwd));
    EXPECT_EQ(kx::core::NarrowPath(cwd), dir.Path().string());
    ASSERT_TRUE(SetCurrentDirectoryW(u"company"));
    EXPECT_TRUE(FileExists(u"product"));
    ASSERT_TRUE(SetCurrentDirectoryW(cwd));
    EXPECT_FALSE(SetCurrentDirectoryW(u"nowhere"));
}

TEST(Enumeration, FolderFilesAndDirectoryMasks)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    WriteFileBytes("scripts/b.lua", "");
    WriteFileBytes("scripts/a.lua", "");
    WriteFileBytes("scripts/readme", "");
    WriteFileBytes("scripts/sub/c.lua", "");

    std::vector<std::string> files;
    // The lambda captures nothing; the vector to fill travels through the user pointer instead.
    const auto collect = [](void* user, const char* path) {
        static_cast<std::vector<std::string>*>(user)->push_back(path);
    };
    EnumFolderFiles("scripts", collect, &files);
    // The comparison depends on order: b.lua was written first but comes second. sub/c.lua is
    // absent because subfolders are not entered.
    EXPECT_EQ(files, (std::vector<std::string>{"scripts/a.lua", "scripts/b.lua", "scripts/readme"}));
    files.clear();
    EnumFolderFiles("", collect, &files);
    EXPECT_TRUE(files.empty());

    std::vector<std::u16string> entries;
    EnumDirectory(entries, u"scripts/*.lua");
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"scripts/a.lua", u"scripts/b.lua"}));
    entries.clear();
    EnumDirectory(entries, u"scripts/*.*"); // everything, folders and the dot entries too
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"scripts/.", u"scripts/..", u"scripts/a.lua", u"scripts/b.lua",
                                                    u"scripts/readme", u"scripts/sub"}));
}

TEST(FileFunctions, FilesCreatedForWritingAreOwnerOnly)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    std::FILE* f = kx::core::OpenFileW(u"options.xml", "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("x\n", f);
    std::fclose(f);
    struct stat st {};
    ASSERT_EQ(::stat("options.xml", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(kx::core::FileAccessW(u"options.xml"), 0);
    EXPECT_EQ(kx::core::FileAccessA("missing"), -1);
    f = kx::core::OpenFileA("options.xml", "rt");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(kx::core::DeleteFile(u"options.xml"));
    EXPECT_FALSE(kx::core::DeleteFile(u"options.xml"));
    // An embedded zero would shorten the path the system sees: such paths are refused.
    EXPECT_EQ(kx::core::OpenFileW(std::u16string(u"options.xml\0.bak", 15), "wb"), nullptr);
    // Cut at the zero, this path would be ".", which exists and would give 0, so a nonzero result
    // shows the refusal.
    EXPECT_NE(kx::core::FileAccessW(std::u16string(u".\0x", 3)), 0);
}

} // namespace
