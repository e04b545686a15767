/*
 * Lets the user move, turn and resize a quadrilateral frame with the mouse and applies the same
 * change to the locations it carries. A press picks a handle and BeginDrag stores the start state;
 * during a drag, broadcast moves work from that state, shift the handles, tell the parent and
 * place the cursor picture, and the release ends it. The frame is m_location plus m_pivot, and the
 * handles have to be placed again after a change to either. Carried locations are reset, added,
 * converted by FitLocation and then read back one by one.
 */
#include "gui/editor/TransformationWidget.h"

#include "core/misc/Geometry.h"
#include "core/misc/VectorMath.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/Cursor.h"
#include "gui/WidgetFactory.h"
#include "gui/editor/TransformGeometry.h"
#include "gui/widgets/ImageWidget.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

using misc::Location;
using V = misc::Vector<float>;

namespace {

constexpr int Unusable = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
// Slightly below pi/4: the cursor pictures point along the diagonal.
constexpr float CursorTurn = 0.7853749990463257f;
// A press tests the corners before the edge middles, so a corner wins where the two overlap on a
// small frame.
constexpr int ResizeOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};

bool IsUsable(const CImageWidget* w) { return w && !w->HasAnyFlag(Unusable); }

V CentreOf(const CImageWidget* w) { return w ? w->GetOffset() + w->GetSize() / 2.0f : V(); }

void PlaceAt(CImageWidget* w, const V& p)
{
    if (w) {
        // Offsets are top-left corners, so a handle needs its size before it is placed: p =
        // (50,50) with a size of 8 by 8 gives (46,46).
        const V at = p - w->GetSize() / 2.0f;
        w->SetOffset(at.X, at.Y);
    }
}

// Half-open: the left and top edges hit, the right and bottom ones miss.
bool HitRect(const CImageWidget* w, const CBaseWidget::IntVector& pos)
{
    const V& o = w->GetOffset();
    const V end = o + w->GetSize();
    const float x = float(pos.X), y = float(pos.Y);
    return x >= o.X && x < end.X && y >= o.Y && y < end.Y;
}

boost::intrusive_ptr<CImageWidget> MakeGrab()
{
    return boost::intrusive_ptr<CImageWidget>(new CImageWidget(CBaseWidget::Id(), CBaseWidget::Id(), 0, 0));
}

// The angle that turns (|v|, 0) onto v, in the sense of RotateAbout.
float DirectionOf(const V& v)
{
    const float len = Len(v);
    const V e{len, 0};
    // Law of cosines on the equal sides v and e: v = (0,2) gives len 2, e = (2,0) and a squared
    // distance of 8, so the cosine is 0 and theta is pi/2. A zero v would divide by zero, so the
    // caller must exclude it.
    const float theta = SafeAcos((2 * len * len - misc::ModSqr(v - e)) / (2 * len * len));
    const V back = RotateAbout(v, -theta, V());
    const V forth = RotateAbout(v, theta, V());
    // acos loses the sign, so both turns are tried and the one that brings v back onto e decides:
    // (0,2) gives +pi/2, (0,-2) gives -pi/2.
    return misc::ModSqr(back - e) <= misc::ModSqr(forth - e) ? theta : -theta;
}

} // namespace

CTransformationWidget::CTransformationWidget() : CTransformationWidget(Id()) {}

CTransformationWidget::CTransformationWidget(const Id& id) : CWidget(id, 0, BroadcastOnMouseMove | BroadcastOnMouseUp)
{
    // The grabs are not added as child widgets: this class places, draws and hit-tests them
    // itself. They exist from construction on, so ApplyTransformFlags and Load can use them
    // without null checks.
    for (auto& p : m_resizePoints)
        p = MakeGrab();
    for (auto& z : m_rotateZones)
        z = MakeGrab();
    m_pivotPoint = MakeGrab();
}

CTransformationWidget::~CTransformationWidget() = default;

V CTransformationWidget::LocalToWidget(const V& contourPoint) const
{
    // The contour is stored as unturned offsets from Pos: with Pos (100,100) and Angle pi/2, the
    // contour point (10,0) appears at (100,110).
    return RotateAbout(m_location.Pos + contourPoint, m_location.Angle, m_location.Pos);
}

