/*
 * Implements the engine's device interface on an OpenGL 3.3 core context made for an SDL window.
 * Most setters only record state, while blending, samplers, textures and the render target go to
 * GL at once. DrawPrimitiveUP brings it together: it cuts the triangles to the target, picks the
 * pixel shader or a program built from the texture stages, uploads constants and vertices, and
 * draws. Draws and state calls expect the context to be current already, which BeginScene, Reset
 * and the creation of textures and shaders see to.
 */
#include "platform/gl/GLDevice.h"

#include "core/diag/Logger.h"
#include "platform/TriangleClip.h"
#include "platform/gl/GLTexture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace kx::platform::gl {

namespace {

// Owns a linked GL program. The destructor deletes it, so the last reference has to go while the
// context is current.
class CGLPixelShader final : public CDeviceObject<IDevicePixelShader> {
public:
    explicit CGLPixelShader(const GLProgram& program, uint32_t blockSize) : program(program), blockSize(blockSize) {}
    ~CGLPixelShader() override
    {
        if (program.program)
            glDeleteProgram(program.program);
    }
    GLProgram program;
    // Bytes of the constant registers a draw uploads for this shader.
    uint32_t blockSize;
};

// The event query is a fence: finished once the GPU has passed it.
class CGLQuery final : public CDeviceObject<IDeviceQuery> {
public:
    ~CGLQuery() override
    {
        if (m_fence)
            glDeleteSync(m_fence);
    }
    HResult Issue(uint32_t flags) override
    {
        // Only the end of a query places a fence; other flags succeed without doing anything.
        if (!(flags & Issue::End))
            return result::Ok;
        // Issuing again replaces the earlier fence, so GetData answers for the latest issue only.
        if (m_fence)
            glDeleteSync(m_fence);
        m_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        return m_fence ? result::Ok : result::Fail;
    }
    HResult GetData(void* data, uint32_t size, uint32_t flags) override
    {
        // Nothing has been issued yet, so there is nothing to wait for.
        if (!m_fence)
            return result::InvalidCall;
        // The zero timeout makes this a poll that does not block. Without the flush bit the fence
        // may still sit in the unsent command queue, and a caller that loops on GetData alone
        // could wait forever.
        const GLenum state =
            glClientWaitSync(m_fence, (flags & GetDataFlags::Flush) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (state == GL_TIMEOUT_EXPIRED)
            return result::False;
        if (state == GL_WAIT_FAILED)
            return result::Fail;
        // One byte is written however large the buffer is; null data just asks for the state.
        if (data && size >= 1)
            *static_cast<uint8_t*>(data) = 1;
        return result::Ok;
    }

private:
    GLsync m_fence = nullptr;
};

GLenum BlendFactor(uint32_t blend)
{
    switch (blend) {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::One:
        return GL_ONE;
    case Blend::SrcColor:
        return GL_SRC_COLOR;
    case Blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return GL_DST_COLOR;
    case Blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    // A factor outside the list blends as One.
    default:
        return GL_ONE;
    }
}

GLint AddressMode(uint32_t mode)
{
    switch (mode) {
    case TextureAddress::Wrap:
        return GL_REPEAT;
    case TextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case TextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    // Modes other than the three above clamp to the edge texel.
    default:
        return GL_CLAMP_TO_EDGE;
    }
}

// Turns a primitive count into GL's vertex count: 10 triangles need 30 vertices as a list, but 12
// as a strip or fan.
GLenum PrimitiveMode(uint32_t type, uint32_t count, uint32_t* vertices)
{
    switch (type) {
    case PrimitiveType::PointList:
        *vertices = count;
        return GL_POINTS;
    case PrimitiveType::LineList:
        *vertices = count * 2;
        return GL_LINES;
    case PrimitiveType::LineStrip:
        *vertices = count + 1;
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        *vertices = count * 3;
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        *vertices = count + 2;
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        *vertices = count + 2;
        return GL_TRIANGLE_FAN;
    default:
        *vertices = 0;
        return GL_NONE;
    }
}

// Whether the draw's vertices share one diffuse colour, and whether that is opaque white (as it is without one).
VertexColour ColourOf(const void* vertices, uint32_t count, uint32_t stride, uint32_t fvf)
{
    // The draw feeds constant white to the diffuse input when the format has no such colour, so
    // the answer here must be White.
    if (!(fvf & VertexFormat::Diffuse))
        return VertexColour::White;
    // The diffuse colour follows the four position floats, 16 bytes in. The first vertex is read
    // unconditionally, so count must be at least one; DrawPrimitiveUP returns earlier on zero.
    const auto* at = static_cast<const uint8_t*>(vertices) + 16;
    uint32_t first = 0;
    std::memcpy(&first, at, 4);
    for (uint32_t i = 1; i < count; ++i) {
        uint32_t colour = 0;
        std::memcpy(&colour, at + size_t(i) * stride, 4);
        if (colour != first)
            return VertexColour::Varying;
    }
    return first == 0xFFFFFFFFu ? VertexColour::White : VertexColour::Uniform;
}

} // namespace

// On failure the constructor leaves a text in m_error and no context, and the destructor then has
// nothing to free.
CGLDevice::CGLDevice(SDL_Window* window, const PresentParameters&) : m_window(window)
{
    if (!window) {
        m_error = "no window";
        return;
    }
    // The version and profile have to be requested before the context is created; later they would
    // not affect it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_context = SDL_GL_CreateContext(window);
    if (!m_context) {
        m_error = SDL_GetError();
        return;
    }
    MakeCurrent();
    // Frames are paced by the engine's frame limiter, not by the display.
    SDL_GL_SetSwapInterval(0);

    m_backBuffer = DeviceRef<CGLSurface>(new CGLSurface(window));
    // The back buffer is the first render target, and each of the two members holds its own
    // reference to it.
    m_renderTarget = DeviceRef<IDeviceSurface>::Share(m_backBuffer.Get());
    // Four floats per register, all zero until set. This copy is the one the setters and getters
    // work on.
    m_constants.assign(ConstantRegisters * 4, 0.0f);

    // A core profile context cannot draw without a vertex array object bound.
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    m_stream = std::make_unique<CGLVertexStream>();
    glGenBuffers(1, &m_constantBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_constantBuffer);
    // Allocated once for the whole register file; draws overwrite only the front part that their
    // shader uses.
    glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(m_constants.size() * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_constantBuffer);
    glGenSamplers(GLsizei(Stages), m_samplers.data());
    for (uint32_t stage = 0; stage < Stages; ++stage) {
        // A sampler object overrides the texture's own parameters, so filtering and wrapping
        // belong to the stage and survive a change of texture.
        glBindSampler(stage, m_samplers[stage]);
        // Defaults go through the setter so that the recorded values and the GL objects agree from
        // the start.
        SetSamplerState(stage, SamplerState::AddressU, TextureAddress::Wrap);
        SetSamplerState(stage, SamplerState::AddressV, TextureAddress::Wrap);
        SetSamplerState(stage, SamplerState::MagFilter, TextureFilter::Point);
        SetSamplerState(stage, SamplerState::MinFilter, TextureFilter::Point);
        SetSamplerState(stage, SamplerState::MipFilter, TextureFilter::None);
        // Only stage 0 is active at first: its colour is the texture times the current colour, its
        // alpha the texture's alone.
        m_stageStates[stage][TextureStageState::ColorOp] = stage == 0 ? TextureOp::Modulate : TextureOp::Disable;
        m_stageStates[stage][TextureStageState::ColorArg1] = TextureArg::Texture;
        m_stageStates[stage][TextureStageState::ColorArg2] = TextureArg::Current;
        m_stageStates[stage][TextureStageState::AlphaOp] = stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable;
        m_stageStates[stage][TextureStageState::AlphaArg1] = TextureArg::Texture;
        m_stageStates[stage][TextureStageState::AlphaArg2] = TextureArg::Current;
    }
    // One and Zero let the source replace the destination. Writing the array directly does not
    // reach GL, hence the ApplyBlend after it.
    m_renderStates[RenderState::SrcBlend] = Blend::One;
    m_renderStates[RenderState::DestBlend] = Blend::Zero;
    ApplyBlend();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    BindTarget();
}

CGLDevice::~CGLDevice()
{
    if (!m_context)
        return;
    // Another context may be current here, and the deletions below would then hit its objects.
    MakeCurrent();
    // Everything that owns GL names goes while the context is still current.
    for (DeviceRef<IDeviceTexture>& texture : m_textures)
        texture.Reset();
    m_pixelShader.Reset();
    // A combination that failed to build is in the map with program 0, which glDeleteProgram
    // ignores.
    for (auto& [key, program] : m_combiners)
        glDeleteProgram(program.program);
    glDeleteSamplers(GLsizei(Stages), m_samplers.data());
    glDeleteBuffers(1, &m_constantBuffer);
    m_stream.reset();
    glDeleteVertexArrays(1, &m_vertexArray);
    m_renderTarget.Reset();
    m_backBuffer.Reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

void CGLDevice::MakeCurrent()
{
    // Skips the switch when the context is current already, so callers can use this freely.
    if (SDL_GL_GetCurrentContext() != m_context)
        SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
}

HResult CGLDevice::TestCooperativeLevel() { return result::Ok; }

HResult CGLDevice::Reset(PresentParameters*)
{
    // The back buffer follows the window's drawable; only the binding needs refreshing.
    MakeCurrent();
    // This also sets the viewport again, to the size the target has now.
    BindTarget();
    return result::Ok;
}

HResult CGLDevice::GetDeviceCaps(DeviceCaps* caps)
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // The shader versions are fixed values; only the texture size limit is asked from GL.
    caps->pixelShaderVersion = PixelShaderVersion(2, 0);
    caps->vertexShaderVersion = 0xFFFE0000u | 2u << 8;
    caps->maxTextureWidth = caps->maxTextureHeight = uint32_t(size);
    return result::Ok;
}

HResult CGLDevice::GetRenderTarget(uint32_t index, IDeviceSurface** surface)
{
    if (index != 0 || !m_renderTarget)
        return result::NotAvailable;
    // The caller gets a reference of its own and has to release it.
    m_renderTarget->AddRef();
    *surface = m_renderTarget.Get();
    return result::Ok;
}

HResult CGLDevice::SetRenderTarget(uint32_t index, IDeviceSurface* surface)
{
    // Refusing null keeps m_renderTarget set, which TargetSize, BindTarget and the draw rely on
    // without checking.
    if (index != 0 || !surface)
        return result::InvalidCall;
    m_renderTarget = DeviceRef<IDeviceSurface>::Share(surface);
    BindTarget();
    return result::Ok;
}

void CGLDevice::TargetSize(uint32_t* width, uint32_t* height)
{
    SurfaceDesc desc;
    m_renderTarget->GetDesc(&desc);
    *width = desc.width;
    *height = desc.height;
}

void CGLDevice::BindTarget()
{
    // The cast requires that every surface given to SetRenderTarget is a CGLSurface.
    auto* target = static_cast<CGLSurface*>(m_renderTarget.Get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->Framebuffer());
    uint32_t w = 0, h = 0;
    TargetSize(&w, &h);
    // Changing the target resets the viewport to the whole of it.
    glViewport(0, 0, GLsizei(w), GLsizei(h));
}

HResult CGLDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, IDeviceSurface** surface)
{
    if (swapChain != 0 || index != 0)
        return result::InvalidCall;
    m_backBuffer->AddRef();
    *surface = m_backBuffer.Get();
    return result::Ok;
}

