#pragma once
// The box behind the engine's message functions (kx::diag::ShowA and the others): the platform backend installs
// one through kx::diag::SetMessageBoxHook (platform/sdl/ shows an SDL box when a display is present).

namespace kx::diag {

// Shows one modal box (UTF-8 caption and text) and returns when it is closed; false when no box could be shown.
using MessageBoxHook = bool (*)(const char* caption, const char* text);

} // namespace kx::diag
