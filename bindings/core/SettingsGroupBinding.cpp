// kx.core.CSettingsGroup: one node of a settings tree. Look-ups hand out const groups, so scripts change
// only groups they hold non-const (their own, a pointer's "get", the application's settings). Texts come
// back as copies: a value replaced later must not pull text from under a script.

#include "bindings/core/CoreBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/settings/SettingsGroup.h"
#include "script/bind/Bind.h"

#include <string>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::FailCall;
using kxbind::i::Text;

namespace {

using G = kx::core::CSettingsGroup;
using Name = G::Name;
using Ptr = G::Ptr;

// The id is interned before the group is built. The new group starts outside any tree and belongs
// to the script. Passed to AddChild, it is converted by AdoptGroup, which clears the script's
// ownership so that the shared pointer alone deletes it.
G* MakeGroup(const Name& id) { return new G(kx::misc::InternedString(id)); }

// A group holding itself or an ancestor would make every look-up below it endless.
void AddChild(G& group, Ptr child, const Name& name)
{
    // The search runs downwards from the child, not upwards from the group. With root R holding A
    // and A holding B, the call B.AddChild(R) finds B inside R and is refused, since R would then
    // sit below itself. The code relies on FailCall not returning: nothing else here keeps the
    // refused child from being added.
    if (child && child->Contains(&group))
        FailCall("CSettingsGroup.AddChild: a group cannot hold itself or one of its ancestors.\n");
    // A null child comes here untested, as it has no subtree to search, and is passed on as it is.
    group.AddChild(child, name);
}

// Reads the attribute text by position, for scripts that count from 0 up to EnumAttributes.
Name GetAttribute(const G& group, unsigned index)
{
    // An index outside the range is turned into -1 before the group sees it. With three
    // attributes, index 2 stays 2, while 3 and 4000000000 both become -1. Comparing as unsigned
    // makes one test enough and keeps a huge index from being cast to some other negative int.
    return Name(group.GetAttribute(index < unsigned(group.EnumAttributes()) ? int(index) : -1).view());
}

} // namespace

// Look-ups come in pairs: the plain row returns a reference, which cannot be null, so only the
// "Ref" row can hand back a null pointer. Rows that change a group take G& and the reading rows
// take const G&; keep that split when adding a row, as it is what holds scripts to reading the
// const groups that look-ups return. Both "AddValue" rows end in ReplaceValue, one with an
// interned name and string, the other with plain character texts.
void DeclareSettingsGroup(NamespaceDeclaration& scope)
{
    using Text = const std::string&;
    // Within this function Text means the string reference declared above and hides the
    // kxbind::i::Text template, so the second "AddValue" row has to spell the template out in
    // full.
    ClassDeclaration<G> cls("CSettingsGroup");
    cls.Factory<&MakeGroup>()
        .Function(
            "GetId", +[](const G& g) { return Name(g.GetId().view()); })
        .Function("AddChild", &AddChild)
        .Function(
            "RemoveChild", +[](G& g, const G& child) { g.RemoveChild(&child); })
        .Function(
            "EnumChildren", +[](const G& g, const Name& id) { return unsigned(g.EnumChildren(id)); })
        .Function(
            "GetFirstChild", +[](const G& g) -> const G& { return g.GetFirstChild(); })
        .Function(
            "GetFirstChildRef", +[](const G& g) -> const G* { return g.GetFirstChildRef(); })
        .Function(
            "GetChild", +[](const G& g, const Name& id, bool r) -> const G& { return g.GetChild(id, r); })
        .Function(
            "GetChildRef", +[](const G& g, const Name& id, bool r) -> const G* { return g.GetChildRef(id, r); })
        .Function(
            "GetChildByAttribute",
            +[](const G& g, const Name& id, const Name& value, Text text, bool r) -> const G& {
                return g.GetChildByAttribute(id, value, text, r);
            })
        .Function(
            "GetChildByAttributeRef",
            +[](const G& g, const Name& id, const Name& value, Text text, bool r) -> const G* {
                return g.GetChildByAttributeRef(id, value, text, r);
            })
        .Function(
            "GetNamedChild", +[](const G& g, const Name& n, bool r) -> const G& { return g.GetNamedChild(n, r); })
        .Function(
            "GetNamedChildRef", +[](const G& g, const Name& n, bool r) -> const G* { return g.GetNamedChildRef(n, r); })
        .Function(
            "GetNextSibling", +[](const G& g) -> const G& { return g.GetNextSibling(); })
        .Function(
            "GetNextSiblingRef", +[](const G& g) -> const G* { return g.GetNextSiblingRef(); })
        .Function(
            "AddValue", +[](G& g, const Name& n, Text text) { g.ReplaceValue(kx::misc::InternedString(n), text); })
        .Function(
            "AddValue",
            +[](G& g, kxbind::i::Text<char> n, kxbind::i::Text<char> t) { g.ReplaceValue(Name(n.data), t.data); })
        .Function(
            "IsValue", +[](const G& g, const Name& n) { return g.IsValue(n); })
        .Function(
            "GetValue", +[](const G& g, const Name& n) { return g.GetValue(n); })
        .Function(
            "EnumAttributes", +[](const G& g) { return unsigned(g.EnumAttributes()); })
        .Function("GetAttribute", &GetAttribute)
        .Function(
            "CopyTo", +[](const G& g, G& target) { g.CopyTo(target); });
    scope.AddClass(cls);
}

} // namespace kx::bindings
