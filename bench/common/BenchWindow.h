/*
 * Construction starts SDL, opens the window and starts the renderer, with the object itself as the
 * renderer's host. The host calls then answer from the stored size and window, and destruction
 * takes the steps back in reverse. When SDL or the window fails, the error is printed and no
 * renderer exists, which callers learn from Ready().
 */
#pragma once
// The window of the drawing benchmarks: an SDL window with an OpenGL 3.3 core context of a fixed size, and a
// renderer on it whose source resolution is that size.

#include "graphics/Renderer.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

namespace kx::bench {

class CBenchWindow final : public graphics::IRendererHost {
public:
    CBenchWindow(const char* title, int width, int height) : m_width(width), m_height(height)
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
            return;
        }
        // SDL applies these attributes when it creates an OpenGL window, so they have to be set
        // before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!m_window) {
            std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
            return;
        }
        m_renderer = std::make_unique<graphics::CRenderer>();
        m_renderer->SetHost(this);
        m_renderer->SetSourceResolution(width, height);
        m_renderer->InitWindow(false, true, uint32_t(width), uint32_t(height));
    }
    ~CBenchWindow()
    {
        // The renderer's device goes before its window.
        m_renderer.reset();
        if (m_window)
            SDL_DestroyWindow(m_window);
        SDL_Quit();
    }
    // The renderer was given this object's address as its host, and a copied window pointer would
    // be destroyed twice.
    CBenchWindow(const CBenchWindow&) = delete;
    CBenchWindow& operator=(const CBenchWindow&) = delete;

    bool Ready() const { return m_window != nullptr; }
    // Valid only once Ready() is true: the pointer stays null when the constructor returns early.
    graphics::CRenderer& Renderer() { return *m_renderer; }

    void* GetWindowHandle() override { return m_window; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        // The comma operators run both assignments in turn and then yield true, the value
        // returned.
        return w = uint32_t(m_width), h = uint32_t(m_height), true;
    }
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& w, uint32_t& h) override { w = uint32_t(m_width), h = uint32_t(m_height); }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    int m_width, m_height;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<graphics::CRenderer> m_renderer;
};

} // namespace kx::bench
