#pragma once
// Where in the scripts the call running now was made ("scripts/menu.lua:12"), for the reports of the layers below the
// scripts (the sound library) that a script's call reaches: the script layer installs the source when it makes its
// first state. Empty outside a script's call, and before any script runs.

#include <string>

namespace kx::diag {

using ScriptPlaceSource = std::string (*)();
void SetScriptPlaceSource(ScriptPlaceSource source);
std::string ScriptPlace();

} // namespace kx::diag
