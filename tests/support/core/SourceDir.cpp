/*
 * Resolves the checkout folder at run time; a variable set but empty counts as unset.
 */
#include "tests/support/core/SourceDir.h"

#include <cstdlib>

namespace kx::test {

const char* SourceDir()
{
    const char* fromEnvironment = std::getenv("KX_SOURCE_DIR");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : KX_BUILT_SOURCE_DIR;
}

} // namespace kx::test
