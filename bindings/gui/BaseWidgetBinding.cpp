// "CBaseWidget" and "CWidget" in kx.gui with their counted pointers, and the walks over a widget's children
// (kx.gui.CBaseWidget.WidgetIteratorT and ConstWidgetIteratorT). A widget a script makes is the script's until
// it is handed to the toolkit (AddWidget, a counted pointer): from then on its parent's reference keeps it.
#include "bindings/gui/FormTexts.h"
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/RefuseCycle.h"
#include "bindings/gui/WidgetArgs.h"
#include "core/diag/Logger.h"
#include "core/misc/SnapshotWalk.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/ClosestName.h"
#include "graphics/Renderer.h"
#include "gui/Effect.h"
#include "gui/Widget.h"
#include "script/bind/Bind.h"
#include "script/bind/ReportText.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kx::bindings {

namespace {

using gui::CBaseWidget;
using gui::CWidget;
using Id = CBaseWidget::Id;
using WidgetPtr = CBaseWidget::WidgetPtr;

// A walk over the children as they were when the script asked for them. It holds the children, not the
// parent's list: a child removed, or a parent freed, while a script keeps the walk leaves it on live objects.
// Each child comes out as a counted pointer of the script's own.
template <bool Const>
using CWidgetWalk = misc::CSnapshotWalk<WidgetPtr, Const, CBaseWidget::WidgetList, true>;
using WidgetWalk = CWidgetWalk<false>;
using ConstWidgetWalk = CWidgetWalk<true>;

// The numbers come from the class itself, so a change there reaches scripts without an edit here.
// The quoted names are what scripts use, and renaming one breaks them.
constexpr kxbind::i::IntConstant kBaseConstants[] = {
    {"FlagHidden", CBaseWidget::FlagHidden},
    {"FlagDisabled", CBaseWidget::FlagDisabled},
    {"FlagClipDraw", CBaseWidget::FlagClipDraw},
    {"FlagDead", CBaseWidget::FlagDead},
    {"FlagDrawFloatRect", CBaseWidget::FlagDrawFloatRect},
    {"LeftButton", CBaseWidget::LeftButton},
    {"RightButton", CBaseWidget::RightButton},
    {"MiddleButton", CBaseWidget::MiddleButton},
    {"ShiftPressed", CBaseWidget::ShiftPressed},
    {"ControlPressed", CBaseWidget::ControlPressed},
    {"AltPressed", CBaseWidget::AltPressed},
};
// Kept apart from kBaseConstants because these belong to CWidget and are declared on that class,
// not on CBaseWidget.
constexpr kxbind::i::IntConstant kWidgetConstants[] = {
    {"BroadcastOnChar", CWidget::BroadcastOnChar},
    {"BroadcastOnKeyDown", CWidget::BroadcastOnKeyDown},
    {"BroadcastOnKeyUp", CWidget::BroadcastOnKeyUp},
    {"BroadcastOnMouseMove", CWidget::BroadcastOnMouseMove},
    {"BroadcastOnMouseDrag", CWidget::BroadcastOnMouseDrag},
    {"BroadcastOnMouseDown", CWidget::BroadcastOnMouseDown},
    {"BroadcastOnMouseUp", CWidget::BroadcastOnMouseUp},
    {"BroadcastOnDoubleClick", CWidget::BroadcastOnDoubleClick},
    {"BroadcastOnMouseWheel", CWidget::BroadcastOnMouseWheel},
    {"AnchorLeft", CWidget::AnchorLeft},
    {"AnchorRight", CWidget::AnchorRight},
    {"AnchorTop", CWidget::AnchorTop},
    {"AnchorBottom", CWidget::AnchorBottom},
    {"LayerTop", CWidget::LayerTop},
    {"LayerAlwaysOnTop", CWidget::LayerAlwaysOnTop},
};

// Appends the ids below w, but not w's own, each child ahead of its descendants. If w holds a and
// c, and a holds b, a recursive call gives a, b, c and a plain one a, c. Ids that occur twice are
// kept twice. The recursion ends only because the widgets form a tree.
void CollectIds(const CBaseWidget& w, bool recursive, std::vector<std::string>& ids)
{
    for (const auto& c : w.GetWidgets()) {
        ids.emplace_back(c->GetId().c_str(), c->GetId().length());
        if (recursive)
            CollectIds(*c, true, ids);
    }
}

// Builds the report for a failed lookup. The ids are collected with the same recursive flag as the
// search, so a lookup among direct children is not answered with the id of a grandchild. A plain
// search for "ok" in "menu" reads: GetWidget: no widget "ok" in "menu" (its own children).
void NoteMissingWidget(const CBaseWidget& w, const Id& id, bool recursive)
{
    std::vector<std::string> ids;
    CollectIds(w, recursive, ids);
    kxbind::i::NoteMissingId("gui",
                             "GetWidget: no widget \"" + std::string(id.c_str()) + "\" in \"" + w.GetId().c_str() +
                                 "\"" + (recursive ? "" : " (its own children)"),
                             std::string_view(id.c_str(), id.length()), ids, "closest id");
}

// The shared path of the four GetWidget forms below. The ids are gathered only after a miss, so a
// successful lookup does not pay for that walk. The empty pointer is still returned after the
// note, so callers have to expect null.
WidgetPtr Found(const CBaseWidget& w, const Id& id, bool recursive)
{
    WidgetPtr found = w.GetWidget(id, recursive);
    if (!found)
        NoteMissingWidget(w, id, recursive);
    return found;
}

// This form and the next differ only in the constness of the parent, so that a script holding a
// read-only widget can search it too. Both hand out a counted pointer, which keeps the found
// widget alive independently of its parent.
WidgetPtr GetWidget(CBaseWidget& w, const Id& id, bool recursive) { return Found(w, id, recursive); }
WidgetPtr GetConstWidget(const CBaseWidget& w, const Id& id, bool recursive) { return Found(w, id, recursive); }
// Without a flag the search stays among w's own children, the same as passing false.
WidgetPtr GetChild(CBaseWidget& w, const Id& id) { return Found(w, id, false); }
WidgetPtr GetConstChild(const CBaseWidget& w, const Id& id) { return Found(w, id, false); }
// The walk is built from the list as it is now; children added later do not appear in it.
WidgetWalk GetWidgets(CBaseWidget& w) { return WidgetWalk(w.GetWidgets()); }
void OnChildAction(CBaseWidget& w, const char* action, CWidget* sender)
{
    // The script's text passes through ActionText first, together with the method name scripts
    // know, and the widget receives the result.
    w.OnChildAction(ActionText("OnChildAction", action), sender);
}
ConstWidgetWalk GetConstWidgets(const CBaseWidget& w) { return ConstWidgetWalk(w.GetWidgets()); }

// Returns a bare new object, which the Factory row of CWidget hands to the script.
CWidget* MakeWidget(const Id& id, unsigned layer, int broadcastMask)
{
    // The script-side types are the reverse of the constructor's, hence both casts. A mask of -1
    // becomes 4294967295, which has all 32 bits set, and a layer of 4294967295 becomes -1.
    return new CWidget(id, int(layer), unsigned(broadcastMask));
}
// Gives the layer back as unsigned, the form in which MakeWidget accepts it.
uint32_t GetLayer(const CWidget& w) { return w.GetUnsignedLayer(); }

} // namespace

