// Alone in its program, so that nothing else registers these kinds first.
#include "game/effects/EffectRegistry.h"
#include "gui/EffectFactory.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "quest/widgets/QuestWidgets.h"

#include <gtest/gtest.h>

namespace {

TEST(StaticRegistration, QuestWidgetsAndWindowEffectsAreKnownBeforeMainWithoutARegistrationCall)
{
    // Referred to and never called, as the game refers to them: that links the registrations in.
    void (*volatile widgets)() = &qe::RegisterQuestWidgets;
    void (*volatile effects)() = &game::RegisterGameEffects;
    ASSERT_NE(widgets, nullptr);
    ASSERT_NE(effects, nullptr);
    kx::gui::CWidgetFactory& widgetFactory = kx::gui::CWidgetFactory::Instance();
    for (const char* type : {"scene_widget", "objects_box_widget", "alpha_image_widget", "minigame_widget"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(widgetFactory.IsRegistered(type));
        EXPECT_NE(widgetFactory.Create(type), nullptr);
    }
    kx::gui::CEffectFactory& effectFactory = kx::gui::CEffectFactory::Instance();
    for (const char16_t* name :
         {u"show_window_effect", u"hide_window_effect", u"drop_window_effect", u"go_up_window_effect"}) {
        EXPECT_TRUE(effectFactory.IsRegistered(name));
        EXPECT_NE(effectFactory.Create(name), nullptr);
    }
}

} // namespace