void CTransformationWidget::UpdateHandles()
{
    // A rotate zone shares its centre with the corner's resize point but is twice as large, so the
    // ring around the point is what remains for turning.
    const misc::Poly<4>& c = m_location.Contour;
    for (int k = 0; k < 4; ++k) {
        const V corner = LocalToWidget(c[k]);
        PlaceAt(m_resizePoints[2 * k].get(), corner);
        PlaceAt(m_rotateZones[k].get(), corner);
    }
    for (int k = 0; k < 4; ++k)
        PlaceAt(m_resizePoints[2 * k + 1].get(), LocalToWidget(c[k] + (c[(k + 1) % 4] - c[k]) / 2.0f));
    PlaceAt(m_pivotPoint.get(), m_pivot);
}

void CTransformationWidget::ApplyTransformFlags()
{
    const bool resize = m_transformFlags & FlagCanResize;
    for (auto& p : m_resizePoints)
        p->SetFlags(resize ? 0 : Unusable);
    // Runs only while resizing is allowed, as it would otherwise make the edge middles usable
    // again. A kept ratio leaves the corners alone, since pulling one edge would change the ratio.
    if (resize)
        for (int k = 1; k < 8; k += 2)
            m_resizePoints[k]->SetFlags(m_transformFlags & FlagMaintainRatio ? Unusable : 0);
    const int rotate = m_transformFlags & FlagCanRotate ? 0 : Unusable;
    for (auto& z : m_rotateZones)
        z->SetFlags(rotate);
    m_pivotPoint->SetFlags(rotate);
}

void CTransformationWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    const core::CSettingsGroup& tpl = FindWidgetTemplate(group, templates, "transformation_template");
    const auto sizeToImage = [](CImageWidget& w) {
        const misc::Rect<float>& r = w.GetImage().GetRect();
        w.SetSize(r.Width, r.Height);
    };
    for (auto& p : m_resizePoints) {
        p->SetImage(Id(tpl.GetValue("resize_point_image")));
        sizeToImage(*p);
    }
    // The resize points share one image and so one size, which is why the first four can stand for
    // the corners here.
    for (int k = 0; k < 4; ++k) {
        const V& s = m_resizePoints[k]->GetSize();
        m_rotateZones[k]->SetSize(2 * s.X, 2 * s.Y);
    }
    m_pivotPoint->SetImage(Id(tpl.GetValue("pivot_point_image")));
    sizeToImage(*m_pivotPoint);
    static const char* const cursorKeys[] = {"resize_cursor_image", "rotate_cursor_image", "distort_cursor_image"};
    // Slot 0 stays empty and stands for no picture; 1 is resize, 2 rotate and 3 distort, the
    // values OnMouseMove gives m_cursorIndex.
    for (int i = 0; i < 3; ++i)
        m_cursorImages[i + 1].SetTexture(tpl.GetValue(cursorKeys[i]), true);
    m_linesColor = core::GetSettingColor(tpl, "color_lines");
    // Has to come after the sizes are set, because the handles are centred by their size.
    UpdateHandles();
    ApplyTransformFlags();
}

void CTransformationWidget::DoDraw(graphics::CRenderer* renderer) const
{
    CWidget::DoDraw(renderer);
    for (int k = 0; k < 8; k += 2)
        renderer->RenderLine(CentreOf(m_resizePoints[k].get()), CentreOf(m_resizePoints[(k + 2) % 8].get()),
                             m_linesColor);
    const auto drawIfUsable = [renderer](const ImagePtr& w) {
        if (IsUsable(w.get()))
            w->Draw(renderer);
    };
    // Rotate zones lie lowest, then the pivot, then the resize points; the cursor picture comes
    // last, above them all.
    for (int k = 3; k >= 0; --k)
        drawIfUsable(m_rotateZones[k]);
    drawIfUsable(m_pivotPoint);
    for (int k : {6, 4, 2, 0, 7, 5, 3, 1})
        drawIfUsable(m_resizePoints[k]);
    if (m_cursorImages[m_cursorIndex].GetTexture())
        m_cursorImages[m_cursorIndex].Draw(*renderer);
}

// --- script face ---------------------------------------------------------------------------------------------

void CTransformationWidget::SetLocation(const Location& location)
{
    m_location = location;
    UpdateHandles();
}

void CTransformationWidget::SetPivot(const FloatVector& pivot)
{
    m_pivot = pivot;
    UpdateHandles();
}

