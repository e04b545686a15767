#pragma once
// The widget area's script interface, published as kx.gui: key codes and justifications, insets, the cursor,
// widget effects, the widget manager, the widgets and windows that scripts build and drive, and the declarers
// of their classes (one translation unit each).

namespace kxbind::i {
class NamespaceDeclaration;
}

namespace kx::lua {
class CLua;
// The widget area of the framework binder.
void BindGui(CLua& lua);
} // namespace kx::lua

namespace kx::bindings {

// In the order BindGui declares them (kx.gui's table is filled in this order).
void DeclareCursor(kxbind::i::NamespaceDeclaration& gui);
void DeclareEffects(kxbind::i::NamespaceDeclaration& gui);
void DeclareWidgetManager(kxbind::i::NamespaceDeclaration& gui);
void DeclareBaseWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareWindow(kxbind::i::NamespaceDeclaration& gui);
void DeclareImageWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareLabelWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareImageBoxWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareClipWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareButtonWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareCheckboxWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareComboBoxWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareEditWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareListWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareScrollWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareSliderWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareTableWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareTabWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareFlashWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareRadioButtonGroupWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareProgressBarWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareTreeWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareTransformationWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareTimeLineWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareToolbarWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareLuaWidget(kxbind::i::NamespaceDeclaration& gui);
void DeclareToolTipHelperWidget(kxbind::i::NamespaceDeclaration& gui);

} // namespace kx::bindings
