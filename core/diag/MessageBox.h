#pragma once
// Error and notice boxes. Every message is logged on channel "message" and the log flushed before the box
// is shown, so the text survives a process that ends right after. Boxes can be suppressed (replays,
// tests); the log line is written regardless.

#include "platform/MessageBox.h"

#include <string_view>

namespace kx::diag {

// The platform layer installs the box; until then the log line is all there is.
void SetMessageBoxHook(MessageBoxHook hook);

void ShowA(const char* caption, const char* text);
void ShowA(const char* text);
void ShowW(std::u16string_view caption, std::u16string_view text);
void ShowW(std::u16string_view text);
// printf-style; the result is cut to 2,047 characters. Formats are literals of our code, never data.
void ShowFormatA(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A fault that may come back every frame, click or focus change (a missing or failing script function): the first
// report of each distinct caption and text in a run is a box, so a fault cannot bury the game under boxes or feed
// the box's own focus changes back into itself; a report that comes again is counted, not logged again
// (core/diag/RepeatedReports.h). Distinct texts are remembered up to a bound; past it, such faults are logged only.
// True when this report was shown or logged, false when it was only counted.
bool ShowErrorOnce(const char* caption, const char* text);
// A fault that a script may cause at every call, whose calls the box does not tell apart (a sound past the limit of
// sounds, asked for by many script lines): line, which names what tells them apart (the sound, the script line), is
// written on channel at level (a LogLevel), in full the first time for each line and counted after it; the box of
// caption and text is shown the first time in a run only, so that no script can hold the player in boxes.
void ReportWithBoxOnce(const char* channel, int level, std::string_view line, const char* caption, const char* text);
// Forgets which faults were shown (a test starts a new "run").
void ForgetShownErrors();

void Supress(bool suppress);
bool IsSupressed();

} // namespace kx::diag
