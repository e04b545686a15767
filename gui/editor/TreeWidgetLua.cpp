// The tree's Lua event handler, in its own translation unit: the call into Lua instantiates the binding
// templates for the tree and its nodes.
#include "gui/LuaHandlerCalls.h"
#include "gui/editor/TreeWidget.h"

namespace kx::gui {

void CTreeWidget::SetEventHandler(lua::CLua& host, const std::string& functionName)
{
    lua::CLua* lua = &host;
    m_handler = [lua, name = functionName](CTreeWidget& tree, Events event, CNode& node, CNode* second) {
        return luacall::CallBool(*lua, name.c_str(), &tree, int(event), &node, second);
    };
}

} // namespace kx::gui
