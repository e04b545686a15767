#pragma once
// The platform under the widget toolkit: the application's system integration (window, message loop, input).
// Mouse capture, modifier keys, pointer conversions and the nested loop of modal windows all go through it.

namespace kx::core {
class CSystemIntegration;
}

namespace kx::gui {

// The one set here (tests set their own), else the running application's; null without either, and then there is
// no capture, no modifier keys and no modal loop.
void SetSystemIntegration(core::CSystemIntegration* system);
core::CSystemIntegration* GetSystemIntegration();

} // namespace kx::gui