void DeclareBaseWidget(NamespaceDeclaration& scope)
{
    using kxbind::i::DeclarePointerClass;
    using kxbind::i::InPixelRange;
    // This class gets no constructor or factory row, so the rows here give scripts no way to make
    // a plain CBaseWidget; they make a CWidget through its factory.
    kxbind::i::ClassDeclaration<CBaseWidget> base("CBaseWidget");
    // The setters for offset, size, insets and rotation are wrapped in InPixelRange, while their
    // getters are bound directly. A setter added to this group needs the same wrapper to treat
    // script numbers alike.
    base.Base<misc::CRefCountedObj>()
        .Constants(kBaseConstants)
        .Method("UpdateLayout", &CBaseWidget::UpdateLayout)
        .Method("UpdateLayoutOffsets", &CBaseWidget::UpdateLayoutOffsets)
        .Method("Update", &CBaseWidget::Update)
        .Method("Draw", &CBaseWidget::Draw)
        .Method("SetOffset", InPixelRange(&CBaseWidget::SetOffset))
        .Method("GetOffset", &CBaseWidget::GetOffset)
        .Method("SetSize", InPixelRange(&CBaseWidget::SetSize))
        .Method("GetSize", &CBaseWidget::GetSize)
        .Method("GetPreferredSize", &CBaseWidget::GetPreferredSize)
        .Method("SetInsets", InPixelRange(&CBaseWidget::SetInsets))
        .Method("GetInsets", &CBaseWidget::GetInsets)
        .Method("SetRotation", InPixelRange(&CBaseWidget::SetRotation))
        .Method("GetRotation", &CBaseWidget::GetRotation)
        .Method("GetPoly", &CBaseWidget::GetPoly);
    // AddWidget carries RefuseCycle because a widget placed below itself would make CollectIds
    // recurse without end, and the counted references in the ring would keep each other alive.
    // RemoveWidget accepts a bare or a counted pointer. The four GetWidget rows share one script
    // name and differ in argument count and in the constness of the widget.
    base.Method("SetColor", &CBaseWidget::SetColor)
        .Method("GetColor", &CBaseWidget::GetColor)
        .Method("SetChildFocused", &CBaseWidget::SetChildFocused)
        .Method("AddWidget", &CBaseWidget::AddWidget, RefuseCycle<CBaseWidget, CWidget>("CBaseWidget.AddWidget"))
        .Method("RemoveWidget", Overload<CWidget*>(&CBaseWidget::RemoveWidget))
        .Method("RemoveWidget", Overload<const WidgetPtr&>(&CBaseWidget::RemoveWidget))
        .Method("RemoveAllWidgets", &CBaseWidget::RemoveAllWidgets)
        .Function("GetWidget", &GetWidget)
        .Function("GetWidget", &GetConstWidget)
        .Function("GetWidget", &GetChild)
        .Function("GetWidget", &GetConstChild)
        .Function("GetWidgets", &GetWidgets)
        .Function("GetWidgets", &GetConstWidgets)
        .Method("LayChildWidgetInFront", &CBaseWidget::LayChildWidgetInFront)
        .Method("AddEffect", &CBaseWidget::AddEffect)
        .Method("RemoveAllEffects", &CBaseWidget::RemoveAllEffects)
        .Method("GetId", &CBaseWidget::GetId)
        .Method("GetFlags", &CBaseWidget::GetFlags)
        .Method("AddFlags", &CBaseWidget::AddFlags)
        .Method("RemFlags", &CBaseWidget::RemFlags)
        .Method("SetFlags", &CBaseWidget::SetFlags)
        .Method("AdaptPos", ConstOverload<const CBaseWidget::IntVector&>(&CBaseWidget::AdaptPos))
        .Function("OnChildAction", &OnChildAction)
        .Method("Load", &CBaseWidget::Load)
        .Method("OnMouseDown", &CBaseWidget::OnMouseDown)
        .Method("OnMouseUp", &CBaseWidget::OnMouseUp)
        .Method("AddToolTip", &CBaseWidget::AddToolTip);
    scope.AddClass(base);
    // The counted pointer is a script class of its own, separate from the widget class it points
    // to.
    scope.AddClass(DeclarePointerClass<boost::intrusive_ptr<CBaseWidget>>("CBaseWidgetPtrT"));

    kxbind::i::ClassDeclaration<CWidget> widget("CWidget");
    // Naming CBaseWidget as the base lets the rows above serve CWidget as well. A factory takes
    // the place of a constructor row because MakeWidget has to convert two arguments.
    // GetParentWidget is bound in both its plain and its const form, so it also works on a
    // read-only widget.
    widget.Base<CBaseWidget>()
        .Constants(kWidgetConstants)
        .Factory<&MakeWidget>()
        .Method("SetAnchors", &CWidget::SetAnchors)
        .Method("GetAnchors", &CWidget::GetAnchors)
        .Method("GetBroadcastMask", &CWidget::GetBroadcastMask)
        .Method("GetChildrenBroadcastMask", &CWidget::GetChildrenBroadcastMask)
        .Function("GetLayer", &GetLayer)
        .Method("IsFocused", &CWidget::IsFocused)
        .Method("LayInFront", &CWidget::LayInFront)
        .Method("SetLayer", &CWidget::SetLayer)
        .Method("GetAbsPos", &CWidget::GetAbsPos)
        .Method("GetParentWidget", Overload<>(&CWidget::GetParentWidget))
        .Method("GetParentWidget", ConstOverload<>(&CWidget::GetParentWidget));
    scope.AddClass(widget);
    // This is the type the GetWidget functions return, so scripts need it declared to use a
    // lookup's result.
    scope.AddClass(DeclarePointerClass<WidgetPtr>("CWidgetPtrT"));

    // The walks live in the table of the class whose children they walk.
    NamespaceDeclaration* walks = kxbind::CHost::CreateNamespaceDeclaration("CBaseWidget");
    // Both walk types are declared because GetWidgets returns the first for a writable widget and
    // the second for a read-only one. The namespace name must stay equal to the class name given
    // above, or the walks land in a different table.
    walks->AddClass(kxbind::i::DeclareIteratorClass(WidgetWalk(), "WidgetIteratorT"))
        .AddClass(kxbind::i::DeclareConstIteratorClass(ConstWidgetWalk(), "ConstWidgetIteratorT"));
    scope.AddNamespace(walks);
}

} // namespace kx::bindings
