#pragma once
// The one scratch folder of the tests: a fresh folder of their own, made by mkdtemp (owner only, never shared with
// another process or an earlier run), removed with everything in it when the object goes, unless the test failed: then
// it stays for a look at what the test left, named on standard error.

#include "core/diag/MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kx::test {

// Whether the test under way has failed, asked when its files go. Each test program sets it once: GoogleTest's verdict
// in every GoogleTest program (KeepFailedTestFiles.cpp), the failed cases in kxtest; unset, files always go.
inline bool (*g_testFailed)() = nullptr;
inline bool KeepTestFiles() { return g_testFailed && g_testFailed(); }

// The scratch folders a process made and has not removed yet, each with the process that made it. A process that
// ends through exit() with some of its own still there (a death test's child, which GoogleTest's "threadsafe" style
// starts afresh, fixture and all, and which exits inside the test) removes them on its way out, never a parent's
// (the "fast" style forks with the parent's folders made). Never destroyed: exit() reads it after static objects go.
class CLiveScratchFolders {
public:
    static void Add(const std::filesystem::path& path)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Folders().emplace_back(::getpid(), path);
    }
    static void Remove(const std::filesystem::path& path)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::erase_if(Folders(), [&](const auto& folder) { return folder.second == path; });
    }
    // Set up once per program with std::atexit (KeepFailedTestFiles.cpp).
    static void RemoveOwnAtExit()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        for (const auto& [maker, path] : Folders()) {
            std::error_code ignored;
            if (maker == ::getpid())
                std::filesystem::remove_all(path, ignored);
        }
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex* const mutex = new std::mutex;
        return *mutex;
    }
    static std::vector<std::pair<pid_t, std::filesystem::path>>& Folders()
    {
        static auto* const folders = new std::vector<std::pair<pid_t, std::filesystem::path>>;
        return *folders;
    }
};

// A new empty folder "<base>/<name>_XXXXXX"; base is the temporary directory unless given (a memory file system for
// tests that write thousands of times). The name says whose a folder left behind by a crash was.
inline std::filesystem::path MakeScratchFolder(std::string_view name, const std::filesystem::path& base = {})
{
    const std::filesystem::path under = base.empty() ? std::filesystem::temp_directory_path() : base;
    std::string pattern = (under / (std::string(name) + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "no scratch folder under " + under.string());
    return pattern;
}

class CScratchFolder {
public:
    // Enter: the folder is the working directory for the object's life, so that files written into it are content
    // files of the process-wide file system; the previous working directory comes back at the end.
    enum EWorkingDirectory { Stay, Enter };

    explicit CScratchFolder(EWorkingDirectory where = Stay, std::string_view name = "kx_test",
                            const std::filesystem::path& base = {})
        : m_path(MakeScratchFolder(name, base))
    {
        CLiveScratchFolders::Add(m_path);
        if (where == Enter) {
            m_previous = std::filesystem::current_path();
            std::filesystem::current_path(m_path);
        }
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        if (!m_previous.empty())
            std::filesystem::current_path(m_previous, ignored);
        CLiveScratchFolders::Remove(m_path);
        if (KeepTestFiles())
            std::fprintf(stderr, "the failed test's files are kept in %s\n", m_path.c_str());
        else
            std::filesystem::remove_all(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

// Fuzz targets that feed content files: one scratch folder for the whole process with a "properties" folder, made
// the working directory on the first call, with message boxes suppressed. A run that ends as asked removes it; one
// that found a fault stays with the input that showed it (libFuzzer writes it into the working directory and ends
// without the exit handlers), and the folder is named at the start.
inline void EnterFuzzScratchFolder(std::string_view name)
{
    static const bool entered = [name] {
        static const std::filesystem::path folder = MakeScratchFolder(name);
        if (::chdir(folder.c_str()) != 0)
            std::abort();
        std::fprintf(stderr, "the fuzz target works in %s\n", folder.c_str());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        std::filesystem::create_directories("properties");
        diag::Supress(true);
        return true;
    }();
    (void)entered;
}

} // namespace kx::test
