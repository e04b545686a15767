#pragma once
// kx.diag: the log and the message boxes as scripts reach them.

#include "core/Logger.h"

namespace kx::diag {

// One log line whose message is the text exactly as given (never a format); nil writes an empty message.
void LogA(const char* channel, LogLevel level, const char* text);
void LogW(const char* channel, LogLevel level, const char16_t* text);

} // namespace kx::diag

namespace kx::lua {
class CLua;
// The diagnostics area of the framework binder.
void BindDiag(CLua& lua);
} // namespace kx::lua
