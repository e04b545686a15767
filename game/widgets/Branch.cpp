#include "game/widgets/Branch.h"

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/time/TimeManager.h"
#include "game/Constants.h"
#include "game/effects/EffectSettings.h"
#include "graphics/Renderer.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

namespace game {

namespace {
kx::core::CRendererPort* AppRenderer()
{
    kx::core::CApplication* app = kx::core::CApplication::Instance();
    return app ? &app->GetRenderer() : nullptr;
}

kx::graphics::Color White(int alpha) { return {alpha, 255, 255, 255}; }
} // namespace

CBranch::CBranch() : kx::gui::CWidget("branch", 0, BroadcastOnMouseDown), m_image(new kx::gui::CImageWidget())
{
    for (const char* path :
         {"branch/logo1.jpg", "branch/logo2.jpg", "branch/logo3.jpg", "branch/logo4.jpg", "branch/logo5.jpg"})
        AddLogo(path);
    AddWidget(m_image);
    kx::core::CRendererPort* renderer = AppRenderer();
    m_savedKeepAspect = renderer ? renderer->GetKeepAspect() : true;
    bool keep = m_savedKeepAspect;
    GetConstants()
        .GetChild("default_options")
        .GetChildByAttribute("option", "id", "logos_save_proportions")
        .ReadValue("value", keep);
    if (renderer)
        renderer->SetKeepAspect(keep);
    ShowNextLogo();
}

CBranch::~CBranch() = default;

void CBranch::AddLogo(const char* path)
{
    uint32_t width = 0, height = 0;
    if (!kx::misc::imagelib::GetImageSize(path, width, height) || width <= 2 || height <= 2 || width > 0xFFFF ||
        height > 0xFFFF)
        return;
    kx::graphics::CSurface* surface =
        kx::core::CTextureManager::Instance().CreateSurface(uint16_t(width), uint16_t(height));
    if (!surface) {
        KX_LOG("app", kx::diag::LogError, "logo \"%s\": no surface of %ux%u", path, width, height);
        return;
    }
    kx::misc::imagelib::DecodedImage decoded;
    // A picture made at run time has no file to come back from: it stays resident rather than on demand.
    if (kx::misc::imagelib::LoadImage(path, decoded) && decoded.width == width && decoded.height == height)
        surface->UploadPixels(decoded.pixels.get());
    LogoInfo logo;
    logo.surface = surface;
    logo.texture = std::make_shared<kx::graphics::CTexture>(surface, int(width), int(height));
    logo.image = std::make_shared<kx::graphics::CImage>(logo.texture.get());
    m_logos.push_back(std::move(logo));
}

void CBranch::ShowNextLogo()
{
    while (!m_logos.empty()) {
        const LogoInfo& logo = m_logos.front();
        m_image->SetImage(*logo.image);
        m_image->SetColor(White(0));
        const kx::graphics::CTexture* texture = m_image->GetImage().GetTexture();
        if (!texture || m_image->GetImage().GetTextureSize().X < 3) {
            m_logos.pop_front();
            continue;
        }
        const kx::misc::Vector<int> size = m_image->GetImage().GetTextureSize();
        m_image->SetSize(float(size.X), float(size.Y));
        uint32_t sourceWidth = 1024, sourceHeight = 768;
        if (kx::core::CRendererPort* renderer = AppRenderer())
            renderer->GetSourceResolution(sourceWidth, sourceHeight);
        m_image->SetOffset((float(sourceWidth) - m_image->GetSize().X) / 2,
                           (float(sourceHeight) - m_image->GetSize().Y) / 2);
        m_start = EffectNow();
        m_saidInFull = false;
        ++m_logoNumber;
        return;
    }
    // The dropped logos took their textures with them.
    m_image->SetImage(kx::graphics::CImage());
}

void CBranch::Finish()
{
    m_image->SetColor({0, 0, 0, 0});
    m_finished = true;
    if (kx::core::CRendererPort* renderer = AppRenderer())
        renderer->SetKeepAspect(m_savedKeepAspect);
}

void CBranch::DoUpdate()
{
    CWidget::DoUpdate();
    if (m_finished)
        return;
    if (m_logos.empty()) {
        Finish();
        return;
    }
    // The first frame comes late after the sequence was built, and drawing it can take seconds (shaders made on a
    // loaded machine): the first logo's time starts at the first update after it has been drawn, so it still gets
    // its whole time on the screen.
    if (!m_shown) {
        if (!m_drawn)
            return;
        m_shown = true;
        m_start = EffectNow();
    }
    const LogoInfo& logo = m_logos.front();
    const float e = EffectNow() - m_start;
    if (e >= float(logo.duration)) {
        m_logos.pop_front();
        ShowNextLogo();
        return;
    }
    float alpha = 255;
    if (e < float(logo.fade))
        alpha = e * 255 / float(logo.fade);
    else if (e > float(logo.duration - logo.fade))
        alpha = 255 - (e - float(logo.duration - logo.fade)) * 255 / float(logo.fade);
    int a = int(alpha);
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    m_image->SetColor(White(a));
    if (a == 255 && !m_saidInFull) {
        m_saidInFull = true;
        // With the game's time the logo runs on: the log's stamps are the machine's clock at the writing, which a
        // loaded machine puts at any distance from the frame's.
        KX_LOG("app", kx::diag::LogInfo, "loading window: logo %d in full colour (game time %d ms)", m_logoNumber,
               int(kx::core::GetCurrentFrameTime()));
    }
}

void CBranch::DoDraw(kx::graphics::CRenderer* renderer) const
{
    // The logos keep their own colours whatever the window's colour is.
    m_drawn = true;
    if (!m_finished && renderer)
        renderer->SetColor(White(255));
    CWidget::DoDraw(renderer);
}

bool CBranch::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    if (!m_logos.empty()) {
        m_logos.pop_front();
        ShowNextLogo();
    } else if (!m_finished) {
        Finish();
    }
    return true;
}

void CBranch::SetParentWidget(kx::gui::CBaseWidget* parent)
{
    CWidget::SetParentWidget(parent);
    if (parent) {
        SetOffset(0, 0);
        SetSize(parent->GetSize().X, parent->GetSize().Y);
    }
}

} // namespace game
