#pragma once
// A video file's bytes fetched whole through the file system and read from memory.

#include "core/files/ContentFile.h"
#include "platform/VideoKit.h"

#include <string>
#include <string_view>

namespace kx::graphics {

class CMemMapDataSource : public platform::IVideoDataSource {
public:
    // Gives back earlier bytes first; false when the file is missing or empty. The read position becomes 0.
    bool Fetch(std::string_view path);
    void Release();
    const std::string& GetPath() const { return m_path; }

    uint32_t Read(void* buffer, uint32_t count) override;
    std::string Describe() const override { return "memmap"; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return m_file.Size(); }
    uint64_t Tell() const override { return m_position; }

private:
    core::CContentFile m_file;
    uint64_t m_position = 0;
    std::string m_path;
};

} // namespace kx::graphics
