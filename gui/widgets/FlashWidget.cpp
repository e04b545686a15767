/*
 * Puts a Flash movie on screen as a widget: the update step is passed on to the movie, and drawing
 * stretches the movie's texture over the widget's current size.
 */
#include "gui/widgets/FlashWidget.h"

#include "graphics/Renderer.h"

#include <algorithm>

namespace kx::gui {

CFlashWidget::CFlashWidget(const std::u16string& moviePath, int width, int height, const Id& flashName, const Id& id,
                           int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask), m_flash(std::u16string(), 0, 0, std::string())
{
    // Virtual, but called from a constructor it runs this class's version, even while a derived
    // widget is being built.
    LoadMovie(moviePath, width, height, flashName);
}

CFlashWidget::~CFlashWidget() = default;

void CFlashWidget::LoadMovie(const std::u16string& path, int width, int height, const Id& name)
{
    m_flash.LoadMovie(path, width, height, std::string(name.c_str()));
    SetSize(float(width), float(height));
}

void CFlashWidget::DoDraw(graphics::CRenderer* renderer) const
{
    CWidget::DoDraw(renderer);
    const misc::Vector<int> movie = m_flash.GetSize();
    // The source rectangle holds shorts: a movie width of 40000 becomes 32767 here, where a plain
    // conversion would wrap to -25536.
    const auto to16 = [](int v) { return short(std::clamp(v, -32768, 32767)); };
    renderer->RenderTexture(m_flash.GetTexture(true), misc::Rect<float>(0, 0, m_size.X, m_size.Y),
                            misc::Rect<short>(0, 0, to16(movie.X), to16(movie.Y)), graphics::Color(255, 255, 255, 255));
}

void CFlashWidget::DoUpdate()
{
    CWidget::DoUpdate();
    m_flash.Update();
}

} // namespace kx::gui
