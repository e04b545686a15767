#pragma once
// The actual box of the message-box functions: an SDL box when a display is present.

#include <string>

namespace kx::platform {

// Shows a modal box with an OK button; false when no box could be shown (no display, or boxes are switched
// off for this run through KX_SUPPRESS_MESSAGE_BOXES=1, as the automated runs do).
bool ShowSdlMessageBox(const std::string& captionUtf8, const std::string& textUtf8);

// Makes the engine's message boxes (kx::diag::ShowA and the others) appear through SDL.
void InstallSdlMessageBoxHook();

} // namespace kx::platform
