// qe.CCursor and its singleton table g_Cursor: the game cursor, shared by every Lua state.
#include "bindings/quest/QuestDeclarers.h"
#include "quest/Cursor.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareCursor(const char* name)
{
    ClassDeclaration<qe::CCursor> cls(name);
    cls.Ctor<>();
    return cls;
}

NamespaceDeclaration* DeclareCursorInstance()
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_Cursor");
    ns->AddFunction(DeclareFunction(
        "Instance", +[]() -> qe::CCursor& { return *qe::CCursor::Instance(); }));
    return ns;
}

} // namespace kxbind::i