void CGLDevice::ApplyBlend()
{
    if (m_renderStates[RenderState::AlphaBlendEnable])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // The factors are set even while blending is off, so they are right as soon as it is enabled.
    // Colour and alpha share them.
    glBlendFunc(BlendFactor(m_renderStates[RenderState::SrcBlend]),
                BlendFactor(m_renderStates[RenderState::DestBlend]));
}

HResult CGLDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (state >= m_renderStates.size())
        return result::InvalidCall;
    m_renderStates[state] = value;
    // ApplyBlend reads the recorded values, so the store comes first. Other states are only
    // recorded.
    if (state == RenderState::AlphaBlendEnable || state == RenderState::SrcBlend || state == RenderState::DestBlend)
        ApplyBlend();
    return result::Ok;
}

HResult CGLDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= Stages || type >= m_stageStates[stage].size())
        return stage >= Stages ? result::Ok : result::InvalidCall; // stages beyond two are never drawn with
    // Takes effect at the next draw without a pixel shader, when CombinerProgram reads the stages.
    m_stageStates[stage][type] = value;
    return result::Ok;
}

HResult CGLDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    if (sampler >= Stages || type >= m_samplerStates[sampler].size())
        return sampler >= Stages ? result::Ok : result::InvalidCall;
    auto& states = m_samplerStates[sampler];
    states[type] = value;
    const GLuint object = m_samplers[sampler];
    switch (type) {
    case SamplerState::AddressU:
        glSamplerParameteri(object, GL_TEXTURE_WRAP_S, AddressMode(value));
        break;
    case SamplerState::AddressV:
        glSamplerParameteri(object, GL_TEXTURE_WRAP_T, AddressMode(value));
        break;
    case SamplerState::MagFilter:
        // A filter other than Linear samples the nearest texel.
        glSamplerParameteri(object, GL_TEXTURE_MAG_FILTER, value == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST);
        break;
    case SamplerState::MinFilter:
    case SamplerState::MipFilter: {
        // GL has one parameter for both filters, so a change of either recomputes it from the two
        // recorded values: Linear with a mip filter of Point gives GL_LINEAR_MIPMAP_NEAREST. A mip
        // filter that is neither Point nor Linear uses no mipmaps.
        const bool linear = states[SamplerState::MinFilter] == TextureFilter::Linear;
        GLint mode = linear ? GL_LINEAR : GL_NEAREST;
        if (states[SamplerState::MipFilter] == TextureFilter::Point)
            mode = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (states[SamplerState::MipFilter] == TextureFilter::Linear)
            mode = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER, mode);
        break;
    }
    default:
        break;
    }
    return result::Ok;
}

