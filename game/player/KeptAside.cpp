/*
 * Copies a group of files under one shared suffix and reports the outcome in the log. KeepAside
 * takes candidates from AsideSuffix until Free accepts one for the whole group, and only then
 * writes. Copies written before a failure stay where they are.
 */
#include "game/player/KeptAside.h"

#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/SafeFileWriter.h"

#include <ctime>

namespace game {

namespace {

// Tries for a free name; one per second is plenty.
constexpr int MaxAsideNames = 1000;

// Attempt 0 gives the bare time stamp, attempt 2 the stamp with "-2" behind it. The clock is read
// anew at each attempt.
std::string AsideSuffix(int attempt)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string suffix = std::string(".corrupt-") + stamp;
    if (attempt > 0)
        suffix += "-" + std::to_string(attempt);
    return suffix;
}

// An access result of 0 means the name is taken, and one taken name rules the suffix out for all
// the files.
bool Free(const std::vector<AsideCopy>& files, const std::string& suffix)
{
    for (const AsideCopy& file : files)
        if (kx::core::FileAccessA((file.path + suffix).c_str()) == 0)
            return false;
    return true;
}

} // namespace

bool KeepAside(const std::vector<AsideCopy>& files, const std::string& why, int level)
{
    const char* first = files.empty() ? "" : files.front().path.c_str();
    std::string suffix;
    for (int attempt = 0; attempt < MaxAsideNames && suffix.empty(); ++attempt)
        if (std::string candidate = AsideSuffix(attempt); Free(files, candidate))
            suffix = std::move(candidate);
    bool kept = !suffix.empty();
    // After the first failed copy the remaining ones are not tried; a file that does not exist
    // counts as kept.
    for (const AsideCopy& file : files)
        kept = kept && (!file.exists || kx::core::WriteFileSafely(file.path + suffix, file.bytes, "app"));
    if (!kept) {
        // The copy's own failure is logged where it was written; this is the damage, said all the same.
        KX_LOG("app", kx::diag::LogError, "\"%s\" %s, and it could not be kept aside%s", first, why.c_str(),
               suffix.empty() ? " (no name is free)" : "");
        return false;
    }
    std::string others;
    // Starts at 1, as the message already names the first file: a second file "b" gives: it and
    // "b".
    for (size_t i = 1; i < files.size(); ++i)
        others += (i == 1 ? "it and \"" : ", \"") + files[i].path + "\"";
    KX_LOG("app", level, "\"%s\" %s; %s kept as \"*%s\"", first, why.c_str(), others.empty() ? "it is" : others.c_str(),
           suffix.c_str());
    return true;
}

} // namespace game
