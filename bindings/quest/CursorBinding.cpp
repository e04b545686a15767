// qe.CCursor and its singleton table g_Cursor: the game cursor, shared by every Lua state.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "graphics/Renderer.h"
#include "quest/Cursor.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;

namespace {

using qe::CCursor;

// The hint font by its name in "fonts.xml"; the engine's other form takes a font already found.
void SetHintFont(CCursor& cursor, const qe::ObjectId& name) { cursor.SetHintFont(name); }
// A copy of the script's own: the cursor is shared by every state.
kx::misc::Vector<float> GetHintOffset(CCursor& cursor) { return cursor.GetHintOffset(); }

} // namespace

// Each row takes one of three forms: a member bound directly, a const getter passed through
// NonConst so that read-only cursors are refused it, or a setter wrapped in InPixelRange. Give a
// new row the form its neighbours of the same kind have, since nothing here checks the choice.
void DeclareQuestCursor(NamespaceDeclaration& scope)
{
    ClassDeclaration<CCursor> cls("CCursor");
    // SetHintFont and GetHintOffset go through the free functions above. The engine has two forms
    // of SetHintFont, so its bare member address would be ambiguous, and the offset has to leave
    // as a copy.
    cls.Ctor<>()
        .Method("Draw", &CCursor::Draw)
        .Method("ClearCursor", &CCursor::ClearCursor)
        .Method("SetCursorObject", &CCursor::SetCursorObject)
        .Function("GetCursorObject", kx::bindings::NonConst<&CCursor::GetCursorObject>)
        .Method("SetWorkAreaSize", kxbind::i::InPixelRange(&CCursor::SetWorkAreaSize))
        .Method("SetWorkAreaOffset", kxbind::i::InPixelRange(&CCursor::SetWorkAreaOffset))
        .Method("SetIsDrag", &CCursor::SetIsDrag)
        .Function("GetIsDrag", kx::bindings::NonConst<&CCursor::GetIsDrag>)
        .Method("SetShowHints", &CCursor::SetShowHints)
        .Function("GetShowHints", kx::bindings::NonConst<&CCursor::GetShowHints>)
        .Method("SetHintOffset", kxbind::i::InPixelRange(&CCursor::SetHintOffset))
        .Function("GetHintOffset", &GetHintOffset)
        .Method("SetHintText", &CCursor::SetHintText)
        .Method("GetHintText", &CCursor::GetHintText)
        .Method("SetCursorObjectScale", kxbind::i::InPixelRange(&CCursor::SetCursorObjectScale))
        .Method("SetObjectOffset", kxbind::i::InPixelRange(&CCursor::SetObjectOffset))
        .Method("SetPreObjectOffset", kxbind::i::InPixelRange(&CCursor::SetPreObjectOffset))
        .Method("SetPreObject", &CCursor::SetPreObject)
        .Method("SetObjectWidth", kxbind::i::InPixelRange(&CCursor::SetObjectWidth))
        .Function("SetHintFont", &SetHintFont)
        .Method("SetDisableHints", &CCursor::SetDisableHints)
        .Function("GetDisableHints", kx::bindings::NonConst<&CCursor::GetDisableHints>)
        .Method("ShowCursorObjectHint", &CCursor::ShowCursorObjectHint);
    scope.AddClass(cls);
}

// Runs after DeclareQuestCursor in the binder's order, so the class of the returned value is
// already declared. Scripts reach the cursor as qe.g_Cursor.Instance().
void DeclareCursorInstance(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_Cursor");
    // The lambda asks for the cursor at each call, not while declaring, so the table can be
    // published early. It dereferences the pointer, so a cursor must exist by the time a script
    // calls it. The leading plus turns the lambda into a plain function pointer.
    ns->AddFunction(DeclareFunction(
        "Instance", +[]() -> qe::CCursor& { return *qe::CCursor::Instance(); }));
    scope.AddNamespace(ns);
}

} // namespace kx::bindings
