/*
 * Small helpers for scripts: they format text into a fixed buffer, tidy a profile name, turn a
 * design point into a cursor position, and search a clip's object list. Moving the cursor chains
 * two conversions, design point to client point and then client point to screen. Nothing here
 * keeps state between calls.
 */
#include "quest/QuestFunctions.h"

#include "anim/Clip.h"
#include "anim/ClipObject.h"
#include "core/misc/TextFormat.h"
#include "graphics/Renderer.h"
#include "gui/Platform.h"
#include "platform/SystemIntegration.h"

#include <algorithm>

namespace qe {

namespace {

constexpr size_t FormatCapacity = 1024;

std::u16string Format(const std::u16string& format, std::initializer_list<kx::misc::FormatArg> args)
{
    char16_t buffer[FormatCapacity];
    const size_t n = kx::misc::FormatWide(buffer, FormatCapacity, format, args);
    // The count is capped at 1023, so the copy stays inside the buffer even if the formatter
    // reports a longer text.
    return std::u16string(buffer, std::min(n, FormatCapacity - 1));
}

} // namespace

std::u16string StringFormat(const std::u16string& format, int a, int b) { return Format(format, {a, b}); }

std::u16string StringFormat(const std::u16string& format, const std::u16string& a) { return Format(format, {a}); }

std::u16string ReplaceDollarByS(const std::u16string& text)
{
    std::u16string out = text;
    std::replace(out.begin(), out.end(), u'$', u'S');
    return out;
}

std::u16string PrepareProfileName(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u' ');
    // A text of blanks alone, or an empty one, ends here; npos must not reach the substr below.
    if (first == std::u16string::npos)
        return {};
    const size_t last = text.find_last_not_of(u' ');
    return ReplaceDollarByS(text.substr(first, last - first + 1));
}

kx::misc::Vector<int> CursorClientPoint(const kx::graphics::CRenderer& renderer, int x, int y)
{
    const kx::misc::Rect<float> r = renderer.GetActiveRect();
    const kx::misc::Vector<int> s = renderer.GetSourceResolution();
    // Without a source resolution the point goes back unscaled, which also avoids dividing by
    // zero.
    if (s.X <= 0 || s.Y <= 0)
        return {x, y};
    // With a source width of 1024 and an active rectangle at X 100 of width 2048, x 512 gives 512
    // * 2048 / 1024 + 100 = 1124; fractions are cut off.
    return {int(float(x) * r.Width / float(s.X) + r.X), int(float(y) * r.Height / float(s.Y) + r.Y)};
}

void ChangeCursorPos(const kx::graphics::CRenderer& renderer, int x, int y)
{
    kx::core::CSystemIntegration* system = kx::gui::GetSystemIntegration();
    if (!system)
        return;
    kx::misc::Vector<int> p = CursorClientPoint(renderer, x, y);
    system->ClientToScreen(p);
    system->SetCursorPos(p);
}

float GetClipTime(const kx::misc::anim::CClip* clip)
{
    if (!clip)
        return 0.0f;
    // Starting at -1 keeps "no such object" apart from an object whose period is 0.
    int longest = -1;
    for (const auto& object : clip->GetObjects())
        if (object->GetAnimationType() == kx::misc::anim::CClipObject::AnimationTypeOnce && object->IsVisible())
            longest = std::max(longest, object->GetPeriodTime());
    return longest < 0 ? -1.0f : float(longest);
}

kx::misc::anim::CClipObject* Clip_GetObjectById(kx::misc::anim::CClip* clip, const char* id)
{
    if (!clip || !id)
        return nullptr;
    // The first match wins, and the pointer returned is borrowed from the clip's list.
    for (const auto& object : clip->GetObjects())
        if (object->GetId().view() == id)
            return object.get();
    return nullptr;
}

} // namespace qe
