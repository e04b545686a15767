// kx.graphics.CRenderer.ResolutionsT: the list the renderer's GetAvailableResolutions fills, with the standard
// list's members ("_end" for end) and four iterator classes. Misuse (stepping past an end, reading at an end,
// positions of another list or of removed elements, front or pop of an empty list) is a script error.

#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/ResolutionList.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {
using Rows = kxbind::i::CheckedListRows<ListedResolution>;
using Items = ResolutionsT::Items;

// Display modes have no order: merging appends the other's elements in their order.
void Merge(ResolutionsT& l, ResolutionsT& other)
{
    if (&l == &other)
        return;
    ResolutionsT::CheckGrowth(l.Elements().size(), other.Elements().size());
    Items moved;
    other.Change([&](Items& items) { moved.splice(moved.end(), items); });
    l.Grow([&](Items& items) { items.splice(items.end(), moved); });
}
// Scripts compare display modes by identity: no value given equals an element, and nothing is removed.
void Remove(ResolutionsT&, const ListedResolution&) {}

void AddListMembers(kxbind::i::ClassDeclaration<ResolutionsT>& list)
{
    list.Function("merge", &Merge).Function("remove", &Remove);
}
} // namespace

void DeclareResolutionList(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* renderer = kxbind::CHost::CreateNamespaceDeclaration("CRenderer");
    Rows::Declare(*renderer, "ResolutionsT", &AddListMembers);
    scope.AddNamespace(renderer);
}

} // namespace kx::bindings
