// The alpha image widget's opaque-only hits and the mini-game widget's Lua handlers.
#include "tests/gui/lua/LuaWindowFixture.h"

#include "bindings/quest/QuestBinder.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/WidgetFactory.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/widgets/AlphaImageWidget.h"
#include "quest/widgets/MiniGameWidget.h"
#include "quest/widgets/QuestWidgets.h"
#include "script/bind/CallLua.h"

namespace {

// Records the actions its children raise.
class CParent : public kx::gui::CWidget {
public:
    CParent() : CWidget(Id("parent"), 0, 0) {}
    // Keeps the action's name alone and does not pass it on, so the list shows what reached this
    // parent, in order.
    void OnChildAction(const char* action, kx::gui::CWidget*) override { actions.emplace_back(action); }
    std::vector<std::string> actions;
};

TEST(AlphaImageWidget, TakesThePointerOnlyOverOpaqueTexels)
{
    // Four texels in a row: the left two opaque.
    kx::graphics::CSurface surface(4, 1, 0);
    surface.CreateBuffer();
    // Alpha is the top byte: FF and 80 count as opaque, 0 does not. The third texel is white
    // without alpha, so colour alone must not make a hit.
    const uint32_t pixels[4] = {0xFF102030, 0x80102030, 0x00FFFFFF, 0x00000000};
    std::copy(pixels, pixels + 4, surface.GetPixels());
    // The texture takes the surface by address, so the surface is declared first and outlives it.
    kx::graphics::CTexture texture(&surface, 4, 1);
    boost::intrusive_ptr<CParent> parent(new CParent());
    boost::intrusive_ptr<qe::CAlphaImageWidget> widget(
        new qe::CAlphaImageWidget(kx::graphics::CImage(&texture), "key", 0, 0));
    parent->AddWidget(widget);
    EXPECT_FALSE(widget->HasAnyFlag(kx::gui::CBaseWidget::FlagDisabled));

    using B = kx::gui::CBaseWidget;
    EXPECT_TRUE(widget->OnMouseDown({1, 0}, B::LeftButton, 0, false));
    EXPECT_FALSE(widget->OnMouseDown({2, 0}, B::LeftButton, 0, false)) << "transparent: falls through";
    EXPECT_FALSE(widget->OnMouseDown({0, 0}, B::LeftButton, 0, true)) << "never in the broadcast pass";
    EXPECT_TRUE(widget->OnMouseUp({0, 0}, B::LeftButton, 0, false));
    EXPECT_TRUE(widget->OnMouseMove({0, 0}, 0, false));
    EXPECT_FALSE(widget->OnMouseMove({3, 0}, 0, false));
    EXPECT_TRUE(widget->OnMouseMove({1, 0}, 0, false));
    // Of the three moves, the two over texels 0 and 1 are reported. The miss at texel 3 raises
    // nothing, and neither do the button events before it.
    EXPECT_EQ(parent->actions, (std::vector<std::string>{"mouse_move", "mouse_move"}));

    // Built without an image, so there is no texel to test and the press is not taken.
    qe::CAlphaImageWidget missing;
    EXPECT_FALSE(missing.OnMouseDown({0, 0}, B::LeftButton, 0, false));

    qe::RegisterQuestWidgets();
    auto& factory = kx::gui::CWidgetFactory::Instance();
    for (const char* type : {"scene_widget", "objects_box_widget", "alpha_image_widget", "minigame_widget"})
        EXPECT_TRUE(factory.IsRegistered(type)) << type;
}

TEST(MiniGameWidget, ForwardsEventsToTheTablesHandlersAndEndsTheGame)
{
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    // The handlers add entries to Game.calls, which gives the order of the calls as one string.
    // Down answers true only where x is above 50, and Update sets the result before it ends the
    // game.
    ASSERT_TRUE(lua.Run(R"(
        Game = { calls = {} }
        function Game.Loaded(w) Game.calls[#Game.calls + 1] = "loaded " .. tostring(w.GetLuaTableName()) end
        function Game.Down(w, pos, button, keys, pass)
          Game.calls[#Game.calls + 1] = string.format("down %d,%d %d", pos.X, pos.Y, button)
          return pos.X > 50
        end
        function Game.Size(w) return kx.misc.FloatVector(10, 500) end
        function Game.Action(w, action, sender) Game.calls[#Game.calls + 1] = "action " .. action end
        function Game.Update(w) w.SetGameResult(0.75) w.OnEndGame() end
        function Calls() return table.concat(Game.calls, ";") end)"));

    boost::intrusive_ptr<CParent> parent(new CParent());
    boost::intrusive_ptr<kminigames::CMiniGameWidget> game(new kminigames::CMiniGameWidget());
    parent->AddWidget(game);
    EXPECT_EQ(game->GetGameResult(), 0.0f);
    game->SetOnLoadScriptName("", qe::LevelLuaName); // the state only
    EXPECT_EQ(game->GetLua(), &lua);
    // The names given to SetHandlerName are joined to this prefix, so "Down" is looked up as
    // Game.Down. It is set before the load handler, because Loaded logs the table name, which
    // reads Game without the dot.
    game->SetGroupScriptName("Game.");
    game->SetOnLoadScriptName("Game.Loaded", qe::LevelLuaName);
    game->SetHandlerName(kminigames::CMiniGameWidget::OnMouseDownHandler, "Down");
    game->SetHandlerName(kminigames::CMiniGameWidget::OnPreferredSizeHandler, "Size");
    game->SetHandlerName(kminigames::CMiniGameWidget::OnChildActionHandler, "Action");
    game->SetHandlerName(kminigames::CMiniGameWidget::OnUpdateHandler, "Update");
    game->SetSize(100, 100);

    // An x of 60 is past 50, so Game.Down returns true and the press is taken.
    EXPECT_TRUE(game->OnMouseDown({60, 5}, kx::gui::CBaseWidget::RightButton, 0, false));
    game->OnMouseDown({20, 5}, kx::gui::CBaseWidget::LeftButton, 0, false); // false: on to the children
    kx::gui::CWidget child("child", 0, 0);
    game->OnChildAction("pressed", &child);
    // The load call comes first in the log, ahead of the events. The right button prints as 1, the
    // left as 0.
    EXPECT_EQ(std::string(kxbind::CallLuaFunction<const char*>(lua, "Calls")),
              "loaded Game;down 60,5 1;down 20,5 0;action pressed");
    EXPECT_EQ(parent->actions, (std::vector<std::string>{"pressed"})) << "the action goes on to the parent";

    // The larger of the widget's own (none) and the handler's, per component.
    const auto size = game->GetPreferredSize();
    // The SetSize(100, 100) above plays no part in the preferred size: the handler's 10 comes
    // back, not 100.
    EXPECT_EQ(size.X, 10);
    EXPECT_EQ(size.Y, 500);

    // One update runs Game.Update, which stores 0.75 and then raises end_game on the parent.
    game->DoUpdate();
    EXPECT_FLOAT_EQ(game->GetGameResult(), 0.75f);
    EXPECT_EQ(parent->actions.back(), "end_game");

    // The function need not exist when it is named. The lookup fails once the key arrives; the key
    // then counts as not handled, and the report gives the full name with its prefix.
    game->SetHandlerName(kminigames::CMiniGameWidget::OnKeyDownHandler, "Missing");
    EXPECT_FALSE(game->OnKeyDown(65, 0, 0, false));
    ASSERT_FALSE(lua.reports.empty());
    EXPECT_EQ(lua.reports.back(), "CallLuaFunction: error - can't find function Game.Missing.");
}

// A mini-game that a script made belongs to the script: forwarding an event to its handler must not take it
// into a count that frees it at the end of the call while the script still holds it.
TEST(MiniGameWidget, OneMadeByAScriptOutlivesItsHandlersCalls)
{
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    // Two events are sent, because a widget freed by the first call would already be gone for the
    // second. The collection at the end drops the script's own hold while the Lua state still
    // lives.
    ASSERT_TRUE(lua.Run(R"(
        Game = { moves = 0 }
        function Game.Move(w, pos) Game.moves = Game.moves + 1 return pos.X > 50 end
        game = kminigames.CMiniGameWidget()
        game.SetGroupScriptName("Game.")
        game.SetOnMouseMoveScriptName("Move")
        game.SetOnLoadScriptName("", "qe_level")
        taken = game.OnMouseMove(kx.misc.IntVector(60, 5), 0, false)
        passed = game.OnMouseMove(kx.misc.IntVector(5, 5), 0, false)
        game.SetGroupScriptName("Other.")
        table_name = tostring(game.GetLuaTableName())
        game = nil
        collectgarbage())"));
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    EXPECT_EQ(lua.Global("Game.moves"), "2");
    EXPECT_EQ(lua.Global("taken"), "true");
    EXPECT_EQ(lua.Global("passed"), "false");
    // The prefix changed after both moves, and the table name follows the latest one, again
    // without its dot.
    EXPECT_EQ(lua.Global("table_name"), "Other");
}

} // namespace

#include "quest/scripts/QuestFunctions.h"

namespace {

TEST(QuestFunctions, TextsForMessagesAndProfileNames)
{
    struct Case {
        std::u16string in, profile;
    };
    // Spaces go from both ends, but a tab stays: "\tx " becomes "\tx". Text of spaces alone
    // becomes empty.
    for (const Case& c :
         {Case{u"  a$b  ", u"aSb"}, Case{u"   ", u""}, Case{u"$", u"S"}, Case{u"", u""}, Case{u"\tx ", u"\tx"}})
        EXPECT_EQ(qe::PrepareProfileName(c.in), c.profile);
    // The dollars change here too, but the spaces at the ends stay, unlike in a profile name.
    EXPECT_EQ(qe::ReplaceDollarByS(u" $1$ "), u" S1S ");
    EXPECT_EQ(qe::StringFormat(u"%d of %i", 3, 7), u"3 of 7");
    // A conversion that does not fit its argument reads nothing it was not given.
    EXPECT_EQ(qe::StringFormat(u"[%s]", 3, 7), u"[]");
    EXPECT_EQ(qe::StringFormat(u"found %s!", u"the key"), u"found the key!");
    // The result stops at 1023 characters, so a text of 2000 is cut short.
    EXPECT_EQ(qe::StringFormat(std::u16string(2000, u'x'), 1, 2).size(), 1023u);
    // A null clip is accepted by both functions and gives a time of 0 and no object.
    EXPECT_EQ(qe::GetClipTime(nullptr), 0.0f);
    EXPECT_EQ(qe::Clip_GetObjectById(nullptr, "a"), nullptr);

    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    EXPECT_EQ(lua.Global("qe.PrepareProfileName('  a$b  ')"), "aSb");
    EXPECT_EQ(lua.Global("qe.StringFormat('%d/%d', 2, 5)"), "2/5");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

} // namespace
