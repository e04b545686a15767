#pragma once
// The editor's time line: a time scale with second labels and a current-frame thumb over one row (animation
// bar) per animated item, each holding key points at whole frames and the spans between them. It maps frames
// to pixels, scrolls in frames and pixels, moves a group of key points with a Ctrl-dragged one, can be dragged
// within its parent, and reports to the parent through OnChildAction.

#include "gui/Widget.h"

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kx::graphics {
class CFont;
}

namespace kx::gui {

class CLabelWidget;
class CScrollWidget;

class CTimeLineWidget : public CWidget {
public:
    class CSelectable;
    class CKeyPointWidget;
    class CAnimationWidget;
    class CAnimationBarWidget;
    class CScaleBarWidget;
    class CScaleDrawerWidget;

    using ImageName = kx::String<char, 88>;
    using BarPtr = boost::intrusive_ptr<CAnimationBarWidget>;
    using LabelPtr = boost::intrusive_ptr<CLabelWidget>;
    using BarList = std::list<std::pair<BarPtr, LabelPtr>>;

    // The widget factory's form: no id, no frames, 10 frames a second, 5 pixels a frame.
    CTimeLineWidget();
    CTimeLineWidget(const Id& id, int totalFrames, int framesPerSecond, float frameStep);
    ~CTimeLineWidget() override;

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;

    int GetCurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int frame, bool notify);
    int GetFramesPerSecond() const { return m_framesPerSecond; }
    // Above a frame per millisecond the frames' times would all be 0.
    static constexpr int MaxFramesPerSecond = 1000;
    int GetTotalFrames() const { return m_totalFrames; }
    bool IsDraggable() const { return m_draggable; }
    void SetDraggable(bool draggable) { m_draggable = draggable; }
    int FrameToTime(int frame) const;
    int TimeToFrame(int ms) const;
    float GetPosByFrame(int frame) const { return float(frame) * m_frameStep + m_scaleOffset; }
    int GetFrameByPos(float x) const;

    unsigned EnumAnimationBars() const { return unsigned(m_bars.size()); }
    // Null until Load has built the layout.
    CAnimationBarWidget* AddAnimationBar(const std::u16string& name, int userData);
    CAnimationBarWidget* GetAnimationBarByUserData(int userData) const;
    CKeyPointWidget* GetSelectedKeyPoint() const;
    CAnimationWidget* GetSelectedAnimation() const;
    bool RemoveAnimationBar(CAnimationBarWidget& bar);
    void Clear();
    const BarList& GetAnimationBars() const { return m_bars; }
    BarList& GetAnimationBars() { return m_bars; }
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;

    // What the bars and the scale read of their owner.
    float GetFrameStep() const { return m_frameStep; }
    float GetScaleOffset() const { return m_scaleOffset; }
    graphics::CFont* GetFont() const { return m_font; }
    // The font of the scale labels and of bars added from now on.
    void SetFont(graphics::CFont* font) { m_font = font; }
    // Empty for a kind without image.
    ImageName GetItemImage(const char* kind) const;
    CWidget* GetScalePanel() const { return m_scalePanel.get(); }
    CScaleBarWidget* GetScaleBar() const { return m_scaleBar.get(); }
    CScrollWidget* GetScroll(bool vertical) const;
    // A key point left its bar: the group drops it.
    void ForgetKeyPoint(const CKeyPointWidget* keyPoint);

private:
    using GroupMembers = std::vector<std::pair<CKeyPointWidget*, int>>;

    void ResizeBars();
    void UpdateVerticalScroll();
    void SetupHorizontalScroll();
    void UpdateScaleBar();
    void ApplyScroll();
    float ContentWidth() const;
    float ContentHeight() const;
    void ClearGroup();
    void OnKeyPointSelected(CAnimationBarWidget& sender, bool keyPoint);
    void BuildGroup(CAnimationBarWidget& sender, CKeyPointWidget& clicked);
    void FollowGroup();
    FloatVector ToParentSpace(const IntVector& pos) const;
    void FollowMouse(const IntVector& pos);

    int m_totalFrames;
    int m_framesPerSecond;
    float m_frameStep;
    int m_currentFrame = 0;
    bool m_draggable = true;
    graphics::CFont* m_font = nullptr;
    WidgetPtr m_scalePanel;
    WidgetPtr m_barsContainer;
    WidgetPtr m_labelsContainer;
    boost::intrusive_ptr<CScaleBarWidget> m_scaleBar;
    BarList m_bars;
    boost::intrusive_ptr<CScrollWidget> m_horizontalScroll;
    boost::intrusive_ptr<CScrollWidget> m_verticalScroll;
    std::map<std::string, ImageName> m_itemImages;
    bool m_moving = false;
    FloatVector m_moveStartPoint;
    FloatVector m_moveStartOffset;
    std::map<CAnimationBarWidget*, GroupMembers> m_group;
    CAnimationBarWidget* m_groupBar = nullptr;
    CKeyPointWidget* m_groupKeyPoint = nullptr;
    float m_scaleOffset = 20.0f;
    // Layout children looked up by Load; the bar height comes from "panel_animation_bar".
    WidgetPtr m_panelAnimations;
    WidgetPtr m_panelAnimationBar;
};

} // namespace kx::gui
