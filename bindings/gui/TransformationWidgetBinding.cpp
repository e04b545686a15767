// "CTransformationWidget" in kx.gui: its flags and drag types, the pivot, moving and the carried locations'
// fitting, and the locations it carries.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/editor/TransformationWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using gui::CTransformationWidget;

// The cast turns the enumeration into a plain number, the same form the drag constants below are
// given in, so a script can compare the result directly with NoDrag or DragAll.
int GetDragType(const CTransformationWidget& w) { return int(w.GetDragType()); }

} // namespace

void DeclareTransformationWidget(NamespaceDeclaration& scope)
{
    // The constants belong to the class, so scripts read them as
    // CTransformationWidget.FlagCanResize and the like.
    kxbind::i::ClassDeclaration<CTransformationWidget> frame("CTransformationWidget");
    // Each constant is converted from the engine's enumerator, never written as a number, so
    // renumbering the enumeration needs no change here. A new drag type does need a row, or
    // GetDragType would return a number that scripts have no name for. SetLocation is the one row
    // declared InPixelRange: its pixel values come from the script and are held to the int range,
    // while the other rows pass their arguments without that check.
    frame.Base<gui::CWidget>()
        .Ctor<>()
        .Ctor<const Id&>()
        .Constant("FlagCanResize", int(CTransformationWidget::FlagCanResize))
        .Constant("FlagCanRotate", int(CTransformationWidget::FlagCanRotate))
        .Constant("FlagCanDistort", int(CTransformationWidget::FlagCanDistort))
        .Constant("FlagMaintainRatio", int(CTransformationWidget::FlagMaintainRatio))
        .Constant("NoDrag", int(CTransformationWidget::NoDrag))
        .Constant("DragResizePoint", int(CTransformationWidget::DragResizePoint))
        .Constant("DragRotatePoint", int(CTransformationWidget::DragRotatePoint))
        .Constant("DragPivotPoint", int(CTransformationWidget::DragPivotPoint))
        .Constant("DragAll", int(CTransformationWidget::DragAll))
        .Method("SetPivot", &CTransformationWidget::SetPivot)
        .Method("GetPivot", &CTransformationWidget::GetPivot)
        .Method("PivotToCenter", &CTransformationWidget::PivotToCenter)
        .Method("SetTransformFlags", &CTransformationWidget::SetTransformFlags)
        .Method("GetTransformFlags", &CTransformationWidget::GetTransformFlags)
        .Method("BeginMoving", &CTransformationWidget::BeginMoving)
        .Method("EndMoving", &CTransformationWidget::EndMoving)
        .Method("Move", &CTransformationWidget::Move)
        .Function("GetDragType", &GetDragType)
        .Method("SetLocation", kxbind::i::InPixelRange(&CTransformationWidget::SetLocation))
        .Method("GetLocation", &CTransformationWidget::GetLocation)
        .Method("AddTransformingLocation", &CTransformationWidget::AddTransformingLocation)
        .Method("GetFirstTransformingLocation", &CTransformationWidget::GetFirstTransformingLocation)
        .Method("GetNextTransformingLocation", &CTransformationWidget::GetNextTransformingLocation)
        .Method("ResetTransformingLocations", &CTransformationWidget::ResetTransformingLocations)
        .Method("AdaptTransformingLocations", &CTransformationWidget::AdaptTransformingLocations)
        .Method("FitLocation", &CTransformationWidget::FitLocation);
    scope.AddClass(frame);
}

} // namespace kx::bindings
