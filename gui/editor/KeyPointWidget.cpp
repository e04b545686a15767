/*
 * Draws a key point as a button with a second picture laid over it, and tells the parent when its
 * frame changes. The state is a key into the picture map; a state with no entry, such as the
 * initial -1 until one is added, leaves just the button.
 */
#include "gui/editor/KeyPointWidget.h"

#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

namespace kx::gui {

CTimeLineWidget::CKeyPointWidget::CKeyPointWidget(const graphics::CImage& image, int userData, int frame,
                                                  bool interpolate)
    : CSelectable(image, "keypoint"), m_userData(userData), m_interpolate(interpolate), m_frame(frame)
{
}

// Centres the button on x: one 10 wide at x = 100 starts at 95. The second argument is ignored.
void CTimeLineWidget::CKeyPointWidget::SetOffset(float x, float) { CSelectable::SetOffset(x - GetSize().X / 2, 0); }

void CTimeLineWidget::CKeyPointWidget::DoDraw(graphics::CRenderer* renderer) const
{
    CBaseWidget::DoDraw(renderer);
    const auto it = m_stateImages.find(m_state);
    if (it == m_stateImages.end() || !it->second)
        return;
    const graphics::CTexture* texture = it->second;
    const FloatVector& size = GetSize();
    // Centres the picture: 12 wide on a button of 20 starts at 4, and a wider one sticks out on
    // both sides.
    renderer->RenderTexture(texture, (size.X - float(texture->GetWidth())) / 2,
                            (size.Y - float(texture->GetHeight())) / 2, unsigned(-1), graphics::Color());
}

void CTimeLineWidget::CKeyPointWidget::SetFrame(int frame, bool notify)
{
    // A locked key point sends no notice either.
    if (m_lock)
        return;
    m_frame = frame;
    if (notify)
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("value_changed", this);
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int state, const std::string& textureName)
{
    if (graphics::CTexture* texture = core::CTextureManager::Instance().GetItem(textureName))
        m_stateImages[state] = texture;
}

} // namespace kx::gui
