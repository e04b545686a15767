#pragma once
// The logo sequence of the game's first screen: up to five full-screen pictures ("branch/logo1.jpg" to
// "branch/logo5.jpg"), each fading in, staying and fading out, centred on the design resolution. A press
// skips to the next logo; after the last one the sequence reports itself finished.

#include "gui/Widget.h"
#include "gui/widgets/ImageWidget.h"

#include <list>
#include <memory>

namespace kx::graphics {
class CSurface;
class CTexture;
class CImage;
} // namespace kx::graphics

namespace game {

class CBranch : public kx::gui::CWidget {
public:
    struct LogoInfo {
        int32_t duration = 4000;
        int32_t fade = 1000;
        kx::graphics::CSurface* surface = nullptr; // the texture manager's
        std::shared_ptr<kx::graphics::CTexture> texture;
        std::shared_ptr<kx::graphics::CImage> image;
    };

    CBranch();
    ~CBranch() override;

    bool IsFinished() const { return m_finished; }
    // Pictures that cannot be read, or are 2 pixels or less wide or high, are skipped.
    void AddLogo(const char* path);
    void ShowNextLogo();

    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void DoDraw(kx::graphics::CRenderer* renderer) const override;
    void DoUpdate() override;
    void SetParentWidget(kx::gui::CBaseWidget* parent) override;

    const kx::gui::CImageWidget& GetImageWidget() const { return *m_image; }
    size_t GetLogoCount() const { return m_logos.size(); }

private:
    void Finish();

    std::list<LogoInfo> m_logos;
    boost::intrusive_ptr<kx::gui::CImageWidget> m_image;
    float m_start = 0;
    bool m_shown = false;         // the first logo's time has started
    mutable bool m_drawn = false; // the sequence has been drawn once
    bool m_finished = false;
    // The logo on screen has been said in the log at its full colours ("logo N in full colour"): the moment a test
    // holds the game at to look at it (KX_HOLD_AT).
    bool m_saidInFull = false;
    int m_logoNumber = 0;
    bool m_savedKeepAspect = true;
};

} // namespace game
