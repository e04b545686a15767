#pragma once
// The actual box of the message-box functions: an SDL box when a display is present.

#include <string>
#include <string_view>

namespace kx::platform {

#include <cstdint>

// Shows a modal box with an OK button; false when no box could be shown (no display, or boxes are switched
// off for this run through KX_SUPPRESS_MESSAGE_BOXES=1, as the automated runs do). The box is a process of its
// own that ends with the game (however the game ends) and holds none of its files. The mouse is free for the box
// while it is up, whatever grab the game held. A stop request (core/StopRequest.h) closes a box that is up, and no
// box is shown after one.
bool ShowSdlMessageBox(const std::string& captionUtf8, const std::string& textUtf8);

// True while a box is up and for a moment after it closed: the focus changes the window gets meanwhile are the
// box's own (taking the focus, the window manager giving it back), not the player's.
constexpr uint64_t kFocusSettleMs = 1000;
bool IsFocusSettlingAfterBox();

// The text with line breaks put in so that no line holds more than columns characters (UTF-8 code points): at the
// last space that fits, or within a word longer than a line. The box is as wide as its longest line, so an
// unbroken message would reach past the screen's edge. Line breaks of the text stay.
std::string WrapMessageText(std::string_view text, size_t columns);

// Makes the engine's message boxes (kx::diag::ShowA and the others) appear through SDL.
void InstallSdlMessageBoxHook();

} // namespace kx::platform
