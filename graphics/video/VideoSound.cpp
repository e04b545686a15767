/*
 * Holds the current connection as a plain pointer, which it never deletes.
 */
#include "graphics/video/VideoSound.h"

namespace kx::graphics {

namespace {
IVideoSound* g_sound = nullptr;
}

void IVideoSound::Set(IVideoSound* sound) { g_sound = sound; }

IVideoSound* IVideoSound::Get() { return g_sound; }

} // namespace kx::graphics