HResult CGLDevice::SetTexture(uint32_t stage, IDeviceTexture* texture)
{
    if (stage >= Stages)
        return result::Ok;
    // The device keeps a reference as long as the texture is set; null releases it and binds name
    // 0.
    m_textures[stage] = DeviceRef<IDeviceTexture>::Share(texture);
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<CGLTexture*>(texture)->Name() : 0);
    // Unit 0 becomes active again so that a later bind does not land on this stage by accident.
    glActiveTexture(GL_TEXTURE0);
    return result::Ok;
}

HResult CGLDevice::SetFVF(uint32_t format)
{
    // Only recorded: each draw derives its vertex layout from it, so it must match the vertices
    // passed then.
    m_fvf = format;
    return result::Ok;
}

HResult CGLDevice::SetPixelShader(IDevicePixelShader* shader)
{
    // Null goes back to the programs built from the texture stages.
    m_pixelShader = DeviceRef<IDevicePixelShader>::Share(shader);
    return result::Ok;
}

// Written so that no start or count, however large, can wrap around the register file's end.
static bool ConstantRangeFits(uint32_t start, uint32_t count)
{
    // The first test keeps the subtraction from going below zero. A plain sum would let start 4
    // with count 0xFFFFFFFE wrap to 2 and pass.
    return start <= CGLDevice::ConstantRegisters && count <= CGLDevice::ConstantRegisters - start;
}

