/*
 * Implements what widgets and windows share: a tree of children with geometry, flags, layout,
 * effects and event routing, followed by the readers that keep numbers from settings within
 * bounds. Children are listed by descending layer, so the front one comes first and is offered a
 * mouse event first. Mouse positions are converted into each child's own space on the way down,
 * while keys go only to children whose masks ask for them. Removing a single widget is deferred:
 * it is marked dead, and the next Update unlinks it before anything else runs.
 */
#include "gui/BaseWidget.h"

#include "core/text/TextConversion.h"
#include "gui/widgets/ToolTipHelperWidget.h"

#include "core/diag/Logger.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "gui/BaseWindow.h"
#include "gui/Effect.h"
#include "gui/Platform.h"
#include "gui/SettingKeys.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "gui/layout/LayoutBox.h"
#include "platform/SystemIntegration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kx::gui {

namespace {

// Adjugate over determinant; a singular matrix maps everything to the origin rather than to infinities.
misc::FloatMatrix Invert(const misc::FloatMatrix& a)
{
    // The three cofactors of the top row give the determinant and serve again as the first column
    // of the inverse.
    const float* m = a.m;
    const float c00 = m[4] * m[8] - m[5] * m[7];
    const float c01 = m[5] * m[6] - m[3] * m[8];
    const float c02 = m[3] * m[7] - m[4] * m[6];
    const float det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    if (det == 0.0f)
        return misc::FloatMatrix();
    const float k = 1.0f / det;
    return misc::FloatMatrix(c00 * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k, c01 * k,
                             (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k, c02 * k,
                             (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k);
}

// A nearly singular transform can give values far outside the int range (or none at all): those are pinned.
int RoundHalfAwayFromZero(float v)
{
    // Written as a negated range so that NaN, which fails every comparison, also lands here and
    // comes out as 0.
    if (!(v > -2147483520.0f && v < 2147483520.0f))
        return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : 0);
    // The cast cuts towards zero, so the half is added away from it: 2.5 becomes 3 and -2.5
    // becomes -3.
    return int(v > 0 ? v + 0.5f : v - 0.5f);
}

// Children are visited through a copy: handlers may add, remove or clear children while a pass runs.
std::vector<CBaseWidget::WidgetPtr> Snapshot(const CBaseWidget::WidgetList& list) { return {list.begin(), list.end()}; }

bool IsOff(const CBaseWidget& w) { return w.HasAnyFlag(CBaseWidget::FlagDisabled | CBaseWidget::FlagDead); }

} // namespace

CBaseWidget::CBaseWidget(const Id& id) : m_id(id) {}

CBaseWidget::~CBaseWidget()
{
    // Children may live on through other references, so they must not keep a pointer to this
    // parent. The listing count goes down too, since AddWidget relies on it to tell whether a
    // widget is in some child list.
    for (auto& child : m_widgets) {
        --child->m_listings;
        child->ResetParentWidget();
    }
}

void CBaseWidget::SetOffset(float x, float y) { m_offset = {x, y}; }

void CBaseWidget::SetSize(float width, float height)
{
    // The old size is kept because children are told what the parent measured before. The layout
    // is arranged even when the size is the same, but the children are notified only of a real
    // change.
    const FloatVector old = m_size;
    m_size = {width, height};
    if (!m_layoutBox.GetBoxes().empty())
        m_layoutBox.ArrangeChildren();
    if ((old.X != width || old.Y != height) && !m_widgets.empty())
        NotifyResized(old);
}

void CBaseWidget::NotifyResized(const FloatVector& old)
{
    for (const auto& child : Snapshot(m_widgets))
        child->OnParentResized(old.X, old.Y);
}

void CBaseWidget::SetFlags(int flags)
{
    // The exclusive or leaves just the bits that differ, so setting the same flags twice calls no
    // hook. The hooks run before m_flags is written: one that reads the flags still sees the old
    // ones.
    const uint32_t f = uint32_t(flags);
    if ((f ^ m_flags) & FlagHidden)
        OnHiddenChanged((f & FlagHidden) != 0);
    if ((f ^ m_flags) & FlagDisabled)
        OnDisabledChanged((f & FlagDisabled) != 0);
    m_flags = f;
}

misc::Poly<4> CBaseWidget::GetPoly() const
{
    // The offset goes into the translation cells, so the rectangle is first turned about the
    // widget's own origin and then moved into the parent's space.
    misc::FloatMatrix m = m_rotation;
    m.m[6] += m_offset.X;
    m.m[7] += m_offset.Y;
    return misc::Poly4FromRect({0, 0, m_size.X, m_size.Y}) * m;
}

// Undoes GetPoly in reverse order, first the offset and then the rotation. With an offset of (100,
// 50) and no rotation, the parent's point (130, 70) becomes (30, 20).
CBaseWidget::IntVector CBaseWidget::AdaptPos(const IntVector& parentPos) const
{
    const FloatVector v(float(parentPos.X) - m_offset.X, float(parentPos.Y) - m_offset.Y);
    const FloatVector local = Invert(m_rotation).TransformPoint(v);
    return {RoundHalfAwayFromZero(local.X), RoundHalfAwayFromZero(local.Y)};
}

// Takes a point in the widget's own space, as AdaptPos returns it. The far edges are outside: a
// width of 100 covers 0 to 99.
bool CBaseWidget::IsContains(const IntVector& p) const
{
    // The size may be anything a file or an older caller set: pinned to the int range, never converted undefined.
    return p.X >= 0 && p.Y >= 0 && p.X < misc::SaturateTo<int>(m_size.X) && p.Y < misc::SaturateTo<int>(m_size.Y);
}

int CBaseWidget::GetKeyboardState()
{
    const core::CSystemIntegration* platform = GetSystemIntegration();
    return platform ? int(platform->GetKeyboardModifiers()) & (ShiftPressed | ControlPressed | AltPressed) : 0;
}

// --- tree ---------------------------------------------------------------------------------------------------

void CBaseWidget::AddWidget(const WidgetPtr& child)
{
    if (!child)
        return;
    // A widget in no child list cannot be in this one: windows of many children are built without walking them.
    if (child->m_listings > 0)
        for (const auto& c : m_widgets)
            if (c == child)
                return;
    // A widget for the top joins the highest ordinary layer instead of keeping the special value.
    // The list is in descending order, so that is the first child not always on top: with ordinary
    // layers 5 and 3 it gets 5. With no ordinary child it gets 1.
    if (child->m_layer == uint32_t(CWidget::LayerTop)) {
        uint32_t layer = 1;
        for (const auto& c : m_widgets) {
            if (c->m_layer != uint32_t(CWidget::LayerAlwaysOnTop)) {
                layer = c->m_layer;
                break;
            }
        }
        child->m_layer = layer;
    }
    // Stops at the first child whose layer is not higher, so the newcomer goes in front of its
    // equals: with layers 7, 5 and 3, a new 5 lands between the 7 and the old 5.
    auto at = m_widgets.begin();
    while (at != m_widgets.end() && (*at)->m_layer > child->m_layer)
        ++at;
    m_widgets.insert(at, child);
    ++child->m_listings;
    child->SetParentWidget(this);
}

// Only marks the child, so it is fit to be called from a handler while a pass runs. The child
// stays listed until PurgeDeadWidgets, but the flag already keeps input from it. False means the
// widget is null or not a child of this one.
bool CBaseWidget::RemoveWidget(CWidget* child)
{
    if (!child || child->GetParentWidget() != this)
        return false;
    child->AddFlags(FlagDead);
    return true;
}

void CBaseWidget::PurgeDeadWidgets()
{
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
        if (!(*it)->HasAnyFlag(FlagDead)) {
            ++it;
            continue;
        }
        const WidgetPtr child = *it; // keeps the child alive until it is fully unlinked
        NotifySubtreeRemoved(*child);
        // The child's box has to leave this widget's layout as well, or the layout would go on
        // placing a widget that is no longer a child.
        child->m_layoutBox.LeaveTreeOf(m_layoutBox);
        child->ResetParentWidget();
        --child->m_listings;
        it = m_widgets.erase(it);
    }
}

