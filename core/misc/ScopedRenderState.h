#pragma once
// Saves a renderer's drawing state for the lifetime of a scope: PushState on entry, PopState on exit.

namespace kx::misc {

template <class Renderer>
class CScopedRenderState {
public:
    explicit CScopedRenderState(Renderer& renderer) : m_renderer(renderer) { m_renderer.PushState(); }
    ~CScopedRenderState() { m_renderer.PopState(); }
    CScopedRenderState(const CScopedRenderState&) = delete;
    CScopedRenderState& operator=(const CScopedRenderState&) = delete;

private:
    Renderer& m_renderer;
};

} // namespace kx::misc
