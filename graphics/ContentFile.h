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

namespace kx::graphics {

class CContentFile {
public:
    CContentFile() = default;
    CContentFile(CContentFile&& other) noexcept;
    CContentFile& operator=(CContentFile&& other) noexcept;
    CContentFile(const CContentFile&) = delete;
    CContentFile& operator=(const CContentFile&) = delete;
    ~CContentFile();

    // Empty (operator bool false) when the file is found nowhere or is empty.
    static CContentFile Fetch(std::string_view path);
    // Whether the current language folder holds its own version of the file.
    static bool IsLanguageFile(std::string_view path);
    // Calls visit with every content file whose path begins with prefix.
    static void Enumerate(std::string_view prefix, const std::function<void(std::string_view)>& visit);

    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }
    void Release();

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_owned;
};

} // namespace kx::graphics
