// The text of a message box is broken into lines that fit the screen: at spaces, within a word longer than a line,
// never inside a character of several bytes, with the text's own line breaks kept.

#include "platform/sdl/SdlMessageBox.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kx::platform::WrapMessageText;

// Characters (code points) on the longest line.
size_t LongestLine(const std::string& text)
{
    size_t longest = 0, length = 0;
    for (char c : text) {
        if (c == '\n')
            length = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            longest = std::max(longest, ++length);
    }
    return longest;
}

TEST(MessageBoxWrap, LinesFitAtSpacesAndWithinLongWords)
{
    struct Case {
        const char* text;
        size_t columns;
        const char* wrapped;
    };
    const Case cases[] = {
        {"short", 10, "short"},
        {"exactly ten", 11, "exactly ten"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"one two three", 7, "one two\nthree"}, // the space at the end of a full line is the break
        {"abcdefghij", 4, "abcd\nefgh\nij"},    // a word longer than a line
        {"go /a/very/long/path now", 8, "go\n/a/very/\nlong/pat\nh now"},
        {"first line\nsecond", 6, "first\nline\nsecond"}, // the text's own breaks stay
        {"Zoë Ångström ça", 5, "Zoë\nÅngst\nröm\nça"},    // counted in characters, not bytes
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapMessageText(c.text, c.columns), c.wrapped) << c.text;
}

TEST(MessageBoxWrap, TheSavingFailedMessageFitsItsColumnsAndKeepsEveryWord)
{
    const std::string text =
        "The game cannot save your progress in \"/home/player/.local/share/KxSamples/KxDemo/saves\" (Permission "
        "denied). You can go on playing, but what you play now will not be kept.";
    for (size_t columns : {24u, 40u, 72u, 90u}) {
        const std::string wrapped = WrapMessageText(text, columns);
        EXPECT_LE(LongestLine(wrapped), columns) << wrapped;
        // Only spaces became breaks, or breaks were put in: the words are all there, in order.
        std::string joined;
        for (char c : wrapped)
            if (c != '\n' && c != ' ')
                joined += c;
        std::string expected;
        for (char c : text)
            if (c != ' ')
                expected += c;
        EXPECT_EQ(joined, expected) << columns;
    }
}

} // namespace
