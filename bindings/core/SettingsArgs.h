#pragma once
// Shared by the settings classes: whether a settings group a script refers to still exists.

#include <cstdint>

namespace kxbind::i {

} // namespace kxbind::i
