/*
 * Builds the time line from its layout, keeps bars, labels and scale in step with the two scrolls,
 * and routes child notifications. Load must find its panels before bars can be added, because it
 * creates the containers and scrolls that the later calls work on. After a bar is added or removed
 * the rows are resized, then the vertical scroll is reset, then the rows are placed, since placing
 * divides by the maximum the scroll has just been given. Key point events arrive in OnChildAction,
 * which builds a group around a Ctrl-pressed key point or makes that group follow its leader.
 * Presses that the base class does not handle start a drag of the whole widget.
 */
#include "gui/editor/TimeLineWidget.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/text/FontManager.h"
#include "gui/editor/AnimationBarWidget.h"
#include "gui/editor/AnimationWidget.h"
#include "gui/editor/KeyPointWidget.h"
#include "gui/editor/ScaleBarWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "script/bind/ObjectClass.h"

#include <algorithm>

namespace kx::gui {

namespace {

constexpr char kNotABar[] = "CTimeLineWidget.OnChildAction: the sender \"animation_bar\"";
constexpr int HiddenOrDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
constexpr unsigned AllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

// The scroll starts with four empty images; Load then passes it its own child group of the layout.
boost::intrusive_ptr<CScrollWidget> MakeScroll()
{
    const graphics::CImage none(static_cast<graphics::CTexture*>(nullptr));
    return boost::intrusive_ptr<CScrollWidget>(new CScrollWidget(none, none, none, none, true, "", 0, 0));
}

void ReadImageName(const core::CSettingsGroup& group, const char* key, CTimeLineWidget::ImageName& out)
{
    group.GetStringValue(key, out);
}

} // namespace

CTimeLineWidget::CTimeLineWidget() : CTimeLineWidget(Id(), 0, 10, 5.0f) {}

// The mask asks for moves and releases as broadcasts, the only form in which OnMouseMove and
// OnMouseUp act on a drag.
CTimeLineWidget::CTimeLineWidget(const Id& id, int totalFrames, int framesPerSecond, float frameStep)
    : CWidget(id, 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_totalFrames(totalFrames),
      m_framesPerSecond(framesPerSecond), m_frameStep(frameStep)
{
}

// Defined here because the header only declares the types its smart pointers hold, and destroying
// them needs the full types.
CTimeLineWidget::~CTimeLineWidget() = default;

// --- mappings -----------------------------------------------------------------------------------------------

int CTimeLineWidget::FrameToTime(int frame) const { return (1000 / std::max(1, m_framesPerSecond)) * frame; }

// The product is taken in 64 bits, as a large time multiplied by the frame rate would overflow an
// int. The division drops the remainder: at 10 frames a second, 250 ms gives 2500 / 1000 = 2.
int CTimeLineWidget::TimeToFrame(int ms) const { return int(int64_t(ms) * m_framesPerSecond / 1000); }

// The inverse of GetPosByFrame. With a step of 5 and an offset of 20, x = 70 gives frame 10, while
// x = 10, left of frame 0, gives -2, so callers must expect negative frames.
int CTimeLineWidget::GetFrameByPos(float x) const
{
    // The step comes from the layout or the constructor; zero would divide by zero and a negative
    // one would mirror the axis.
    if (m_frameStep <= 0)
        return 0;
    // Far outside any screen the int conversion would overflow; NaN passes the clamp and gives frame 0.
    return misc::SaturateTo<int>(std::clamp((x - m_scaleOffset) / m_frameStep, -1e9f, 1e9f));
}

// The frame is stored as given, without a range check, and before the parent is told, so a parent
// that asks for the current frame in its handler reads the new one.
void CTimeLineWidget::SetCurrentFrame(int frame, bool notify)
{
    m_currentFrame = frame;
    if (notify)
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("value_changed", this);
}

CTimeLineWidget::ImageName CTimeLineWidget::GetItemImage(const char* kind) const
{
    // A lookup with find adds no entry for an unknown kind, which operator[] would do and which a
    // const method could not.
    const auto it = m_itemImages.find(kind);
    return it == m_itemImages.end() ? ImageName() : it->second;
}

CScrollWidget* CTimeLineWidget::GetScroll(bool vertical) const
{
    return vertical ? m_verticalScroll.get() : m_horizontalScroll.get();
}

// Does nothing until Load has made the scrolls; GetScrollValue reports 0 in that state.
void CTimeLineWidget::SetScrollValue(bool vertical, float value)
{
    if (CScrollWidget* scroll = GetScroll(vertical))
        scroll->SetValue(value);
}

float CTimeLineWidget::GetScrollValue(bool vertical) const
{
    const CScrollWidget* scroll = GetScroll(vertical);
    return scroll ? scroll->GetValue() : 0.0f;
}

// --- loading ------------------------------------------------------------------------------------------------

void CTimeLineWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    int length = 0;
    group.ReadValue("length", length);
    ReadGuiLength(group, "step_line", m_frameStep);
    // Above a frame per millisecond frame times would all be 0.
    ReadBoundedInt(group, "frames_per_second", m_framesPerSecond, 0, MaxFramesPerSecond);
    group.ReadValue("scale_offset", m_scaleOffset);
    group.ReadValue("draggable", m_draggable);
    // A rate of 0 would leave the time line without frames whatever its length, so 20 takes its
    // place.
    if (m_framesPerSecond == 0)
        m_framesPerSecond = 20;
    // The length is in seconds. Multiplying in 64 bits lets the clamp and the comparison below see
    // an overflow: 3,000,000 s at 1000 frames a second is 3,000,000,000, which is cut to
    // 2,147,483,647 and logged.
    const int64_t frames = int64_t(length) * m_framesPerSecond;
    m_totalFrames = int(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX));
    if (m_totalFrames != frames)
        KX_LOG("gui", diag::LogWarning, "time line length %d s at %d frames per second is out of range: %d frames",
               length, m_framesPerSecond, m_totalFrames);

