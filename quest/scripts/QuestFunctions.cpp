/*
 * Helpers that scripts call on plain values, the cursor and animation clips. The text functions
 * share one bounded formatter, and the cursor functions turn a design point into a client point,
 * keep it inside the drawing area and hand it to the platform. The clip functions search a clip's
 * own object list by id, without descending into nested clips, and either return what they find or
 * change it in place. The effect functions measure a scene object first and then reshape the
 * clip's objects around the centre of that rectangle. The only state kept between calls is the
 * renderer set for scripts.
 */
#include "quest/scripts/QuestFunctions.h"

#include "anim/Clip.h"
#include "anim/ClipObject.h"
#include "anim/ClipViewObject.h"
#include "anim/ImageObject.h"
#include "anim/TextObject.h"
#include "core/Application.h"
#include "core/misc/ValueMath.h"
#include "core/text/TextFormat.h"
#include "graphics/Renderer.h"
#include "gui/Platform.h"
#include "platform/SystemIntegration.h"
#include "quest/objects/Area.h"
#include "quest/objects/SceneGroup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qe {

namespace {

// Counts the terminator as well, so a formatted text holds at most 1023 characters.
constexpr size_t FormatCapacity = 1024;

// Borrowed: nothing here deletes it, so whoever sets a renderer must set null or another one
// before destroying it.
kx::graphics::CRenderer* g_scriptRenderer = nullptr;

using kx::misc::Vector;
using kx::misc::anim::CClip;
using kx::misc::anim::CClipObject;
using kx::misc::anim::ClipId;

// Calls change(object) for every object of the type and id; true when there was one.
template <typename T, typename F>
bool ForEachOfId(CClip& clip, const ClipId& id, F change)
{
    // An object with the right id but another type is passed over and does not count as found, so
    // the result tells whether something was really changed.
    bool found = false;
    for (const auto& object : clip.GetObjects())
        if (object->GetId() == id)
            if (auto* typed = dynamic_cast<T*>(object.get())) {
                change(*typed);
                found = true;
            }
    return found;
}

// The rectangle (min, max) that a scene object covers.
std::pair<Vector<float>, Vector<float>> CoveredRect(const CBaseSceneObject& object)
{
    if (const auto* area = dynamic_cast<const CArea*>(&object)) {
        // The bounds start inside out so that the first point replaces both: points (10, 20) and
        // (30, 5) give (10, 5) and (30, 20). This relies on coordinates between -5000 and 5000. An
        // area without points returns the starting values, with the minimum above the maximum.
        Vector<float> lo(5000, 5000), hi(-5000, -5000);
        for (const auto& point : area->GetPoints()) {
            const Vector<float>& p = point->GetPos();
            lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y)};
            hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y)};
        }
        return {lo, hi};
    }
    // A group is measured by its first visible state; when it has no such state, the group's own
    // position and size are used.
    const CBaseSceneObject* shown = &object;
    if (const auto* group = dynamic_cast<const CSceneGroup*>(&object))
        if (const CBaseSceneObject* state = group->GetStateById(group->GetFirstVisibleState()))
            shown = state;
    // The position is the middle of the object: position (100, 50) with size (40, 20) covers (80,
    // 40) to (120, 60).
    const Vector<float> pos = shown->GetPos(), size = shown->GetSize();
    return {{pos.X - size.X / 2, pos.Y - size.Y / 2}, {pos.X + size.X / 2, pos.Y + size.Y / 2}};
}

std::u16string Format(const std::u16string& format, std::initializer_list<kx::misc::FormatArg> args)
{
    // The length is capped before the copy, so a result that reports more than fits is cut to 1023
    // characters instead of being read past the buffer.
    char16_t buffer[FormatCapacity];
    const size_t n = kx::misc::FormatWide(buffer, FormatCapacity, format, args);
    return std::u16string(buffer, std::min(n, FormatCapacity - 1));
}

} // namespace

// Passing null brings back the application's renderer for later calls.
void SetScriptRenderer(kx::graphics::CRenderer* renderer) { g_scriptRenderer = renderer; }

kx::graphics::CRenderer* GetScriptRenderer()
{
    if (g_scriptRenderer)
        return g_scriptRenderer;
    kx::core::CApplication* app = kx::core::CApplication::Instance();
    return app ? app->GetRenderer().GetGraphicsRenderer() : nullptr;
}

std::u16string StringFormat(const std::u16string& format, int a, int b) { return Format(format, {a, b}); }

std::u16string StringFormat(const std::u16string& format, const std::u16string& a) { return Format(format, {a}); }

std::u16string ReplaceDollarByS(const std::u16string& text)
{
    // Works on a copy; the length stays the same because one character replaces one character.
    std::u16string out = text;
    std::replace(out.begin(), out.end(), u'$', u'S');
    return out;
}

std::u16string PrepareProfileName(const std::u16string& text)
{
    // Only the space character is trimmed; tabs and inner spaces stay. "  A$ B " becomes "AS B",
    // and a text that is empty or all spaces becomes empty.
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return {};
    const size_t last = text.find_last_not_of(u' ');
    return ReplaceDollarByS(text.substr(first, last - first + 1));
}

