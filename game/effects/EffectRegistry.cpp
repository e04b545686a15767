/*
 * Connects effect names to creator functions in the toolkit's factory. A static object makes the
 * registrations during static initialisation, and RegisterGameEffects can be called again later.
 * Only function addresses are passed on, so no effect is constructed and no settings are read at
 * that early point.
 */
#include "game/effects/EffectRegistry.h"

#include "game/effects/DropEffect.h"
#include "game/effects/GoUpEffect.h"
#include "game/effects/WindowHideEffect.h"
#include "game/effects/WindowShowEffect.h"
#include "game/effects/WindowShowHideBaseEffect.h"
#include "gui/EffectFactory.h"

namespace game {

// Each call makes a new object, because effects hold state for one widget, such as start times and
// offsets.
kx::gui::CEffect* CreateShowWindowEffect() { return new CWindowShowEffect(); }
kx::gui::CEffect* CreateHideWindowEffect() { return new CWindowHideEffect(); }
kx::gui::CEffect* CreateDropWindowEffect() { return new CDropEffect(); }
kx::gui::CEffect* CreateGoUpWindowEffect() { return new CGoUpEffect(); }

// The name is a parameter, so the same creator can also be registered under another name.
void RegisterShowWindowEffect(const std::u16string& name)
{
    kx::gui::CEffectFactory::Instance().Register(name, &CreateShowWindowEffect);
}
void RegisterHideWindowEffect(const std::u16string& name)
{
    kx::gui::CEffectFactory::Instance().Register(name, &CreateHideWindowEffect);
}
void RegisterDropWindowEffect(const std::u16string& name)
{
    kx::gui::CEffectFactory::Instance().Register(name, &CreateDropWindowEffect);
}
void RegisterGoUpWindowEffect(const std::u16string& name)
{
    kx::gui::CEffectFactory::Instance().Register(name, &CreateGoUpWindowEffect);
}

void RegisterGameEffects()
{
    RegisterShowWindowEffect(u"show_window_effect");
    RegisterHideWindowEffect(u"hide_window_effect");
    RegisterDropWindowEffect(u"drop_window_effect");
    RegisterGoUpWindowEffect(u"go_up_window_effect");
}

namespace {
struct StaticRegistration {
    // The order against static objects of other source files is not fixed, so nothing called from
    // here may depend on them being constructed.
    StaticRegistration() { RegisterGameEffects(); }
} g_registration;
} // namespace

} // namespace game
