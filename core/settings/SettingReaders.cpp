/*
 * Turns the text values of a settings group into floats, vectors, colours and wide strings. The
 * vector and colour getters parse first, then ask the matching check whether the whole text was
 * understood; if not, the parsed value is still returned and a report shows the text beside what
 * was taken from it. Parser and check scan the text separately, so a change to the format one
 * accepts needs the same change in the other.
 */
#include "core/settings/SettingReaders.h"

#include "core/settings/AttributeCheck.h"
#include "core/text/TextConversion.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kx::core {

namespace {

// A line break is not a blank here, so one left after the last number makes the text count as not
// whole.
bool OnlyBlanks(const char* at)
{
    while (*at == ' ' || *at == '\t')
        ++at;
    return *at == '\0';
}

// One to most numbers separated by blanks and nothing else (the decimals a file of the engine holds read silently).
bool ReadsWhole(const std::string& text, int most)
{
    const char* at = text.c_str();
    int count = 0;
    for (; count < most; ++count) {
        char* end = nullptr;
        std::strtod(at, &end);
        // strtod leaves end at the start when it finds no number. "1,2" stops here at the comma,
        // which OnlyBlanks then refuses; "1 2 3" with most 2 leaves " 3" and is refused too.
        if (end == at)
            break;
        at = end;
    }
    return count > 0 && OnlyBlanks(at);
}

} // namespace

graphics::Color ParseColorText(const std::string& text)
{
    if (text.empty())
        return graphics::Color(0, 0, 0, 0);
    if (text[0] == '#') {
        // The zeros stand for numbers sscanf does not reach: "#255 10 20" gives a 255, r 10, g 20,
        // b 0.
        int a = 0, r = 0, g = 0, b = 0;
        std::sscanf(text.c_str(), "#%i %i %i %i", &a, &r, &g, &b);
        return graphics::Color(a, r, g, b);
    }
    // A 32-bit signed read: larger magnitudes stop at the range's ends, so 4294967295 is 0x7FFFFFFF.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        value = INT32_MAX;
    else if (value < INT32_MIN)
        value = INT32_MIN;
    // Negative values wrap to the upper half of the unsigned range, the only way a decimal gets an
    // alpha above 127: -16777216 becomes 0xFF000000, alpha 255 and the rest 0.
    const uint32_t packed = uint32_t(int32_t(value));
    return graphics::Color(int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF),
                           int(packed & 0xFF));
}

misc::Vector<float> ParseVectorText(const std::string& text)
{
    misc::Vector<float> v;
    std::sscanf(text.c_str(), "%f %f", &v.X, &v.Y);
    return v;
}

float GetSettingFloat(const CSettingsGroup& group, const CSettingsGroup::Name& name)
{
    return group.GetFloatValue(name);
}

void ReadSettingFloat(const CSettingsGroup& group, const CSettingsGroup::Name& name, float& out)
{
    // A malformed value reads as 0 here, as in the getter; only an absent one leaves out alone.
    if (group.IsValue(name))
        out = GetSettingFloat(group, name);
}

misc::Vector<float> GetSettingVector(const CSettingsGroup& group, const CSettingsGroup::Name& name)
{
    const std::string& text = group.GetValue(name);
    const misc::Vector<float> v = ParseVectorText(text);
    if (!IsVectorText(text)) {
        char taken[48];
        std::snprintf(taken, sizeof taken, "%g %g", double(v.X), double(v.Y));
        ReportUnreadableValue(group, name.view(), text, "two numbers \"x y\"", taken);
    }
    return v;
}

void ReadSettingVector(const CSettingsGroup& group, const CSettingsGroup::Name& name, misc::Vector<float>& out)
{
    // Without this test an absent value would overwrite the caller's default with the zero vector
    // of an empty text.
    if (group.IsValue(name))
        out = GetSettingVector(group, name);
}

graphics::Color GetSettingColor(const CSettingsGroup& group, const CSettingsGroup::Name& name)
{
    const std::string& text = group.GetValue(name);
    const graphics::Color color = ParseColorText(text);
    if (!IsColorText(text)) {
        char taken[48];
        std::snprintf(taken, sizeof taken, "#%d %d %d %d", int(color.a), int(color.r), int(color.g), int(color.b));
        ReportUnreadableValue(group, name.view(), text, "a colour (\"#a r g b\" or a signed decimal 0xAARRGGBB)",
                              taken);
    }
    return color;
}

std::u16string GetSettingText(const CSettingsGroup& group, std::string_view name, const std::string& value)
{
    std::u16string wide = misc::Utf8ToWide(value);
    if (!wide.empty() || value.empty())
        return wide;
    // An empty result from a non-empty text is ambiguous, so the length is measured by a second
    // conversion, and only an overlong text is reported.
    const size_t length = misc::Utf8ToWideUncapped(value).size();
    if (length <= misc::kMaxConvertedLength)
        return wide;
    // The text's start stands for it in the line: cut before a character's continuation bytes.
    size_t shown = 24;
    // A three-byte character starting at byte 23 has a continuation byte at 24, so the cut moves
    // back to 23 and drops it whole.
    while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80)
        --shown;
    ReportValue(group, name, value.substr(0, shown) + "...",
                "has " + std::to_string(length) + " characters, over the " + std::to_string(misc::kMaxConvertedLength) +
                    " a text may have: it is empty");
    return wide;
}

std::u16string GetSettingString(const CSettingsGroup& group, const CSettingsGroup::Name& name)
{
    return misc::ToWide(group.GetValue(name));
}

void ReadSettingString(const CSettingsGroup& group, const CSettingsGroup::Name& name, std::u16string& out)
{
    if (group.IsValue(name))
        out = GetSettingString(group, name);
}

bool IsColorText(std::string_view text)
{
    if (text.empty())
        return true;
    // What ParseColorText reads, whole: four numbers after "#" (a colour of three is a slip for "#a r g b").
    if (text[0] == '#') {
        const std::string rest(text.substr(1));
        const char* at = rest.c_str();
        for (int i = 0; i < 4; ++i) {
            char* end = nullptr;
            // Base 0 takes the same prefixes as %i in ParseColorText: "0x10" is 16 and "010" is 8.
            std::strtol(at, &end, 0);
            if (end == at)
                return false;
            at = end;
        }
        return OnlyBlanks(at);
    }
    return ReadsWhole(std::string(text), 1);
}

// One number is enough: "5" passes unreported and leaves Y at 0.
bool IsVectorText(std::string_view text) { return text.empty() || ReadsWhole(std::string(text), 2); }

} // namespace kx::core
