// kx.graphics.CFlash: a Flash movie as its widget hands it out.

#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/video/Flash.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {
using graphics::CFlash;
void SetVariable(CFlash& f, kxbind::i::Text<char16_t> name, kxbind::i::Text<char16_t> value)
{
    f.SetVariable(name.data, value.data);
}
// A new wide string owned by the script.
std::u16string GetVariable(CFlash& f, kxbind::i::Text<char16_t> name) { return f.GetVariable(name.data); }
} // namespace

void DeclareFlash(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CFlash> flash("CFlash");
    flash.Method("Play", &CFlash::Play)
        .Method("Stop", &CFlash::Stop)
        .Function("SetVariable", &SetVariable)
        .Function("GetVariable", &GetVariable);
    scope.AddClass(flash);
}

} // namespace kx::bindings
