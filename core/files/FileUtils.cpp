/*
 * Joins paths, lists folders, computes checksums and makes or unpacks gzip files, mostly for
 * callers with UTF-16 names. Joined paths pass through one lexical clean-up that never looks at
 * the disk, so a link before a ".." is not followed. Both listings filter the same sorted reading
 * of a folder. The gzip functions stream in pieces into a safe writer and commit only after the
 * whole run succeeded. The working folder is state of the process, shared by every relative path.
 */
#include "core/files/FileUtils.h"

#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/KeptFolders.h"
#include "core/files/MappedFiles.h"
#include "core/files/SafeFileWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace kx::misc {

using core::NarrowPath;
using core::WidePath;

namespace {

constexpr size_t CopyPiece = 32768;
// Counted in UTF-16 units, not in the bytes getcwd gives.
constexpr size_t MaxCurrentDirectory = 254;

bool IsSeparator(char16_t c) { return c == u'/'; }

// Folds "." and ".." segments lexically and collapses repeated separators. A leading "/" stays; ".." that
// would climb above a relative start is kept.
std::u16string Canonical(std::u16string_view path)
{
    // Examples: "/a/../../b" gives "/b", as nothing lies above the root, while "a/../../b" gives
    // "../b". "a/.." gives an empty string, which PathAppend takes as a failure.
    const bool absolute = !path.empty() && IsSeparator(path[0]);
    const bool trailing = path.size() > 1 && IsSeparator(path.back());
    std::vector<std::u16string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i]))
            ++i;
        size_t j = i;
        while (j < path.size() && !IsSeparator(path[j]))
            ++j;
        if (j > i) {
            const std::u16string_view part = path.substr(i, j - i);
            if (part == u".") {
            } else if (part == u"..") {
                // A kept ".." must not be cancelled by the next one: "../.." climbs two levels and
                // stays as it is.
                if (!parts.empty() && parts.back() != u"..")
                    parts.pop_back();
                else if (!absolute)
                    parts.push_back(part);
            } else {
                parts.push_back(part);
            }
        }
        i = j;
    }
    std::u16string out = absolute ? u"/" : u"";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += u'/';
        out += parts[k];
    }
    // Without parts no separator is added: "/../" is already "/" here, and a relative "a/../" must
    // stay empty rather than turn into the root.
    if (trailing && !parts.empty())
        out += u'/';
    return out;
}

bool IsDirectory(const std::string& path) { return core::IsFolderPath(path); }

// The names come in byte order, since readdir promises none, and include "." and "..", which the
// callers have to expect. A folder that cannot be opened looks like one without entries.
std::vector<std::string> SortedNames(const std::string& folder)
{
    std::vector<std::string> names;
    const int fd = core::OpenPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        // fdopendir owns the descriptor only when it succeeds, and closedir then closes it; after
        // a failure it is still ours to close.
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir))
        names.emplace_back(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Entry n is the remainder of the single byte n, worked out bit by bit from the low end. The table
// is built at the first call and only read afterwards, so threads can share it.
const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

bool FileExists(std::u16string_view path)
{
    // An empty name here means the path was empty, held a zero or could not be converted; it
    // counts as not there.
    const std::string p = NarrowPath(path);
    return !p.empty() && core::AccessPath(p, F_OK);
}

bool CheckExistPath(const std::u16string& path) { return FileExists(path); }

// Only a leading "/" makes a path absolute: an empty path, "C:/a" and "\a" are all relative.
bool IsRelativePath(std::u16string_view path) { return path.empty() || !IsSeparator(path[0]); }

// An absolute file replaces directory altogether: "/a" with "/b" gives "/b", where PathAppend
// gives "/a/b". out is left alone when both parts are empty.
bool PathCombine(std::u16string& out, std::u16string_view directory, std::u16string_view file)
{
    if (directory.empty() && file.empty())
        return false;
    if (!file.empty() && !IsRelativePath(file)) {
        out = Canonical(file);
        return true;
    }
    std::u16string joined(directory);
    if (!joined.empty() && !file.empty() && !IsSeparator(joined.back()))
        joined += u'/';
    joined += file;
    out = Canonical(joined);
    return true;
}

// Leading separators of more are dropped so that it always lands below buffer. When the parts
// cancel out, as "a" with "..", the result is false and buffer keeps "a"; AppendPath then returns
// its first path unchanged.
bool PathAppend(std::u16string& buffer, std::u16string_view more)
{
    while (!more.empty() && IsSeparator(more[0]))
        more.remove_prefix(1);
    std::u16string joined = buffer;
    if (!joined.empty() && !more.empty() && !IsSeparator(joined.back()))
        joined += u'/';
    joined += more;
    std::u16string result = Canonical(joined);
    if (result.empty())
        return false;
    buffer = std::move(result);
    return true;
}

std::u16string AppendPath(const std::u16string& a, const std::u16string& b)
{
    std::u16string out = a;
    PathAppend(out, b);
    return out;
}

// out changes only on success; a folder whose name is too long or cannot be converted is a failure
// like any other.
bool GetCurrentDirectoryW(std::u16string& out)
{
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer))
        return false;
    std::u16string wide = WidePath(buffer);
    if (wide.empty() || wide.size() > MaxCurrentDirectory)
        return false;
    out = std::move(wide);
    return true;
}

bool SetCurrentDirectoryW(std::u16string_view path)
{
    const std::string p = NarrowPath(path);
    return !p.empty() && ::chdir(p.c_str()) == 0;
}

bool CreateDirectoryTree(std::u16string_view path)
{
    const std::string p = NarrowPath(path);
    if (p.empty())
        return false;
    // True asks for both a successful call and createdLast being set, so success alone is not
    // enough for the caller to see true.
    bool createdLast = false;
    return core::MakeFolderTree(p, &createdLast) && createdLast;
}

