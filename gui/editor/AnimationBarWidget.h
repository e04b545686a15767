#pragma once
// One row of the time line: the key points of one animated item, ordered by frame, and one span between each
// pair of neighbours. The bar places the key points at their frames, lets the selected one be dragged between
// its neighbours and reports selections and changes to the time line.

#include "core/lifetime/LivePtr.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/widgets/ImageWidget.h"

#include <list>

namespace kx::gui {

class CTimeLineWidget::CAnimationBarWidget : public CImageWidget {
public:
    using KeyPointPtr = boost::intrusive_ptr<CKeyPointWidget>;
    using AnimationPtr = boost::intrusive_ptr<CAnimationWidget>;
    using KeyPointList = std::list<KeyPointPtr>;
    using AnimationList = std::list<AnimationPtr>;

    CAnimationBarWidget(CTimeLineWidget* timeLine, const Id& imageName, int userData);
    ~CAnimationBarWidget() override;

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void DoUpdate() override;

    unsigned EnumKeyPoints() const { return unsigned(m_keyPoints.size()); }
    // The key point already at that frame when there is one.
    CKeyPointWidget* InsertKeyPoint(int frame, bool interpolate, int userData);
    bool RemoveKeyPoint(CKeyPointWidget* keyPoint);
    const KeyPointList& GetKeyPoints() const { return m_keyPoints; }
    KeyPointList& GetKeyPoints() { return m_keyPoints; }
    const AnimationList& GetAnimations() const { return m_animations; }
    AnimationList& GetAnimations() { return m_animations; }
    CKeyPointWidget* GetKeyPointByFrame(int frame) const;
    // The last key point whose frame is not above the argument.
    CKeyPointWidget* GetNearestKeyPointByFrame(int frame) const;
    bool IsKeyPointSelected() const { return m_selected != nullptr; }
    CKeyPointWidget* GetSelectedKeyPoint() const { return m_selected; }
    CAnimationWidget* GetSelectedAnimation() const;
    void Clear();
    int GetUserData() const { return m_userData; }

    void ClearSelection();
    // setLimits: a dragged key point then stays above leftLimit (-1: the previous key point's frame) and below
    // rightNeighbour's frame (null: the next key point).
    void SelectKeyPoint(CKeyPointWidget* keyPoint, bool setLimits, int leftLimit, CKeyPointWidget* rightNeighbour);
    int GetLeftLimit() const { return m_leftLimit; }
    bool IsDragging() const { return m_dragging; }

private:
    void RenumberLayers();
    void RemoveAnimation(AnimationList::iterator at);
    void StopSelection();
    void TellTimeLine(const char* action, CWidget* sender);

    // A script may keep the bar after its time line has gone: the bar then acts on its own key points alone.
    misc::CLivePtr<CTimeLineWidget> m_timeLine;
    KeyPointList m_keyPoints;
    AnimationList m_animations;
    CKeyPointWidget* m_selected = nullptr;
    int m_leftLimit = -1;
    CKeyPointWidget* m_rightNeighbour = nullptr;
    bool m_dragging = false;
    int m_userData;
};

} // namespace kx::gui
