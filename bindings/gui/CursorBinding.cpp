// "CCursor" in kx.gui and kx.gui.g_Cursor.Instance: the kind of cursor scripts ask for, custom cursor images
// and hiding. The manager is the process-wide one; scripts never own it.
#include "bindings/gui/GuiBinder.h"
#include "graphics/texture/Texture.h"
#include "gui/Cursor.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using gui::CCursor;

constexpr kxbind::i::IntConstant kKinds[] = {
    {"CursorPointer", CCursor::CursorPointer}, {"CursorHand", CCursor::CursorHand},
    {"CursorText", CCursor::CursorText},       {"CursorHourglass", CCursor::CursorHourglass},
    {"CursorCustom", CCursor::CursorCustom},   {"CursorNone", CCursor::CursorNone},
};

// Any number is stored as it is: the manager shows the pointer for kinds it does not know.
void SetCursor(CCursor& cursor, int kind) { cursor.SetCursorType(kind); }
int GetCursor(CCursor& cursor) { return cursor.GetCursor(); }
// The manager only draws the texture, it never changes it.
void SetCustomCursor(CCursor& cursor, const graphics::CTexture* texture)
{
    cursor.SetCustomCursor(const_cast<graphics::CTexture*>(texture));
}
misc::Vector<int> GetPosition(const CCursor& cursor) { return cursor.GetPosition(); }

} // namespace

void DeclareCursor(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CCursor> cursor("CCursor");
    cursor.Constants(kKinds)
        .Function("SetCursor", &SetCursor)
        .Function("SetCustomCursor", &SetCustomCursor)
        .Function("GetCursor", &GetCursor)
        .Method("IsCustomCursorsEnabled", &CCursor::IsCustomCursorsEnabled)
        .Method("EnableCustomCursors", &CCursor::EnableCustomCursors)
        .Method("HideCursor", &CCursor::HideCursor)
        .Method("IsHidden", &CCursor::IsHidden)
        .Function("GetPosition", &GetPosition);
    scope.AddClass(cursor);

    NamespaceDeclaration* instance = kxbind::CHost::CreateNamespaceDeclaration("g_Cursor");
    instance->AddFunction(kxbind::i::DeclareFunction("Instance", &CCursor::Instance));
    scope.AddNamespace(instance);
}

} // namespace kx::bindings
