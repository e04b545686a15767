// kx.graphics.CFlash: a Flash movie as its widget hands it out.

#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/video/Flash.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CFlash;
void SetVariable(CFlash& f, const char16_t* name, const char16_t* value)
{
    f.SetVariable(name ? name : u"", value ? value : u"");
}
// A new wide string owned by the script.
std::u16string GetVariable(CFlash& f, const char16_t* name) { return f.GetVariable(name ? name : u""); }
} // namespace

kxbind::i::GenericClass* DeclareFlash()
{
    kxbind::i::ClassDeclaration<CFlash> flash("CFlash");
    flash.Method("Play", &CFlash::Play)
        .Method("Stop", &CFlash::Stop)
        .Function("SetVariable", &SetVariable)
        .Function("GetVariable", &GetVariable);
    return flash;
}

} // namespace kx::bindings
