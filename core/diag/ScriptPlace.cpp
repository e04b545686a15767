/*
 * Calls a replaceable function, held in an atomic pointer, for the running script call's place;
 * with none set, gives an empty string.
 */
#include "core/diag/ScriptPlace.h"

#include <atomic>

namespace kx::diag {

namespace {
std::atomic<ScriptPlaceSource> g_source{nullptr};
} // namespace

void SetScriptPlaceSource(ScriptPlaceSource source) { g_source.store(source); }

std::string ScriptPlace()
{
    const ScriptPlaceSource source = g_source.load();
    return source ? source() : std::string();
}

} // namespace kx::diag
