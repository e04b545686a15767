// "CTextObject" in kx.misc.anim: the clip object that draws a text in a bitmap font, reached in a loaded clip
// (FindObject, then __cast) or made by a script. Its font and background are named by id: the object keeps plain
// pointers to them, so it takes none from a script.
#include "anim/TextObject.h"
#include "bindings/misc/anim/AnimBinder.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

#include <string>

namespace kx::bindings {

namespace {

using kx::misc::anim::CTextObject;

constexpr kxbind::i::IntConstant kTextFlags[] = {
    {"TextLeft", CTextObject::TextLeft},     {"TextCenter", CTextObject::TextCenter},
    {"TextRight", CTextObject::TextRight},   {"TextTop", CTextObject::TextTop},
    {"TextMiddle", CTextObject::TextMiddle}, {"TextBottom", CTextObject::TextBottom},
    {"WordWrap", CTextObject::WordWrap},
};

void SetText(CTextObject& o, kxbind::i::StringRef text) { o.SetText(std::string(text.data, text.length)); }
kxbind::i::WholeText GetText(const CTextObject& o) { return kxbind::i::WholeTextOf(o.GetText()); }
void SetTextW(CTextObject& o, kxbind::i::WStringRef text) { o.SetTextW(std::u16string(text.data, text.length)); }
kxbind::i::WholeText GetTextW(const CTextObject& o) { return kxbind::i::WholeTextOf(o.GetTextW()); }

} // namespace

void DeclareTextObject(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CTextObject> cls("CTextObject");
    cls.Base<kx::misc::anim::CClipObject>()
        .Ctor<>()
        .Constants(kTextFlags)
        .Function("SetText", &SetText)
        .Function("GetText", &GetText)
        .Function("SetTextW", &SetTextW)
        .Function("GetTextW", &GetTextW)
        .Method("SetFontById", &CTextObject::SetFontById)
        .Method("GetFontId", &CTextObject::GetFontId)
        .Method("SetTextFlags", &CTextObject::SetTextFlags)
        .Method("GetTextFlags", &CTextObject::GetTextFlags)
        .Method("SetBackgroundColor", &CTextObject::SetBackgroundColor)
        .Method("GetBackgroundColor", &CTextObject::GetBackgroundColor);
    scope.AddClass(cls);
}

} // namespace kx::bindings
