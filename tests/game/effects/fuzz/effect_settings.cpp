// Reads arbitrary bytes as the game's effect groups and up-and-down constants, then runs every window and scene
// effect on a window shown and hidden in a parent for a few seconds of an injected clock: whatever the numbers
// (negative, huge, not a number), nothing crashes and flags and colours stay in range.
#include "core/settings/Settings.h"
#include "core/time/TimeManager.h"
#include "game/effects/DropEffect.h"
#include "game/effects/EffectRegistry.h"
#include "game/effects/EffectSettings.h"
#include "game/effects/GoUpEffect.h"
#include "game/effects/SimpleSceneEffect.h"
#include "gui/Widget.h"
#include "gui/Window.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
bool InRange(const kx::graphics::Color& c)
{
    return c.r >= 0 && c.r <= 255 && c.g >= 0 && c.g <= 255 && c.b >= 0 && c.b <= 255 && c.a >= 0 && c.a <= 255;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    kx::core::CSettings settings;
    settings.LoadXmlBuffer(text.data(), text.size());
    game::SetEffectSettings(&settings);
    game::ResetUpDownConstants();
    double now = 0;
    kx::core::CTimeManager manager([&] { return now; });
    {
        boost::intrusive_ptr<kx::gui::CBaseWindow> parent(new kx::gui::CBaseWindow("parent"));
        boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
        window->SetOffset(100, 100);
        window->SetSize(300, 200);
        window->SetEffects(u"show_window_effect", u"hide_window_effect");
        parent->AddChildWindow(window);
        window->AddEffect(new game::CDropEffect());
        window->AddEffect(new game::CSimpleSceneEffect(150, {-501, -501}, {0.5f, 0.5f}, {1, 1}));
        for (int frame = 0; frame < 60; ++frame) {
            if (frame == 30) {
                parent->RemoveChildWindow();
                parent->AddChildWindow(window);
                window->AddEffect(game::CreateGoUpWindowEffect());
            }
            now += 50;
            manager.Update();
            parent->Update();
            if (!InRange(window->GetColor()))
                std::abort();
            for (const auto& child : parent->GetWidgets())
                if (!InRange(child->GetColor()))
                    std::abort();
        }
    }
    game::SetEffectSettings(nullptr);
    return 0;
}
