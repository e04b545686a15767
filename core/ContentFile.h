#pragma once
// Read-only bytes of one content file, fetched whole and given back when the holder goes away.
// This is the single place where the texture code reaches the file system: the decoders, the
// declarations and the alpha masks never open files themselves.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kx::core {
class CPackFileSystem;
}

namespace kx::graphics {

class CContentFile {
public:
    CContentFile() = default;
    CContentFile(CContentFile&& other) noexcept;
    CContentFile& operator=(CContentFile&& other) noexcept;
    CContentFile(const CContentFile&) = delete;
    CContentFile& operator=(const CContentFile&) = delete;
    ~CContentFile();

    // Empty (operator bool false) when the file is found nowhere or is empty. With aligned, the
    // bytes start on an 8-byte boundary (files inside the archive may not), so that binary images
    // can be read as records in place.
    static CContentFile Fetch(std::string_view path, bool aligned = false);
    // Whether the file is found anywhere, without reading it.
    static bool Exists(std::string_view path);
    // Whether the current language folder holds its own version of the file.
    static bool IsLanguageFile(std::string_view path);
    // Calls visit with every content file whose path begins with prefix.
    static void Enumerate(std::string_view prefix, const std::function<void(std::string_view)>& visit);

    // The file system used from now on; null restores the process-wide one. For tests.
    static void UseFileSystem(core::CPackFileSystem* fileSystem);

    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }
    void Release();

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    core::CPackFileSystem* m_source = nullptr; // gives the bytes back, unless they were copied
    std::unique_ptr<uint64_t[]> m_copy;
};

} // namespace kx::graphics
