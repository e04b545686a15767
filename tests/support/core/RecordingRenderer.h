#pragma once
// A renderer port without a device: it keeps what the application asked of it (mode, letterbox, fills) so
// the tests can check it, and draws nothing.

#include "core/RendererPort.h"

#include <algorithm>
#include <vector>

namespace kx::test {

class CRecordingRenderer : public core::CRendererPort {
public:
    struct Fill {
        misc::FloatRect rect;
        uint32_t argb;
    };
    void EnumerateResolutions() override { ++enumerations; }
    std::vector<core::ScreenMode> GetAvailableResolutions() const override { return modes; }
    uint32_t GetWidth() const override { return width; }
    uint32_t GetHeight() const override { return height; }
    bool Is32BPP() const override { return is32; }
    bool IsFullscreen() const override { return fullScreen; }
    void SetKeepAspect(bool keep) override { keepAspect = keep; }
    bool GetKeepAspect() const override { return keepAspect; }
    void SetSourceResolution(uint32_t w, uint32_t h) override { sourceWidth = w, sourceHeight = h; }
    void GetSourceResolution(uint32_t& w, uint32_t& h) const override { w = sourceWidth, h = sourceHeight; }
    misc::FloatRect GetActiveRect() const override { return active; }
    void GetScale(float& x, float& y) const override { x = scaleX, y = scaleY; }
    bool InitWindow(bool fs, bool is32Bit, uint32_t w, uint32_t h) override
    {
        fullScreen = fs, is32 = is32Bit, width = w, height = h;
        if (letterboxes) {
            // The design picture scaled to fit and centred, as the renderer shows it.
            const float s = std::min(float(w) / float(sourceWidth), float(h) / float(sourceHeight));
            scaleX = scaleY = s;
            active = {(float(w) - float(sourceWidth) * s) / 2, (float(h) - float(sourceHeight) * s) / 2,
                      float(sourceWidth) * s, float(sourceHeight) * s};
        }
        return true;
    }
    void PrepareWindowedSwitch(uint32_t, uint32_t) override { ++windowedSwitches; }
    void ReleaseDeviceResources(bool) override { ++releases; }
    void RequestModeChange(bool) override {}
    void ApplyPendingModeChange() override {}
    bool BeginScene() override
    {
        ++scenes;
        return true;
    }
    bool EndScene() override { return true; }
    void FillRect(const misc::FloatRect& rect, uint32_t argb) override { fills.push_back({rect, argb}); }

    std::vector<core::ScreenMode> modes;
    uint32_t width = 0, height = 0, sourceWidth = 1024, sourceHeight = 768;
    bool is32 = true, fullScreen = false, keepAspect = true;
    misc::FloatRect active;
    float scaleX = 1, scaleY = 1;
    // Whether InitWindow sets the letterbox for the new size.
    bool letterboxes = false;
    int enumerations = 0, windowedSwitches = 0, releases = 0, scenes = 0;
    std::vector<Fill> fills;
};

} // namespace kx::test
