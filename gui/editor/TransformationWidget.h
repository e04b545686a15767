/*
 * Keeps the frame, the state of the running drag and the list of carried locations together in one
 * widget. Pointer handlers and script calls change the same m_location and m_pivot, while the
 * m_saved copies hold the state a drag started from. Carried locations are added in widget
 * coordinates, rewritten in place by FitLocation, and returned by the First and Next pair, which
 * shares one stored iterator, so just one walk can run at a time.
 */
#pragma once
// An editable quadrilateral frame: eight resize points, four rotate zones around the corners, a pivot and a
// whole-frame move. The frame carries copies of the edited objects' locations (stored relative to it) and
// hands them back transformed the way the frame was. Changes reach the parent as "changed", "pivot_moved"
// and "transform_ended".

#include "core/misc/Location.h"
#include "graphics/texture/Image.h"
#include "gui/Widget.h"

#include <list>

namespace kx::gui {

class CImageWidget;

class CTransformationWidget : public CWidget {
public:
    enum TransformFlags : int { FlagCanResize = 1, FlagCanRotate = 2, FlagCanDistort = 4, FlagMaintainRatio = 8 };
    // The type is passed with a handle index whose range depends on it: 0 .. 7 for resize points,
    // 0 .. 3 for rotate zones, and 0 for the other drags.
    enum DragTypes : int { NoDrag = 0, DragResizePoint = 1, DragRotatePoint = 2, DragPivotPoint = 3, DragAll = 4 };

    // The widget factory's and scripts' form: an empty id.
    CTransformationWidget();
    explicit CTransformationWidget(const Id& id);
    // Defined in the .cpp, where CImageWidget is a complete type, as releasing the image pointers
    // requires.
    ~CTransformationWidget() override;

    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;

    void SetLocation(const misc::Location& location);
    const misc::Location& GetLocation() const { return m_location; }
    void SetPivot(const FloatVector& pivot);
    const FloatVector& GetPivot() const { return m_pivot; }
    void PivotToCenter();
    void SetTransformFlags(int flags);
    int GetTransformFlags() const { return m_transformFlags; }
    void BeginMoving(const FloatVector& position);
    // Drops whatever drag is running without the "transform_ended" notice that a mouse release
    // sends.
    void EndMoving() { m_dragType = NoDrag; }
    void Move(const FloatVector& delta);
    DragTypes GetDragType() const { return m_dragType; }

    void ResetTransformingLocations();
    // Takes a location in widget coordinates; FitLocation has to follow before it can be read
    // back.
    void AddTransformingLocation(const misc::Location& location) { m_transforming.push_back(location); }
    void AdaptTransformingLocations();
    void FitLocation(bool boundingBox);
    bool GetFirstTransformingLocation(misc::Location& out);
    bool GetNextTransformingLocation(misc::Location& out);

    // What the tests and the editor read of the handles.
    CImageWidget* GetResizePoint(int index) const { return m_resizePoints[index].get(); }
    CImageWidget* GetRotateZone(int index) const { return m_rotateZones[index].get(); }
    CImageWidget* GetPivotPoint() const { return m_pivotPoint.get(); }
    int GetCursorIndex() const { return m_cursorIndex; }
    int GetHandleIndex() const { return m_handleIndex; }
    const graphics::Color& GetLinesColor() const { return m_linesColor; }

private:
    using ImagePtr = boost::intrusive_ptr<CImageWidget>;

    void UpdateHandles();
    void ApplyTransformFlags();
    void BeginDrag(const IntVector& position, DragTypes type, int handle);
    void NotifyChanged();
    void DragResize();
    void DragRotate();
    void DragPivot();
    void DragMove();
    void UpdateCursor();
    misc::Location GetTransformedLocation(const misc::Location& carried) const;
    FloatVector LocalToWidget(const FloatVector& contourPoint) const;
    bool WriteCurrent(misc::Location& out) const;

    int m_transformFlags = FlagCanResize | FlagCanRotate | FlagCanDistort;
    misc::Location m_location;
    FloatVector m_pivot;
    graphics::Color m_linesColor{255, 255, 255, 255};
    // Even indices are corners and odd ones the middle of the edge that follows, the same
    // numbering ResizeContour uses.
    ImagePtr m_resizePoints[8];
    ImagePtr m_rotateZones[4];
    ImagePtr m_pivotPoint;
    DragTypes m_dragType = NoDrag;
    int m_handleIndex = 0;
    FloatVector m_startPosition;
    FloatVector m_mousePosition;
    // Keys in force when the drag last started; a move with different keys restarts it.
    int m_dragModifiers = 0;
    int m_currentModifiers = 0;
    misc::Location m_savedLocation;
    FloatVector m_savedPivot;
    graphics::CImage m_cursorImages[4];
    int m_cursorIndex = 0;
    std::list<misc::Location> m_transforming;
    // Must be declared after m_transforming, since members are initialised in declaration order
    // and this one calls its end().
    std::list<misc::Location>::iterator m_iteration = m_transforming.end();
    float m_referenceAngle = 0;
};

} // namespace kx::gui
