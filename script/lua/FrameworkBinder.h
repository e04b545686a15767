#pragma once
// BindKX: declares the framework's whole script interface in one interpreter, area by area in a fixed
// order. The areas' registrations live above this library, so each one plugs its entry point in here.

namespace kx::lua {

class CLua;

enum class BindArea { Core, Graphics, Misc, Lua, Gui, Sound, Replay, Diag, Count };

using AreaBinder = void (*)(CLua& lua);

// The entry point of one area (BindCore, BindGraphics, ...); null removes it.
void SetAreaBinder(BindArea area, AreaBinder binder);
// The application's own registration hook, run after the areas.
void SetApplicationBinder(AreaBinder binder);

// Runs the areas in order: core, graphics, utilities (with std), lua, widgets, sound, replay,
// diagnostics; then the application's hook. Running it again re-publishes and replaces, it never
// duplicates an overload.
void BindKX(CLua& lua);

} // namespace kx::lua