// Unlinks the children at once, unlike RemoveWidget. The copy also keeps them alive until the end
// of the method.
void CBaseWidget::RemoveAllWidgets()
{
    const auto children = Snapshot(m_widgets);
    for (const auto& child : children) {
        NotifySubtreeRemoved(*child);
        child->ResetParentWidget();
    }
    // Counts down over the list as it stands now, not over the copy, because dropping the focus
    // above may have changed it.
    for (const auto& child : m_widgets)
        --child->m_listings;
    m_widgets.clear();
    // A parent's tree still holds the box: it keeps placing this widget, but must not reach the children that
    // just left.
    m_layoutBox.ClearBoxes();
    m_hasLayout = false;
}

void CBaseWidget::NotifySubtreeRemoved(CWidget& child)
{
    // The window at the root of this tree holds the focus pointer.
    CBaseWidget* node = this;
    // Climbs from widget to parent until it meets a node that is not a CWidget. A widget without a
    // parent means the tree is attached to no window, so there is no focus to drop.
    while (auto* asWidget = dynamic_cast<CWidget*>(node)) {
        if (!asWidget->GetParentWidget())
            return;
        node = asWidget->GetParentWidget();
    }
    if (auto* window = dynamic_cast<CBaseWindow*>(node))
        window->DropFocusWithin(child);
}

