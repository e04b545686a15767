// qe.CObjectsBox and qe.BoxItem: the player's inventory and its entries.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/QuestIterator.h"
#include "quest/ObjectsBox.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::Adopt;
using kxbind::i::ClassDeclaration;
using kxbind::i::Policies;

namespace {

using qe::BoxItem;
using qe::CBaseSceneObject;
using qe::CObjectsBox;

BoxItem* MakeBoxItem(CBaseSceneObject* item, qe::CSceneObject* state) { return new BoxItem{item, state}; }

} // namespace

void DeclareObjectsBox(NamespaceDeclaration& scope)
{
    namespace walks = kx::bindings;
    using List = CObjectsBox::ObjectsList;
    ClassDeclaration<CObjectsBox> cls("CObjectsBox");
    cls.Ctor<>()
        .Method("RemoveObject", &CObjectsBox::RemoveObject)
        .Method("InsertObject", &CObjectsBox::InsertObject)
        .Method("EnumObjects", &CObjectsBox::EnumObjects)
        .Method("Clear", &CObjectsBox::Clear)
        .Function("FindObjectInBox", kx::bindings::NonConst<&CObjectsBox::FindObjectInBox>)
        .Method("SetItemNextState", &CObjectsBox::SetItemNextState)
        .Method("SetItemStateById", &CObjectsBox::SetItemStateById)
        .Method("GetObject", &CObjectsBox::GetObject)
        .Function("GetObjects", &walks::Walk<CObjectsBox, List, &CObjectsBox::GetObjects>)
        .Function("GetObjects", &walks::ConstWalk<CObjectsBox, List, &CObjectsBox::GetObjects>);
    scope.AddClass(cls);
}

// The entry takes counted references to both objects. A script that still owns one gives it up, as it does to a
// smart pointer: its userdata would otherwise destroy the object under the entry when collected.
void DeclareBoxItem(NamespaceDeclaration& scope)
{
    ClassDeclaration<BoxItem> cls("BoxItem");
    cls.Factory<&MakeBoxItem>(Policies({Adopt(1), Adopt(2)}))
        .Member("Item", &BoxItem::Item)
        .Member("InventState", &BoxItem::InventState);
    scope.AddClass(cls);
}

} // namespace kx::bindings
