// "CRecordTable" in "game" with its entries ("RecordInfo": Name and Score) and its iterator
// "game.CRecordTable.RecordsIteratorT", and "game.g_RecordTable.Instance". The entries stay the table's.
#include "bindings/game/GameBinder.h"
#include "bindings/game/InstanceTable.h"
#include "game/player/profiles/Profile.h"
#include "game/player/records/RecordTable.h"

namespace kx::bindings {

void DeclareRecordTable(NamespaceDeclaration& scope)
{
    using game::CRecordTable;
    using game::RecordInfo;
    kxbind::i::ClassDeclaration<RecordInfo> info("RecordInfo");
    info.Member("Name", &RecordInfo::name).Member("Score", &RecordInfo::score);
    scope.AddClass(info);

    kxbind::i::ClassDeclaration<CRecordTable> table("CRecordTable");
    table.Method("GetRecords", &CRecordTable::GetRecords)
        .Method("Clear", &CRecordTable::Clear)
        // Const in the engine, not for scripts: a read-only view of the table has no last position.
        .Function(
            "GetLastRecordPos", +[](CRecordTable& t) { return t.GetLastRecordPos(); })
        .Method("AddRecord", &CRecordTable::AddRecord)
        .Method("Save", &CRecordTable::Save);
    scope.AddClass(table);
    // Added after the class, so that the iterator class is set inside the class table.
    NamespaceDeclaration* nested = kxbind::CHost::CreateNamespaceDeclaration("CRecordTable");
    nested->AddClass(kxbind::i::DeclareIteratorClass(CRecordTable::Iterator(), "RecordsIteratorT"));
    scope.AddNamespace(nested);
    AddInstanceTable<CRecordTable>(scope, "g_RecordTable");
}

} // namespace kx::bindings
