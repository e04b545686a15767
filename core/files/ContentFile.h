#pragma once
// Read-only bytes of one content file, fetched whole and given back when the holder goes away.
// This is the one way content is read (as CSafeFileWriter is the one way files are written): the decoders,
// the declarations, the property files, the string table, the fonts, the quest and the scripts never
// open files or pair GetFile with ReleaseFile themselves.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kx::core {

class CPackFileSystem;

class CContentFile {
public:
    // Where the paths read while it lives were written: a file of the game and the line in it (0 when unknown), for
    // the line that names a path written with "\" (below). Per thread; the innermost one counts. Without one, the
    // script line that asked (core/diag/ScriptPlace.h) is named.
    class CPathsWrittenIn {
    public:
        explicit CPathsWrittenIn(std::string file, int line = 0);
        // A script's place as the reports give it: "scripts/menu.lua:12", or a script of a file described
        // ("properties/quest.xml: level "room": s1, line 1"), whose file is its first part. Empty: none (the next one
        // out counts).
        static CPathsWrittenIn AtScriptPlace(std::string_view place);
        ~CPathsWrittenIn();
        CPathsWrittenIn(const CPathsWrittenIn&) = delete;
        CPathsWrittenIn& operator=(const CPathsWrittenIn&) = delete;
        // The file, and the place as a report begins with it ("properties/resources.xml, line 15").
        const std::string& File() const { return m_file; }
        const std::string& Place() const { return m_place; }
        const CPathsWrittenIn* Outer() const { return m_outer; }

    private:
        CPathsWrittenIn(std::string file, std::string place);

        std::string m_file;
        std::string m_place;
        const CPathsWrittenIn* m_outer;
    };

    CContentFile() = default;
    CContentFile(CContentFile&& other) noexcept;
    CContentFile& operator=(CContentFile&& other) noexcept;
    CContentFile(const CContentFile&) = delete;
    CContentFile& operator=(const CContentFile&) = delete;
    ~CContentFile();

    // Every look-up below takes a path as a game made on Windows writes it, "\" between its folders: when nothing is
    // found under the path as written and a file is with each "\" read as "/", that file is the one read, and said
    // once for each file of the game the paths were written in (with its line), or once for the path when that is not
    // known.
    //
    // Empty (operator bool false) when the file is found nowhere or is empty. With aligned, the
    // bytes start on an 8-byte boundary (files inside the archive may not), so that binary images
    // can be read as records in place.
    static CContentFile Fetch(std::string_view path, bool aligned = false);
    // A binary image made from source (a file or a folder of them): empty, with one log line, when the image on
    // disk is older than its source on disk, so that the source is read instead and edits to it are never hidden by
    // an image made before them. Files inside the archive carry no times: an image there is always taken.
    static CContentFile FetchDump(std::string_view dumpPath, std::string_view sourcePath, bool aligned = true);
    // Whether FetchDump passes over that image for its source, and its log line saying so.
    static bool IsStaleDump(std::string_view dumpPath, std::string_view sourcePath);
    static void ReportStaleDump(std::string_view dumpPath, std::string_view sourcePath);
    // The same from a given file system instead of the current one.
    static CContentFile Fetch(CPackFileSystem& fileSystem, std::string_view path, bool aligned = false);
    // The whole file as text; false when Fetch would give an empty reader.
    static bool ReadText(std::string_view path, std::string& bytes);
    // Whether the file is found anywhere, without reading it.
    static bool Exists(std::string_view path);
    // What stands in the file's place on disk when that is no file ("a named pipe", "a link to /dev/zero, a character
    // device"), which Fetch never waits on nor reads; empty for a file and for nothing at all.
    static std::string NotAFile(std::string_view path);
    // Why Fetch gives nothing for path, for the reports that say so: "the file is missing" (with the name on disk
    // when one differs from path in its Unicode form only), "the file is empty", or "it is a named pipe, not a file".
    static std::string Absence(std::string_view path);
    // path when the file is found under that name; else the name of the one found whose spelling differs from it in
    // letter case only ("sounds/chime.ogg" for "sounds/Chime.ogg"); else empty. Look-ups are exact, but names a
    // maker wrote for a file system that ignores case are found this way, to be read and said.
    static std::string FindAnyCase(std::string_view path);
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
    // The path a look-up reads: path, or the one with "/" for "\" that names a file where path names none.
    static std::string Resolve(CPackFileSystem& fileSystem, std::string_view path);
    // The file whose name differs from path in letter case only, or empty.
    static std::string FindOtherCase(std::string_view path);
    // The same for a name that differs from path in its Unicode form only (composed letters against decomposed).
    static std::string FindOtherForm(std::string_view path);
    // Either of the two: the name found part by part whose spelling same takes for path's.
    static std::string FindOtherSpelling(std::string_view path,
                                         const std::function<bool(std::string_view, std::string_view)>& same);

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    core::CPackFileSystem* m_source = nullptr; // gives the bytes back, unless they were copied
    std::unique_ptr<uint64_t[]> m_copy;
};

} // namespace kx::core
