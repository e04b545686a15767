#pragma once
// Draws the glyphs (and line backgrounds): glyph quads are gathered during the walk and pushed to the device
// batcher at its end in one run, so they cover the backgrounds, lines and selections drawn meanwhile. The quads of
// the last few texts are kept with what they were laid out from: a text drawn again unchanged (same characters,
// font, box, flags and selection) skips the walk, whatever its colour, the current transform and clip.

#include "graphics/text/TextRender.h"
#include "platform/DeviceTypes.h"

#include <string>
#include <vector>

namespace kx::platform {
class IDeviceTexture;
}

namespace kx::graphics {

class CDeviceBatcher;

class WalkModuleNormalRender final : public CTextRender::WalkModule {
public:
    // Texts whose quads are kept; a game's frame draws its few long texts again and again.
    static constexpr size_t kCachedTexts = 16;

    void Set(CDeviceBatcher* batcher, CRenderStateStack* states, CRenderer* renderer);
    // Picks the kept quads of an unchanged text (true: draw them with DrawKept, no walk needed) or an entry that the
    // next walk fills. Without a call the walk fills a scratch entry that is not kept.
    bool FindKept(const CTextRender::WalkParams& params);
    void DrawKept(const CTextRender::WalkParams& params);
    bool OnBegin(const CTextRender::WalkParams& params) override;
    bool OnLineLayout(const CTextRender::WalkParams& params, uint32_t line, int32_t y, int32_t x,
                      int32_t width) override;
    bool OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c) override;
    bool OnEnd(const CTextRender::WalkParams& params) override;

private:
    // A glyph's rectangle relative to the box's corner, its texture coordinates, and whether it is selected.
    struct GlyphQuad {
        float x0, y0, x1, y1;
        float left, top, right, bottom;
        bool selected;
    };
    // What a text's layout depends on. The font's generation changes with its image.
    struct Key {
        const void* font = nullptr;
        const uint8_t* image = nullptr;
        uint64_t generation = 0;
        int32_t metrics[6] = {};
        misc::Rect<int> rect;
        uint32_t flags = 0;
        int32_t selectionStart = 0, selectionEnd = 0;
        std::u16string text;
        bool operator==(const Key& other) const;
    };
    struct Entry {
        Key key;
        std::vector<GlyphQuad> quads;
        uint64_t lastUse = 0;
        bool valid = false;
    };
    static void MakeKey(const CTextRender::WalkParams& params, Key& key);
    void Colors(const CTextRender::WalkParams& params);
    void Draw(const CTextRender::WalkParams& params, const std::vector<GlyphQuad>& quads);

    CDeviceBatcher* m_batcher = nullptr;
    CRenderStateStack* m_states = nullptr;
    CRenderer* m_renderer = nullptr;
    platform::IDeviceTexture* m_texture = nullptr;
    Entry m_kept[kCachedTexts];
    Entry m_scratch;
    Entry* m_filling = &m_scratch;
    Key m_probe; // keeps its text's capacity from one look-up to the next
    uint64_t m_uses = 0;
    // Keeps its capacity from one text to the next.
    std::vector<platform::ScreenVertex> m_vertices;
    uint32_t m_normalColor = 0;
    uint32_t m_selectedColor = 0;
};

} // namespace kx::graphics
