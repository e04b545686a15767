// The tree's Lua event handler, in its own translation unit: the call into Lua instantiates the binding
// templates for the tree and its nodes.
#include "core/diag/Logger.h"
#include "gui/LuaHandlerCalls.h"
#include "gui/editor/TreeWidget.h"

namespace kx::gui {

void CTreeWidget::SetEventHandler(lua::CLua& host, const std::string& functionName)
{
    // A script-made host may be gone by the next event: the tree must not call into freed memory, so a gone
    // host counts as a handler that is not there.
    m_handler = [lua = &host, name = functionName](CTreeWidget& tree, Events event, CNode& node, CNode* second) {
        if (!lua::CLua::IsLive(lua)) {
            KX_LOG("gui", diag::LogError, "tree event handler %s: its Lua host is gone", name.c_str());
            return false;
        }
        return luacall::CallBool(*lua, name.c_str(), &tree, int(event), &node, second);
    };
}

} // namespace kx::gui