void CTransformationWidget::PivotToCenter()
{
    // (0.5, 0.5) is the middle in the frame's own 0 .. 1 coordinates, so the result follows the
    // frame's turn and shape.
    m_pivot = m_location.GetAbsPos({0.5f, 0.5f});
    UpdateHandles();
}

void CTransformationWidget::SetTransformFlags(int flags)
{
    m_transformFlags = flags;
    ApplyTransformFlags();
}

void CTransformationWidget::BeginMoving(const FloatVector& position)
{
    // Starts a whole-frame drag without a hit test; later mouse moves carry it on until the button
    // is released or EndMoving is called.
    BeginDrag(IntVector::FromFloat(position), DragAll, 0);
}

void CTransformationWidget::Move(const FloatVector& delta)
{
    // Adds to the current state and leaves the saved start state alone, unlike DragMove, which
    // works from that saved state.
    m_location.Pos += delta;
    m_pivot += delta;
    UpdateHandles();
    NotifyChanged();
}

void CTransformationWidget::NotifyChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("changed", this);
}

// --- pointer ---------------------------------------------------------------------------------------------------

void CTransformationWidget::BeginDrag(const IntVector& position, DragTypes type, int handle)
{
    m_dragType = type;
    m_handleIndex = handle;
    m_startPosition = {float(position.X), float(position.Y)};
    // Moving, pivot and resize steps are computed from this copy and not from the previous step,
    // so rounding does not pile up during a long drag.
    m_savedLocation = m_location;
    m_savedPivot = m_pivot;
}

bool CTransformationWidget::OnMouseDown(const IntVector& pos, MouseButtons, int keyboardState, bool)
{
    const auto begin = [&](DragTypes type, int handle) {
        BeginDrag(pos, type, handle);
        // Remembering the keys of the press keeps the first move with the same keys from
        // restarting the drag.
        m_dragModifiers = keyboardState;
        return true;
    };
    for (int k : ResizeOrder)
        if (IsUsable(m_resizePoints[k].get()) && HitRect(m_resizePoints[k].get(), pos))
            return begin(DragResizePoint, k);
    // Reached only when no resize point was hit, so the smaller resize point wins over the rotate
    // zone around it.
    for (int k = 0; k < 4; ++k)
        if (IsUsable(m_rotateZones[k].get()) && HitRect(m_rotateZones[k].get(), pos))
            return begin(DragRotatePoint, k);
    if (IsUsable(m_pivotPoint.get()) && HitRect(m_pivotPoint.get(), pos))
        return begin(DragPivotPoint, 0);
    return false;
}

bool CTransformationWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    if (!broadcast)
        return false;
    m_mousePosition = {float(pos.X), float(pos.Y)};
    if (m_dragType != NoDrag && keyboardState != m_dragModifiers) {
        // A new modifier applies from here on: the drag restarts at the pointer so the frame does not jump.
        BeginDrag(pos, m_dragType, m_handleIndex);
        m_dragModifiers = keyboardState;
    }
    m_currentModifiers = keyboardState;
    bool result = true;
    switch (m_dragType) {
    case DragResizePoint:
        DragResize();
        m_cursorIndex = keyboardState & ControlPressed ? 3 : 1;
        break;
    case DragRotatePoint:
        DragRotate();
        m_cursorIndex = 2;
        break;
    case DragPivotPoint:
        DragPivot();
        m_cursorIndex = 0;
        break;
    case DragAll:
        DragMove();
        m_cursorIndex = 0;
        break;
    // No drag is running: the pointer only hovers. The handle under it is still stored, because
    // UpdateCursor turns the resize picture by the handle's opposite point.
    default: {
        m_cursorIndex = 0;
        result = false;
        for (int k : ResizeOrder)
            if (IsUsable(m_resizePoints[k].get()) && HitRect(m_resizePoints[k].get(), pos)) {
                m_cursorIndex = keyboardState & ControlPressed ? 3 : 1;
                m_handleIndex = k;
                result = true;
            }
        if (!result)
            for (int k = 0; k < 4; ++k)
                if (IsUsable(m_rotateZones[k].get()) && HitRect(m_rotateZones[k].get(), pos)) {
                    m_cursorIndex = 2;
                    m_handleIndex = k;
                    result = true;
                }
    }
    }
    // Comes after the switch because it reads the cursor and handle indices chosen there, and the
    // pivot and handles the drag step has just moved.
    UpdateCursor();
    return result;
}

