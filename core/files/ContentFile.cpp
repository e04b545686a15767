/*
 * Reads game files through a pack file system and hands each out as a move-only object that gives
 * its bytes back when destroyed. Look-ups for fetching, existence and language checks first pass
 * through Resolve, which retries a path holding "\" with "/" and logs the change. That log line
 * takes its origin from a per-thread chain of scope objects, or else from the running script's
 * place. When a look-up fails, further functions explain why and search the archive and then the
 * disk for a name that differs in case or Unicode form.
 */
#include "core/files/ContentFile.h"

#include "core/diag/Logger.h"
#include "core/diag/ScriptPlace.h"
#include "core/files/FileFunctions.h"
#include "core/files/PackFileSystem.h"
#include "core/text/TextConversion.h"
#include "core/text/UnicodeForms.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <strings.h>

namespace kx::core {

namespace {

// Borrowed, never deleted here. While it is null, the shared instance serves every look-up.
CPackFileSystem* g_override = nullptr;

CPackFileSystem& FileSystem() { return g_override ? *g_override : CPackFileSystem::Instance(); }

// When a file on disk was last written; for a folder, its newest file's time. None when nothing is there.
std::optional<std::filesystem::file_time_type> WrittenAt(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    // With the error_code overloads a file that cannot be read, or vanishes during the walk,
    // yields no time instead of an exception.
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        const auto time = fs::last_write_time(path, error);
        return error ? std::nullopt : std::optional(time);
    }
    if (!fs::is_directory(path, error))
        return std::nullopt;
    // Stays empty for a folder that holds no regular file, so such a folder counts as having no
    // time at all.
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

// Innermost living scope of this thread; each scope links to the one it replaced. Being
// thread_local, a scope opened on one thread never labels paths read on another.
thread_local const CContentFile::CPathsWrittenIn* g_writtenIn = nullptr;

// A path written with "\" that was read with "/": said once for each file of the game such paths were written in (a
// game made on Windows writes them all so, and one line tells the maker the lot), and once for each path.
void SaySlashes(std::string_view path, const std::string& read)
{
    std::string file;
    std::string place;
    std::string at;
    const CContentFile::CPathsWrittenIn* in = g_writtenIn;
    // A scope without a file name cannot tell the maker where to look, so the nearest outer scope
    // that has one is used.
    while (in && in->File().empty())
        in = in->Outer();
    if (in) {
        file = in->File();
        place = in->Place() + ": ";
    } else if (at = diag::ScriptPlace(); !at.empty()) {
        // For "scripts/menu.lua:12" the file is "scripts/menu.lua", which limits the reports to
        // one per script, while the message still ends with the full place, line included.
        file = at.substr(0, at.find(':'));
        at = " at " + at;
    }
    static std::mutex lock;
    static std::set<std::string> files;
    static std::set<std::string> paths;
    {
        // The sets are shared by all threads, unlike the scope chain. The lock ends with this
        // block, so it is not held while the line is logged.
        const std::lock_guard guard(lock);
        constexpr size_t kMaxRemembered = 256;
        // The path is remembered before its file is checked. Two such paths in one file therefore
        // give one line: the second is recorded, then dropped below because its file is known.
        // Once 256 paths are remembered nothing more is said, which bounds both the memory and the
        // log.
        if (paths.size() >= kMaxRemembered || !paths.emplace(path).second)
            return;
        if (!file.empty() && (files.size() >= kMaxRemembered || !files.insert(file).second))
            return;
    }
    const std::string others =
        file.empty() ? std::string()
                     : "; the other paths of " + file + " written with \"\\\" are read the same way, without a word";
    KX_LOG("files", diag::LogWarning,
           "%s\"%.*s\" names no file, \"%s\" does: it is read (a path separates its folders with \"/\"%s)%s",
           place.c_str(), int(path.size()), path.data(), read.c_str(), others.c_str(), at.c_str());
}

} // namespace

// The name is copied, not moved, into the first argument because the second is built from it too,
// and the order in which arguments are evaluated is not fixed. A line of 0 or less leaves the
// place as the bare file name.
CContentFile::CPathsWrittenIn::CPathsWrittenIn(std::string file, int line)
    : CPathsWrittenIn(file, line > 0 ? file + ", line " + std::to_string(line) : file)
{
}

CContentFile::CPathsWrittenIn::CPathsWrittenIn(std::string file, std::string place)
    : m_file(std::move(file)), m_place(std::move(place)), m_outer(g_writtenIn)
{
    // The chain now holds this object's address, so it must stay where it was built and scopes
    // must end in reverse order of their creation, as locals do.
    g_writtenIn = this;
}

CContentFile::CPathsWrittenIn::~CPathsWrittenIn() { g_writtenIn = m_outer; }

CContentFile::CPathsWrittenIn CContentFile::CPathsWrittenIn::AtScriptPlace(std::string_view place)
{
    const size_t colon = place.rfind(':');
    const std::string_view number = colon == std::string_view::npos ? std::string_view() : place.substr(colon + 1);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos)
        return CPathsWrittenIn(std::string(place.substr(0, colon)), std::atoi(std::string(number).c_str()));
    return CPathsWrittenIn(std::string(place.substr(0, place.find(':'))), std::string(place));
}

