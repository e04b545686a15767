#pragma once
// Error reports of the sound code. A modal box raised on the streaming or device-change thread would
// freeze the game while that thread holds the channel locks, so only the main thread shows boxes; other
// threads log the same text on the "sound" channel.

namespace kx::sound {

// The thread that calls this is the one allowed to show boxes (the one that brings sound up).
void MarkMainThread();
void ReportError(const char* caption, const char* text);
void ReportErrorFormat(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace kx::sound
