#pragma once
// A Flash movie drawn into a texture, with a declared sound alongside. The movie itself needs a Flash
// control from the platform; where there is none, the object stays inert: it loads nothing, has no texture,
// its variables are empty and every call is harmless.

#include "core/lifetime/LiveObject.h"
#include "core/misc/Vector.h"
#include "graphics/texture/Texture.h"

#include <memory>
#include <string>

namespace kx::platform {
class IFlashControl;
}

namespace kx::graphics {

class CSurface;

class CFlash : public misc::CLiveObject {
public:
    enum PlayState : int { StatePaused = 0, StatePlaying = 1, StateStopped = 2 };

    CFlash(const std::u16string& moviePath, int width, int height, const std::string& soundName);
    virtual ~CFlash();
    CFlash(const CFlash&) = delete;
    CFlash& operator=(const CFlash&) = delete;

    void LoadMovie(const std::u16string& path, int width, int height, const std::string& soundName);
    void Play();
    void Stop();
    void Pause();
    void Resume();
    void Update();
    misc::Vector<int> GetSize() const { return m_size; }
    // Null until a movie has been loaded; with render, the movie's current picture is drawn into it first.
    CTexture* GetTexture(bool render);
    void SetVariable(const std::u16string& name, const std::u16string& value);
    std::u16string GetVariable(const std::u16string& name);

    PlayState GetPlayState() const { return m_state; }
    int GetPauseCount() const { return m_pauseCount; }
    bool HasControl() const { return m_control != nullptr; }

    // Pauses or resumes every live movie and keeps the movie variable "pause_count" in step.
    static void PauseAllMovies(bool pause);
    // Where controls come from (tests); null restores the platform's.
    static void SetControlFactory(std::unique_ptr<platform::IFlashControl> (*factory)());

private:
    std::unique_ptr<platform::IFlashControl> m_control;
    PlayState m_state = StateStopped;
    misc::Vector<int> m_size{0, 0};
    int m_pauseCount = 0;
    std::unique_ptr<CTexture> m_texture;
    CSurface* m_surface = nullptr;
    std::string m_soundName;
    uint32_t m_sound = 0;
};

} // namespace kx::graphics
