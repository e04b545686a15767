#include "core/settings/SettingReaders.h"

#include "core/text/TextConversion.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kx::core {

graphics::Color ParseColorText(const std::string& text)
{
    if (text.empty())
        return graphics::Color(0, 0, 0, 0);
    if (text[0] == '#') {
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
    return ParseVectorText(group.GetValue(name));
}

void ReadSettingVector(const CSettingsGroup& group, const CSettingsGroup::Name& name, misc::Vector<float>& out)
{
    if (group.IsValue(name))
        out = GetSettingVector(group, name);
}

graphics::Color GetSettingColor(const CSettingsGroup& group, const CSettingsGroup::Name& name)
{
    return ParseColorText(group.GetValue(name));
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

} // namespace kx::core
