// "CClipWidget" in kx.gui: a widget to scripts (its clip is driven from the clip's declaration).
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ClipWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareClipWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<gui::CClipWidget> clip("CClipWidget");
    clip.Base<gui::CWidget>();
    gui.AddClass(clip);
}

} // namespace kx::bindings
