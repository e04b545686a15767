#pragma once
// The 2D renderer everything draws through: screen mode, design (source) resolution and its letterbox onto the
// back buffer, the frame and the device-loss handling, the render state and the drawing operations.

#include "core/lifetime/LivePtr.h"
#include "core/misc/Color.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Poly.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"
#include "graphics/DeviceResourceOwner.h"
#include "graphics/FrameObserver.h"
#include "graphics/RecordedDraw.h"
#include "graphics/RendererHost.h"
#include "graphics/Resolution.h"
#include "graphics/TextRender.h"
#include "graphics/device/BlendModes.h"
#include "graphics/texture/UVRect.h"
#include "platform/DeviceTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kx::graphics {

class CDeviceBatcher;
class CFont;
class CPixelShader;
class CRenderStateStack;
class CSurface;
class CTexture;
class CTextRender;
class CRenderer;

class CRenderer {
public:
    // Alignment flags of the text renderer that RenderString sets.
    enum TextFlags : uint32_t { TextCenter = 0x40, TextRight = 0x80, TextMiddle = 0x200, TextBottom = 0x400 };

    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    void SetHost(IRendererHost* host) { m_host = host; }
    void AddResourceOwner(IDeviceResourceOwner* owner);
    void RemoveResourceOwner(IDeviceResourceOwner* owner);
    void SetFrameObserver(IFrameObserver* observer) { m_frameObserver = observer; }
    // The renderer lays text out with its own CTextRender unless another one is set (null: its own again).
    void SetTextRender(ITextRender* text);
    // The instance through which widgets measure, hit-test and draw their text.
    CTextRender& GetTextRender() { return *m_ownTextRender; }

    // Screen mode and resolution.
    bool InitWindow(bool fullscreen, bool is32Bit, uint32_t width, uint32_t height);
    bool InitGraphics();
    void UpdateWindowInfo();
    void SetSourceResolution(int width, int height);
    misc::Vector<int> GetSourceResolution() const { return {int(m_sourceWidth), int(m_sourceHeight)}; }
    void SetKeepAspect(bool keep);
    bool GetKeepAspect() const { return m_keepAspect; }
    misc::Rect<float> GetActiveRect() const;
    misc::Vector<float> GetScale() const { return m_aspectK; }
    misc::Vector<float> GetOffset() const { return m_aspectOffset; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    bool IsFullscreen() const { return m_isFullscreen; }
    bool Is32BPP() const { return m_is32Bit; }
    bool IsDeviceLost() const { return m_deviceLost; }
    // Whether a device to draw with exists (none when the window's OpenGL could not start).
    bool HasDevice() const;
    void EnumerateResolutions();
    void GetAvailableResolutions(std::vector<Resolution>& out) const { out = m_resolutions; }
    void RequestModeChange(bool is32Bit);
    bool IsModeChangePending() const { return m_modeChangePending; }
    void ApplyPendingModeChange();

    // Frame.
    bool BeginScene();
    bool EndScene();
    bool CheckDevice();
    void ReleaseDeviceResources(bool forReset);
    void Clear(const Color& color);
    void FlushBatch();
    // While set, every push of vertices that reaches the device batcher (shapes, textures, text, screen triangles)
    // is also appended to the list (null: no recording).
    void SetDrawRecording(std::vector<RecordedDraw>* draws);
    // Sends recorded calls straight to the batcher, between BeginScene and EndScene.
    void ReplayDraws(const std::vector<RecordedDraw>& draws);

    // Render state.
    void SetBlendMode(BlendModes mode);
    BlendModes GetBlendMode() const;
    void SetColor(const Color& color);
    const Color& GetColor() const;
    void ApplyMatrix(const misc::FloatMatrix& m);
    const misc::FloatMatrix& GetMatrix() const;
    void SetClipPoly(const misc::Poly<4>& poly);
    void SetPixelShader(CPixelShader* shader);
    void PushState();
    void PopState();
    void PushMatrix();
    void PopMatrix();
    void PushColor();
    void PopColor();
    void PushBlendMode();
    void PopBlendMode();
    // Draws into the surface (a render target) until another target is set; null: the back buffer. Whoever owns the
    // surface may let it go while it is the target: the next frame then draws into the back buffer again.
    void SetRenderTarget(CSurface* surface);

    // Drawing, in source coordinates.
    void RenderLine(const misc::Vector<float>& from, const misc::Vector<float>& to, const Color& color);
    void RenderRect(const misc::Rect<float>& rect, const Color& color);
    void RenderFilledPoly4(const misc::Poly<4>& poly, const Color& color);
    void RenderTexture(const CTexture* texture, float x, float y, unsigned frame, const Color& color);
    void RenderTexture(const CTexture* texture, float x, float y, const misc::Rect<short>& source, const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& dest, unsigned frame, const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& dest, const misc::Rect<short>& source,
                       const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Poly<4>& dest, unsigned frame, const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Poly<4>& dest, const misc::Rect<short>& source,
                       const Color& color);
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& dest, unsigned frame, const Color& color);
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& dest, const misc::Rect<short>& source,
                          const Color& color);
    void RenderTriangle(const CTexture* texture, const misc::Vector<float>& p0, const misc::Vector<float>& p1,
                        const misc::Vector<float>& p2, const misc::Vector<float>& t0, const misc::Vector<float>& t1,
                        const misc::Vector<float>& t2, const Color& color);
    void RenderString(const CFont* font, const std::u16string& text, float x, float y, int horizontal, int vertical,
                      float ignored, const Color& textColor, const Color& lineBackground);
    void RenderString(const CFont* font, const char16_t* text, float x, float y, int horizontal, int vertical,
                      float ignored, const Color& textColor, const Color& lineBackground);
    void RenderText(const CFont& font, std::u16string_view text, misc::Rect<int>& rect, uint32_t flags, int length,
                    const Color& textColor, const Color& lineBackground, const Color& selectedText,
                    const Color& selection, int selectionStart, int selectionEnd);
    // Copies a rectangle (source coordinates; an empty one means the whole back buffer) as 32-bit pixels.
    bool GrabBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height, const misc::Rect<int>& rect);

    // For objects that place their own screen vertices (particle systems, full-screen shader passes): the
    // current matrix followed by the screen transform, then triangle lists drawn from one surface with the
    // current pixel shader and clip polygon.
    misc::FloatMatrix GetScreenMatrix() const;
    void BeginScreenTriangles(CSurface* surface, BlendModes blend);
    // Clips the vertices to the clip polygon in place and queues what is left. The array holds
    // kMaxScreenVertices entries: clipping may add vertices.
    static constexpr int kMaxScreenVertices = 64;
    void PushScreenTriangles(platform::ScreenVertex* vertices, int& count);
    // Whether a clip polygon cuts pushed triangles; without one a push leaves its vertices as they are.
    bool HasClipRegion() const;
    // Draws the surface through the shader, unblended, onto the back buffer: the batch is flushed before and
    // after, and the blend mode of the state stack comes back.
    void DrawShaderPass(CSurface& source, const CPixelShader& shader, const platform::ScreenVertex* vertices,
                        uint32_t count);
    // The device's pixel shader version (major in bits 8 to 15).
    static uint32_t GetPixelShaderVersion();

    CRenderStateStack& GetStateStack() { return *m_stateStack; }
    CDeviceBatcher& GetBatcher() { return *m_batcher; }