HResult CGLDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    if (!ConstantRangeFits(start, count))
        return result::InvalidCall;
    // Register n begins at float 4n: start 3 with count 2 fills floats 12 to 19. Nothing goes to
    // GL until a draw needs it.
    std::copy(data, data + count * 4, m_constants.begin() + start * 4);
    return result::Ok;
}

HResult CGLDevice::GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count)
{
    if (!ConstantRangeFits(start, count))
        return result::InvalidCall;
    std::copy(m_constants.begin() + start * 4, m_constants.begin() + (start + count) * 4, data);
    return result::Ok;
}

HResult CGLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                 uint32_t pool, IDeviceTexture** texture)
{
    *texture = nullptr;
    // Textures can be created outside a scene, where no BeginScene has made the context current.
    MakeCurrent();
    auto* created = new CGLTexture(width, height, levels, usage, format, pool);
    if (!created->Valid()) {
        // The object is reference counted, so it is released rather than deleted; the caller's
        // pointer stays null.
        created->Release();
        return result::InvalidCall;
    }
    *texture = created;
    return result::Ok;
}

HResult CGLDevice::CreatePixelShader(const ShaderCode& code, IDevicePixelShader** shader)
{
    *shader = nullptr;
    MakeCurrent();
    std::string error;
    // The block size kept with the shader is capped at 16 bytes per register, so that a draw
    // cannot read past the end of m_constants.
    const GLProgram program = BuildShaderProgram(code, &error);
    if (!program.program) {
        KX_LOG("graphics", diag::LogTrace, "GL program: %s", error.c_str());
        return result::Fail;
    }
    *shader = new CGLPixelShader(program, std::min<uint32_t>(code.constantBlockSize, ConstantRegisters * 16));
    return result::Ok;
}

HResult CGLDevice::CreateQuery(uint32_t type, IDeviceQuery** query)
{
    *query = nullptr;
    // Fences can only tell that the GPU has reached a point, so no other query type is offered.
    if (type != QueryType::Event)
        return result::NotAvailable;
    *query = new CGLQuery;
    return result::Ok;
}

