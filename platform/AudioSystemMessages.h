#pragma once
// The sound system's own diagnostics (ALSA prints its errors to the terminal: a machine without a sound card gets a
// screenful at every start) go into the game's log instead, each distinct line once; OpenAL Soft's own, which
// repeat once a second while there is no device, are kept quiet unless ALSOFT_LOGLEVEL asks for them.

namespace kx::platform {

// Safe to call more than once; called before the sound output opens and before any thread starts (it sets the
// environment). The routing does nothing where ALSA is absent.
void RouteAudioSystemMessagesToLog();

} // namespace kx::platform
