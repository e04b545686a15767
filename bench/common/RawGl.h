#pragma once
// The driver's floor of a drawing benchmark: the triangles a scene hands the device, drawn straight through OpenGL
// with nothing of an engine around them, one upload and one draw a frame, with the stage program the device picks
// for them (the texture modulated by the vertex colour, the colour left out or taken flat when the vertices allow)
// and the same blend. An engine comes near it at best, or passes it a little by overlapping its own work with the
// rasteriser's.

#include "platform/DeviceTypes.h"
#include "platform/TriangleClip.h"
#include "platform/gl/GLPrograms.h"

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace kx::bench {

struct RawGlScene {
    int width = 0, height = 0;
    // Triangle lists in window pixels as the device receives them (half a pixel up-left of GL's centres).
    std::vector<platform::ScreenVertex> vertices;
    // textureWidth x textureHeight words 0xAARRGGBB, rows from the top; bilinear, clamped, as the device samples.
    std::vector<uint32_t> pixels;
    int textureWidth = 0, textureHeight = 0;
    bool additive = false;
    // A scene that changes: the frames recorded back to back in vertices, frameEnds the end of each, each drawn for
    // repeat frames in turn, frameEnds.size() * repeat frames measured in all. Empty: vertices is one frame, drawn
    // for the given time.
    std::vector<size_t> frameEnds;
    int repeat = 1;
};

// Frames per second of frame() over at least the given time and 20 frames, after 5 unmeasured ones.
template <class Frame>
double TimedFrames(double seconds, Frame&& frame)
{
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 5; ++i)
        frame();
    const auto start = Clock::now();
    int frames = 0;
    double elapsed = 0;
    while (frames < 20 || elapsed < seconds) {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return frames / elapsed;
}

// Frames per second of exactly frames calls of frame(i), i from 0, after 5 unmeasured calls of frame(0).
template <class Frame>
double TimedFrameCount(int frames, Frame&& frame)
{
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 5; ++i)
        frame(0);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        frame(i);
    return frames / std::chrono::duration<double>(Clock::now() - start).count();
}

// The colour kind the device's combiner is chosen by: every vertex opaque white, all one colour, or varying.
inline platform::gl::VertexColour ColourKindOf(const std::vector<platform::ScreenVertex>& vertices)
{
    using platform::gl::VertexColour;
    for (const platform::ScreenVertex& v : vertices)
        if (v.diffuse != vertices.front().diffuse)
            return VertexColour::Varying;
    return vertices.empty() || vertices.front().diffuse == 0xFFFFFFFFu ? VertexColour::White : VertexColour::Uniform;
}

// Frames per second over at least the given time (and 20 frames, after 5 unmeasured ones), or of the scene's
// recorded frames each drawn repeat times; 0 on failure. Opens a window of its own: call after SDL_Init, with no
// other GL context of the process in use.
inline double MeasureRawGl(const RawGlScene& scene, double seconds)
{
    using namespace platform;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("raw GL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scene.width,
                                          scene.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return 0;
    }
    const SDL_GLContext context = SDL_GL_CreateContext(window);
    // Stage 0 as the device batcher sets it: the texture modulated by the current (vertex) colour.
    const gl::CombinerStage stages[2] = {{TextureOp::Modulate, TextureArg::Texture, TextureArg::Current,
                                          TextureOp::Modulate, TextureArg::Texture, TextureArg::Current, true},
                                         {TextureOp::Disable, TextureArg::Texture, TextureArg::Current,
                                          TextureOp::Disable, TextureArg::Texture, TextureArg::Current, false}};
    const gl::GLProgram program =
        context ? gl::BuildCombinerProgram(stages, ColourKindOf(scene.vertices)) : gl::GLProgram{};
    if (!program.program) {
        std::fprintf(stderr, "raw GL: no context or stage program\n");
        if (context)
            SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return 0;
    }
    SDL_GL_SetSwapInterval(0);
    glUseProgram(program.program);
    glUniform2f(program.viewport, float(scene.width), float(scene.height));
    glUniform1f(program.flip, -1); // the window's rows run bottom-up

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scene.textureWidth, scene.textureHeight, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, scene.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, scene.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);

    using Vertex = ScreenVertex;
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(gl::AttribPosition);
    glVertexAttribPointer(gl::AttribPosition, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(gl::AttribDiffuse);
    glVertexAttribPointer(gl::AttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, diffuse)));
    glDisableVertexAttribArray(gl::AttribSpecular);
    glVertexAttrib4f(gl::AttribSpecular, 0, 0, 0, 0);
    glEnableVertexAttribArray(gl::AttribTexCoord);
    glVertexAttribPointer(gl::AttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));

    // Each recorded frame cut to the window once, as the device cuts every batch reaching past it.
    const std::vector<size_t> ends =
        scene.frameEnds.empty() ? std::vector<size_t>{scene.vertices.size()} : scene.frameEnds;
    std::vector<std::vector<uint8_t>> recorded(ends.size());
    const ClipLayout layout{sizeof(Vertex), 2, 2};
    const ClipBounds bounds{-0.5f, -0.5f, float(scene.width) - 0.5f, float(scene.height) - 0.5f};
    for (size_t i = 0; i < ends.size(); ++i) {
        const size_t first = i == 0 ? 0 : ends[i - 1];
        const auto* bytes = reinterpret_cast<const uint8_t*>(scene.vertices.data() + first);
        if (!ClipTrianglesToBounds(bytes, uint32_t(ends[i] - first), layout, bounds, recorded[i]))
            recorded[i].assign(bytes, bytes + (ends[i] - first) * sizeof(Vertex));
    }
    const int repeat = scene.repeat > 0 ? scene.repeat : 1;
    auto frame = [&](int i) {
        const std::vector<uint8_t>& bytes = recorded[size_t(i / repeat) % recorded.size()];
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(bytes.size() / sizeof(Vertex)));
        SDL_GL_SwapWindow(window);
    };

    const double fps = scene.frameEnds.empty() ? TimedFrames(seconds, [&] { frame(0); })
                                               : TimedFrameCount(int(ends.size()) * repeat, frame);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program.program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return fps;
}

// The best of rounds runs, each with a window of its own, between SDL_Init and SDL_Quit; 0 when none ran.
inline double BestRawGl(const RawGlScene& scene, double seconds, int rounds)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 0;
    }
    double best = 0;
    for (int i = 0; i < rounds; ++i) {
        const double fps = MeasureRawGl(scene, seconds);
        best = fps > best ? fps : best;
    }
    SDL_Quit();
    return best;
}

} // namespace kx::bench
