#pragma once
// The widget area's script interface, published as kx.gui: key codes and justifications, insets, the cursor,
// widget effects, the widget manager, the widgets and windows that scripts build and drive, and the declarers
// of their classes (one translation unit each).

#include "bindings/Declarer.h"

namespace kx::bindings {
// The widget area of the framework binder.
void BindGui(lua::CLua& lua);

// In the order BindGui declares them (kx.gui's table is filled in this order).
void DeclareCursor(NamespaceDeclaration& scope);
void DeclareEffects(NamespaceDeclaration& scope);
void DeclareWidgetManager(NamespaceDeclaration& scope);
void DeclareBaseWidget(NamespaceDeclaration& scope);
void DeclareWindow(NamespaceDeclaration& scope);
void DeclareImageWidget(NamespaceDeclaration& scope);
void DeclareLabelWidget(NamespaceDeclaration& scope);
void DeclareImageBoxWidget(NamespaceDeclaration& scope);
void DeclareClipWidget(NamespaceDeclaration& scope);
void DeclareButtonWidget(NamespaceDeclaration& scope);
void DeclareCheckboxWidget(NamespaceDeclaration& scope);
void DeclareComboBoxWidget(NamespaceDeclaration& scope);
void DeclareEditWidget(NamespaceDeclaration& scope);
void DeclareListWidget(NamespaceDeclaration& scope);
void DeclareScrollWidget(NamespaceDeclaration& scope);
void DeclareSliderWidget(NamespaceDeclaration& scope);
void DeclareTableWidget(NamespaceDeclaration& scope);
void DeclareTabWidget(NamespaceDeclaration& scope);
void DeclareFlashWidget(NamespaceDeclaration& scope);
void DeclareRadioButtonGroupWidget(NamespaceDeclaration& scope);
void DeclareProgressBarWidget(NamespaceDeclaration& scope);
void DeclareTreeWidget(NamespaceDeclaration& scope);
// "SelectedNodesT" and its iterator classes, in the tree widget's table.
void DeclareSelectedNodes(NamespaceDeclaration& scope);
void DeclareTransformationWidget(NamespaceDeclaration& scope);
void DeclareTimeLineWidget(NamespaceDeclaration& scope);
void DeclareToolbarWidget(NamespaceDeclaration& scope);
void DeclareLuaWidget(NamespaceDeclaration& scope);
void DeclareToolTipHelperWidget(NamespaceDeclaration& scope);

} // namespace kx::bindings
