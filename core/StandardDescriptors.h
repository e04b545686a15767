#pragma once
// Descriptors 0, 1 and 2 are the standard streams of all that runs in the game (its scripts, their commands). One
// closed at the start (a game started with ">&-") would be the number of the first descriptor the game makes, and a
// script's write to its standard output would go into that: each closed one is held on /dev/null.

namespace kx::core {

// Holds each closed standard descriptor on /dev/null; once is enough, again does nothing. It runs before the
// constructors of the program's own objects (the descriptor of a stop request among them: core/StopRequest.h), after
// those of the shared libraries it loads, which run first whatever their order; one of them that made a descriptor
// there could take a standard stream's number. Code that makes a descriptor before main calls it first, which also
// links it into every program that does.
void HoldStandardDescriptors();

} // namespace kx::core
