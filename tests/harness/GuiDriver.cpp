// What the game's frame loop and platform give the widget suites: a frame on the injected clock (the time
// manager updates, the widget manager switches to its pending window and updates the current one), input
// events through the widget manager, the modifier keys held, and a nested loop for DoModal that runs frames
// until the modal run ends.

#include "core/time/TimeManager.h"
#include "gui/BaseWidget.h"
#include "gui/Platform.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetManager.h"
#include "gui/widgets/EditWidget.h"
#include "gui/widgets/ListWidget.h"
#include "quest/widgets/QuestWidgets.h"
#include "script/bind/Bind.h"
#include "tests/harness/TestLua.h"
#include "tests/support/core/FakeSystemIntegration.h"

#include <cstdio>
#include <cstring>

namespace kx::test {

namespace {

using kx::gui::CWidgetManager;

double g_now = 0;
bool g_clockInstalled = false;

kx::test::CFakeSystemIntegration& Platform()
{
    static auto* platform = new kx::test::CFakeSystemIntegration();
    return *platform;
}

// The clock is the suite's from its first frame on; suites that never ask keep the system clock.
void Frame(double milliseconds)
{
    kx::core::CTimeManager& time = kx::core::CTimeManager::Instance();
    if (!g_clockInstalled) {
        time.SetClock([] { return g_now; });
        g_clockInstalled = true;
    }
    g_now += milliseconds;
    time.Update();
    CWidgetManager::Instance().SwitchWindow();
}

// __kxtest_frame([milliseconds])
int LuaFrame(lua_State* L)
{
    Frame(luaL_optnumber(L, 1, 0));
    return 0;
}

// __kxtest_input(kind, ...): "down"/"up" (x, y, button, modifiers), "move"/"double" (x, y, modifiers),
// "wheel" (x, y, steps, modifiers), "key"/"keyup"/"char" (code, modifiers, key data). Mouse events reach the
// window twice, as the widget manager delivers them.
int LuaInput(lua_State* L)
{
    const char* kind = luaL_checkstring(L, 1);
    const auto number = [L](int i) { return int(luaL_optnumber(L, i, 0)); };
    CWidgetManager& manager = CWidgetManager::Instance();
    const CWidgetManager::IntVector pos(number(2), number(3));
    if (!std::strcmp(kind, "down"))
        manager.OnMouseDown(pos, number(4), number(5));
    else if (!std::strcmp(kind, "up"))
        manager.OnMouseUp(pos, number(4), number(5));
    else if (!std::strcmp(kind, "move"))
        manager.OnMouseMove(pos, number(4));
    else if (!std::strcmp(kind, "double"))
        manager.OnDoubleClick(pos, number(4));
    else if (!std::strcmp(kind, "wheel"))
        manager.OnMouseWheel(pos, number(4), number(5));
    else if (!std::strcmp(kind, "key"))
        manager.OnKeyDown(number(2), number(3), uint32_t(number(4)));
    else if (!std::strcmp(kind, "keyup"))
        manager.OnKeyUp(number(2), number(3), uint32_t(number(4)));
    else if (!std::strcmp(kind, "char"))
        manager.OnChar(uint16_t(number(2)), number(3), uint32_t(number(4)));
    else
        luaL_error(L, "__kxtest_input: unknown event %s", kind);
    return 0;
}

// __kxtest_modifiers(bits): the modifier keys the platform reports as held.
int LuaModifiers(lua_State* L)
{
    Platform().modifiers = uint32_t(luaL_checknumber(L, 1));
    return 0;
}

const char* ChannelsText(const kx::graphics::Color& c)
{
    static char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", c.a, c.r, c.g, c.b);
    return text;
}

// guiprobe.Color(widget): the widget's colour as "a r g b", for suites that cannot read colour objects;
// EditColor(edit, which) and ListColor(list, key) the colours that have no getter in scripts.
const char* ColorText(const kx::gui::CBaseWidget& widget) { return ChannelsText(widget.GetColor()); }
const char* EditColorText(const kx::gui::CEditWidget& edit, int which)
{
    return which >= 0 && which <= 2 ? ChannelsText(edit.GetEditColor(kx::gui::CEditWidget::EditColors(which))) : "";
}
const char* ListColorText(const kx::gui::CListWidget& list, int key)
{
    return ChannelsText(list.GetListColor(kx::gui::CListWidget::ListColors(key)));
}

} // namespace

void BindGuiDriver(CTestLua& lua)
{
    lua_State* L = lua.GetLuaState();
    kx::gui::RegisterStandardWidgets();
    // The quest widgets too, as the game's quest frame registers them: a suite's gui.xml may name them.
    qe::RegisterQuestWidgets();
    lua.BeginDeclaration();
    kxbind::i::NamespaceDeclaration* probe = kxbind::CHost::CreateNamespaceDeclaration("guiprobe");
    probe->AddFunction(kxbind::i::DeclareFunction("Color", &ColorText))
        .AddFunction(kxbind::i::DeclareFunction("EditColor", &EditColorText))
        .AddFunction(kxbind::i::DeclareFunction("ListColor", &ListColorText));
    lua.RegisterNamespace(probe);
    lua.EndDeclaration();

    kx::test::CFakeSystemIntegration& platform = Platform();
    platform.pump = [] { Frame(16); };
    kx::gui::SetSystemIntegration(&platform);
    lua_register(L, "__kxtest_frame", &LuaFrame);
    lua_register(L, "__kxtest_input", &LuaInput);
    lua_register(L, "__kxtest_modifiers", &LuaModifiers);
}

} // namespace kx::test
