#pragma once
// The sound system's own diagnostics (ALSA prints its errors to the terminal: a machine without a sound card gets a
// screenful at every start) go into the game's log instead, each distinct line once.

namespace kx::platform {

// Safe to call more than once and before the sound output opens; does nothing where ALSA is absent.
void RouteAudioSystemMessagesToLog();

} // namespace kx::platform
