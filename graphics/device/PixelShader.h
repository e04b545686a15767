#pragma once
// A pixel shader compiled at run time from an HLSL file and created on the device. Device
// shader objects live in one process-wide registry keyed by the compiled code, so that all of
// them can be released when the device goes away and created again when it is back.

#include "platform/GraphicsDevice.h"

#include <functional>
#include <memory>
#include <string>

namespace kx::graphics {

class CPixelShader {
public:
    // Reads a whole file; false when it does not exist.
    using FileReader = std::function<bool(const char* path, std::string& bytes)>;

    CPixelShader() = default;
    virtual ~CPixelShader();
    CPixelShader(const CPixelShader&) = delete;
    CPixelShader& operator=(const CPixelShader&) = delete;

    bool LoadShader(const char* path, const char* entry, const char* profile);
    void Release();
    // The registered device shader, or null (no code, or released with the device).
    platform::IDevicePixelShader* GetDeviceShader() const;
    void SetFloat(const char* name, float value);
    void SetDefaults();

    // Releases every registered device shader; the entries stay for RecreateAll.
    static void ReleaseAll();
    // Creates every entry's device shader again from its code.
    static void RecreateAll();

    // Where shader files are read from; an empty reader restores the default.
    static void SetFileReader(FileReader reader);

private:
    void WriteFloats(uint32_t offset, const float* values, uint32_t count);

    std::unique_ptr<platform::ShaderCode> m_code; // also serves as the constant table
};

} // namespace kx::graphics
