/*
 * Keeps the throw out of the TSingleton template, whose header needs no <stdexcept>.
 */
#include "core/Singleton.h"

#include <stdexcept>

namespace kx::core {

void ThrowDeadReference() { throw std::logic_error("Dead Reference Detected"); }

} // namespace kx::core
