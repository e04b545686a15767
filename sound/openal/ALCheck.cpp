/*
 * Reads the pending OpenAL or ALC error, reports it with its text and the caller's place, and
 * returns true only when there was none.
 */
#include "sound/openal/ALCheck.h"

#include "sound/SoundMessages.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace kx::sound {

bool CheckALError(const char* file, int line)
{
    // Reading also clears the error, so one left by an earlier unchecked call is reported at this
    // line.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    const ALchar* text = alGetString(error);
    ReportErrorFormat("OpenAL error", "%s\nFile %s, line %i.", text ? text : "?", file, line);
    return false;
}

bool CheckALCError(void* device, const char* file, int line)
{
    auto* alcDevice = static_cast<ALCdevice*>(device);
    const ALCenum error = alcGetError(alcDevice);
    if (error == ALC_NO_ERROR)
        return true;
    const ALCchar* text = alcGetString(alcDevice, error);
    ReportErrorFormat("OpenAL ALC error", "%s\nFile %s, line %i.", text ? text : "?", file, line);
    return false;
}

} // namespace kx::sound
