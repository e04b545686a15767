/*
 * Keeps two parallel lists for one row, key points in frame order and the spans joining
 * neighbours, so n key points go with n - 1 spans; inserting and removing update both lists and
 * the child widgets together. A part's "selected" action enters through OnChildAction, which marks
 * it and, for a key point, records the drag limits. Broadcast mouse moves then change its frame
 * within those limits until a broadcast release ends the drag. Selection and drag state hold plain
 * pointers into the lists, so removal has to reset them. Results go up to the time line while it
 * still exists.
 */
#include "gui/editor/AnimationBarWidget.h"

#include "gui/editor/AnimationWidget.h"
#include "gui/editor/KeyPointWidget.h"
#include "script/bind/ObjectClass.h"

#include <algorithm>

namespace kx::gui {

namespace {

constexpr char kNotAKeyPoint[] = "CAnimationBarWidget.OnChildAction: the sender \"keypoint\"";
constexpr char kNotASpan[] = "CAnimationBarWidget.OnChildAction: the sender \"animation\"";
constexpr int FirstSpanLayer = 100;
constexpr int FirstKeyPointLayer = 200;

// Without its time line a bar's new parts have no look: they are never drawn in one.
graphics::CImage ImageOf(const CTimeLineWidget* timeLine, const char* kind)
{
    return timeLine ? graphics::CImage(timeLine->GetItemImage(kind).view()) : graphics::CImage();
}

} // namespace

using Bar = CTimeLineWidget::CAnimationBarWidget;

// The two broadcast flags match OnMouseMove and OnMouseUp below, which act only on broadcast
// calls; a drag depends on both.
Bar::CAnimationBarWidget(CTimeLineWidget* timeLine, const Id& imageName, int userData)
    : CImageWidget(imageName, "animation_bar", 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_timeLine(timeLine),
      m_userData(userData)
{
}

Bar::~CAnimationBarWidget() = default;

CTimeLineWidget::CKeyPointWidget* Bar::InsertKeyPoint(int frame, bool interpolate, int userData)
{
    // Finds the first key point above the new frame, which keeps the list sorted. If the frame is
    // already taken, the existing key point is returned and interpolate and userData are ignored.
    auto place = m_keyPoints.begin();
    for (; place != m_keyPoints.end(); ++place) {
        if ((*place)->GetFrame() == frame)
            return place->get();
        if ((*place)->GetFrame() > frame)
            break;
    }
    KeyPointPtr added(new CKeyPointWidget(ImageOf(m_timeLine.Get(), "keypoint"), userData, frame, interpolate));
    m_keyPoints.insert(place, added);
    AddWidget(added);

    if (m_keyPoints.size() >= 2) {
        // These defaults serve the second key point, when there is no span yet: the loop below
        // does not run and the first span joins the only two key points.
        KeyPointPtr left = m_keyPoints.front(), right = *std::next(m_keyPoints.begin());
        auto at = m_animations.end();
        const int n = frame;
        for (auto span = m_animations.begin(); span != m_animations.end(); ++span) {
            CAnimationWidget& a = **span;
            const int al = a.GetLeft()->GetFrame(), ar = a.GetRight()->GetFrame();
            if (n < al) {
                // Before the first span: the new span runs from the added key point to the old
                // first one and goes in front.
                left = added, right = KeyPointPtr(a.GetLeft());
                at = span;
                break;
            }
            if (al < n && n < ar) {
                // The old span keeps its right end and its assigned state; the new one takes the left part.
                left = KeyPointPtr(a.GetLeft()), right = added;
                // The new span's left end must be read before this call replaces it. With key
                // points at 0, 10 and 20, inserting 15 turns the span 10-20 into 15-20 and places
                // a new span 10-15 before it.
                a.SetLeft(added);
                at = span;
                break;
            }
            if (n > ar && std::next(span) == m_animations.end()) {
                // Past the last key point: at still points to the end of the list, so the new span
                // is appended.
                left = KeyPointPtr(a.GetRight()), right = added;
                break;
            }
        }
        AnimationPtr span(new CAnimationWidget(left, right, ImageOf(m_timeLine.Get(), "anim_normal"),
                                               ImageOf(m_timeLine.Get(), "anim_assigned")));
        m_animations.insert(at, span);
        AddWidget(span);
    }
    RenumberLayers();
    return added.get();
}

void Bar::RenumberLayers()
{
    // Layers follow frame order within each list, with key points starting at a higher base than
    // spans. Removal does not renumber, since the remaining layers still ascend.
    int layer = FirstSpanLayer;
    for (const auto& span : m_animations)
        span->SetLayer(layer++);
    layer = FirstKeyPointLayer;
    for (const auto& key : m_keyPoints)
        key->SetLayer(layer++);
}

void Bar::RemoveAnimation(AnimationList::iterator at)
{
    // The widget is detached first because the erase invalidates the iterator it is read through.
    RemoveWidget(at->get());
    m_animations.erase(at);
}

void Bar::StopSelection()
{
    m_selected = nullptr;
    m_rightNeighbour = nullptr;
    m_dragging = false;
}

bool Bar::RemoveKeyPoint(CKeyPointWidget* keyPoint)
{
    const auto at =
        std::find_if(m_keyPoints.begin(), m_keyPoints.end(), [&](const KeyPointPtr& k) { return k.get() == keyPoint; });
    if (at == m_keyPoints.end())
        return false;
    // An end key point takes its one adjoining span with it; a lone key point has none, hence the
    // checks for an empty list.
    if (at == m_keyPoints.begin()) {
        if (!m_animations.empty())
            RemoveAnimation(m_animations.begin());
    } else if (std::next(at) == m_keyPoints.end()) {
        if (!m_animations.empty())
            RemoveAnimation(std::prev(m_animations.end()));
    } else {
        auto ending = std::find_if(m_animations.begin(), m_animations.end(),
                                   [&](const AnimationPtr& a) { return a->GetRight() == keyPoint; });
        if (ending != m_animations.end() && std::next(ending) != m_animations.end()) {
            // The span ending here is stretched over the next one, which goes away. Removing 10
            // from 0, 10, 20 leaves the first span as 0-20 and deletes 10-20.
            const auto next = std::next(ending);
            (*ending)->SetRight(KeyPointPtr((*next)->GetRight()));
            RemoveAnimation(next);
        }
    }
    if (m_selected == keyPoint)
        StopSelection();
    // Plain pointers to the removed key point must not outlive it.
    if (m_rightNeighbour == keyPoint)
        m_rightNeighbour = nullptr;
    if (CTimeLineWidget* line = m_timeLine.Get())
        line->ForgetKeyPoint(keyPoint);
    // Holds a reference so that the key point outlives its list entry until RemoveWidget has used
    // the pointer.
    const KeyPointPtr keep = *at;
    m_keyPoints.erase(at);
    RemoveWidget(keep.get());
    return true;
}

void Bar::Clear()
{
    for (const auto& span : m_animations)
        RemoveWidget(span.get());
    m_animations.clear();
    CTimeLineWidget* line = m_timeLine.Get();
    for (const auto& key : m_keyPoints) {
        if (line)
            line->ForgetKeyPoint(key.get());
        RemoveWidget(key.get());
    }
    m_keyPoints.clear();
    StopSelection();
}

CTimeLineWidget::CKeyPointWidget* Bar::GetKeyPointByFrame(int frame) const
{
    for (const auto& key : m_keyPoints)
        if (key->GetFrame() == frame)
            return key.get();
    return nullptr;
}

CTimeLineWidget::CKeyPointWidget* Bar::GetNearestKeyPointByFrame(int frame) const
{
    // Relies on the frame order: the last match is the closest from the left. For key points 0, 10
    // and 20, frame 15 gives 10; a frame below the first gives null.
    CKeyPointWidget* found = nullptr;
    for (const auto& key : m_keyPoints)
        if (key->GetFrame() <= frame)
            found = key.get();
    return found;
}

CTimeLineWidget::CAnimationWidget* Bar::GetSelectedAnimation() const
{
    for (const auto& span : m_animations)
        if (span->IsSelected())
            return span.get();
    return nullptr;
}

void Bar::ClearSelection()
{
    for (const auto& key : m_keyPoints)
        key->SetSelected(false, false);
    for (const auto& span : m_animations)
        span->SetSelected(false, false);
    m_selected = nullptr;
}

void Bar::SelectKeyPoint(CKeyPointWidget* keyPoint, bool setLimits, int leftLimit, CKeyPointWidget* rightNeighbour)
{
    m_selected = keyPoint;
    // Without setLimits the limits of the previous selection stay in force.
    if (!keyPoint || !setLimits)
        return;
    m_leftLimit = leftLimit;
    m_rightNeighbour = rightNeighbour;
    const auto at =
        std::find_if(m_keyPoints.begin(), m_keyPoints.end(), [&](const KeyPointPtr& k) { return k.get() == keyPoint; });
    if (at == m_keyPoints.end())
        return;
    // For the first key point the limit stays -1, which lets a drag go down to frame 0.
    if (m_leftLimit == -1 && at != m_keyPoints.begin())
        m_leftLimit = (*std::prev(at))->GetFrame();
    if (!m_rightNeighbour && std::next(at) != m_keyPoints.end())
        m_rightNeighbour = std::next(at)->get();
}

void Bar::TellTimeLine(const char* action, CWidget* sender)
{
    if (CTimeLineWidget* line = m_timeLine.Get())
        line->OnChildAction(action, sender);
}

void Bar::OnChildAction(const char* action, CWidget* sender)
{
    if (!sender || !action)
        return;
    const std::string_view what(action);
    const std::string_view id = sender->GetId().view();
    if (what == "selected") {
        // The bar's own parts send "selected"; a script may send it with any widget of their ids, whose class is
        // tested before the bar takes it for a part (a refused one changes nothing).
        if (id == "keypoint") {
            CKeyPointWidget* keyPoint = kxbind::ScriptObjectAs<CKeyPointWidget>(sender, kNotAKeyPoint);
            if (!keyPoint)
                return;
            // Must come before SelectKeyPoint, as it also resets m_selected.
            ClearSelection();
            SelectKeyPoint(keyPoint, true, -1, nullptr);
            keyPoint->SetSelected(true, false);
            m_dragging = true;
            TellTimeLine("key_point_selected", this);
        } else if (id == "animation") {
            CSelectable* span = kxbind::ScriptObjectAs<CSelectable>(sender, kNotASpan);
            if (!span)
                return;
            ClearSelection();
            span->SetSelected(true, false);
            TellTimeLine("animation_selected", this);
        } else {
            ClearSelection();
        }
    } else if (what == "value_changed" && id == "keypoint") {
        // Here the key point itself is passed on as sender, while the selection messages above
        // pass the bar.
        TellTimeLine("key_point_changed", sender);
    }
}

bool Bar::OnMouseMove(const IntVector& pos, int, bool broadcast)
{
    // Moves do not reach the key points and spans through the bar: only the drag below uses them.
    if (!broadcast)
        return false;
    const CTimeLineWidget* line = m_timeLine.Get();
    if (m_dragging && m_selected && line) {
        // Control, taken from the key point's press and not from this move, lifts the right
        // neighbour's bound and leaves the total frame count as the upper one.
        const bool free = !m_rightNeighbour || (m_selected->GetPressModifiers() & ControlPressed);
        const int upper = free ? line->GetTotalFrames() : m_rightNeighbour->GetFrame();
        // Both limits are exclusive: neighbours at 10 and 20 allow 11 to 19. If they cross, as
        // with a left limit of 10 and an upper of 5, min and max order them as 4 and 11, because
        // std::clamp requires lo <= hi.
        const int lo = std::min(m_leftLimit + 1, upper - 1), hi = std::max(m_leftLimit + 1, upper - 1);
        const int frame = std::clamp(line->GetFrameByPos(float(pos.X)), lo, hi);
        if (frame != m_selected->GetFrame())
            m_selected->SetFrame(frame, true);
    }
    return true;
}

bool Bar::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (!broadcast)
        return false;
    if (m_dragging) {
        // Cleared before the message, so that a time line asking IsDragging in response already
        // gets false.
        m_dragging = false;
        TellTimeLine("key_point_changing_ended", m_selected);
    }
    return CImageWidget::OnMouseUp(pos, button, keyboardState, broadcast);
}

void Bar::DoUpdate()
{
    // Horizontal offsets are derived from the frames at each update, so changing a frame is enough
    // to move a key point. Without a time line they keep their last place.
    if (const CTimeLineWidget* line = m_timeLine.Get())
        for (const auto& key : m_keyPoints)
            key->SetOffset(line->GetPosByFrame(key->GetFrame()), key->GetOffset().Y);
    CImageWidget::DoUpdate();
}

} // namespace kx::gui
