// "CFlashWidget" in kx.gui: loading a movie, which also sizes the widget.
#include "bindings/gui/FormTexts.h"
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/FlashWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

void LoadMovie(gui::CFlashWidget& f, const char16_t* path, int width, int height, const char* name)
{
    f.LoadMovie(WideArg(path), width, height, gui::CBaseWidget::Id(name ? name : ""));
}

} // namespace

void DeclareFlashWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<gui::CFlashWidget> flash("CFlashWidget");
    flash.Base<gui::CWidget>().Function("LoadMovie", &LoadMovie);
    gui.AddClass(flash);
}

} // namespace kx::bindings
