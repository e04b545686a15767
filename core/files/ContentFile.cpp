#include "core/files/ContentFile.h"

#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/PackFileSystem.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <strings.h>

namespace kx::core {

namespace {

CPackFileSystem* g_override = nullptr;

CPackFileSystem& FileSystem() { return g_override ? *g_override : CPackFileSystem::Instance(); }

// When a file on disk was last written; for a folder, its newest file's time. None when nothing is there.
std::optional<std::filesystem::file_time_type> WrittenAt(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        const auto time = fs::last_write_time(path, error);
        return error ? std::nullopt : std::optional(time);
    }
    if (!fs::is_directory(path, error))
        return std::nullopt;
    std::optional<fs::file_time_type> newest;
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const auto time = fs::last_write_time(it->path(), error);
        if (!error && (!newest || time > *newest))
            newest = time;
    }
    return newest;
}

} // namespace

void CContentFile::UseFileSystem(CPackFileSystem* fileSystem) { g_override = fileSystem; }

CContentFile::CContentFile(CContentFile&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_source(other.m_source), m_copy(std::move(other.m_copy))
{
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_source = nullptr;
}

CContentFile& CContentFile::operator=(CContentFile&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = other.m_data;
        m_size = other.m_size;
        m_source = other.m_source;
        m_copy = std::move(other.m_copy);
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_source = nullptr;
    }
    return *this;
}

CContentFile::~CContentFile() { Release(); }

void CContentFile::Release()
{
    if (m_source && m_data)
        m_source->ReleaseFile(m_data);
    m_source = nullptr;
    m_copy.reset();
    m_data = nullptr;
    m_size = 0;
}

CContentFile CContentFile::Fetch(std::string_view path, bool aligned) { return Fetch(FileSystem(), path, aligned); }

bool CContentFile::IsStaleDump(std::string_view dumpPath, std::string_view sourcePath)
{
    const auto dumpTime = WrittenAt(std::filesystem::path(dumpPath));
    const auto sourceTime = dumpTime ? WrittenAt(std::filesystem::path(sourcePath)) : std::nullopt;
    return dumpTime && sourceTime && *dumpTime < *sourceTime;
}

void CContentFile::ReportStaleDump(std::string_view dumpPath, std::string_view sourcePath)
{
    KX_LOG("files", diag::LogInfo,
           "%.*s is older than %.*s: the XML is read instead (\"--create-dumps\" writes "
           "the image again)",
           int(dumpPath.size()), dumpPath.data(), int(sourcePath.size()), sourcePath.data());
}

CContentFile CContentFile::FetchDump(std::string_view dumpPath, std::string_view sourcePath, bool aligned)
{
    if (IsStaleDump(dumpPath, sourcePath)) {
        ReportStaleDump(dumpPath, sourcePath);
        return CContentFile();
    }
    return Fetch(dumpPath, aligned);
}

bool CContentFile::ReadText(std::string_view path, std::string& bytes)
{
    const CContentFile file = Fetch(path);
    if (!file)
        return false;
    bytes.assign(reinterpret_cast<const char*>(file.Data()), file.Size());
    return true;
}

CContentFile CContentFile::Fetch(CPackFileSystem& fs, std::string_view path, bool aligned)
{
    CContentFile file;
    if (path.empty())
        return file;
    size_t size = 0;
    const uint8_t* bytes = fs.GetFile(std::string(path).c_str(), size);
    if (!bytes)
        return file;
    if (size == 0) {
        fs.ReleaseFile(bytes);
        return file;
    }
    file.m_size = size;
    if (aligned && reinterpret_cast<uintptr_t>(bytes) % alignof(uint64_t) != 0) {
        file.m_copy = std::make_unique_for_overwrite<uint64_t[]>((size + 7) / 8);
        std::memcpy(file.m_copy.get(), bytes, size);
        fs.ReleaseFile(bytes);
        file.m_data = reinterpret_cast<const uint8_t*>(file.m_copy.get());
    } else {
        file.m_data = bytes;
        file.m_source = &fs;
    }
    return file;
}

bool CContentFile::Exists(std::string_view path)
{
    return !path.empty() && FileSystem().Exists(std::string(path).c_str());
}

std::string CContentFile::NotAFile(std::string_view path)
{
    // The language's own variant is read first, as a look-up does.
    CPackFileSystem& fs = FileSystem();
    const std::string name(path);
    if (fs.InArchive(name.c_str()))
        return {};
    for (const std::string& onDisk : {fs.LanguageFolder().empty() ? name : fs.LanguageFolder() + name, name})
        if (std::string what = core::NotAFile(onDisk); !what.empty())
            return what;
    return {};
}

std::string CContentFile::Absence(std::string_view path)
{
    if (!Exists(path))
        return "the file is missing";
    if (const std::string what = NotAFile(path); !what.empty())
        return "it is " + what + ", not a file";
    return "the file is empty";
}

std::string CContentFile::FindAnyCase(std::string_view path)
{
    if (path.empty())
        return {};
    if (Exists(path))
        return std::string(path);
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
    };
    std::string found;
    // The archive's names, then the folder's: the same order as a look-up.
    CPackFileSystem& fs = FileSystem();
    if (fs.HasArchive())
        Enumerate("", [&](std::string_view name) {
            if (found.empty() && sameLetters(name, path))
                found = name;
        });
    if (!found.empty())
        return found;
    // On disk one part of the path at a time: each folder is listed, never the whole tree.
    namespace fsys = std::filesystem;
    std::string at;
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        std::string match;
        std::error_code error;
        if (part.empty() || part == "." || part == "..") {
            match = part;
        } else {
            for (fsys::directory_iterator it(at.empty() ? fsys::path(".") : fsys::path(at), error), last;
                 !error && it != last; it.increment(error)) {
                const std::string name = it->path().filename().string();
                // The exact part wins over another spelling in the same folder.
                if (name == part || (match.empty() && sameLetters(name, part)))
                    match = name;
            }
        }
        if (match.empty() && !part.empty())
            return {};
        at += match;
        if (end == path.size())
            break;
        at += '/';
        start = end + 1;
    }
    return at != path && Exists(at) ? at : std::string();
}

bool CContentFile::IsLanguageFile(std::string_view path)
{
    return FileSystem().IsLanguageFile(std::string(path).c_str());
}

void CContentFile::Enumerate(std::string_view prefix, const std::function<void(std::string_view)>& visit)
{
    FileSystem().EnumFiles(
        std::string(prefix).c_str(),
        [](void* user, const char* name) { (*static_cast<const std::function<void(std::string_view)>*>(user))(name); },
        const_cast<std::function<void(std::string_view)>*>(&visit));
}

} // namespace kx::core
