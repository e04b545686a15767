/*
 * Measures how fast plain OpenGL draws the sprite scene. The set-up makes a window, a 3.3 core
 * context, the stage program, one texture and one vertex buffer, in that order, since the GL calls
 * need the context. Each frame then turns the sprites, rebuilds their triangles on the processor,
 * cuts them to the window and sends them in a single draw. The sprite list and the two scratch
 * buffers live across frames, so angles add up and memory is reused.
 */
#include "bench/sprites/RawGlScene.h"

#include "bench/common/RawGl.h"
#include "bench/sprites/SpriteScene.h"
#include "platform/DeviceTypes.h"
#include "platform/TriangleClip.h"
#include "platform/gl/GLPrograms.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace kx::bench {

namespace {

// Position as the engine's vertices carry it (four floats, the place in window pixels) and texture coordinates.
struct Vertex {
    // 24 bytes without padding; the attribute pointers, the clip layout and the final vertex count
    // all depend on this size and order.
    float x, y, z, w, u, v;
};

// The stage program the device picks for opaque white sprites: the texture read alone.
platform::gl::GLProgram SpriteProgram()
{
    using namespace platform;
    const gl::CombinerStage stages[2] = {{TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse,
                                          TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, true},
                                         {TextureOp::Disable, TextureArg::Current, TextureArg::Texture,
                                          TextureOp::Disable, TextureArg::Current, TextureArg::Texture, false}};
    return gl::BuildCombinerProgram(stages, gl::VertexColour::White);
}

// The two triangles of each sprite, turned about its centre as the renderer turns it.
void SpriteTriangles(const std::vector<Sprite>& sprites, std::vector<Vertex>& out)
{
    // Corners in units of the sprite's size, which also serve as texture coordinates. Both
    // triangles share the diagonal from (0, 0) to (1, 1).
    static constexpr float corner[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    const float half = kSpriteSize / 2.0f;
    out.clear();
    for (const Sprite& s : sprites) {
        const float c = std::cos(s.angle), n = std::sin(s.angle);
        for (const auto& k : corner) {
            const float x = k[0] * kSpriteSize - half, y = k[1] * kSpriteSize - half;
            // Rotation about the centre, then the move to the sprite's place. For a sprite at
            // (100, 100), corner (1, 0) is (32, -32) from the centre: it lands at (132, 68) at
            // angle 0 and at (132, 132) after a quarter turn, clockwise on screen as y runs down.
            out.push_back({s.x + c * x - n * y, s.y + n * x + c * y, 0, 1, k[0], k[1]});
        }
    }
}

} // namespace

double MeasureRawGl(int count, double seconds)
{
    // The attributes take effect when a window and context are created, so they must be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("raw GL sprites", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kSceneWidth,
                                          kSceneHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return 0;
    }
    const SDL_GLContext context = SDL_GL_CreateContext(window);
    // The program is built only with a context; otherwise an empty one takes the same failure path
    // below.
    const platform::gl::GLProgram program = context ? SpriteProgram() : platform::gl::GLProgram{};
    if (!program.program) {
        std::fprintf(stderr, "raw GL: no context or stage program\n");
        SDL_DestroyWindow(window);
        return 0;
    }
    // No waiting for the display's refresh, which would otherwise cap the frame rate.
    SDL_GL_SetSwapInterval(0);
    glUseProgram(program.program);
    glUniform2f(program.viewport, float(kSceneWidth), float(kSceneHeight));
    glUniform1f(program.flip, -1); // the window's rows run bottom-up

    const std::vector<uint32_t> pixels = SpritePixels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // This format and type read each 32-bit value as alpha, red, green, blue from the top byte
    // down, which is how SpritePixels packs them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpriteSize, kSpriteSize, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
    // Only level 0 is uploaded, and the default minifying filter needs mipmaps, so without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(platform::gl::AttribPosition);
    glVertexAttribPointer(platform::gl::AttribPosition, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(platform::gl::AttribTexCoord);
    // The texture coordinates follow the four position floats, at byte 16.
    glVertexAttribPointer(platform::gl::AttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));

    std::vector<Sprite> sprites = MakeSprites(count);
    std::vector<Vertex> triangles;
    std::vector<uint8_t> cut;
    const platform::ClipLayout layout{sizeof(Vertex), 0, 2};
    // Still 1024 by 768, but shifted by half a pixel: x runs from -0.5 to 1023.5 and y from -0.5
    // to 767.5.
    const platform::ClipBounds bounds{-0.5f, -0.5f, kSceneWidth - 0.5f, kSceneHeight - 0.5f};
    auto frame = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (Sprite& s : sprites)
            s.angle += s.spin;
        SpriteTriangles(sprites, triangles);
        const auto* bytes = reinterpret_cast<const uint8_t*>(triangles.data());
        const auto vertexCount = uint32_t(triangles.size());
        size_t size = triangles.size() * sizeof(Vertex);
        // On true the cut list replaces the original; otherwise the triangles go out as they were
        // built.
        if (platform::ClipTrianglesToBounds(bytes, vertexCount, layout, bounds, cut)) {
            bytes = cut.data();
            size = cut.size();
        }
        // New storage every frame lets the driver keep the old data for a draw still in progress.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), bytes, GL_STREAM_DRAW);
        // The count comes from the bytes sent, as cutting can change the number of vertices.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(size / sizeof(Vertex)));
        SDL_GL_SwapWindow(window);
    };

    const double fps = TimedFrames(seconds, frame);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return fps;
}

} // namespace kx::bench
