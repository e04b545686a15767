/*
 * Checks file lookup through an archive with the disk as fallback, the table of open disk files
 * behind it, and how the user's language is read from the environment. In the lookup tests archive
 * and disk hold different texts under the same names, so the string read back tells which source
 * answered. CPackFileSystem looks for its archive when constructed, so each test must arrange
 * game.pack first. The count of mapped files is shared by the whole process, so the tests compare
 * with a starting count or give back each view they took.
 */
#include "core/files/PackFileSystem.h"
#include "core/files/FileFunctions.h"
#include "core/files/MappedFiles.h"

#include "tests/core/FilesTestUtil.h"
#include "tests/core/PackWriter.h"
#include "tests/support/core/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using kx::core::CPackFileSystem;
using kx::test::CLogCapture;
using kx::test::CScratchFolder;
using kx::test::PackWriter;
using kx::test::WriteFileBytes;

std::string Read(CPackFileSystem& fs, const char* name)
{
    size_t size = 0;
    const uint8_t* p = fs.GetFile(name, size);
    if (!p)
        return "<none>";
    std::string s(reinterpret_cast<const char*>(p), size);
    fs.ReleaseFile(p);
    return s;
}

// Collects names in the order they are reported. The callback captures nothing, so it converts to
// a plain function pointer; the vector reaches it through the user argument.
std::vector<std::string> Enum(CPackFileSystem& fs, const char* mask)
{
    std::vector<std::string> names;
    fs.EnumFiles(
        mask, [](void* user, const char* name) { static_cast<std::vector<std::string>*>(user)->push_back(name); },
        &names);
    return names;
}

class PackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seven entries, a number the enumeration test relies on. a.xml is packed without a
        // language variant but lies on disk in both folders; c.xml is only on disk, in both
        // folders; b.xml only in the plain one. Each combination separates two steps of the lookup
        // order.
        PackWriter w;
        w.Add("properties/strings.xml", "pack common");
        w.Add("!langs/ru/properties/strings.xml", "pack ru");
        w.Add("a.xml", "pack a");
        w.Add("scripts/a.lua", "A");
        w.Add("scripts/sub/b.lua", "B");
        w.Add("!langs/ru/scripts/c.lua", "C");
        w.Add("!langs/ru/only_lang.txt", "pack ru only");
        w.Write("game.pack");
        WriteFileBytes("!langs/ru/a.xml", "disk ru a");
        WriteFileBytes("a.xml", "disk a");
        WriteFileBytes("b.xml", "disk b");
        WriteFileBytes("!langs/ru/c.xml", "disk ru c");
        WriteFileBytes("c.xml", "disk c");
        WriteFileBytes("scripts/d.lua", "D");
        WriteFileBytes("scripts/deeper/e.lua", "E");
    }

    // A member is constructed before SetUp() runs, so the folder is there for the relative paths
    // written above, and it outlives the file systems local to a test body.
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
};

