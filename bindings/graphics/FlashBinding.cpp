#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/video/Flash.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CFlash;
void SetVariable(CFlash& f, const char16_t* name, const char16_t* value) { f.SetVariable(name, value); }
// The text lives until the next call, long enough for the binding to copy it into Lua.
const char16_t* GetVariable(CFlash& f, const char16_t* name)
{
    static std::u16string value;
    value = f.GetVariable(name);
    return value.c_str();
}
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
