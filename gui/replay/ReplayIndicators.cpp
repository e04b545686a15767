/*
 * Draws the marks that show when input is being recorded or played back; both functions draw
 * nothing when idle or without a renderer, and neither changes any state.
 */
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"

#include "graphics/Renderer.h"

namespace kx::replay {

void CRecord::DrawIndicator(graphics::CRenderer* renderer) const
{
    // The colour's first argument is alpha, so this is opaque red.
    if (m_recording && renderer)
        renderer->RenderFilledPoly4(misc::Poly4FromRect({0, 0, 50, 50}), graphics::Color(255, 255, 0, 0));
}

void CPlayback::DrawIndicator(graphics::CRenderer* renderer) const
{
    if (!m_playing || !renderer)
        return;
    // The triangle as a quadrilateral whose last corner repeats the third.
    misc::Poly<4> triangle;
    triangle.Points[0] = {0, 0};
    triangle.Points[1] = {40, 25};
    triangle.Points[2] = {0, 50};
    triangle.Points[3] = {0, 50};
    renderer->RenderFilledPoly4(triangle, graphics::Color(255, 0, 255, 0));
}

} // namespace kx::replay
