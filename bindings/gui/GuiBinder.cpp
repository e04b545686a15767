#include "bindings/gui/GuiBinder.h"

#include "script/Bind.h"
#include "script/Lua.h"

namespace kx::lua {

void BindGui(CLua& lua)
{
    using namespace kx::bindings;
    lua.BeginDeclaration();
    kxbind::i::NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kxbind::i::NamespaceDeclaration* gui = kxbind::CHost::CreateNamespaceDeclaration("gui");
    DeclareBaseWidget(*gui);
    DeclareWindow(*gui);
    DeclareButtonWidget(*gui);
    DeclareScrollWidget(*gui);
    DeclareProgressBarWidget(*gui);
    DeclareToolbarWidget(*gui);
    DeclareLuaWidget(*gui);
    DeclareToolTipHelperWidget(*gui);
    DeclareEditWidget(*gui);
    DeclareCheckboxWidget(*gui);
    DeclareRadioButtonGroupWidget(*gui);
    DeclareListWidget(*gui);
    DeclareComboBoxWidget(*gui);
    DeclareSliderWidget(*gui);
    DeclareTabWidget(*gui);
    DeclareClipWidget(*gui);
    DeclareFlashWidget(*gui);
    DeclareTreeWidget(*gui);
    DeclareTableWidget(*gui);
    DeclareTimeLineWidget(*gui);
    DeclareTransformationWidget(*gui);
    DeclareImageWidget(*gui);
    DeclareLabelWidget(*gui);
    DeclareImageBoxWidget(*gui);
    kx->AddNamespace(gui);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::lua
