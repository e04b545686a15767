/*
 * Replaces a damaged image with fresh bytes; empty input is refused before the target is touched.
 */
#include "core/files/RewriteDamagedDump.h"

#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"

namespace kx::core {

bool RewriteDamagedDump(const std::string& target, std::string_view source, std::string_view bytes, const char* channel)
{
    if (bytes.empty() || !WriteFileSafely(target, bytes, channel))
        return false;
    // The source may lack a terminator, so its length bounds the print.
    KX_LOG(channel, diag::LogInfo, "%s rewritten from %.*s", target.c_str(), int(source.size()), source.data());
    return true;
}

} // namespace kx::core