    m_font = group.IsValue("font") ? core::CFontManager::Instance().GetItem(group.GetValue("font").c_str()) : nullptr;
    // Emptied first so that a kind missing from this layout does not keep the image of an earlier
    // load.
    m_itemImages.clear();
    static const std::pair<const char*, const char*> kinds[] = {{"keypoint_image", "keypoint"},
                                                                {"anim_image_normal", "anim_normal"},
                                                                {"anim_image_assigned", "anim_assigned"},
                                                                {"anim_bar_image", "anim_bar"}};
    for (const auto& [key, kind] : kinds)
        if (group.IsValue(key))
            ReadImageName(group, key, m_itemImages[kind]);

    // Added before the base class Load so that it precedes the children added there. Its size is
    // set afterwards, once m_size has been read.
    boost::intrusive_ptr<CImageWidget> back(new CImageWidget(Id(group.GetValue("back_image")), Id(), 0, 0));
    back->SetAnchors(AllAnchors);
    graphics::CImage& backImage = back->GetImage();
    backImage.SetFlags(backImage.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    AddWidget(back);

    CWidget::Load(group, templates);

    const float w = m_size.X, h = m_size.Y;
    back->SetSize(w, h);
    const WidgetPtr close = GetWidget("button_close");
    const WidgetPtr labels = GetWidget("panel_labels", true);
    const WidgetPtr main = GetWidget("panel_main", true);
    const WidgetPtr scale = GetWidget("panel_scale", true);
    const WidgetPtr animations = GetWidget("panel_animations", true);
    // Optional, unlike the five widgets checked below: without it new bars get a height of 0.
    m_panelAnimationBar = GetWidget("panel_animation_bar", true);
    if (!close || !labels || !main || !scale || !animations) {
        // Without its layout the widget stays inert: no bars can be added.
        KX_LOG("gui", diag::LogError,
               "time line \"%s\": the layout needs \"button_close\", \"panel_labels\", \"panel_main\", "
               "\"panel_scale\" and \"panel_animations\"",
               GetId().c_str());
        return;
    }
    close->SetOffset(w - close->GetSize().X, 0);

    m_verticalScroll = MakeScroll();
    m_verticalScroll->Load(group.GetChild("vertical_scroll"), templates);
    m_verticalScroll->SetOffset(w - m_verticalScroll->GetSize().X, scale->GetSize().Y);
    m_verticalScroll->SetMouseWheelK(0);
    AddWidget(m_verticalScroll);

    // The main panel ends at the close button or the vertical scroll, whichever starts further
    // left. In a width of 800, a button 20 wide and a scroll 16 wide start at 780 and 784, so the
    // panel ends at 780.
    const float right = std::min(close->GetOffset().X, m_verticalScroll->GetOffset().X);
    main->SetSize(right - main->GetOffset().X, h);
    main->RemFlags(HiddenOrDisabled);
    main->AddFlags(FlagClipDraw);
    scale->SetSize(main->GetSize().X - scale->GetOffset().X, scale->GetSize().Y);

    m_horizontalScroll = MakeScroll();
    m_horizontalScroll->Load(group.GetChild("horizontal_scroll"), templates);
    // The scroll is a child of the time line while the scale's offset counts from the main panel,
    // so both offsets are added to line the scroll up with the scale.
    m_horizontalScroll->SetOffset(main->GetOffset().X + scale->GetOffset().X, h - m_horizontalScroll->GetSize().Y);
    m_horizontalScroll->SetSize(scale->GetSize().X, m_horizontalScroll->GetSize().Y);
    m_horizontalScroll->SetMouseWheelK(0);
    AddWidget(m_horizontalScroll);
    // The main panel gives up the scroll's height only now, when that height is known, and the
    // sizes below depend on the result. With a height of 300, a scroll 16 high and a scale 30
    // high, the main panel becomes 284 and both the vertical scroll and the animations panel 254.
    main->SetSize(main->GetSize().X, main->GetSize().Y - m_horizontalScroll->GetSize().Y);
    m_verticalScroll->SetSize(m_verticalScroll->GetSize().X, main->GetSize().Y - scale->GetSize().Y);

    animations->SetOffset(0, scale->GetSize().Y);
    animations->SetSize(main->GetSize().X, main->GetSize().Y - animations->GetOffset().Y);

    m_scaleBar.reset(new CScaleBarWidget(this, Id(group.GetValue("scale_bar_image"))));
    m_scaleBar->SetSize(scale->GetSize().X, scale->GetSize().Y);
    m_scaleBar->RemFlags(HiddenOrDisabled);
    m_scaleBar->Load(group, templates);
    scale->AddWidget(m_scaleBar);
    // Presses reach the scale bar only through an enabled panel, whatever type the layout gave it.
    scale->RemFlags(HiddenOrDisabled);

    animations->RemFlags(HiddenOrDisabled);
    animations->AddFlags(FlagClipDraw);
    m_panelAnimations = animations;
    m_scalePanel = scale;
    // Bars sit in this container rather than directly in the panel, so scrolling moves one widget
    // while the panel stays put and clips.
    m_barsContainer.reset(new CWidget("", 0, 0));
    m_barsContainer->RemFlags(HiddenOrDisabled);
    animations->AddWidget(m_barsContainer);

    // The same top and height as the animations panel, so that a label lines up with its bar when
    // both containers get the same vertical shift.
    labels->SetOffset(0, animations->GetOffset().Y);
    labels->SetSize(main->GetOffset().X, animations->GetSize().Y);
    labels->RemFlags(HiddenOrDisabled);
    labels->AddFlags(FlagClipDraw);
    m_labelsContainer.reset(new CWidget("", 0, 0));
    m_labelsContainer->SetSize(main->GetOffset().X, 0);
    labels->AddWidget(m_labelsContainer);

    // The order matters: the scrolls get their maxima from the content size first, and the last
    // two calls turn scroll values into offsets using those maxima.
    ResizeBars();
    UpdateVerticalScroll();
    SetupHorizontalScroll();
    UpdateScaleBar();
    ApplyScroll();
}

// --- layout of the content -----------------------------------------------------------------------------------

float CTimeLineWidget::ContentWidth() const { return float(m_totalFrames) * m_frameStep + m_scaleOffset; }

// Takes the first bar's height for all of them, as AddAnimationBar reads each height from one
// layout panel. Four bars of 24 pixels give 96; no bars give 0.
float CTimeLineWidget::ContentHeight() const
{
    return m_bars.empty() ? 0.0f : float(m_bars.size()) * m_bars.front().first->GetSize().Y;
}

void CTimeLineWidget::ResizeBars()
{
    if (!m_barsContainer)
        return;
    const float wc = ContentWidth(), hc = ContentHeight();
    m_barsContainer->SetSize(wc, hc);
    m_labelsContainer->SetSize(m_labelsContainer->GetSize().X, hc);
    // Bars span the whole content width, not the visible part. Labels keep their column's width
    // and take the height of their bar, so rows match.
    for (const auto& [bar, label] : m_bars) {
        bar->SetSize(wc, bar->GetSize().Y);
        label->SetSize(m_labelsContainer->GetSize().X, bar->GetSize().Y);
    }
}

void CTimeLineWidget::UpdateVerticalScroll()
{
    if (!m_verticalScroll)
        return;
    // One press of a scroll button moves by one row.
    if (!m_bars.empty())
        m_verticalScroll->SetButtonValue(m_bars.front().first->GetSize().Y);
    // This scroll counts in pixels, unlike the horizontal one. Its value returns to 0, so adding
    // or removing a bar brings the rows back to the top.
    m_verticalScroll->SetMaxValue(ContentHeight());
    m_verticalScroll->SetValue(0);
    if (m_panelAnimations)
        m_verticalScroll->SetPageSize(m_panelAnimations->GetSize().Y);
}

void CTimeLineWidget::SetupHorizontalScroll()
{
    if (!m_horizontalScroll || m_frameStep <= 0)
        return;
    // This scroll counts in frames, so the margin before frame 0 is converted as well. With 200
    // frames, an offset of 20 and a step of 5 the maximum is 200 + 4 = 204, a button press moves
    // 10.2 frames, and a scale panel 400 pixels wide makes a page of 80 frames.
    const float max = float(m_totalFrames) + m_scaleOffset / m_frameStep;
    m_horizontalScroll->SetMaxValue(max);
    m_horizontalScroll->SetButtonValue(max / 20);
    m_horizontalScroll->SetValue(0);
    m_horizontalScroll->SetPageSize(m_scalePanel->GetSize().X / m_frameStep);
}

namespace {

// Converts a scroll value to a pixel offset through its share of the maximum, so it serves both
// the scroll in frames and the one in pixels. A content width of 1020 with value 51 of 204 gives
// -1020 * 51 / 204 = -255. A missing scroll or a maximum of 0, as with no bars, gives 0 instead of
// a division by zero.
float ScrollShift(float content, const CScrollWidget* scroll)
{
    const float max = scroll ? scroll->GetMaxValue() : 0.0f;
    return max == 0 ? 0.0f : -content * scroll->GetValue() / max;
}

} // namespace

void CTimeLineWidget::UpdateScaleBar()
{
    if (!m_scaleBar)
        return;
    const float wc = ContentWidth();
    m_scaleBar->SetSize(wc, m_scaleBar->GetSize().Y);
    // The same shift that ApplyScroll gives the bars, so the scale's marks stay above their
    // frames.
    m_scaleBar->SetOffset(ScrollShift(wc, m_horizontalScroll.get()), m_scaleBar->GetOffset().Y);
}

void CTimeLineWidget::ApplyScroll()
{
    if (!m_verticalScroll || !m_barsContainer)
        return;
    const float x = ScrollShift(ContentWidth(), m_horizontalScroll.get());
    const float y = ScrollShift(ContentHeight(), m_verticalScroll.get());
    // The scale bar lies inside the scale panel but the bars do not, so the panel's x is added
    // here to keep frames aligned between the two.
    m_barsContainer->SetOffset(x + m_scalePanel->GetOffset().X, y);
    m_labelsContainer->SetOffset(0, y);
    // Rows are stacked in list order from 0, which closes the gap a removed bar leaves.
    float rowY = 0;
    for (const auto& [bar, label] : m_bars) {
        bar->SetOffset(bar->GetOffset().X, rowY);
        label->SetOffset(label->GetOffset().X, rowY);
        rowY += bar->GetSize().Y;
    }
}

// --- bars ---------------------------------------------------------------------------------------------------

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::AddAnimationBar(const std::u16string& name, int userData)
{
    if (!m_barsContainer)
        return nullptr;
    const float height = m_panelAnimationBar ? m_panelAnimationBar->GetSize().Y : 0.0f;
    BarPtr bar(new CAnimationBarWidget(this, GetItemImage("anim_bar"), userData));
    // The width is a placeholder; ResizeBars sets the content width below.
    bar->SetSize(0, height);
    bar->RemFlags(HiddenOrDisabled);
    m_barsContainer->AddWidget(bar);
    LabelPtr label(new CLabelWidget(m_font, name, Id(), 0, 0));
    label->SetJustifications(JustifyCenterH, JustifyCenterV);
    m_labelsContainer->AddWidget(label);
    // The pair must be in the list before the next three calls, which size, count and place rows
    // from it.
    m_bars.emplace_back(bar, label);
    ResizeBars();
    UpdateVerticalScroll();
    ApplyScroll();
    // The caller gets a plain pointer without ownership; the list and the container hold the
    // references.
    return bar.get();
}

// Ids are not checked for duplicates when bars are added, so with equal user data the earliest
// added bar is found.
CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int userData) const
{
    for (const auto& entry : m_bars)
        if (entry.first->GetUserData() == userData)
            return entry.first.get();
    return nullptr;
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::GetSelectedKeyPoint() const
{
    // The first bar with a selection wins; OnKeyPointSelected clears the other bars so that one
    // selection remains.
    for (const auto& entry : m_bars)
        if (CKeyPointWidget* key = entry.first->GetSelectedKeyPoint())
            return key;
    return nullptr;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::GetSelectedAnimation() const
{
    for (const auto& entry : m_bars)
        if (CAnimationWidget* span = entry.first->GetSelectedAnimation())
            return span;
    return nullptr;
}

bool CTimeLineWidget::RemoveAnimationBar(CAnimationBarWidget& bar)
{
    const auto at = std::find_if(m_bars.begin(), m_bars.end(), [&](const auto& e) { return e.first.get() == &bar; });
    if (at == m_bars.end())
        return false;
    // The group must not keep pointers into a bar that is gone.
    if (m_groupBar == &bar || m_group.count(&bar))
        ClearGroup();
    // The list entry keeps the bar and label alive while the containers let go of them. The erase
    // may then destroy the bar, so the parameter must not be used after it.
    m_barsContainer->RemoveWidget(at->first.get());
    m_labelsContainer->RemoveWidget(at->second.get());
    m_bars.erase(at);
    ResizeBars();
    UpdateVerticalScroll();
    ApplyScroll();
    return true;
}

void CTimeLineWidget::Clear()
{
    // The group holds plain pointers to bars and key points, so it has to go before they are
    // released.
    ClearGroup();
    for (const auto& [bar, label] : m_bars) {
        bar->Clear();
        m_barsContainer->RemoveWidget(bar.get());
        m_labelsContainer->RemoveWidget(label.get());
    }
    m_bars.clear();
    UpdateVerticalScroll();
}

// The three fields describe one group and are reset together. A null leader is what tells
// OnChildAction that there is no group.
void CTimeLineWidget::ClearGroup()
{
    m_group.clear();
    m_groupBar = nullptr;
    m_groupKeyPoint = nullptr;
}

void CTimeLineWidget::ForgetKeyPoint(const CKeyPointWidget* keyPoint)
{
    // Followers' distances are measured from the leader, so losing it ends the whole group,
    // whereas losing a follower just shortens its bar's list.
    if (m_groupKeyPoint == keyPoint) {
        ClearGroup();
        return;
    }
    for (auto& [bar, members] : m_group)
        std::erase_if(members, [&](const auto& m) { return m.first == keyPoint; });
}

// --- notifications ------------------------------------------------------------------------------------------

void CTimeLineWidget::OnChildAction(const char* action, CWidget* sender)
{
    // A null action could not become a string_view, and the sender is dereferenced below.
    if (!sender || !action)
        return;
    const std::string_view what(action);
    CBaseWidget* parent = GetParentWidget();
    if (what == "key_point_selected" || what == "animation_selected") {
        // A script may send these with any widget of that id: one of another class is refused, not read as a bar.
        if (sender->GetId().view() == "animation_bar") {
            auto* bar = kxbind::ScriptObjectAs<CAnimationBarWidget>(sender, kNotABar);
            if (!bar)
                return;
            // Done before the parent is told, so the parent finds the other bars deselected, the
            // current frame moved and any group already built.
            OnKeyPointSelected(*bar, what == "key_point_selected");
        }
        if (parent)
            parent->OnChildAction(action, sender);
    } else if (what == "key_point_changed") {
        // The comparison also stops recursion. FollowGroup deselects the leader before moving the
        // followers, so the changes they report fail this test and go straight to the parent.
        if (m_groupKeyPoint && m_groupKeyPoint == GetSelectedKeyPoint())
            FollowGroup();
        if (parent)
            parent->OnChildAction(action, sender);
    } else if (what == "key_point_changing_ended") {
        if (parent)
            parent->OnChildAction(action, sender);
    } else if (what == "value_changed") {
        // Horizontal scrolling moves the scale and the bars, vertical scrolling only the rows. A
        // value change from another sender ends here and is not passed on.
        if (sender == m_horizontalScroll.get()) {
            UpdateScaleBar();
            ApplyScroll();
        } else if (sender == m_verticalScroll.get()) {
            ApplyScroll();
        }
    } else if (what == "pressed" && sender->GetId().view() == "button_close") {
        if (parent)
            parent->OnChildAction("timeline_close", this);
    }
}

void CTimeLineWidget::OnKeyPointSelected(CAnimationBarWidget& sender, bool keyPoint)
{
    for (const auto& entry : m_bars)
        if (entry.first.get() != &sender)
            entry.first->ClearSelection();
    // Selecting a span leaves an existing group in place; selecting a key point always ends it,
    // and a new one needs Ctrl.
    if (!keyPoint)
        return;
    ClearGroup();
    CKeyPointWidget* clicked = sender.GetSelectedKeyPoint();
    if (!clicked)
        return;
    SetCurrentFrame(clicked->GetFrame(), true);
    if (clicked->GetPressModifiers() & ControlPressed)
        BuildGroup(sender, *clicked);
}

// Collects the key points that move with the clicked one, each with its distance in frames, and
// finds how far left they can go. With Alt it looks at all bars, otherwise at the sender's alone.
// Say the clicked point is at 40 after one at 30, and another bar has points at 35 and 42: the
// first bar offers 10, the second stores 42 with distance 2 and offers 7, so the leader's lower
// limit becomes 40 - 7 = 33.
void CTimeLineWidget::BuildGroup(CAnimationBarWidget& sender, CKeyPointWidget& clicked)
{
    m_groupKeyPoint = &clicked;
    m_groupBar = &sender;
    const bool everyBar = clicked.GetPressModifiers() & AltPressed;
    const int base = clicked.GetFrame();
    int gap = 0;
    bool hasGap = false;
    const auto offer = [&](int g) {
        if (!hasGap || g < gap)
            gap = g, hasGap = true;
    };
    for (const auto& entry : m_bars) {
        CAnimationBarWidget* bar = entry.first.get();
        if (!everyBar && bar != &sender)
            continue;
        const CKeyPointWidget* previous = nullptr;
        bool reached = false;
        // The walk relies on the bar keeping its key points in frame order; otherwise the previous
        // one would not be the left neighbour.
        for (const auto& key : bar->GetKeyPoints()) {
            if (key.get() == &clicked) {
                reached = true;
                if (previous)
                    offer(base - previous->GetFrame());
            } else if (const int d = key->GetFrame() - base; d >= 0) {
                m_group[bar].emplace_back(key.get(), d);
                // Only the first moving point in a bar has a neighbour that stays put. Later ones
                // follow points that move by the same amount, so their gaps cannot close.
                if (!reached) {
                    reached = true;
                    if (previous)
                        offer(key->GetFrame() - previous->GetFrame());
                }
            }
            previous = key.get();
        }
    }
    // The clicked key point may not move left past where a follower would reach its predecessor.
    if (hasGap)
        sender.SelectKeyPoint(&clicked, true, base - gap, nullptr);
}

namespace {
// Compares addresses without dereferencing the key.
bool BarHolds(const CTimeLineWidget::CAnimationBarWidget& bar, const CTimeLineWidget::CKeyPointWidget* key)
{
    for (const auto& k : bar.GetKeyPoints())
        if (k.get() == key)
            return true;
    return false;
}
} // namespace

void CTimeLineWidget::FollowGroup()
{
    // Copies: the parent hears every move and may change the bars while the group follows.
    const BarPtr groupBar(m_groupBar);
    // A reference is held to the leader, and below to the bars and followers, because a handler in
    // the parent may drop the last other one.
    const boost::intrusive_ptr<CKeyPointWidget> leader(m_groupKeyPoint);
    // ForgetKeyPoint and ClearGroup may change m_group during the callbacks, which would
    // invalidate iterators into the original.
    const auto group = m_group;
    std::vector<BarPtr> keepBars;
    std::vector<boost::intrusive_ptr<CKeyPointWidget>> keepKeys;
    for (const auto& [bar, members] : group) {
        keepBars.emplace_back(bar);
        for (const auto& m : members)
            keepKeys.emplace_back(m.first);
    }
    // The leader is deselected in its bar and in itself, so that the followers' notifications are
    // not taken for moves of the leader.
    groupBar->SelectKeyPoint(nullptr, false, -1, nullptr);
    leader->SetSelected(false, false);
    for (const auto& [bar, members] : group) {
        for (const auto& [key, distance] : members) {
            // The parent hears each move and may remove a follower: a removed one is neither selected nor moved.
            if (!BarHolds(*bar, key))
                continue;
            bar->SelectKeyPoint(key, false, -1, nullptr);
            key->SetSelected(true, false);
            // The position comes from the stored distance and not from the last step, so no error
            // builds up: with the leader at 36, a follower at distance 2 goes to 38.
            key->SetFrame(leader->GetFrame() + distance, true);
            key->SetSelected(false, false);
        }
        bar->SelectKeyPoint(nullptr, false, -1, nullptr);
    }
    // The leader too: selected again only while its bar still holds it, or the bar would keep a freed one.
    if (!BarHolds(*groupBar, leader.get()))
        return;
    groupBar->SelectKeyPoint(leader.get(), false, -1, nullptr);
    leader->SetSelected(true, false);
}

// --- dragging the widget ------------------------------------------------------------------------------------

CBaseWidget::FloatVector CTimeLineWidget::ToParentSpace(const IntVector& pos) const
{
    // Mouse positions are relative to the widget, which itself moves during a drag. Rotating and
    // then adding the offset gives a point that does not depend on where the widget has got to.
    const FloatVector p = GetRotation().TransformPoint({float(pos.X), float(pos.Y)});
    return {p.X + m_offset.X, p.Y + m_offset.Y};
}

// The new offset is the starting one plus the mouse's travel in parent space. Without rotation, a
// press at local x 10 with offset 100 starts at 110; a move to local 25 is at 125, so the offset
// becomes 115.
void CTimeLineWidget::FollowMouse(const IntVector& pos)
{
    const FloatVector p = ToParentSpace(pos);
    SetOffset(m_moveStartOffset.X + p.X - m_moveStartPoint.X, m_moveStartOffset.Y + p.Y - m_moveStartPoint.Y);
}

bool CTimeLineWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    if (!broadcast)
        return false;
    CWidget::OnMouseMove(pos, keyboardState, broadcast);
    if (m_moving)
        FollowMouse(pos);
    return true;
}

bool CTimeLineWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // Children come first, so a press on a key point or a scroll that is handled there does not
    // also drag the time line.
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    if (!m_draggable || !GetParentWidget())
        return false;
    m_moving = true;
    // The start point and start offset are recorded together, as FollowMouse measures from both.
    m_moveStartPoint = ToParentSpace(pos);
    m_moveStartOffset = m_offset;
    return true;
}

bool CTimeLineWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    CWidget::OnMouseUp(pos, button, keyboardState, broadcast);
    if (!broadcast)
        return false;
    if (m_moving) {
        // The release position is applied before the drag ends, in case the mouse moved since the
        // last move event.
        FollowMouse(pos);
        m_moving = false;
    }
    return true;
}

bool CTimeLineWidget::OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    return CWidget::OnMouseWheel(pos, steps, keyboardState, broadcast);
}

} // namespace kx::gui