// Direct children are compared before anything deeper; after that each child's subtree is searched
// in full before the next one, front child first. With duplicate ids the first match in that order
// wins. A child marked dead is still found until it is purged.
CBaseWidget::WidgetPtr CBaseWidget::GetWidget(const Id& id, bool recursive) const
{
    for (const auto& c : m_widgets)
        if (c->GetId() == id)
            return c;
    if (recursive) {
        for (const auto& c : m_widgets)
            if (auto found = c->GetWidget(id, true))
                return found;
    }
    return nullptr;
}

void CBaseWidget::LayChildWidgetInFront(CWidget& child, const CWidget& other)
{
    if (&child == &other)
        return;
    auto childIt = m_widgets.end();
    auto otherIt = m_widgets.end();
    for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it) {
        if (it->get() == &child)
            childIt = it;
        if (it->get() == &other)
            otherIt = it;
    }
    if (childIt == m_widgets.end() || otherIt == m_widgets.end())
        return;
    // Sharing the other's layer lets the new order survive the sort in Update, which would
    // otherwise move the child back.
    child.m_layer = other.m_layer;
    // Moves the list node itself, so neither the listing count nor the parent changes.
    m_widgets.splice(otherIt, m_widgets, childIt);
}

void CBaseWidget::AddEffect(const EffectPtr& effect)
{
    if (!effect)
        return;
    m_effects.push_back(effect);
    effect->InitWidget(*this);
}

void CBaseWidget::RemoveAllEffects() { m_effects.clear(); }

// The order matters: dead children and effects go first so that they get no further update, then
// effects, children and the widget's own step run, and sorting comes last. An effect that dies
// during this pass stays listed until the next one.
void CBaseWidget::Update()
{
    PurgeDeadWidgets();
    m_effects.remove_if([](const EffectPtr& e) { return e->IsDead(); });
    // Runs over a copy, since an effect may add or clear effects on this widget while it works.
    for (const auto& effect : std::vector<EffectPtr>(m_effects.begin(), m_effects.end()))
        effect->UpdateWidget(*this);
    for (const auto& child : Snapshot(m_widgets))
        child->Update();
    // Disabling stops only the widget's own step; its effects and children have been updated
    // already.
    if (!HasAnyFlag(FlagDisabled))
        DoUpdate();
    // Waits until the pass is over, so that several layer changes cost one sort. The list's sort
    // is stable: children of equal layer keep their order.
    if (m_needSort) {
        m_widgets.sort([](const WidgetPtr& a, const WidgetPtr& b) { return a->m_layer > b->m_layer; });
        m_needSort = false;
    }
}

namespace {

// Windows open on the screen, and a place counts from the window's corner: one at or past the screen's far edge
// hides the widget whatever its size. Every widget of every window passes here: the text is made only for one that
// is reported.
void ReportOffScreen(const core::CSettingsGroup& group, const CBaseWidget::FloatVector& offset)
{
    const CBaseWidget::IntVector screen = CWindow::GetDesignResolution();
    const auto report = [&](const core::CSettingsKey& key, const char* edge) {
        // Without the key in this group the offset was not set here, and there is no written value
        // to report.
        if (!group.IsValue(key))
            return;
        core::ReportValue(group, key.c_str(), group.GetValue(key),
                          std::string("places it past the screen's ") + edge + " edge (" + std::to_string(screen.X) +
                              "x" + std::to_string(screen.Y) + "): it is not seen");
    };
    if (offset.X >= float(screen.X))
        report(keys::X, "right");
    if (offset.Y >= float(screen.Y))
        report(keys::Y, "bottom");
}

} // namespace

void CBaseWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    // A group without an id leaves the one given to the constructor.
    if (const std::string& id = group.GetValue(keys::Id); !id.empty())
        m_id.Assign(id);
    // Becomes true when at least one coordinate is read as a number, even one that had to be
    // pinned. The read stands left of the ||, so Y is still read when X has already set the flag.
    m_placedByXml = false;
    if (group.IsValue(keys::X)) // most widgets of a screen are placed by their layout
        m_placedByXml = ReadGuiCoordinate(group, keys::X, m_offset.X) || m_placedByXml;
    if (group.IsValue(keys::Y))
        m_placedByXml = ReadGuiCoordinate(group, keys::Y, m_offset.Y) || m_placedByXml;
    ReportOffScreen(group, m_offset);
    if (group.IsValue(keys::Color))
        m_color = core::GetSettingColor(group, keys::Color.c_str());
    // A new tree each time: the widgets declared in the layout are created, loaded and added as children.
    m_layoutBox.Reset();
    // Set whether or not the group declares any boxes, so UpdateLayout works on each loaded widget
    // until RemoveAllWidgets clears the flag.
    m_hasLayout = true;
    m_layoutBox.Parse(group, templates, this);
    const std::string& toolTip = group.GetValue(keys::ToolTipText);
    if (!toolTip.empty())
        AddToolTip(misc::ToWide(toolTip));
}

// The tooltip is a child laid over the whole widget. It copies the size as it is now, so the size
// should be set before this call; a later SetSize reaches it only as a parent's resize.
void CBaseWidget::AddToolTip(const std::u16string& text)
{
    boost::intrusive_ptr<CToolTipHelperWidget> helper(new CToolTipHelperWidget());
    helper->SetText(text);
    helper->SetOffset(0, 0);
    helper->SetSize(m_size.X, m_size.Y);
    AddWidget(helper);
}

void CBaseWidget::UpdateLayout()
{
    if (!m_hasLayout)
        return;
    m_layoutBox.FitToContent();
    m_layoutBox.PlaceChildren(0, 0, true);
}

// Places the boxes again without fitting them to their content, for when sizes are to stay as they
// are.
void CBaseWidget::UpdateLayoutOffsets()
{
    if (m_hasLayout)
        m_layoutBox.PlaceChildren(0, 0, true);
}

// --- input --------------------------------------------------------------------------------------------------

template <class Deliver>
void CBaseWidget::BroadcastKey(uint32_t bit, Deliver deliver)
{
    // The flags are tested as each child's turn comes, so one that an earlier handler disabled or
    // removed in this same pass is skipped.
    for (const auto& child : Snapshot(m_widgets)) {
        if (!IsOff(*child) && (child->GetChildrenBroadcastMask() & bit))
            deliver(*child);
    }
}

// Passes the key on and never claims it: what the children return is ignored, and the answer is
// false whoever reacted. The true handed on tells them it came as a broadcast.
bool CBaseWidget::OnChar(uint16_t character, int keyboardState, uint32_t keyData, bool)
{
    BroadcastKey(CWidget::BroadcastOnChar, [&](CWidget& c) { c.OnChar(character, keyboardState, keyData, true); });
    return false;
}

bool CBaseWidget::OnKeyDown(int key, int keyboardState, uint32_t keyData, bool)
{
    BroadcastKey(CWidget::BroadcastOnKeyDown, [&](CWidget& c) { c.OnKeyDown(key, keyboardState, keyData, true); });
    return false;
}

bool CBaseWidget::OnKeyUp(int key, int keyboardState, uint32_t keyData, bool)
{
    BroadcastKey(CWidget::BroadcastOnKeyUp, [&](CWidget& c) { c.OnKeyUp(key, keyboardState, keyData, true); });
    return false;
}

template <class Deliver, class Route>
bool CBaseWidget::RouteMouse(const IntVector& pos, bool broadcast, uint32_t bit, Deliver deliver, Route route)
{
    // Without broadcast the children under the point are asked from front to back, and the first
    // to handle the event ends the search; one that declines lets the next behind it try. With
    // broadcast there is no hit test and no early end: each child whose mask asks gets the event,
    // and the answers are combined, so true means at least one handled it.
    bool handled = false;
    for (const auto& child : Snapshot(m_widgets)) {
        if (!broadcast) {
            const IntVector local = child->AdaptPos(pos);
            if (IsOff(*child) || !child->IsContains(local))
                continue;
            if (deliver(*child, local, false))
                return true;
            continue;
        }
        if (IsOff(*child) || !(child->GetChildrenBroadcastMask() & bit))
            continue;
        const IntVector local = child->AdaptPos(pos);
        // A child that did not ask for the event itself only passes it on to its own children.
        if (child->GetBroadcastMask() & bit)
            handled |= deliver(*child, local, true);
        else
            handled |= route(*child, local);
    }
    return handled;
}

