#pragma once
// OpenAL error checks: an error is reported with the failing call's file and line, and the caller goes on.

namespace kx::sound {

bool CheckALError(const char* file, int line);
bool CheckALCError(void* device, const char* file, int line);

} // namespace kx::sound

#define KX_AL_CHECK() ::kx::sound::CheckALError(__FILE__, __LINE__)
