#pragma once
// Declarations of resources loaded by name ("properties/fonts.xml"): a tree of named groups holding one
// declaration per resource, which a resource manager turns into loaded resources kept under their ids.

#include "core/misc/Color.h"
#include "core/misc/InternedString.h"
#include "core/xml/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <string_view>

namespace kx::core {

class Declaration {
public:
    virtual ~Declaration() = default;
    virtual void SetAttribute(misc::XmlSlice name, misc::XmlSlice value) = 0;
    virtual void OnAttributesDone() {}

    misc::InternedString id;
    // "properties/fonts.xml, line 4": where the reports about it point; the file and the line apart.
    std::string place;
    std::string declaredIn;
    int line = 0;
};

class FontDeclaration : public Declaration {
public:
    void SetAttribute(misc::XmlSlice name, misc::XmlSlice value) override;

    misc::InternedString image;
    std::string file;
    graphics::Color color{255, 255, 255, 255};
};

class DeclarationGroup {
public:
    // The first child of that name (exact bytes); with recursive, the first hit in each child's subtree next.
    DeclarationGroup* FindGroup(std::string_view name, bool recursive);

    misc::InternedString name;
    // Lists that never move their elements: the reader holds pointers into them while it parses.
    std::list<DeclarationGroup> groups;
    std::deque<FontDeclaration> fonts;
};

class CResourceDeclarations : public DeclarationGroup {
public:
    // Attribute values pass through a field of 88 narrow characters.
    static constexpr size_t MaxValueLength = 87;

    // A file the virtual file system cannot find is skipped without a word.
    void LoadFile(const char* path, const char* group);
    // file names the document in the reports about its declarations.
    void Load(const char* data, size_t size, const char* group, std::string_view file = "(buffer)");
    DeclarationGroup& GetRoot() { return *this; }
};

// Element and attribute names of declaration files match a known name without regard to ASCII case over the
// length found in the file, so a leading part of a known name ("i" for "id") matches it.
bool MatchesNamePrefix(misc::XmlSlice found, const char* known);
// The decimal integers of declaration files: blanks and one sign skipped, stops at the first non-digit,
// saturates to the signed 32-bit range; no leading digit gives 0.
int32_t ParseSaturatedDecimal(std::string_view text);

} // namespace kx::core
