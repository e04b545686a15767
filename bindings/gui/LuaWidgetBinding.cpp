// "CLuaWidget" in kx.gui: the widget whose handlers are the functions of a Lua instance table.
#include "bindings/gui/GuiBinder.h"
#include "graphics/Renderer.h"
#include "gui/widgets/LuaWidget.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using gui::CLuaWidget;

// Publishes the Lua-driven widget, which scripts create through a factory function instead of a
// constructor row. The small adapters pass the characters of a script string on to the widget, and
// BaseDoUpdate and BaseDoDraw are bound as they are.
void SetLua(CLuaWidget& w, kxbind::i::StringRef id) { w.SetLua(id.data); }
void SetOverloadTable(CLuaWidget& w, kxbind::i::StringRef table) { w.SetOverloadTable(table.data); }
const char* GetOverloadTable(const CLuaWidget& w) { return w.GetOverloadTable().c_str(); }
// The layer comes in unsigned and leaves as int, the mask the other way round, so a script's mask
// of -1 reaches the widget as 0xFFFFFFFF, every bit set.
CLuaWidget* MakeLuaWidget(const gui::CBaseWidget::Id& id, unsigned layer, int broadcastMask)
{
    return new CLuaWidget(id, int(layer), unsigned(broadcastMask));
}

} // namespace

void DeclareLuaWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CLuaWidget> widget("CLuaWidget");
    widget.Base<gui::CWidget>()
        .Factory<&MakeLuaWidget>()
        .Function("SetLua", &SetLua)
        .Function("SetOverloadTable", &SetOverloadTable)
        .Function("GetOverloadTable", &GetOverloadTable)
        .Method("BaseDoUpdate", &CLuaWidget::BaseDoUpdate)
        .Method("BaseDoDraw", &CLuaWidget::BaseDoDraw);
    scope.AddClass(widget);
}

} // namespace kx::bindings
