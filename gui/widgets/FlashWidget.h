#pragma once
// A Flash movie shown as a texture inside the widget tree. The movie comes from LoadMovie (the constructor or a
// script); the widget reads no keys of its own.

#include "graphics/video/Flash.h"
#include "gui/Widget.h"

#include <string>

namespace kx::gui {

class CFlashWidget : public CWidget {
public:
    // The widget factory's form: no movie, size (0, 0).
    CFlashWidget() : CFlashWidget(std::u16string(), 0, 0, Id(), Id(), 0, 0) {}
    CFlashWidget(const std::u16string& moviePath, int width, int height, const Id& flashName, const Id& id, int layer,
                 unsigned broadcastMask);
    ~CFlashWidget() override;

    void DoDraw(graphics::CRenderer* renderer) const override;
    void DoUpdate() override;
    virtual void LoadMovie(const std::u16string& path, int width, int height, const Id& name);

    graphics::CFlash& GetFlash() { return m_flash; }
    const graphics::CFlash& GetFlash() const { return m_flash; }

private:
    mutable graphics::CFlash m_flash;
};

} // namespace kx::gui