bool CBaseWidget::RouteOnMouseMove(const IntVector& pos, int state, bool broadcast)
{
    // The second lambda serves only the broadcast branch, which is why it passes true on. The
    // routes below are built the same way.
    return RouteMouse(
        pos, broadcast, CWidget::BroadcastOnMouseMove,
        [&](CWidget& c, const IntVector& p, bool b) { return c.OnMouseMove(p, state, b); },
        [&](CWidget& c, const IntVector& p) { return c.RouteOnMouseMove(p, state, true); });
}

bool CBaseWidget::RouteOnMouseDown(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    return RouteMouse(
        pos, broadcast, CWidget::BroadcastOnMouseDown,
        [&](CWidget& c, const IntVector& p, bool b) { return c.OnMouseDown(p, button, state, b); },
        [&](CWidget& c, const IntVector& p) { return c.RouteOnMouseDown(p, button, state, true); });
}

bool CBaseWidget::RouteOnMouseUp(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    return RouteMouse(
        pos, broadcast, CWidget::BroadcastOnMouseUp,
        [&](CWidget& c, const IntVector& p, bool b) { return c.OnMouseUp(p, button, state, b); },
        [&](CWidget& c, const IntVector& p) { return c.RouteOnMouseUp(p, button, state, true); });
}

bool CBaseWidget::RouteOnDoubleClick(const IntVector& pos, int state, bool broadcast)
{
    return RouteMouse(
        pos, broadcast, CWidget::BroadcastOnDoubleClick,
        [&](CWidget& c, const IntVector& p, bool b) { return c.OnDoubleClick(p, state, b); },
        [&](CWidget& c, const IntVector& p) { return c.RouteOnDoubleClick(p, state, true); });
}

bool CBaseWidget::RouteOnMouseWheel(const IntVector& pos, int steps, int state, bool broadcast)
{
    return RouteMouse(
        pos, broadcast, CWidget::BroadcastOnMouseWheel,
        [&](CWidget& c, const IntVector& p, bool b) { return c.OnMouseWheel(p, steps, state, b); },
        [&](CWidget& c, const IntVector& p) { return c.RouteOnMouseWheel(p, steps, state, true); });
}

// The default handler just routes to the children. A widget with behaviour of its own overrides
// this one; a broadcast it did not ask for goes straight to RouteOnMouseMove and passes by the
// override.
bool CBaseWidget::OnMouseMove(const IntVector& pos, int state, bool broadcast)
{
    return RouteOnMouseMove(pos, state, broadcast);
}

bool CBaseWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    return RouteOnMouseDown(pos, button, state, broadcast);
}

bool CBaseWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    return RouteOnMouseUp(pos, button, state, broadcast);
}

bool CBaseWidget::OnDoubleClick(const IntVector& pos, int state, bool broadcast)
{
    return RouteOnDoubleClick(pos, state, broadcast);
}

bool CBaseWidget::OnMouseWheel(const IntVector& pos, int steps, int state, bool broadcast)
{
    return RouteOnMouseWheel(pos, steps, state, broadcast);
}

// --- settings -----------------------------------------------------------------------------------------------