TEST_F(PackTest, LookupPrefersLanguageInPackThenPackThenLanguageOnDiskThenDisk)
{
    // Opened before the rename, so it must go on serving the archive it already has. noPack is
    // built afterwards, finds no game.pack and sees the same disk files without it.
    CPackFileSystem withPack("game.pack", std::string("ru"));
    ASSERT_TRUE(withPack.HasArchive());
    std::filesystem::rename("game.pack", "other.pack");
    CPackFileSystem noPack("game.pack", std::string("ru"));
    CPackFileSystem noLanguage("other.pack", std::string());
    ASSERT_FALSE(noPack.HasArchive());

    struct Case {
        CPackFileSystem* fs;
        const char* name;
        const char* expected;
    };
    // For a.xml with "ru", the archive has no !langs/ru/a.xml but does have a.xml, so "pack a"
    // wins over "disk ru a". Take the archive away and the same name gives "disk ru a".
    const Case cases[] = {
        {&withPack, "properties/strings.xml", "pack ru"},
        {&withPack, "a.xml", "pack a"}, // the archive's file beats the language folder on disk
        {&withPack, "c.xml", "disk ru c"},
        {&withPack, "b.xml", "disk b"},
        {&withPack, "only_lang.txt", "pack ru only"},
        {&withPack, "A.xml", "<none>"},          // exact bytes: letter case matters
        {&withPack, "scripts\\a.lua", "<none>"}, // and "\" is not "/"
        {&noPack, "a.xml", "disk ru a"},
        {&noPack, "properties/strings.xml", "<none>"},
        {&noLanguage, "properties/strings.xml", "pack common"},
        {&noLanguage, "c.xml", "disk c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(*c.fs, c.name), c.expected) << c.name;
        // Exists() must give the same answer as GetFile() for every row, the misses included.
        EXPECT_EQ(c.fs->Exists(c.name), std::string(c.expected) != "<none>") << c.name;
    }
}

TEST_F(PackTest, ReleaseUnmapsDiskFilesOnlyAndEveryDiskFileTakesASlot)
{
    CPackFileSystem fs("game.pack", std::string("ru"));
    // Counted after the archive is opened, so anything the archive itself takes in the table is
    // already in the starting number.
    const int before = kx::core::MappedFileCount();
    size_t size = 0;
    const uint8_t* packed = fs.GetFile("a.xml", size);
    const uint8_t* disk = fs.GetFile("b.xml", size);
    ASSERT_TRUE(packed && disk);
    EXPECT_EQ(kx::core::MappedFileCount(), before + 1);
    fs.ReleaseFile(packed);
    EXPECT_EQ(kx::core::MappedFileCount(), before + 1);
    // ReleaseFile() on a packed file must leave its bytes readable, since they belong to the
    // archive's image and not to a view of their own.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed), 6), "pack a"); // still mapped
    fs.ReleaseFile(disk);
    EXPECT_EQ(kx::core::MappedFileCount(), before);
}

TEST_F(PackTest, EnumFilesFollowsTheMaskInTheArchiveAndTheFolderOnDisk)
{
    CPackFileSystem fs("game.pack", std::string("ru"));
    // The mask is matched from the start of the full stored name, so !langs/ru/scripts/c.lua is
    // left out. While the archive is open, scripts/d.lua on disk is not listed either.
    EXPECT_EQ(Enum(fs, "scripts/"), (std::vector<std::string>{"scripts/a.lua", "scripts/sub/b.lua"}));
    EXPECT_EQ(Enum(fs, "").size(), 7u);
    EXPECT_EQ(Enum(fs, "").front(), "!langs/ru/only_lang.txt"); // directory order
    EXPECT_TRUE(Enum(fs, "zzz").empty());

    // The file system above keeps its open archive; only the one constructed next has to do
    // without.
    std::filesystem::remove("game.pack");
    CPackFileSystem disk("game.pack", std::string("ru"));
    EXPECT_TRUE(Enum(disk, "").empty());
    // Without the archive only the folder's own files, never its sub-folders.
    EXPECT_EQ(Enum(disk, "scripts"), (std::vector<std::string>{"scripts/d.lua"}));
}

TEST_F(PackTest, IsLanguageFileAsksTheLanguageRangeThenTheDiskForNamesNotPacked)
{
    CPackFileSystem fs("game.pack", std::string("ru"));
    EXPECT_TRUE(fs.IsLanguageFile("properties/strings.xml"));
    // A true answer here would mean the disk was consulted, because !langs/ru/a.xml does exist
    // there.
    EXPECT_FALSE(fs.IsLanguageFile("a.xml")); // packed without a language variant: the disk is not asked
    EXPECT_TRUE(fs.IsLanguageFile("c.xml"));
    EXPECT_FALSE(fs.IsLanguageFile("b.xml"));
    // With no language set, even a name that has a packed "ru" variant is not a language file.
    CPackFileSystem none("game.pack", std::string());
    EXPECT_FALSE(none.IsLanguageFile("properties/strings.xml"));
}

TEST_F(PackTest, RegionalLanguageFallsBackToItsLanguageFolder)
{
    CPackFileSystem fs("game.pack", std::string("ru-RU"));
    // The region is cut off on construction, so "ru-RU" searches !langs/ru/ and finds the packed
    // variant.
    EXPECT_STREQ(fs.GetLanguage(), "ru");
    EXPECT_EQ(Read(fs, "properties/strings.xml"), "pack ru");
}

// Every way of lying about sizes and offsets is refused before any entry is read.
TEST(PackValidation, DamagedArchivesAreRefusedAndFilesComeFromDisk)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    WriteFileBytes("x.txt", "disk x");
    PackWriter w;
    w.Add("x.txt", "pack x");
    w.Add("y.txt", "pack y");
    const std::vector<uint8_t> good = w.Build();

    using Damage = void (*)(std::vector<uint8_t>&);
    struct Case {
        const char* what;
        Damage damage;
    };
    // The intact image is 288 bytes: a 12-byte header, two 128-byte entries, then 4 + 6 bytes for
    // each file. The huge numbers also catch 32-bit wraparound: 0x40000000 entries of 128 bytes
    // come to 2^37, which wraps to 0, and the first file's offset 272 plus 0xFFFFFFF0 wraps to
    // 256, which would seem to fit. A name length of 4 puts the expected terminator on the last
    // "t" of "x.txt".
    const Case cases[] = {
        {"size field one short", [](std::vector<uint8_t>& b) { PackWriter::Put32(b, 8, uint32_t(b.size() - 1)); }},
        {"truncated",
         [](std::vector<uint8_t>& b) {
             // The size field is corrected to 285 so that it matches again; what remains wrong is
             // that the data of y.txt, at 282 to 288, runs past the end.
             b.resize(b.size() - 3);
             PackWriter::Put32(b, 8, uint32_t(b.size()));
         }},
        {"cut inside the directory",
         [](std::vector<uint8_t>& b) {
             b.resize(100);
             PackWriter::Put32(b, 8, 100);
         }},
        {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(10); }},
        {"wrong magic", [](std::vector<uint8_t>& b) { b[3] = 2; }},
        {"count inflated", [](std::vector<uint8_t>& b) { PackWriter::Put32(b, 4, 0x40000000); }},
        {"data offset outside", [](std::vector<uint8_t>& b) { PackWriter::Put32(b, 12 + 124, uint32_t(b.size())); }},
        {"data size outside", [](std::vector<uint8_t>& b) { PackWriter::Put32(b, 12 + 120, 0xFFFFFFF0u); }},
        {"name length beyond capacity", [](std::vector<uint8_t>& b) { PackWriter::Put16(b, 12, 200); }},
        {"name not terminated", [](std::vector<uint8_t>& b) { PackWriter::Put16(b, 12, 4); }},
        {"wrong stored hash", [](std::vector<uint8_t>& b) { b[12 + 4] ^= 1; }},
        {"unsorted",
         [](std::vector<uint8_t>& b) {
             // The first entry becomes "z.txt" and gets a matching hash, so only its place before
             // "y.txt" is wrong.
             b[12 + 8] = 'z';
             b[12 + 4] = 0;
             PackWriter::Put16(b, 12 + 4, PackWriter::Hash("z.txt"));
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        PackWriter::WriteBytes("game.pack", bytes);
        // Must exist before the file system, which reports a bad archive while it is being
        // constructed. A fresh capture per case keeps the line of one case from satisfying the
        // next.
        CLogCapture log(dir.Path());
        CPackFileSystem fs("game.pack", std::string());
        EXPECT_FALSE(fs.HasArchive()) << c.what;
        EXPECT_TRUE(fs.WasRefused()) << c.what;
        EXPECT_TRUE(log.Contains("[gamepack][3]: game.pack is invalid")) << c.what;
        EXPECT_EQ(Read(fs, "x.txt"), "disk x") << c.what;
        // The entry for y.txt is undamaged in several cases, yet nothing may be served from a
        // refused archive.
        EXPECT_EQ(Read(fs, "y.txt"), "<none>") << c.what;
    }

    PackWriter::WriteBytes("game.pack", good);
    CLogCapture log(dir.Path());
    CPackFileSystem fs("game.pack", std::string());
    EXPECT_TRUE(fs.HasArchive());
    EXPECT_FALSE(fs.WasRefused());
    EXPECT_EQ(Read(fs, "y.txt"), "pack y");
    EXPECT_FALSE(log.Contains("invalid"));
}

TEST(MappedFiles, TheTableHoldsAtMost256ViewsAndEmptyFilesCountAsMissing)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    WriteFileBytes("f", "x");
    WriteFileBytes("empty", "");
    size_t size = 0;
    EXPECT_EQ(kx::core::MapFileA("empty", size), nullptr);
    EXPECT_EQ(kx::core::MapFileA(".", size), nullptr);
    EXPECT_EQ(kx::core::MapFileA("missing", size), nullptr);

    std::vector<const void*> views;
    // Ends at the first null, which for a readable file like this one means the table is full.
    while (const void* v = kx::core::MapFileA("f", size))
        views.push_back(v);
    EXPECT_EQ(kx::core::MappedFileCount(), kx::core::MaxMappedFiles);
    kx::core::UnmapFile(views.back());
    views.pop_back();
    // Succeeds only because one slot was just freed, which also shows that both name forms draw on
    // the same table.
    const void* again = kx::core::MapFileW(u"f", size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(size, 1u);
    views.push_back(again);
    // Views left behind would use up slots for whatever test runs next in this process.
    for (const void* v : views)
        kx::core::UnmapFile(v);
}

TEST(MappedFiles, CopiedAndMappedDiskFilesShareTheTableAndReadTheSame)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"}; // no archive: every name comes from the disk
    const size_t limit = kx::core::MaxReadIntoMemorySize;
    struct Case {
        const char* name;
        size_t size;
    };
    // The sizes sit on both sides of the limit, one byte apart, so both ways of loading a file are
    // exercised.
    const Case cases[] = {
        {"one", 1}, {"small", 4093}, {"at-limit", limit}, {"over-limit", limit + 1}, {"large", 3 * limit + 7}};
    std::vector<std::string> contents;
    for (const Case& c : cases) {
        std::string bytes(c.size, '\0');
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = char((i * 131 + c.size) >> 3);
        WriteFileBytes(c.name, bytes);
        contents.push_back(bytes);
    }

    CPackFileSystem fs("game.pack", std::string());
    const int before = kx::core::MappedFileCount();
    std::vector<const uint8_t*> held;
    for (size_t i = 0; i < std::size(cases); ++i) {
        size_t size = 0;
        const uint8_t* p = fs.GetFile(cases[i].name, size);
        ASSERT_NE(p, nullptr) << cases[i].name;
        EXPECT_EQ(size, cases[i].size) << cases[i].name;
        // Compared inside EXPECT_TRUE so that a mismatch does not print whole files.
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(p), size) == contents[i]) << cases[i].name;
        held.push_back(p);
        EXPECT_EQ(kx::core::MappedFileCount(), before + int(i) + 1) << cases[i].name;
    }
    // Released out of order, each frees exactly its own slot and leaves the others readable.
    for (size_t i : {size_t(3), size_t(0), size_t(4), size_t(2), size_t(1)}) {
        fs.ReleaseFile(held[i]);
        // Null marks the view as released; the loop below must not touch its memory.
        held[i] = nullptr;
        for (size_t j = 0; j < held.size(); ++j)
            if (held[j]) {
                EXPECT_EQ(held[j][cases[j].size - 1], uint8_t(contents[j].back())) << cases[j].name;
            }
    }
    EXPECT_EQ(kx::core::MappedFileCount(), before);

    // A copy and a forced mapping of the same file are equal and count the same against the limit.
    size_t copiedSize = 0, mappedSize = 0;
    const void* copied = kx::core::MapFileA("small", copiedSize);
    // A limit of 0 rules out the copy even for a small file.
    const void* mapped = kx::core::MapFileA("small", mappedSize, 0);
    ASSERT_TRUE(copied && mapped);
    EXPECT_EQ(copiedSize, mappedSize);
    EXPECT_EQ(std::memcmp(copied, mapped, copiedSize), 0);
    EXPECT_EQ(kx::core::MappedFileCount(), before + 2);
    std::vector<const void*> views{copied, mapped};
    // The parity of the count alternates "over-limit" and "one", so views of both kinds fill the
    // table together.
    while (const void* v = kx::core::MapFileA(views.size() % 2 ? "one" : "over-limit", copiedSize))
        views.push_back(v);
    EXPECT_EQ(kx::core::MappedFileCount(), kx::core::MaxMappedFiles);
    for (const void* v : views)
        kx::core::UnmapFile(v);
    EXPECT_EQ(kx::core::MappedFileCount(), before);
}

