/*
 * Assembles the kx.gui namespace in one pass and registers it with the Lua host. BindGui opens a
 * declaration, creates the two namespaces, fills the inner one with constants, insets and the
 * classes of each declarer, then nests it under the outer one and registers that. Each declarer
 * receives the same namespace and adds its own classes to it.
 */
#include "bindings/gui/GuiBinder.h"

#include "core/KeyCodes.h"
#include "gui/Insets.h"
#include "gui/widgets/LabelWidget.h"
#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

namespace {

using namespace kx::core;

// Horizontal and vertical values share this table and go into the namespace itself, not into a
// class, so a script reads kx.gui.JustifyLeft. The label and the list both take them.
constexpr kxbind::i::IntConstant kJustifications[] = {
    {"JustifyLeft", gui::JustifyLeft}, {"JustifyCenterH", gui::JustifyCenterH}, {"JustifyRight", gui::JustifyRight},
    {"JustifyTop", gui::JustifyTop},   {"JustifyCenterV", gui::JustifyCenterV}, {"JustifyBottom", gui::JustifyBottom},
};

// The engine's own key codes; digits and letters keep their character codes and have no name here.
constexpr kxbind::i::IntConstant kKeyCodes[] = {
    {"KX_NONE", KX_NONE},     {"KX_LEFT", KX_LEFT},     {"KX_RIGHT", KX_RIGHT},   {"KX_UP", KX_UP},
    {"KX_DOWN", KX_DOWN},     {"KX_HOME", KX_HOME},     {"KX_END", KX_END},       {"KX_PGUP", KX_PGUP},
    {"KX_PGDOWN", KX_PGDOWN}, {"KX_INSERT", KX_INSERT}, {"KX_DELETE", KX_DELETE}, {"KX_SPACE", KX_SPACE},
    {"KX_BACK", KX_BACK},     {"KX_RETURN", KX_RETURN}, {"KX_TAB", KX_TAB},       {"KX_ESC", KX_ESC},
    {"KX_F1", KX_F1},         {"KX_F2", KX_F2},         {"KX_F3", KX_F3},         {"KX_F4", KX_F4},
    {"KX_F5", KX_F5},         {"KX_F6", KX_F6},         {"KX_F7", KX_F7},         {"KX_F8", KX_F8},
    {"KX_F9", KX_F9},         {"KX_F10", KX_F10},       {"KX_F11", KX_F11},       {"KX_F12", KX_F12},
    {"KX_OEM_2", KX_OEM_2},
};

} // namespace

void BindGui(lua::CLua& lua)
{
    // Creating, filling and registering the namespaces all happen between this call and
    // EndDeclaration; the CreateNamespaceDeclaration calls are static and are given no host.
    lua.BeginDeclaration();
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    NamespaceDeclaration* gui = kxbind::CHost::CreateNamespaceDeclaration("gui");
    kxbind::i::AddConstants(*gui, kJustifications);
    kxbind::i::AddConstants(*gui, kKeyCodes);
    // Insets<float> and Insets<int> are unrelated C++ types, so each needs a script class of its
    // own.
    gui->AddClass(kxbind::i::DeclareInsetsClass<gui::Insets<float>>("FloatInsets"));
    gui->AddClass(kxbind::i::DeclareInsetsClass<gui::Insets<int>>("IntInsets"));
    DeclareCursor(*gui);
    DeclareEffects(*gui);
    DeclareWidgetManager(*gui);
    DeclareBaseWidget(*gui);
    DeclareWindow(*gui);
    DeclareImageWidget(*gui);
    DeclareLabelWidget(*gui);
    DeclareImageBoxWidget(*gui);
    // The standard and editor widgets.
    DeclareClipWidget(*gui);
    DeclareButtonWidget(*gui);
    DeclareCheckboxWidget(*gui);
    DeclareComboBoxWidget(*gui);
    DeclareEditWidget(*gui);
    DeclareListWidget(*gui);
    DeclareScrollWidget(*gui);
    DeclareSliderWidget(*gui);
    DeclareTableWidget(*gui);
    DeclareTabWidget(*gui);
    DeclareFlashWidget(*gui);
    DeclareRadioButtonGroupWidget(*gui);
    DeclareProgressBarWidget(*gui);
    // DeclareSelectedNodes is not in this list because its classes belong in the tree widget's
    // scope, not directly in gui.
    DeclareTreeWidget(*gui);
    DeclareTransformationWidget(*gui);
    DeclareTimeLineWidget(*gui);
    DeclareToolbarWidget(*gui);
    // Widgets whose behaviour is the script's, and tool tips.
    DeclareLuaWidget(*gui);
    DeclareToolTipHelperWidget(*gui);
    kx->AddNamespace(gui);
    // Only the outer namespace is registered, since gui is reached through it; a class added to
    // gui as "CListWidget" is kx.gui.CListWidget to a script.
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
