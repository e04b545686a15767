#pragma once
// Shared by the settings classes: whether a settings group a script refers to still exists.

namespace kxbind::i {

bool IsLiveSettingsGroup(const void* group);

} // namespace kxbind::i
