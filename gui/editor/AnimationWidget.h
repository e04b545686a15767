#pragma once
// The span of an animation bar between two neighbouring key points, drawn from the left key point's frame to
// the right one's with the normal or, once an animation is assigned, the assigned picture.

#include "gui/editor/Selectable.h"

namespace kx::gui {

class CTimeLineWidget::CAnimationWidget : public CSelectable {
public:
    using KeyPointPtr = boost::intrusive_ptr<CKeyPointWidget>;

    CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right, const graphics::CImage& normal,
                     const graphics::CImage& assigned);
    ~CAnimationWidget() override;

    void DoUpdate() override;

    const CKeyPointWidget* GetLeft() const { return m_left.get(); }
    const CKeyPointWidget* GetRight() const { return m_right.get(); }
    CKeyPointWidget* GetLeft() { return m_left.get(); }
    CKeyPointWidget* GetRight() { return m_right.get(); }
    void SetLeft(const KeyPointPtr& left) { m_left = left; }
    void SetRight(const KeyPointPtr& right) { m_right = right; }
    bool IsAssigned() const { return m_assigned; }
    // Also sets the left key point's interpolate flag.
    void SetAssigned(bool assigned);
    void UpdateGeometry();

private:
    bool HasPictures() const;
    void UpdateImage();

    KeyPointPtr m_left;
    KeyPointPtr m_right;
    bool m_assigned = false;
    graphics::CImage m_normal;
    graphics::CImage m_assignedImage;
};

} // namespace kx::gui
