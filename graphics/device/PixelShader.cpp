/*
 * Compiles pixel shaders from source, keeps the compiled code in the owning object and the device
 * shader in a shared registry keyed by the address of that code. The split lets ReleaseAll drop
 * the device objects and RecreateAll rebuild them from the code without reading or compiling
 * sources again. Constants are found by name in the compiled code and written straight to the
 * device's registers.
 */
#include "graphics/device/PixelShader.h"

#include "core/diag/Logger.h"
#include "core/files/ContentFile.h"
#include "graphics/device/Direct3DDevice.h"
#include "platform/DeviceRef.h"
#include "platform/ShaderCompiler.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace kx::graphics {

using namespace platform;

namespace {

std::map<const ShaderCode*, platform::DeviceRef<IDevicePixelShader>>& Registry()
{
    static std::map<const ShaderCode*, platform::DeviceRef<IDevicePixelShader>> registry;
    return registry;
}

// Shader sources come through the virtual file system: the archive, the game folder, the language folders.
bool ReadContentFile(const char* path, std::string& bytes) { return core::CContentFile::ReadText(path, bytes); }

CPixelShader::FileReader& Reader()
{
    static CPixelShader::FileReader reader = ReadContentFile;
    return reader;
}

} // namespace

CPixelShader::~CPixelShader() { Release(); }

// An empty reader restores the default one. The change affects later LoadShader calls only.
void CPixelShader::SetFileReader(FileReader reader)
{
    Reader() = reader ? std::move(reader) : FileReader(ReadContentFile);
}

bool CPixelShader::LoadShader(const char* path, const char* entry, const char* profile)
{
    // The old shader goes first, so a failed load does not leave it in use.
    Release();
    IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
    if (!device || !path)
        return false;
    std::string source;
    if (!Reader()(path, source))
        return false;

    auto code = std::make_unique<ShaderCode>();
    std::string errors;
    if (!CShaderCompiler::CompilePixelShader(source, entry, profile, code.get(), &errors)) {
        KX_LOG("graphics", diag::LogError, "LoadShader failed: %s", errors.c_str());
        return false;
    }
    m_code = std::move(code);

    platform::DeviceRef<IDevicePixelShader> shader;
    if (Failed(device->CreatePixelShader(*m_code, shader.Put())) || !shader) {
        KX_LOG("graphics", diag::LogError, "CreatePixelShader failed");
        return false;
    }
    Registry()[m_code.get()] = std::move(shader);
    return true;
}

void CPixelShader::Release()
{
    if (!m_code)
        return;
    auto& registry = Registry();
    // The entry has to go before the code is freed: its key is the code's address, which
    // RecreateAll dereferences.
    registry.erase(m_code.get());
    m_code.reset();
}

// Null without loaded code, and also between ReleaseAll and RecreateAll. The pointer changes when
// shaders are recreated, so fetch it again instead of storing it.
IDevicePixelShader* CPixelShader::GetDeviceShader() const
{
    if (!m_code)
        return nullptr;
    auto found = Registry().find(m_code.get());
    return found != Registry().end() ? found->second.Get() : nullptr;
}

// offset is in bytes and count in floats. The registers belong to the device, so vertices still
// waiting in the batcher are drawn with the new values unless Flush is called first.
void CPixelShader::WriteFloats(uint32_t offset, const float* values, uint32_t count)
{
    IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
    if (!device || count == 0)
        return;
    // Constants are registers of four floats; a constant may share its register with others.
    const uint32_t first = offset / 16;
    // Offset 12 with 2 floats covers bytes 12 to 19, so first is 0 and last is 19 / 16 = 1. Both
    // registers are read, 8 bytes are replaced from byte 12 on, and both are written back, which
    // keeps the neighbouring constants.
    const uint32_t last = (offset + count * 4 - 1) / 16;
    std::vector<float> registers((last - first + 1) * 4);
    if (Failed(device->GetPixelShaderConstantF(first, registers.data(), last - first + 1)))
        return;
    std::memcpy(reinterpret_cast<uint8_t*>(registers.data()) + (offset - first * 16), values, count * 4);
    device->SetPixelShaderConstantF(first, registers.data(), last - first + 1);
}

void CPixelShader::SetFloat(const char* name, float value)
{
    if (!m_code || !name || !CDirect3DDevice::Instance().GetDevice())
        return;
    // Sizes are in bytes, so 4 is room for one float. Only the first float of a larger constant is
    // set, and an unknown name is ignored.
    for (const ShaderConstant& constant : m_code->constants)
        if (constant.name == name && constant.size >= 4) {
            WriteFloats(constant.offset, &value, 1);
            return;
        }
}

// The count is capped by the constant's size: 4 default values for a constant of 8 bytes write
// only 2 floats.
void CPixelShader::SetDefaults()
{
    if (!m_code || !CDirect3DDevice::Instance().GetDevice())
        return;
    for (const ShaderConstant& constant : m_code->constants)
        if (!constant.defaults.empty())
            WriteFloats(constant.offset, constant.defaults.data(),
                        std::min<uint32_t>(uint32_t(constant.defaults.size()), constant.size / 4));
}

// The entries stay with empty references, because their keys tell RecreateAll which shaders to
// build.
void CPixelShader::ReleaseAll()
{
    for (auto& [code, shader] : Registry())
        shader.Reset();
}

void CPixelShader::RecreateAll()
{
    IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
    for (auto& [code, shader] : Registry()) {
        // A failure is logged and the loop goes on, so one bad shader does not keep the others
        // from coming back.
        if (!device || Failed(device->CreatePixelShader(*code, shader.Put())) || !shader)
            KX_LOG("graphics", diag::LogError, "CreatePixelShader failed");
    }
}

} // namespace kx::graphics