bool CTransformationWidget::OnMouseUp(const IntVector&, MouseButtons, int, bool broadcast)
{
    if (!broadcast)
        return false;
    const DragTypes ended = m_dragType;
    // Cleared before the parent is told, so a handler that asks for the drag type already reads
    // NoDrag.
    m_dragType = NoDrag;
    if (ended == NoDrag)
        return false;
    // A pivot drag changes no location, so it ends without a notice, yet the release still counts
    // as handled.
    if (ended != DragPivotPoint)
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("transform_ended", this);
    return true;
}

void CTransformationWidget::DragMove()
{
    const V d = m_mousePosition - m_startPosition;
    m_location.Pos = m_savedLocation.Pos + d;
    m_pivot = m_savedPivot + d;
    UpdateHandles();
    NotifyChanged();
}

void CTransformationWidget::DragPivot()
{
    m_pivot = m_savedPivot + (m_mousePosition - m_startPosition);
    // The frame has not changed, so one handle is enough to place, and the parent hears
    // "pivot_moved" instead of "changed".
    PlaceAt(m_pivotPoint.get(), m_pivot);
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("pivot_moved", this);
}

void CTransformationWidget::DragRotate()
{
    const V& m = m_mousePosition;
    const V& c = m_pivot;
    const V a = m - c;
    // b is the pointer carried one step further by the same movement, seen from the pivot. The
    // turn is the angle from a to b: with the pivot at the origin, a start of (10,0) and the
    // pointer at (10,1), b is (10,2) and theta about 0.098.
    V b = m + (m - m_startPosition) - c;
    // Close to the pivot the direction has no meaning and la / lb could divide by zero. The start
    // position stays, so the next move is measured from it.
    const float la = Len(a), lb = Len(b);
    if (la < 0.001f || lb < 0.001f)
        return;
    b = b * (la / lb);
    float theta = SafeAcos((la * la + la * la - misc::ModSqr(b - a)) / (2 * la * la));
    const V target = b + c;
    // acos gives no sense of turning, so the sign is kept that brings the pointer nearer to the
    // target.
    if (misc::ModSqr(RotateAbout(m, theta, c) - target) > misc::ModSqr(RotateAbout(m, -theta, c) - target))
        theta = -theta;
    // The position circles the pivot by the same angle the frame turns, so the frame moves as a
    // rigid body and the pivot stays where it is.
    m_location.Angle = m_savedLocation.Angle + theta;
    m_location.Pos = RotateAbout(m_savedLocation.Pos, theta, c);
    // Each step is measured from the state the previous one left.
    BeginDrag(IntVector::FromFloat(m), DragRotatePoint, m_handleIndex);
    UpdateHandles();
    NotifyChanged();
}

void CTransformationWidget::DragResize()
{
    const float angle = m_location.Angle;
    const V& pos = m_location.Pos;
    // Turning both pointer positions back by the frame's angle gives the drag along the contour's
    // axes: at an angle of pi/2 a drag of (0,10) becomes (10,0).
    const V d = RotateAbout(m_mousePosition, -angle, pos) - RotateAbout(m_startPosition, -angle, pos);
    misc::Poly<4> contour;
    // A refused step keeps the last accepted contour and sends no notice.
    if (!ResizeContour(m_savedLocation.Contour, m_handleIndex, d, m_currentModifiers, m_transformFlags, contour))
        return;
    m_location.Contour = contour;
    // The pivot is read in the saved frame's coordinates and written out in the new one's, so it
    // keeps its relative place, such as a corner or the middle. The new contour must be in place
    // before this.
    m_pivot = m_location.GetAbsPos(m_savedLocation.GetPolyPos(m_savedPivot));
    UpdateHandles();
    NotifyChanged();
}