// The spelling as written wins, so a file whose name really contains "\" is still found. When
// neither spelling exists the path comes back unchanged, and later messages show what was written.
std::string CContentFile::Resolve(CPackFileSystem& fs, std::string_view path)
{
    std::string name(path);
    if (name.find('\\') == std::string::npos || fs.Exists(name.c_str()))
        return name;
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (!fs.Exists(slashed.c_str()))
        return name;
    SaySlashes(path, slashed);
    return slashed;
}

// Files already fetched remember the file system they came from and are released to that one, so
// it must outlive them even after a switch here.
void CContentFile::UseFileSystem(CPackFileSystem* fileSystem) { g_override = fileSystem; }

CContentFile::CContentFile(CContentFile&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_source(other.m_source), m_copy(std::move(other.m_copy))
{
    // Clearing the source keeps the moved-from object from releasing the same bytes a second time.
    // The data pointer taken over stays valid for an aligned copy too, since moving a unique_ptr
    // does not move its buffer.
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_source = nullptr;
}

CContentFile& CContentFile::operator=(CContentFile&& other) noexcept
{
    if (this != &other) {
        // What this object held goes back first; otherwise the pointer needed to release it would
        // be overwritten.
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
    // The source is set only for borrowed bytes. An aligned copy has none, because its original
    // was released when the copy was made, and m_copy frees it.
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
    // Both times must be known for a dump to be stale: a game shipped without the source still
    // uses its dump. Equal times count as fresh. When the source is a folder, one newer file in it
    // is enough.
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
        // A stale dump looks like a missing one to the caller, which then has to read the source.
        return CContentFile();
    }
    return Fetch(dumpPath, aligned);
}

// Leaves bytes untouched when nothing could be fetched, which includes an empty file.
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
    const uint8_t* bytes = fs.GetFile(Resolve(fs, path).c_str(), size);
    if (!bytes)
        return file;
    // An empty file is returned as no file. Its buffer is released here because the object has not
    // yet been given a source to release it to.
    if (size == 0) {
        fs.ReleaseFile(bytes);
        return file;
    }
    file.m_size = size;
    if (aligned && reinterpret_cast<uintptr_t>(bytes) % alignof(uint64_t) != 0) {
        // Rounds up to whole 8-byte words, whose allocation has the wanted alignment: 13 bytes
        // take (13 + 7) / 8 = 2 words. The size stays 13, so the padding is not part of the data.
        file.m_copy = std::make_unique_for_overwrite<uint64_t[]>((size + 7) / 8);
        std::memcpy(file.m_copy.get(), bytes, size);
        fs.ReleaseFile(bytes);
        file.m_data = reinterpret_cast<const uint8_t*>(file.m_copy.get());
    } else {
        // Without a copy the bytes still belong to the file system, and recording it as the source
        // makes Release hand them back.
        file.m_data = bytes;
        file.m_source = &fs;
    }
    return file;
}

