/*
 * Checks the fixed-capacity string and the interned string that shares its memory layout. A text
 * lives inside its object behind an 8-byte header with length, capacity and a cached 16-bit hash,
 * where 0 means not computed. UpdateHash and comparison fill that hash and a change of text clears
 * it, so the order of calls inside a case matters.
 */
#include "core/text/String.h"
#include "core/misc/InternedString.h"

#include <gtest/gtest.h>

namespace {

using kx::String;
using Name88 = String<char, 88>;
using Name24 = String<char, 24>;
using Name32 = String<char, 32>;
using Wide60 = String<char16_t, 60>;

TEST(StringTest, LayoutIsHeaderPlusInlineCharacters)
{
    // The capacity counts characters, not bytes: 8 + 24 = 32 for char, 8 + 28 * 2 = 64 for
    // char16_t.
    EXPECT_EQ(sizeof(String<char, 24>), 32u);
    EXPECT_EQ(sizeof(String<char, 88>), 96u);
    EXPECT_EQ(sizeof(String<char, 112>), 120u);
    EXPECT_EQ(sizeof(String<char16_t, 28>), 64u);
    EXPECT_EQ(sizeof(String<char16_t, 124>), 256u);
    const String<char, 40> s("ab");
    unsigned char bytes[sizeof s];
    // The raw bytes are compared, so the expected array holds on a little-endian machine: length 2
    // is stored as 2, 0.
    std::memcpy(bytes, &s, sizeof s);
    // length 2, capacity 40, hash not computed, reserved, then the characters and the terminator.
    const unsigned char expected[] = {2, 0, 40, 0, 0, 0, 0, 0, 'a', 'b', 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
}

TEST(StringTest, HashValues)
{
    struct Case {
        const char* narrow;
        const char16_t* wide;
        uint16_t narrowHash;
        uint16_t wideHash;
    };
    // The sum is rotated right by one bit before each further 16-bit word is added; two narrow
    // characters make one word, a wide character is a word by itself. Narrow "abc": 0x6261 ->
    // 0xB130 + 0x63 = 0xB193. Wide: 0x61 -> 0x8030 + 0x62 = 0x8092 -> 0x4049 + 0x63 = 0x40AC. An
    // empty text gives 1, which keeps it apart from the 0 of a missing hash.
    const Case cases[] = {
        {"abc", u"abc", 0xB193, 0x40AC},
        {"", u"", 1, 1},
        // Odd narrow length: the terminator is the upper byte of the last word.
        {"a", u"a", 0x0061, 0x0061},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Name88(c.narrow).UpdateHash(), c.narrowHash) << c.narrow;
        EXPECT_EQ(Wide60(c.wide).UpdateHash(), c.wideHash) << c.narrow;
    }
    // "ab" = 0x6261; "abcd": 0x6261 -> rotate 0xB130 + 0x6463 = 0x11593 -> 0x1593.
    EXPECT_EQ(Name24("abcd").UpdateHash(), 0x1593);
}

TEST(StringTest, EqualityComparesLengthHashAndCharactersAndFillsMissingHashes)
{
    Name88 a("texture_1");
    const String<char, 24> b("texture_1");
    a.UpdateHash();
    ASSERT_EQ(b.CachedHash(), 0);
    // Although b is const, comparing stores its missing hash, which the next two checks read.
    EXPECT_TRUE(a == b);
    EXPECT_NE(b.CachedHash(), 0);
    EXPECT_EQ(b.CachedHash(), a.CachedHash());

    EXPECT_FALSE(a == Name88("texture_2"));
    EXPECT_FALSE(a == Name88("Texture_1"));
    EXPECT_FALSE(a == Name88("texture_10"));
    // Changing the text resets the cached hash, in either form; Assign keeps zeros inside the text.
    a = "other";
    EXPECT_EQ(a.CachedHash(), 0);
    EXPECT_TRUE(a == Name32("other"));
    a.UpdateHash();
    a.Assign(std::string_view("ot\0her", 6));
    EXPECT_EQ(a.CachedHash(), 0);
    EXPECT_EQ(a.length(), 6u);
    EXPECT_TRUE(a == Name32(std::string_view("ot\0her", 6)));
    EXPECT_FALSE(a == Name32("other"));
    String<char, 8> cut("x");
    cut.Assign("abcdefghij");
    EXPECT_STREQ(cut.c_str(), "abcdefg");
}

TEST(StringTest, TextBeyondCapacityIsCutNotOverflowed)
{
    // The terminator takes one place of the capacity, so 24 leaves room for 23 characters.
    const String<char, 24> s("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(s.length(), 23u);
    EXPECT_STREQ(s.c_str(), "abcdefghijklmnopqrstuvw");

    String<char, 8> t("abcde");
    using Name8 = String<char, 8>;
    // 5 + 5 characters exceed the 7 that fit, so just "fg" is appended.
    t.Append(Name8("fghij"));
    EXPECT_STREQ(t.c_str(), "abcdefg");
    EXPECT_EQ(t.length(), 7u);

    const String<char16_t, 4> w(u"wxyz");
    EXPECT_EQ(w.view(), std::u16string_view(u"wxy"));
}

TEST(StringTest, FindAndCompare)
{
    const String<char, 40> s("abcabc");
    EXPECT_EQ(s.Find("bc"), 1);
    // Counted from the start of the text, not from the start index.
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find("abc", 7), -1);
    EXPECT_EQ(s.Find(""), 0);

    EXPECT_EQ(s.CompareChars("abcabc"), 0);
    EXPECT_EQ(s.CompareChars("abd"), -1);
    // When one text is the start of the other, the longer one is greater.
    EXPECT_EQ(s.CompareChars("abcab"), 1);
    // Characters compare as unsigned values.
    EXPECT_EQ(Name24("\xE0").CompareChars("a"), 1);
    EXPECT_EQ(Wide60(u"\xFFFF").CompareChars(u"a"), 1);
}

TEST(InternedStringTest, EqualTextsShareOneCopyWithCachedHash)
{
    using kx::misc::InternedString;
    const InternedString a("settings");
    const InternedString b(Name88("settings"));
    // Compares the addresses, not the characters: both constructors must lead to the same stored
    // copy.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHash(), Name88("settings").UpdateHash());
    EXPECT_TRUE(a == Name24("settings"));
    EXPECT_FALSE(a == Name24("setting"));
    EXPECT_TRUE(InternedString().empty());
    EXPECT_EQ(InternedString(), InternedString(""));
    EXPECT_TRUE(InternedString("a") < InternedString("b"));
    // The copy carries a kx::String header whose capacity is length + 1.
    const auto* header = reinterpret_cast<const kx::detail::StringHeader*>(a.c_str()) - 1;
    EXPECT_EQ(header->length, 8);
    EXPECT_EQ(header->capacity, 9);
}

} // namespace