TEST(UserLanguage, ComesFromTheLocaleVariablesAndIsAlwaysAPlainLanguageName)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty value counts as unset.
    // "de_DE@euro" is cut to "de" and "EN_us" becomes "en". A null expectation means the call must
    // return false.
    const Case cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", "ru"}, {"", "de_DE@euro", "ru_RU.UTF-8", "de"},
        {"fr_FR.UTF-8", "de_DE", "ru_RU", "fr"}, {nullptr, nullptr, "C", nullptr},
        {nullptr, nullptr, "POSIX", nullptr},    {nullptr, nullptr, "../../etc", nullptr},
        {nullptr, nullptr, nullptr, nullptr},    {nullptr, nullptr, "EN_us", "en"},
    };
    // The locale variables of the process come back after the test.
    kx::test::CScopedEnvironment environment;
    for (const Case& c : cases) {
        environment.Set("LC_ALL", c.lcAll);
        environment.Set("LC_MESSAGES", c.lcMessages);
        environment.Set("LANG", c.lang);
        // Filled beforehand, so a call that reports success without writing a name is noticed.
        char language[64] = "junk";
        const bool ok = kx::core::GetCurrentUserPreferredLanguage(language);
        EXPECT_EQ(ok, c.expected != nullptr) << (c.lang ? c.lang : "(unset)");
        if (c.expected) {
            EXPECT_STREQ(language, c.expected);
        }
    }
}

} // namespace