// Both separators count here, unlike in the joining above. "a/b" becomes "a", "/a" becomes empty
// and "ab" is cleared; a path that ends in a separator, and a lone character, give false and stay
// as they are.
bool RemoveLastPathPart(std::u16string& path)
{
    if (path.empty())
        return false;
    bool seen = false;
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == u'/' || path[i] == u'\\') {
            if (!seen)
                return false;
            path.resize(i);
            return true;
        }
        seen = true;
    }
    if (path.size() == 1)
        return false;
    path.clear();
    return true;
}

void EnumDirectory(std::vector<std::u16string>& out, std::u16string_view mask)
{
    const std::string m = NarrowPath(mask);
    if (m.empty())
        return;
    const size_t slash = m.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : m.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? m : m.substr(slash + 1);
    // "*.*" has always meant every entry, also names without a dot.
    if (pattern == "*.*")
        pattern = "*";
    // With no flags fnmatch lets "*" match a leading dot, so hidden names, "." and ".." are in the
    // result, and so are folders.
    for (const std::string& name : SortedNames(folder))
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            out.push_back(WidePath(folder + name));
}

void EnumFolderFiles(const char* folder, FolderFileCallback callback, void* user)
{
    if (!folder || !*folder || !callback)
        return;
    std::string base = folder;
    if (base.back() != '/' && base.back() != '\\')
        base += '/';
    // The names are gathered before the first call, so a callback may add or delete files without
    // upsetting the walk. The path it receives lives only until it returns.
    for (const std::string& name : SortedNames(base)) {
        const std::string path = base + name;
        if (IsDirectory(path))
            continue;
        callback(user, path.c_str());
    }
}

// Starts at 0 and is not inverted at the end, unlike zlib's crc32, so the two give different
// values for the same bytes. That also lets pieces be chained: ContinueCRC(CalcCRC(a), b) equals
// the sum over a followed by b.
uint32_t CalcCRC(const void* bytes, size_t count) { return ContinueCRC(0, bytes, count); }

uint32_t ContinueCRC(uint32_t crc, const void* bytes, size_t count)
{
    const auto& table = CrcTable();
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t c = crc;
    for (size_t i = 0; i < count; ++i)
        c = (c >> 8) ^ table[(c ^ p[i]) & 0xFF];
    return c;
}

uint32_t CalcFileCRC(std::u16string_view path)
{
    size_t size = 0;
    const void* view = core::MapFileW(path, size);
    // The value that stands for a file that could not be mapped.
    if (!view)
        return 0xFFFFFFFFu;
    const uint32_t crc = CalcCRC(view, size);
    core::UnmapFile(view);
    return crc;
}

bool Compress(std::u16string_view source, std::u16string_view target)
{
    std::FILE* in = core::OpenFileW(source, "rb");
    if (!in)
        return false;
    // A gzip stream (window bits 15 + 16) at level 6, written through the safe writer so that a failure
    // leaves no half-written archive in place of the old one.
    z_stream zs{};
    if (::deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::fclose(in);
        return false;
    }
    core::CSafeFileWriter out(NarrowPath(target));
    bool ok = out.Open();
    std::vector<char> input(CopyPiece), output(CopyPiece);
    for (bool end = false; ok && !end;) {
        const size_t n = std::fread(input.data(), 1, input.size(), in);
        // A short read marks the last piece. A file of exactly 65536 bytes gives two full reads,
        // then one of 0 bytes, which still has to run so that Z_FINISH writes the end of the
        // stream.
        end = n < input.size();
        if (std::ferror(in))
            ok = false;
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = unsigned(n);
        do {
            zs.next_out = reinterpret_cast<Bytef*>(output.data());
            zs.avail_out = unsigned(output.size());
            // Z_BUF_ERROR is let through: it only says that no progress was possible, as when the
            // output was filled exactly and the loop asks once more.
            if (::deflate(&zs, end ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR)
                ok = false;
            ok = ok && out.Write(output.data(), output.size() - zs.avail_out);
        } while (ok && zs.avail_out == 0);
    }
    ::deflateEnd(&zs);
    std::fclose(in);
    return ok && out.Commit();
}

bool Uncompress(std::u16string_view source, std::u16string_view target)
{
    const std::string s = NarrowPath(source);
    const int fd = s.empty() ? -1 : core::OpenRegularFile(s, O_RDONLY | O_CLOEXEC);
    // From here gzclose closes the descriptor too; only when gzdopen fails is it closed by hand.
    // Input without a gzip header is passed on by gzread as it is, so a plain file is copied.
    gzFile in = fd < 0 ? nullptr : ::gzdopen(fd, "rb");
    if (!in) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Through the safe writer: a damaged archive leaves the target as it was, not half replaced.
    core::CSafeFileWriter out(NarrowPath(target));
    bool ok = out.Open();
    std::vector<char> buffer(CopyPiece);
    while (ok) {
        const int n = ::gzread(in, buffer.data(), unsigned(buffer.size()));
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        ok = out.Write(buffer.data(), size_t(n));
    }
    // A stream cut short ends like a complete one; only the error state tells them apart.
    int error = Z_OK;
    ::gzerror(in, &error);
    if (error != Z_OK && error != Z_STREAM_END)
        ok = false;
    ::gzclose(in);
    return ok && out.Commit();
}

// Changes no permission: the result only says whether the path exists.
bool SetNamedFullAccess(std::u16string_view path, bool inherit)
{
    const bool exists = FileExists(path);
    KX_LOG("core", diag::LogTrace, "SetNamedFullAccess: \"%s\" stays owner-only", NarrowPath(path).c_str());
    return exists;
}

} // namespace kx::misc
