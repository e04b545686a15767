/*
 * Reads a whole file into a heap buffer that the holder owns alone, and lists files by path
 * prefix. m_data mirrors the buffer in m_owned and doubles as the success flag, so the two are
 * set, moved and cleared together. Fetch reports each failure as an empty holder.
 */
#include "graphics/ContentFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kx::graphics {

// Until the game's virtual file system is linked in, content comes from the working directory.

CContentFile::CContentFile(CContentFile&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_owned(std::move(other.m_owned))
{
    // Moving the buffer does not relocate its bytes, so the copied pointer stays valid; the source
    // must be cleared or it would still test true.
    other.m_data = nullptr;
    other.m_size = 0;
}

CContentFile& CContentFile::operator=(CContentFile&& other) noexcept
{
    // Without this test a self-move would release the very bytes it is about to take.
    if (this != &other) {
        Release();
        m_data = other.m_data;
        m_size = other.m_size;
        m_owned = std::move(other.m_owned);
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

CContentFile::~CContentFile() { Release(); }

void CContentFile::Release()
{
    m_owned.reset();
    m_data = nullptr;
    m_size = 0;
}

CContentFile CContentFile::Fetch(std::string_view path)
{
    CContentFile file;
    if (path.empty())
        return file;
    std::FILE* f = std::fopen(std::string(path).c_str(), "rb");
    if (!f)
        return file;
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::string(path), ec);
    if (!ec && size > 0) {
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
        // A short read leaves the holder empty, so partial content is not handed out.
        if (std::fread(bytes.get(), 1, size, f) == size) {
            file.m_owned = std::move(bytes);
            file.m_data = file.m_owned.get();
            file.m_size = size;
        }
    }
    std::fclose(f);
    return file;
}

bool CContentFile::IsLanguageFile(std::string_view) { return false; }

void CContentFile::Enumerate(std::string_view prefix, const std::function<void(std::string_view)>& visit)
{
    // A prefix names a folder (up to its last "/") plus the beginning of the file names in it.
    const std::string text(prefix);
    // For "ui/bt" the folder is "ui/" and a file "ui/btn.png" matches; a prefix without a slash
    // searches the working directory. Subfolders are not entered, and a missing folder yields no
    // calls.
    const size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    std::vector<std::string> names;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = folder + it->path().filename().string();
        if (name.compare(0, text.size(), text) == 0)
            names.push_back(std::move(name));
    }
    // Directory order is unspecified, so sorting makes the visits repeatable. The listing is
    // complete before the first visit, and each view lasts only for its call.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        visit(name);
}

} // namespace kx::graphics