kx::misc::Vector<int> CursorClientPoint(const kx::graphics::CRenderer& renderer, int x, int y)
{
    const kx::misc::Rect<float> r = renderer.GetActiveRect();
    const kx::misc::Vector<int> s = renderer.GetSourceResolution();
    // Without a source resolution there is no scale to divide by, so the point comes back
    // unchanged.
    if (s.X <= 0 || s.Y <= 0)
        return {x, y};
    // Scales by the active rectangle's size over the source resolution, then adds the rectangle's
    // corner. With a 1024x768 source and a 1280x960 rectangle at (100, 0), the point (512, 384)
    // becomes (740, 480).
    return {kx::misc::SaturateTo<int>(float(x) * r.Width / float(s.X) + r.X),
            kx::misc::SaturateTo<int>(float(y) * r.Height / float(s.Y) + r.Y)};
}

void ChangeCursorPos(const kx::graphics::CRenderer& renderer, int x, int y)
{
    kx::core::CSystemIntegration* system = kx::gui::GetSystemIntegration();
    if (!system)
        return;
    kx::misc::Vector<int> p = CursorClientPoint(renderer, x, y);
    // The cursor cannot leave the drawing area: a point far outside would overflow on the way to the screen.
    const kx::misc::Rect<float> r = renderer.GetActiveRect();
    // Both edges are included. std::clamp needs its lower bound to be no greater than its upper
    // one, so the rectangle's width and height must not be negative.
    p.X = std::clamp(p.X, kx::misc::SaturateTo<int>(r.X), kx::misc::SaturateTo<int>(r.X + r.Width));
    p.Y = std::clamp(p.Y, kx::misc::SaturateTo<int>(r.Y), kx::misc::SaturateTo<int>(r.Y + r.Height));
    // Converts the point in place, so it has to follow the clamp, which works in client
    // coordinates, and precede the cursor call.
    system->ClientToScreen(p);
    system->SetCursorPos(p);
}

float GetClipTime(const kx::misc::anim::CClip* clip)
{
    if (!clip)
        return 0.0f;
    // Starts below zero so that a visible one-shot object with period 0 gives 0, while a clip with
    // no such object gives -1.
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
    // The first match wins, whatever its type. The pointer is borrowed from the clip's list, so
    // the caller must not delete it.
    for (const auto& object : clip->GetObjects())
        if (object->GetId().view() == id)
            return object.get();
    return nullptr;
}

CClip* FindChildClipById(CClip& clip, const ClipId& id)
{
    // An object of that id that is no clip view does not end the search; a later one with the same
    // id may still match.
    for (const auto& object : clip.GetObjects())
        if (object->GetId() == id)
            if (auto* view = dynamic_cast<kx::misc::anim::CClipViewObject*>(object.get()))
                return &view->GetClip();
    return nullptr;
}

bool ReplaceImageInClip(CClip& clip, const ClipId& id, const ClipId& image)
{
    return ForEachOfId<kx::misc::anim::CImageObject>(
        clip, id, [&](kx::misc::anim::CImageObject& o) { o.SetImage(image.view()); });
}

bool ReplaceTextInClip(CClip& clip, const ClipId& id, const std::string& text)
{
    return ForEachOfId<kx::misc::anim::CTextObject>(clip, id, [&](kx::misc::anim::CTextObject& o) { o.SetText(text); });
}

// Builds the polygon relative to the clip's new position. A covered rectangle (80, 40) to (120,
// 60) with offset (10, 0) puts the clip at (110, 50), and its objects get corners from (-20, -10)
// to (20, 10).
void InitObjectEffectS14(CClip& clip, const CBaseSceneObject& object, const Vector<float>& offset)
{
    auto [lo, hi] = CoveredRect(object);
    lo = {lo.X + offset.X, lo.Y + offset.Y};
    hi = {hi.X + offset.X, hi.Y + offset.Y};
    const Vector<float> centre((lo.X + hi.X) / 2.0f, (lo.Y + hi.Y) / 2.0f);
    clip.SetPos(centre);
    // The minimum and the absolute differences keep the polygon's corner order the same even when
    // the rectangle arrives inside out, as it does for an area without points.
    const float x = std::min(lo.X, hi.X) - centre.X, y = std::min(lo.Y, hi.Y) - centre.Y;
    const float w = std::abs(hi.X - lo.X), h = std::abs(hi.Y - lo.Y);
    kx::misc::Poly<4> poly;
    poly[0] = {x, y};
    poly[1] = {x + w, y};
    poly[2] = {x + w, y + h};
    poly[3] = {x, y + h};
    for (const auto& o : clip.GetObjects()) {
        // Must come before the key point is filled, which copies the polygon back from the
        // object's state.
        o->SetPoly(poly);
        // The animation starts from the fitted rectangle.
        if (kx::misc::anim::KeyPoint* start = o->FindKeyPoint(0))
            start->poly = o->GetState().poly;
    }
}

void InitLeaveAreaEffectS15(CClip& clip, const CBaseSceneObject& object) { InitObjectEffectS14(clip, object, {0, 0}); }

} // namespace qe