namespace {

// The two overloads let ReadBounded report either kind of key from one template.
const char* KeyText(const char* key) { return key; }
const char* KeyText(const core::CSettingsKey& key) { return key.c_str(); }

// A bound as a maker writes it: whole numbers in full (2147483520, not 2.14748352e+09).
std::string BoundText(float value)
{
    // Whole numbers below 1e15 take at most 15 digits and a sign, so the buffer has room to spare.
    char text[48];
    if (std::fabs(value) < 1e15f && value == std::trunc(value))
        std::snprintf(text, sizeof text, "%.0f", double(value));
    else
        std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// False means nothing readable was there, and out is untouched. A number outside the bounds still
// returns true: it is reported and replaced by the nearer bound.
template <class Key>
bool ReadBounded(const core::CSettingsGroup& group, const Key& key, float& out, float low, float high)
{
    // What a value that is not a number leaves is the caller's own: its report names it.
    float value = out;
    if (!group.ReadValue(key, value))
        return false;
    if (!(value >= low && value <= high)) { // NaN fails both
        // Values above go to high and the rest to low, NaN among them. For a length, 2000000
        // becomes 1000000 and -5 becomes 0.
        value = value > high ? high : low;
        core::ReportUnreadableValue(group, KeyText(key), group.GetValue(key),
                                    "within " + BoundText(low) + ".." + BoundText(high), BoundText(value));
    }
    out = value;
    return true;
}

// Well below 2^24, so each whole coordinate in this range is exact in a float and fits an int.
constexpr float MaxGuiCoordinate = 1e6f;

} // namespace

bool ReadGuiCoordinate(const core::CSettingsGroup& group, const char* key, float& out)
{
    return ReadBounded(group, key, out, -MaxGuiCoordinate, MaxGuiCoordinate);
}

bool ReadGuiLength(const core::CSettingsGroup& group, const char* key, float& out)
{
    return ReadBounded(group, key, out, 0, MaxGuiCoordinate);
}

bool ReadGuiCoordinate(const core::CSettingsGroup& group, const core::CSettingsKey& key, float& out)
{
    return ReadBounded(group, key, out, -MaxGuiCoordinate, MaxGuiCoordinate);
}

bool ReadGuiLength(const core::CSettingsGroup& group, const core::CSettingsKey& key, float& out)
{
    return ReadBounded(group, key, out, 0, MaxGuiCoordinate);
}

bool ReadMilliseconds(const core::CSettingsGroup& group, const char* key, float& out)
{
    // A time runs forward: a fade of less than 0 ms is none.
    return ReadBounded(group, key, out, 0, MaxMilliseconds);
}

// The number passes through a float and its fraction is cut off, so 7.9 gives 7. With high at
// 2147483647 the float bound is 2147483648, which the clamp in double brings back into range
// before the cast. On false, out keeps its value.
bool ReadBoundedInt(const core::CSettingsGroup& group, const char* key, int& out, int low, int high)
{
    float value = float(out);
    if (!ReadBounded(group, key, value, float(low), float(high)))
        return false;
    // The float of a bound may lie just outside the int range.
    out = int(std::clamp(double(value), double(low), double(high)));
    return true;
}

Insets<float> ReadInsets(const core::CSettingsGroup& group)
{
    Insets<float> insets;
    ReadInsets(group, insets);
    return insets;
}

// Each side is read by itself, so a side the group does not name keeps what the caller put there.
void ReadInsets(const core::CSettingsGroup& group, Insets<float>& insets)
{
    group.ReadValue(keys::Left, insets.Left);
    group.ReadValue(keys::Top, insets.Top);
    group.ReadValue(keys::Right, insets.Right);
    group.ReadValue(keys::Bottom, insets.Bottom);
}

bool ReadTileStep(const core::CSettingsGroup& group, const char* key, int& out)
{
    int value = out;
    if (!group.ReadValue(key, value))
        return false;
    // A step outside the range turns into 0, not into the nearest bound as in ReadBounded, and the
    // method still returns true.
    if (value < 0 || value > MaxTileStep) {
        core::ReportUnreadableValue(group, key, group.GetValue(key), "within 0.." + std::to_string(MaxTileStep),
                                    "0 (no tiling step)");
        value = 0;
    }
    out = value;
    return true;
}

// Enlarges each size until the part between the two border thirds of the texture holds a whole
// number of steps. For a texture 30 wide, a step of 8 and a width of 50, the borders take 20 and
// leave 30, which grows to 32, so the width becomes 52. Returns true if either size changed.
bool SnapToTileStep(const misc::Vector<int>& textureSize, int stepX, int stepY, float& width, float& height)
{
    float* sizes[2] = {&width, &height};
    const int64_t borders[2] = {2 * (textureSize.X / 3), 2 * (textureSize.Y / 3)};
    const int64_t steps[2] = {stepX, stepY};
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
        const float size = *sizes[axis];
        // A step of 0 means no tiling on this axis, and it would also divide by zero below.
        // Infinite and NaN sizes are left as they are.
        if (steps[axis] <= 0 || !std::isfinite(size))
            continue;
        // In 64 bits: sizes beyond the int range and steps beyond the floats' exact integers still round.
        int64_t inner = int64_t(std::clamp(double(size), -1e15, 1e15)) - borders[axis];
        if (inner % steps[axis] == 0)
            continue;
        // Reached only when there is a remainder, so adding one step to the quotient rounds up: 30
        // / 8 is 3, and 4 steps make 32.
        inner = (inner / steps[axis] + 1) * steps[axis];
        *sizes[axis] = float(inner + borders[axis]);
        changed = true;
    }
    return changed;
}

} // namespace kx::gui
