/*
 * Gives callers and devices a shared vocabulary of result codes, state numbers, formats and the
 * records that device calls fill or read. The enumerators are unscoped inside small namespaces, so
 * they are written like Blend::Zero yet convert without a cast to the uint32_t parameters of the
 * device methods. Apart from the vertex, the records start from default member values, so a caller
 * sets just the fields it needs.
 */
#pragma once
// Numeric constants and plain records of the device interface. The values are the ones the
// renderer, the batcher and the texture manager store and compare, so they are fixed numbers.

#include <cstddef>
#include <cstdint>

namespace kx::platform {

// Result of a device call: negative values are failures, 0 success, 1 "not yet" (queries).
using HResult = int32_t;

namespace result {
constexpr HResult Ok = 0;
constexpr HResult False = 1;
// The top bit is set in this and the codes below, so the cast to a signed 32-bit type makes them
// negative, which is what Failed tests.
constexpr HResult Fail = static_cast<HResult>(0x80004005u);
constexpr HResult OutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult OutOfVideoMemory = static_cast<HResult>(0x8876017Cu);
constexpr HResult DeviceLost = static_cast<HResult>(0x88760868u);
constexpr HResult DeviceNotReset = static_cast<HResult>(0x88760869u);
constexpr HResult NotAvailable = static_cast<HResult>(0x8876086Au);
constexpr HResult InvalidCall = static_cast<HResult>(0x8876086Cu);
} // namespace result

// Looks at the sign alone, so False (1) does not count as a failure; code that polls a query has
// to compare with False to tell "not yet" from done.
inline bool Failed(HResult hr) { return hr < 0; }

namespace RenderState {
enum : uint32_t {
    ZEnable = 7,
    ZWriteEnable = 14,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    Clipping = 136,
    Lighting = 137,
};
}

namespace Cull {
enum : uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
}

namespace Blend {
enum : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
};
}

namespace TextureStageState {
enum : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
};
}

// Stage operations.
namespace TextureOp {
enum : uint32_t { Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4 };
}

// Stage arguments.
namespace TextureArg {
enum : uint32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3 };
}

namespace SamplerState {
enum : uint32_t {
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7
};
}

namespace TextureAddress {
enum : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };
}

namespace TextureFilter {
enum : uint32_t { None = 0, Point = 1, Linear = 2 };
}

namespace PrimitiveType {
enum : uint32_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };
}

// Vertex format bits; the engine draws one format only (ScreenVertexFormat).
namespace VertexFormat {
enum : uint32_t { XyzRhw = 0x004, Diffuse = 0x040, Specular = 0x080, Tex1 = 0x100 };
}
// The bits add up to 0x004 + 0x040 + 0x080 + 0x100 = 0x1C4. A change here needs the matching
// change in ScreenVertex, since the format describes that record's layout.
constexpr uint32_t ScreenVertexFormat =
    VertexFormat::XyzRhw | VertexFormat::Diffuse | VertexFormat::Specular | VertexFormat::Tex1;

// The pre-transformed vertex of ScreenVertexFormat, 32 bytes.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;  // A8R8G8B8
    uint32_t specular; // always 0
    float u, v;
};
// Four floats of position, two colours and two texture coordinates give 16 + 8 + 8 = 32 bytes. An
// added field or padding stops the build here instead of shifting the vertices that are drawn with
// this stride.
static_assert(sizeof(ScreenVertex) == 32);

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    // The first character lands in the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844. Going
    // through uint8_t first keeps a negative char from spreading its sign bits over the other
    // bytes.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

namespace Format {
// Small numbers and four-character codes share one 32-bit space, which is why MakeFourCC has to be
// constexpr and stand above this enum.
enum : uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    Dxt1 = MakeFourCC('D', 'X', 'T', '1'),
    Dxt3 = MakeFourCC('D', 'X', 'T', '3'),
    Dxt5 = MakeFourCC('D', 'X', 'T', '5'),
};
}
// Bits per pixel of a format (0 when unknown); DXT formats count per pixel of their 4x4 blocks.
uint32_t FormatBitsPerPixel(uint32_t format);

namespace Usage {
enum : uint32_t { RenderTarget = 0x1 };
}

namespace Pool {
enum : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };
}

namespace Lock {
enum : uint32_t { ReadOnly = 0x10, NoSysLock = 0x800, Discard = 0x2000 };
}

namespace ClearFlags {
enum : uint32_t { Target = 0x1 };
}

namespace QueryType {
enum : uint32_t { Event = 8 };
}

namespace Issue {
enum : uint32_t { End = 0x1 };
}

namespace GetDataFlags {
enum : uint32_t { Flush = 0x1 };
}

namespace DeviceType {
enum : uint32_t { Hal = 1 };
}

namespace CreateFlags {
enum : uint32_t { SoftwareVertexProcessing = 0x20 };
}

namespace SwapEffect {
enum : uint32_t { Discard = 1 };
}

namespace PresentInterval {
enum : uint32_t { Default = 0, Immediate = 0x80000000u };
}

constexpr uint32_t DefaultAdapter = 0;
constexpr uint32_t SdkVersion = 31;

// Handed by pointer to CreateDevice and Reset. The defaults ask for full screen, because windowed
// starts as false, and swapEffect starts at 0, which is not one of the SwapEffect values.
struct PresentParameters {
    uint32_t backBufferWidth = 0; // 0 in a window: the window's client size
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = Format::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t swapEffect = 0;
    void* deviceWindow = nullptr; // null: the focus window
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    uint32_t refreshRate = 0;
    uint32_t presentationInterval = PresentInterval::Default;
};

struct DeviceCaps {
    uint32_t pixelShaderVersion = 0; // 0xFFFF0000 | major << 8 | minor
    uint32_t vertexShaderVersion = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};
// The major number sits above the minor one, so versions can be compared as plain integers: (2, 0)
// gives 0xFFFF0200, which is less than 0xFFFF0300 for (3, 0). This holds while minor stays below
// 256.
constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t format = Format::Unknown;
};

struct SurfaceDesc {
    uint32_t format = Format::Unknown;
    uint32_t usage = 0;
    uint32_t pool = Pool::Default;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct DeviceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

} // namespace kx::platform