HResult CGLDevice::BeginScene()
{
    // Scenes do not nest: a second begin fails and leaves the first one open.
    if (m_inScene)
        return result::InvalidCall;
    MakeCurrent();
    m_inScene = true;
    return result::Ok;
}

HResult CGLDevice::EndScene()
{
    if (!m_inScene)
        return result::InvalidCall;
    // Only ends the pairing with BeginScene; no work is sent to the GPU here.
    m_inScene = false;
    return result::Ok;
}

HResult CGLDevice::Clear(uint32_t rectCount, const DeviceRect* rects, uint32_t flags, uint32_t color, float, uint32_t)
{
    // Only colour is cleared. The depth and stencil arguments are ignored, and depth testing is
    // off throughout.
    if (!(flags & ClearFlags::Target))
        return result::Ok;
    // The colour is packed with alpha on top: 0x80FF0000 clears to full red with an alpha of
    // 128/255, about 0.5.
    glClearColor(float(color >> 16 & 0xFF) / 255.0f, float(color >> 8 & 0xFF) / 255.0f, float(color & 0xFF) / 255.0f,
                 float(color >> 24) / 255.0f);
    if (!rects || rectCount == 0) {
        glClear(GL_COLOR_BUFFER_BIT);
        return result::Ok;
    }
    uint32_t w = 0, h = 0;
    TargetSize(&w, &h);
    const bool window = static_cast<CGLSurface*>(m_renderTarget.Get())->IsBackBuffer();
    glEnable(GL_SCISSOR_TEST);
    for (uint32_t i = 0; i < rectCount; ++i) {
        const DeviceRect& r = rects[i];
        // The window's rows count from the bottom in GL: with a height of 600, a rectangle from 10
        // to 110 starts at y = 490. Other targets take the top as it is.
        const GLint y = window ? GLint(h) - r.bottom : r.top;
        // A negative size would be a GL error, so an inverted rectangle becomes an empty one.
        glScissor(r.left, y, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Left on, the last rectangle would also cut every later draw and full clear.
    glDisable(GL_SCISSOR_TEST);
    return result::Ok;
}

const GLProgram* CGLDevice::CombinerProgram(VertexColour colour)
{
    CombinerStage stages[Stages];
    // The key packs all that the program is built from. Each stage takes 25 bits, four for each of
    // its six values and one for the texture, and the vertex colour kind takes the last two.
    uint64_t key = 0;
    for (uint32_t i = 0; i < Stages; ++i) {
        const auto& s = m_stageStates[i];
        stages[i] = {s[TextureStageState::ColorOp],
                     s[TextureStageState::ColorArg1],
                     s[TextureStageState::ColorArg2],
                     s[TextureStageState::AlphaOp],
                     s[TextureStageState::AlphaArg1],
                     s[TextureStageState::AlphaArg2],
                     bool(m_textures[i])};
        const uint32_t values[] = {stages[i].colorOp, stages[i].colorArg1, stages[i].colorArg2,
                                   stages[i].alphaOp, stages[i].alphaArg1, stages[i].alphaArg2};
        for (uint32_t v : values)
            key = key << 4 | (v & 0xF);
        key = key << 1 | (stages[i].hasTexture ? 1 : 0);
    }
    key = key << 2 | uint64_t(colour);
    auto found = m_combiners.find(key);
    // A failed build is stored as well, so the same combination is not compiled again at each
    // draw; it keeps returning null.
    if (found == m_combiners.end())
        found = m_combiners.emplace(key, BuildCombinerProgram(stages, colour)).first;
    return found->second.program ? &found->second : nullptr;
}

HResult CGLDevice::DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                   uint32_t stride)
{
    uint32_t count = 0;
    const GLenum mode = PrimitiveMode(primitiveType, primitiveCount, &count);
    if (mode == GL_NONE || !vertices || stride == 0)
        return result::InvalidCall;
    if (count == 0)
        return result::Ok;

    uint32_t w = 0, h = 0;
    TargetSize(&w, &h);
    // Describes the vertex from the format bits: diffuse with one texture coordinate pair takes 16
    // + 4 + 8 = 28 bytes.
    const ClipLayout layout{
        stride, uint32_t(m_fvf & VertexFormat::Diffuse ? 1 : 0) + uint32_t(m_fvf & VertexFormat::Specular ? 1 : 0),
        m_fvf & VertexFormat::Tex1 ? 2u : 0u};
    // The clipper takes triangle lists only. The size test keeps it from reading beyond a vertex
    // when the stride is smaller than the format asks for.
    if (m_clipToTarget && mode == GL_TRIANGLES && 16 + 4 * layout.colours + 4 * layout.texFloats <= stride) {
        // Vertex coordinates address pixel centres half a pixel up-left of GL's (see the vertex stage).
        const ClipBounds target{-0.5f, -0.5f, float(w) - 0.5f, float(h) - 0.5f};
        // On false every vertex lies inside, and the caller's data is drawn as it is. On true the
        // cut list replaces it, with a vertex count that may be larger or smaller.
        if (ClipTrianglesToBounds(static_cast<const uint8_t*>(vertices), count, layout, target, m_clipped)) {
            vertices = m_clipped.data();
            count = uint32_t(m_clipped.size() / stride);
            if (count == 0)
                return result::Ok;
        }
    }

    const GLProgram* program = nullptr;
    uint32_t blockSize = 0;
    if (auto* shader = static_cast<CGLPixelShader*>(m_pixelShader.Get())) {
        program = &shader->program;
        // A program without an active constant block has an invalid index, and the upload is
        // skipped.
        blockSize = program->constantBlock != GL_INVALID_INDEX ? shader->blockSize : 0;
    } else {
        // Runs after the cut, so the colours judged are those of the vertices really drawn.
        program = CombinerProgram(ColourOf(vertices, count, stride, m_fvf));
    }
    if (!program)
        return result::Fail;

    glUseProgram(program->program);
    // A target of zero size still passes 1, so the shader never gets a zero viewport.
    glUniform2f(program->viewport, float(std::max(1u, w)), float(std::max(1u, h)));
    // The sign tells the vertex stage which way up the target is: the window has its first row at
    // the bottom in GL, so it gets the opposite of other surfaces.
    glUniform1f(program->flip, static_cast<CGLSurface*>(m_renderTarget.Get())->IsBackBuffer() ? -1.0f : 1.0f);
    if (blockSize) {
        glBindBuffer(GL_UNIFORM_BUFFER, m_constantBuffer);
        // The setters change only the copy in memory, so the registers are sent at each draw that
        // uses them.
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(blockSize), m_constants.data());
    }

    glBindVertexArray(m_vertexArray);
    const size_t bytes = size_t(count) * stride;
    // Write returns where in the stream's buffer the bytes went; the attribute pointers below are
    // byte offsets from there. At offset 1000, diffuse starts at 1016 and, without specular, the
    // texture coordinates at 1020.
    size_t offset = m_stream->Write(vertices, bytes);

    // Attribute offsets follow the vertex format bits, in the order the format lays them out.
    glEnableVertexAttribArray(AttribPosition);
    glVertexAttribPointer(AttribPosition, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(offset));
    offset += 16;
    // Moves the offset on only when the colour is present, so the calls must follow the vertex
    // order: diffuse, specular, then texture coordinates.
    auto colour = [&](GLuint attrib, uint32_t bit) {
        if (m_fvf & bit) {
            glEnableVertexAttribArray(attrib);
            // GL_BGRA matches the byte order of the packed colours in memory, and normalising maps
            // 0 to 255 onto 0 to 1.
            glVertexAttribPointer(attrib, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                                  reinterpret_cast<void*>(offset));
            offset += 4;
        } else {
            glDisableVertexAttribArray(attrib);
            // A disabled array makes GL use this constant for every vertex, the white that
            // ColourOf assumes.
            glVertexAttrib4f(attrib, 1, 1, 1, 1);
        }
    };
    colour(AttribDiffuse, VertexFormat::Diffuse);
    colour(AttribSpecular, VertexFormat::Specular);
    if (m_fvf & VertexFormat::Tex1) {
        glEnableVertexAttribArray(AttribTexCoord);
        glVertexAttribPointer(AttribTexCoord, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(offset));
    } else {
        glDisableVertexAttribArray(AttribTexCoord);
        glVertexAttrib2f(AttribTexCoord, 0, 0);
    }

    glDrawArrays(mode, 0, GLsizei(count));
    // Has to come after the draw call and with the same byte count that was written.
    m_stream->Drawn(bytes);
    return result::Ok;
}

HResult CGLDevice::Present()
{
    // The swap interval was set to 0 at creation, so this does not wait for the display's refresh.
    SDL_GL_SwapWindow(m_window);
    return result::Ok;
}

} // namespace kx::platform::gl
