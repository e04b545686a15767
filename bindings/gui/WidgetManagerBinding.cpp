// "CWidgetManager" in kx.gui: scripts reach the manager through the application and read the modifier keys
// held right now.
#include "bindings/gui/GuiBinder.h"
#include "gui/BaseWidget.h"
#include "gui/WidgetManager.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

// ShiftPressed, ControlPressed and AltPressed of CBaseWidget; the platform knows them, not the manager.
int GetKeyboardState(const gui::CWidgetManager&) { return gui::CBaseWidget::GetKeyboardState(); }

} // namespace

void DeclareWidgetManager(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<gui::CWidgetManager> manager("CWidgetManager");
    manager.Function("GetKeyboardState", &GetKeyboardState);
    scope.AddClass(manager);
}

} // namespace kx::bindings
