/*
 * Builds a tree of groups and font declarations from XML. LoadFile fetches a document and checks
 * its size, Load picks the target group and runs the parser. The callbacks pass objects along in
 * the user slots of the element stack: OnElementStart creates an object inside its parent's,
 * OnAttribute fills it, OnStartTagEnd completes it and drops a repeated id. Loading again adds to
 * what the tree already holds.
 */
#include "core/settings/ResourceDeclarations.h"

#include "core/diag/Logger.h"
#include "core/files/ContentFile.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <strings.h>

namespace kx::core {

namespace {

enum EntryKind : uintptr_t { EntryNothing = 0, EntryGroup = 1, EntryDeclaration = 2 };

// Lives for one Load call: ids starts empty each time, so repeated ids are caught within a
// document, not across loads.
struct ParseContext {
    DeclarationGroup* target = nullptr;
    std::set<misc::InternedString> ids;
    std::string_view file;
};

// user[0]: kind, user[1]: the object, user[2]: the group holding a declaration.
EntryKind KindOf(const misc::XmlStackEntry& e)
{
    return static_cast<EntryKind>(reinterpret_cast<uintptr_t>(e.user[0]));
}

void Hold(misc::XmlStackEntry& e, EntryKind kind, void* object, void* owner = nullptr)
{
    e.user[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(kind));
    e.user[1] = object;
    e.user[2] = owner;
}

// The whole name must match, in any letter case; attribute names may be shortened, see
// MatchesNamePrefix.
bool SameName(misc::XmlSlice name, const char* known)
{
    return name.size == std::strlen(known) && strncasecmp(name.data, known, name.size) == 0;
}

} // namespace

// Reading stops at the first character that is not a digit: "12px" gives 12, and text without a
// leading number gives 0.
int32_t ParseSaturatedDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped at 2147483648, one above INT_MAX, so that INT_MIN stays reachable and long digit
        // runs cannot overflow: "3000000000" ends as 2147483647, "-3000000000" as -2147483648.
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : value));
}

namespace {

void OnElementStart(void* user, misc::XmlStackEntry* stack, int depth)
{
    auto* context = static_cast<ParseContext*>(user);
    misc::XmlStackEntry& entry = stack[depth];
    // The root element stands for the target group whatever its name is.
    if (depth == 0) {
        Hold(entry, EntryGroup, context->target);
        return;
    }
    // Set before the early return: an ignored element must offer no object to its attributes, nor
    // a group to its children.
    Hold(entry, EntryNothing, nullptr);
    // Groups and fonts inside anything but the root or a group are not part of the format: ignored.
    if (KindOf(stack[depth - 1]) != EntryGroup)
        return;
    auto* parent = static_cast<DeclarationGroup*>(stack[depth - 1].user[1]);
    if (SameName(entry.name, "group")) {
        // The address stays good while the element is open, since the parent's list grows again
        // only at the next sibling.
        Hold(entry, EntryGroup, &parent->groups.emplace_back());
    } else if (SameName(entry.name, "font")) {
        FontDeclaration& font = parent->fonts.emplace_back();
        font.place = std::string(context->file) + ", line " + std::to_string(entry.line);
        font.declaredIn = context->file;
        font.line = entry.line;
        Hold(entry, EntryDeclaration, &font, parent);
    }
}

void OnAttribute(void* user, misc::XmlStackEntry* stack, int depth, misc::XmlSlice name, misc::XmlSlice value, bool)
{
    misc::XmlStackEntry& entry = stack[depth];
    if (value.size > CResourceDeclarations::MaxValueLength) {
        KX_LOG("resdecl", diag::LogWarning, "attribute \"%.*s\" longer than %zu bytes ignored", int(name.size),
               name.data, CResourceDeclarations::MaxValueLength);
        return;
    }
    switch (KindOf(entry)) {
    case EntryGroup:
        // "flags" is accepted and means nothing.
        if (MatchesNamePrefix(name, "id"))
            static_cast<DeclarationGroup*>(entry.user[1])->name =
                misc::InternedString(std::string_view(value.data, value.size));
        break;
    case EntryDeclaration:
        static_cast<Declaration*>(entry.user[1])->SetAttribute(name, value);
        break;
    case EntryNothing:
        break;
    }
}

void OnStartTagEnd(void* user, misc::XmlStackEntry* stack, int depth)
{
    misc::XmlStackEntry& entry = stack[depth];
    if (KindOf(entry) != EntryDeclaration)
        return;
    auto* context = static_cast<ParseContext*>(user);
    auto* declaration = static_cast<FontDeclaration*>(entry.user[1]);
    // The id may be any of the attributes, so the duplicate check has to wait until all are read.
    declaration->OnAttributesDone();
    if (!context->ids.insert(declaration->id).second) {
        diag::CLogger::Instance().LogW("resdecl", diag::LogWarning, u"Resource declaration \"%ls\" already loaded.",
                                       misc::Utf8ToWideUncapped(declaration->id.view()));
        // The duplicate is the newest declaration of its group.
        static_cast<DeclarationGroup*>(entry.user[2])->fonts.pop_back();
        // The slot still points at the removed font, so it is cleared.
        Hold(entry, EntryNothing, nullptr);
    }
}

} // namespace

