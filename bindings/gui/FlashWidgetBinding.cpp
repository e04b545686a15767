// "CFlashWidget" in kx.gui: loading a movie, which also sizes the widget, and the movie's player.
#include "bindings/gui/FormTexts.h"
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "graphics/video/Flash.h"
#include "gui/widgets/FlashWidget.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

// Lets scripts build a Flash widget, load a movie into it and reach the player. LoadMovie is a
// free function because the script's arguments need converting first: the path is reduced to its
// character pointer, the unsigned sizes become ints and the name becomes an Id.
void LoadMovie(gui::CFlashWidget& f, kxbind::i::WStringRef path, unsigned width, unsigned height,
               kxbind::i::NameRef name)
{
    f.LoadMovie(path.data, int(width), int(height), Id(name.data));
}

} // namespace

void DeclareFlashWidget(NamespaceDeclaration& scope)
{
    using gui::CFlashWidget;
    kxbind::i::ClassDeclaration<CFlashWidget> flash("CFlashWidget");
    // Two members are called GetFlash, so the overload helpers are needed to pick one each; the
    // const one is registered first.
    flash.Base<gui::CWidget>()
        .Ctor<const std::u16string&, int, int, const Id&, const Id&, int, unsigned>()
        .Function("LoadMovie", &LoadMovie)
        .Method("GetFlash", ConstOverload<>(&CFlashWidget::GetFlash))
        .Method("GetFlash", Overload<>(&CFlashWidget::GetFlash));
    scope.AddClass(flash);
}

} // namespace kx::bindings
