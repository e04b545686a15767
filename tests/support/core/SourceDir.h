#pragma once
// The checkout the tests read their fixtures from: $KX_SOURCE_DIR (ctest sets it), else the checkout the program was
// built from. Compiled into one small object of its own, so that no other test object holds the checkout's path and a
// clone in another folder reuses the compiler cache of an earlier build.

namespace kx::test {

const char* SourceDir();

} // namespace kx::test