void CTransformationWidget::UpdateCursor()
{
    if (m_cursorIndex == 0)
        return;
    CCursor& cursor = CCursor::Instance();
    if (cursor.GetCursor() != CCursor::CursorNone)
        cursor.SetCursorType(CCursor::CursorNone);
    float alpha = 0;
    if (m_cursorIndex == 1 || m_cursorIndex == 2) {
        // The resize picture points away from the opposite handle, and the rotate picture away
        // from the pivot. The distort picture, index 3, is not turned.
        const V from = m_cursorIndex == 1 ? CentreOf(m_resizePoints[WrapIndex(m_handleIndex, 4, 8)].get())
                                          : CentreOf(m_pivotPoint.get());
        const V v = m_cursorIndex == 1 ? (m_mousePosition - from) / 2.0f : m_mousePosition - from;
        // On the centre itself the direction is undefined: the picture keeps its own direction.
        alpha = (Len(v) > 0 ? DirectionOf(v) : 0.0f) + CursorTurn;
    }
    graphics::CImage& image = m_cursorImages[m_cursorIndex];
    const misc::Rect<float>& r = image.GetRect();
    const V& mouse = m_mousePosition;
    // Row vectors apply the left factor first: the picture is centred on the pointer, then turned
    // about it.
    image.SetTransformationMatrix(misc::MatrixTranslation(mouse.X - r.Width / 2, mouse.Y - r.Height / 2) *
                                  MatrixRotationAbout(alpha, mouse));
}

// --- carried locations ---------------------------------------------------------------------------------------

void CTransformationWidget::ResetTransformingLocations()
{
    m_transforming.clear();
    // clear() invalidates an iterator that stands on an element, so the walk is set back to the
    // end.
    m_iteration = m_transforming.end();
}

void CTransformationWidget::AdaptTransformingLocations()
{
    const bool single = m_transforming.size() == 1;
    for (Location& l : m_transforming) {
        // Copied first, because the loop overwrites the contour. Afterwards Contour and Pos hold
        // frame coordinates and no longer widget positions, so the same entries must not go
        // through here twice.
        const misc::Poly<4> corners = l.GetPoly();
        for (int k = 0; k < 4; ++k)
            l.Contour[k] = m_location.GetPolyPos(corners[k]);
        l.Pos = single ? V{0.5f, 0.5f} : m_location.GetPolyPos(l.Pos);
    }
}

void CTransformationWidget::FitLocation(bool boundingBox)
{
    if (!m_transforming.empty()) {
        // A single object lends the frame its own contour and angle. Several objects, or a forced
        // bounding box, get an upright box around their corners.
        if (!boundingBox && m_transforming.size() == 1) {
            SetLocation(m_transforming.front());
        } else {
            // Starting from opposite infinities lets the first corner set both limits: corners
            // from (10,20) to (30,60) give a box at (10,20) of 20 by 40.
            V lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
            for (const Location& l : m_transforming)
                for (const V uv : {V{0, 0}, V{1, 0}, V{1, 1}, V{0, 1}}) {
                    const V p = l.GetAbsPos(uv);
                    lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y)};
                    hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y)};
                }
            m_location = LocationFromPoly(misc::Poly4FromRect({lo.X, lo.Y, hi.X - lo.X, hi.Y - lo.Y}));
        }
    }
    // The frame must be final before the entries are converted to its coordinates. With an empty
    // list the frame stays as it was and only the pivot and reference angle are renewed.
    AdaptTransformingLocations();
    // Also places the handles, which the bounding box branch has not done.
    PivotToCenter();
    m_referenceAngle = m_location.Angle;
}

Location CTransformationWidget::GetTransformedLocation(const Location& carried) const
{
    Location r;
    // Only the turn made since FitLocation is added: a carried angle of 0.2, a reference of 0.1
    // and a frame now at 0.6 give 0.7.
    r.Angle = carried.Angle + (m_location.Angle - m_referenceAngle);
    r.Pos = m_location.GetAbsPos(carried.Pos);
    // Contours are stored unturned, so each corner is found in the widget, turned back by the new
    // angle and made relative to the new position.
    for (int k = 0; k < 4; ++k)
        r.Contour[k] = RotateAbout(m_location.GetAbsPos(carried.Contour[k]), -r.Angle, r.Pos) - r.Pos;
    return r;
}

bool CTransformationWidget::WriteCurrent(Location& out) const
{
    // At the end out keeps its old content, so callers must look at the result before using it.
    if (m_iteration == m_transforming.end())
        return false;
    out = GetTransformedLocation(*m_iteration);
    return true;
}

bool CTransformationWidget::GetFirstTransformingLocation(Location& out)
{
    m_iteration = m_transforming.begin();
    return WriteCurrent(out);
}

bool CTransformationWidget::GetNextTransformingLocation(Location& out)
{
    // Past the end it stays at the end: calling again never steps outside the list.
    if (m_iteration != m_transforming.end())
        ++m_iteration;
    return WriteCurrent(out);
}

} // namespace kx::gui
