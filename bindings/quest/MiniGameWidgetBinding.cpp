// "CMiniGameWidget" in kminigames: what a mini-game's Lua handlers do with their host widget.
#include "bindings/quest/QuestBinder.h"
#include "quest/widgets/MiniGameWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using kminigames::CMiniGameWidget;

// Names come as std.string objects or as Lua strings, which build one.
template <CMiniGameWidget::Handler H>
void SetName(CMiniGameWidget& w, const std::string& name)
{
    // The handler is a template argument, so each instantiation is a separate plain function with
    // the slot built in: SetName<W::OnCharHandler> takes only the widget and the name from the
    // script.
    w.SetHandlerName(H, name);
}
// Names go out as read-only std.string objects that refer to the widget's own strings.
template <CMiniGameWidget::Handler H>
const std::string& GetName(const CMiniGameWidget& w)
{
    // Passes the reference on without a copy, so the return type must stay a reference, and the
    // string is valid only while the widget lives.
    return w.GetHandlerName(H);
}
// The group name has its own accessors in the widget and is not one of the Handler slots, so the
// templates above cannot serve it.
void SetGroup(CMiniGameWidget& w, const std::string& group) { w.SetGroupScriptName(group); }
const std::string& GetGroup(const CMiniGameWidget& w) { return w.GetGroupScriptName(); }
void SetOnLoad(CMiniGameWidget& w, const std::string& function, const std::string& lua)
{
    // Loading takes two strings, a function and a lua name, where the other handlers take one.
    // Both are given in a single call, in this order.
    w.SetOnLoadScriptName(function, lua);
}
// Gives back one string although the setter takes two, so it cannot be used alone to save and
// restore the pair.
const std::string& GetOnLoad(const CMiniGameWidget& w) { return w.GetOnLoadScriptName(); }
// A read-only std.string of the script's own; not for read-only widgets.
const std::string GetLuaTableName(CMiniGameWidget& w) { return w.GetLuaTableName(); }
void SetGameResult(CMiniGameWidget& w, float result) { w.SetGameResult(result); }
// The widget's own handling of each (its Lua handler first), whatever class the value was declared with.
bool OnMouseMove(CMiniGameWidget& w, const CMiniGameWidget::IntVector& pos, int keyboardState, bool broadcast)
{
    return w.OnMouseMove(pos, keyboardState, broadcast);
}
// Returned by value, so the script gets its own vector; the const parameter lets read-only widgets
// be asked too.
CMiniGameWidget::FloatVector GetPreferredSize(const CMiniGameWidget& w) { return w.GetPreferredSize(); }

} // namespace

using kxbind::i::ClassDeclaration;
using kxbind::i::DeclarePointerClass;

// The class goes into kminigames, not qe; BindMiniGames calls this before the pointer class is
// declared.
void DeclareMiniGameWidget(NamespaceDeclaration& scope)
{
    using W = CMiniGameWidget;
    ClassDeclaration<W> game("CMiniGameWidget");
    // Each handler has a Set row and a Get row, tied to its slot only by the enumerator written
    // there. A wrong enumerator still compiles and would make the script name act on another
    // handler's slot, so a new handler needs both rows with the same enumerator.
    game.Base<kx::gui::CWidget>()
        .Ctor<>()
        .Ctor<const std::u16string&>()
        .Function("SetOnCharScriptName", &SetName<W::OnCharHandler>)
        .Function("GetOnCharScriptName", &GetName<W::OnCharHandler>)
        .Function("SetOnKeyDownScriptName", &SetName<W::OnKeyDownHandler>)
        .Function("GetOnKeyDownScriptName", &GetName<W::OnKeyDownHandler>)
        .Function("SetOnKeyUpScriptName", &SetName<W::OnKeyUpHandler>)
        .Function("GetOnKeyUpScriptName", &GetName<W::OnKeyUpHandler>)
        .Function("SetOnMouseMoveScriptName", &SetName<W::OnMouseMoveHandler>)
        .Function("GetOnMouseMoveScriptName", &GetName<W::OnMouseMoveHandler>)
        .Function("SetOnMouseDownScriptName", &SetName<W::OnMouseDownHandler>)
        .Function("GetOnMouseDownScriptName", &GetName<W::OnMouseDownHandler>)
        .Function("SetOnMouseUpScriptName", &SetName<W::OnMouseUpHandler>)
        .Function("GetOnMouseUpScriptName", &GetName<W::OnMouseUpHandler>)
        .Function("SetOnDoubleClickScriptName", &SetName<W::OnDoubleClickHandler>)
        .Function("GetOnDoubleClickScriptName", &GetName<W::OnDoubleClickHandler>)
        .Function("SetOnMouseWheelScriptName", &SetName<W::OnMouseWheelHandler>)
        .Function("GetOnMouseWheelScriptName", &GetName<W::OnMouseWheelHandler>)
        .Function("SetOnLoadScriptName", &SetOnLoad)
        .Function("GetOnLoadScriptName", &GetOnLoad)
        .Function("SetOnUpdateScriptName", &SetName<W::OnUpdateHandler>)
        .Function("GetOnUpdateScriptName", &GetName<W::OnUpdateHandler>)
        .Function("SetGroupScriptName", &SetGroup)
        .Function("GetGroupScriptName", &GetGroup)
        .Function("SetOnPreferredSizeScriptName", &SetName<W::OnPreferredSizeHandler>)
        .Function("GetOnPreferredSizeScriptName", &GetName<W::OnPreferredSizeHandler>)
        .Function("SetOnChildActionScriptName", &SetName<W::OnChildActionHandler>)
        .Function("GetOnChildActionScriptName", &GetName<W::OnChildActionHandler>)
        .Function("GetLuaTableName", &GetLuaTableName)
        .Method("OnEndGame", &W::OnEndGame)
        .Method("GetGameResult", &W::GetGameResult)
        .Function("SetGameResult", &SetGameResult)
        .Function("OnMouseMove", &OnMouseMove)
        .Function("GetPreferredSize", &GetPreferredSize);
    scope.AddClass(game);
}

void DeclareMiniGameWidgetPointer(NamespaceDeclaration& scope)
{
    // An intrusive pointer keeps its count in the widget itself, so pointers made separately from
    // the same widget share one count.
    scope.AddClass(DeclarePointerClass<boost::intrusive_ptr<kminigames::CMiniGameWidget>>("CMiniGameWidgetPtrT"));
}

} // namespace kx::bindings
