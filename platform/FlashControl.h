#pragma once
// The Flash movie control as the engine's movie host drives it. This platform has none: creating one fails.

#include <cstdint>
#include <memory>
#include <string>

namespace kx::platform {

class IFlashControl {
public:
    virtual ~IFlashControl() = default;
    // False when the control refuses the movie.
    virtual bool LoadMovie(const std::u16string& absolutePath) = 0;
    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    virtual void GotoFrame(int frame) = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetVariable(const std::u16string& name, const std::u16string& value) = 0;
    virtual std::u16string GetVariable(const std::u16string& name) = 0;
    virtual void SetRect(int width, int height) = 0;
    // Draws the current picture over width x height 32-bit pixels.
    virtual void Draw(uint32_t* pixels, int width, int height) = 0;
};

// Null when no control can be made; the first failure is logged once.
std::unique_ptr<IFlashControl> CreateFlashControl();

} // namespace kx::platform