private:
    void UpdateLetterbox();
    void DrawTexturedRect(const CTexture& texture, const misc::Rect<float>& dest, const UVRect& uv, const Color& color);
    void DrawTexturedQuad(const CTexture& texture, const misc::Poly<4>& dest, const UVRect& uv, const Color& color);
    void DrawBox(const CTexture& texture, const misc::Rect<float>& dest, const UVRect& uv, const Color& color);
    void Submit(uint32_t kind, const CTexture* texture, void* vertices, int count);
    // Hands vertices already in back-buffer pixels to the batcher with the texture, shader and blending of the moment.
    void PushTransformed(uint32_t kind, const CTexture* texture, const platform::ScreenVertex* vertices,
                         uint32_t count);
    bool HiddenBy(const Color& color) const;
    // The back buffer again when the surface set as the target has gone or lost its device texture.
    void DropLostRenderTarget();
    Color TexturedColor(const Color& color) const;

    bool m_keepAspect = true;
    bool m_isFullscreen = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_is32Bit = true;
    std::vector<Resolution> m_resolutions;
    std::unique_ptr<CRenderStateStack> m_stateStack;
    std::unique_ptr<CDeviceBatcher> m_batcher;
    bool m_deviceLost = false;
    uint32_t m_sourceWidth = 0;
    uint32_t m_sourceHeight = 0;
    misc::Vector<float> m_aspectK{1.0f, 1.0f};
    misc::Vector<float> m_aspectOffset{0.0f, 0.0f};
    bool m_modeChangePending = false;
    bool m_pendingIs32Bit = true;
    bool m_windowInitialised = false;

    // The surface set as the target, whose owner may free it first.
    misc::CLivePtr<CSurface> m_targetSurface;
    IRendererHost* m_host = nullptr;
    std::vector<IDeviceResourceOwner*> m_resourceOwners;
    IFrameObserver* m_frameObserver = nullptr;
    std::vector<platform::ScreenVertex> m_boxVertices; // the cells of a box, kept between boxes
    std::unique_ptr<CTextRender> m_ownTextRender;
    ITextRender* m_textRender = nullptr;
};

} // namespace kx::graphics