bool CContentFile::Exists(std::string_view path)
{
    return !path.empty() && FileSystem().Exists(Resolve(FileSystem(), path).c_str());
}

std::string CContentFile::NotAFile(std::string_view path)
{
    // The language's own variant is read first, as a look-up does.
    CPackFileSystem& fs = FileSystem();
    const std::string name = Resolve(fs, path);
    // A name found in the archive is a file, whatever lies on disk under the same name.
    if (fs.InArchive(name.c_str()))
        return {};
    for (const std::string& onDisk : {fs.LanguageFolder().empty() ? name : fs.LanguageFolder() + name, name})
        if (std::string what = core::NotAFile(onDisk); !what.empty())
            return what;
    return {};
}

// Meant for a path whose fetch has just failed: the last answer, that the file is empty, is
// reached by ruling out the others and not by looking at the size.
std::string CContentFile::Absence(std::string_view path)
{
    // A loop of links is not there for a look-up either.
    if (const std::string what = NotAFile(path); !what.empty())
        return "it is " + what + ", not a file";
    if (!Exists(path)) {
        // Look-ups are exact: a name saved composed in the XML and decomposed on disk (or the reverse) reads the
        // same to the maker, so the report names the spelling that is there.
        if (const std::string other = FindOtherForm(path); !other.empty())
            return "the file is missing; a file spelled \"" + other + "\" in another Unicode form (" +
                   (misc::Decomposed(other) == misc::Utf8ToWideUncapped(other) ? "decomposed" : "composed") +
                   ") is there: look-ups are exact, so write the name as it is stored";
        return "the file is missing";
    }
    return "the file is empty";
}

std::string CContentFile::FindAnyCase(std::string_view path)
{
    if (path.empty())
        return {};
    if (Exists(path))
        return Resolve(FileSystem(), path);
    // A path written on Windows may differ in its separators and in case at once.
    std::string written(path);
    std::replace(written.begin(), written.end(), '\\', '/');
    std::string found = FindOtherCase(written);
    // A difference here means the path held "\". Exists failed above, so Resolve has not reported
    // it yet.
    if (!found.empty() && written != path)
        SaySlashes(path, found);
    return found;
}

std::string CContentFile::FindOtherCase(std::string_view path)
{
    return FindOtherSpelling(path, [](std::string_view a, std::string_view b) {
        // The lengths are compared first because the views need not end in a null, and so that a
        // mere beginning of a name does not match.
        return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
    });
}

std::string CContentFile::FindOtherForm(std::string_view path)
{
    return FindOtherSpelling(path, misc::InOtherUnicodeForm);
}

// Returns the stored spelling that sameLetters accepts, or an empty string. For "ui/Menu.xml" with
// "UI/menu.xml" on disk, the walk builds "UI", "UI/" and then "UI/menu.xml".
std::string CContentFile::FindOtherSpelling(std::string_view path,
                                            const std::function<bool(std::string_view, std::string_view)>& sameLetters)
{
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
        // These parts are kept as written, since a folder listing does not contain them. An empty
        // part comes from a leading, doubled or final "/", so an absolute path starts its walk at
        // the root.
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
    // Getting the same path back is no other spelling, and a name the file system itself cannot
    // find would be no help to the caller.
    return at != path && fs.Exists(at.c_str()) ? at : std::string();
}

bool CContentFile::IsLanguageFile(std::string_view path)
{
    return FileSystem().IsLanguageFile(Resolve(FileSystem(), path).c_str());
}

// EnumFiles takes a plain function and a void pointer, so visit travels through that pointer. The
// const_cast only lets it pass; the lambda restores the const before calling.
void CContentFile::Enumerate(std::string_view prefix, const std::function<void(std::string_view)>& visit)
{
    FileSystem().EnumFiles(
        std::string(prefix).c_str(),
        [](void* user, const char* name) { (*static_cast<const std::function<void(std::string_view)>*>(user))(name); },
        const_cast<std::function<void(std::string_view)>*>(&visit));
}

} // namespace kx::core