// Any non-empty beginning of the known name matches, in any letter case: "col" matches "color",
// "colors" does not.
bool MatchesNamePrefix(misc::XmlSlice found, const char* known)
{
    return found.size > 0 && found.size <= std::strlen(known) && strncasecmp(found.data, known, found.size) == 0;
}

void FontDeclaration::SetAttribute(misc::XmlSlice name, misc::XmlSlice value)
{
    const std::string_view text(value.data, value.size);
    // The order decides for shortened names: "i" sets the id, and the image needs at least "im".
    if (MatchesNamePrefix(name, "id")) {
        id = misc::InternedString(text);
    } else if (MatchesNamePrefix(name, "image")) {
        image = misc::InternedString(text);
    } else if (MatchesNamePrefix(name, "file")) {
        file.assign(text);
    } else if (MatchesNamePrefix(name, "color")) {
        // The text is a signed decimal: "-65536" becomes 0xFFFF0000, split into 255, 255, 0, 0. A
        // top byte above 127 needs the negative form, as larger positive numbers saturate to
        // 0x7FFFFFFF.
        const uint32_t argb = static_cast<uint32_t>(ParseSaturatedDecimal(text));
        color = graphics::Color(int(argb >> 24), int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF));
    }
}

DeclarationGroup* DeclarationGroup::FindGroup(std::string_view wanted, bool recursive)
{
    // Direct children are all compared before any is descended into, so a near match wins over a
    // deeper one. The group itself is not compared.
    for (DeclarationGroup& child : groups)
        if (child.name.view() == wanted)
            return &child;
    if (recursive)
        for (DeclarationGroup& child : groups)
            if (DeclarationGroup* hit = child.FindGroup(wanted, true))
                return hit;
    return nullptr;
}

void CResourceDeclarations::LoadFile(const char* path, const char* group)
{
    if (const CContentFile file = CContentFile::Fetch(path ? path : "");
        file && CSettings::FitsPropertyLimit(path, file.Size(), "resdecl"))
        Load(reinterpret_cast<const char*>(file.Data()), file.Size(), group, path);
}

void CResourceDeclarations::Load(const char* data, size_t size, const char* group, std::string_view file)
{
    // With a null or empty group name the document goes straight into the root.
    const bool named = group && *group;
    DeclarationGroup* target = this;
    if (named) {
        target = FindGroup(group, false);
        if (!target)
            target = &groups.emplace_back();
    }
    ParseContext context;
    context.target = target;
    context.file = file;
    misc::ParseXml(data, size, &context, OnElementStart, OnAttribute, OnStartTagEnd, nullptr, nullptr, nullptr, nullptr,
                   file);
    // Set after parsing because an id on the root element would have renamed the target; a newly
    // added group also gets its name here.
    if (named)
        target->name = misc::InternedString(group);
}

} // namespace kx::core
