#pragma once
// Error reports of the sound code. A modal box raised on the streaming or device-change thread would
// freeze the game while that thread holds the channel locks, so only the main thread shows boxes; other
// threads log the same text on the "sound" channel. A script may cause any of them at every call or frame (a seek in
// a damaged file, a sound past the limit): each box is shown once in a run, and the log counts what comes again.

#include <string_view>

namespace kx::sound {

// The thread that calls this is the one allowed to show boxes (the one that brings sound up).
void MarkMainThread();
void ReportError(const char* caption, const char* text);
void ReportErrorFormat(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A play of the sound soundId refused for why: a warning naming the sound and the script line that asked for it, in
// full once for each and counted after it; the box of caption and text once in a run.
void ReportRefusedPlay(const char* soundId, std::string_view why, const char* caption, const char* text);

} // namespace kx::sound
