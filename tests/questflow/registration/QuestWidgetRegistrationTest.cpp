// Alone in its program, so that nothing else registers the quest widgets first.
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "quest/QuestWidgets.h"

#include <gtest/gtest.h>

namespace {

TEST(QuestWidgetRegistration, KnownBeforeMainWithoutARegistrationCall)
{
    // Referred to and never called, as the game refers to it: that links the registration in.
    void (*volatile linked)() = &qe::RegisterQuestWidgets;
    ASSERT_NE(linked, nullptr);
    kx::gui::CWidgetFactory& factory = kx::gui::CWidgetFactory::Instance();
    for (const char* type : {"scene_widget", "objects_box_widget", "alpha_image_widget", "minigame_widget"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(factory.IsRegistered(type));
        EXPECT_NE(factory.Create(type), nullptr);
    }
}

} // namespace
