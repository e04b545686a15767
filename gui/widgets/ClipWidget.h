#pragma once
// One animated clip inside the widget tree: loaded from its declaration by name, sized to the clip's view,
// drawn centred on the widget, advanced every frame and restarted whenever the widget gets a parent.

#include "anim/Clip.h"
#include "gui/Widget.h"

namespace kx::gui {

class CClipWidget : public CWidget {
public:
    CClipWidget() : CClipWidget(Id(), 0, 0) {}
    CClipWidget(const Id& id, int layer, unsigned broadcastMask);
    ~CClipWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    // Children of a clip widget are not drawn.
    void DoDraw(graphics::CRenderer* renderer) const override;
    void DoUpdate() override;
    void SetParentWidget(CBaseWidget* parent) override;

    misc::anim::CClip& GetClip() { return m_clip; }
    const misc::anim::CClip& GetClip() const { return m_clip; }

private:
    misc::anim::CClip m_clip;
};

} // namespace kx::gui
