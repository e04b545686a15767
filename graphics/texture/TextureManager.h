#pragma once
// Owner of every surface and of the declared textures: builds them from the texture declarations,
// answers look-ups by name, creates device textures on first use, keeps the video memory they take
// between two limits by unloading the least recently used ones (never one that the frame being drawn has used),
// preloads surfaces in slices of about 10 ms per frame and lets device textures go when the device does.

#include "graphics/DeviceResourceOwner.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kx::core {

class CTextureDeclarations;

class CTextureManager : public graphics::ISurfaceHost, public graphics::IDeviceResourceOwner {
public:
    // Past HighLimit, textures not drawn this frame are unloaded until the account is down to LowLimit.
    static constexpr uint32_t HighLimit = 0x8000000; // 128 MiB
    static constexpr uint32_t LowLimit = 0x6000000;  // 96 MiB
    static constexpr double PreloadSliceMs = 10;

    // Created on first use, never destroyed; it serves every surface (CSurface's host).
    static CTextureManager& Instance();

    void SetAllOnDemand(bool allOnDemand) { m_allOnDemand = allOnDemand; }
    // Builds one surface per declared surface and one texture per declared image, once.
    void BuildTextureInfo(CTextureDeclarations& declarations);
    bool IsBuilt() const { return m_built; }

    graphics::CTexture* GetItem(std::string_view name);
    const graphics::CTexture* GetItem(std::string_view name) const;
    // The name in the texture's image record; empty without one.
    std::string_view GetItemId(const graphics::CTexture* texture) const;
    // The ids of the declared images (CTextureDeclarations::ImageIds), for a report of an unknown one.
    std::vector<std::string_view> GetItemIds() const;

    graphics::CSurface* CreateSurface(uint16_t width, uint16_t height);
    graphics::CSurface* CreateRenderTarget(uint16_t width, uint16_t height);

    void LoadSurfaceData(graphics::CSurface& surface) override;
    void ReleaseDeviceTextures();
    void ReleaseRenderTargets();
    void UnloadAllOnDemandSurfaces();
    void RemoveUnusedSurfaces();
    void AddMemoryUse(uint64_t bytes) override;
    void SubMemoryUse(uint64_t bytes) override;
    uint64_t GetMemoryUse() const { return m_memoryUse; }
    uint32_t CurrentTime() override;
    graphics::CSurface* FindSurfaceByDeviceTexture(const platform::IDeviceTexture* texture);

    void PreloadSurfacesByPrefix(std::string_view prefix);
    void StopSurfacesPreloading();
    void PreloadStep();
    bool IsPreloading() const { return !m_preload.empty(); }

    // The renderer's device loss: a full release lets every device texture go, a reset only render targets.
    void ReleaseDeviceResources(bool forReset) override;

    const std::list<graphics::CSurface>& Surfaces() const { return m_store; }

    // Test hooks: the clock that stamps surface use (default: the time system's frame time) and the clock
    // that bounds a preload step (default: the time system's clock), both in milliseconds.
    void SetClocks(std::function<uint32_t()> useTime, std::function<double()> preloadClock);
    // Forgets the textures and surfaces so that BuildTextureInfo can run again (tests).
    void Reset();

private:
    CTextureManager();
    ~CTextureManager() = delete;

    bool CreateDeviceTexture(graphics::CSurface& surface);
    graphics::CTexture* Texture(size_t i) const
    {
        return reinterpret_cast<graphics::CTexture*>(m_textureStorage.get()) + i;
    }
    graphics::CSurface* NewSurface(uint16_t width, uint16_t height, uint8_t flags);
    // Says once per file that a surface alone is larger than the budget.
    void TellOverBudget(const graphics::CSurface& surface, uint64_t bytes);

    // Surfaces never move: textures and the last-use list point at them.
    std::list<graphics::CSurface> m_store;
    bool m_allOnDemand = true;
    bool m_built = false;
    CTextureDeclarations* m_declarations = nullptr;
    // Raw storage for the textures: those pointing into the declarations image must never be destroyed
    // (a texture frees a record it does not share), so they are constructed in place and dropped by hand.
    std::unique_ptr<std::byte[]> m_textureStorage;
    size_t m_textureCount = 0;
    std::vector<graphics::CSurface*> m_preload;
    size_t m_preloadPosition = 0;
    // Wider than one surface's size: a few of the largest surfaces add up past 4 GiB.
    uint64_t m_memoryUse = 0;
    std::set<std::string> m_toldOverBudget;
    bool m_toldFrameOverBudget = false;
    std::function<uint32_t()> m_useTime;
    std::function<double()> m_preloadClock;
};

} // namespace kx::core
