#pragma once
// One element of a settings tree: a name, the element's attributes as values sorted by name, and the child
// groups in document order. Children may also be registered under a second name (from "named_object").
// Lookups never fail: the Ref forms give null, the others a shared empty group.

#include "core/lifetime/LiveObject.h"
#include "core/misc/InternedString.h"
#include "core/settings/SettingsConstString.h"
#include "core/text/String.h"

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kx::core {

// Every key's name is a candidate of the hint that names an unknown attribute's closest known name.
void NoteKeyName(const misc::InternedString& name);

// A value name interned once, for readers that ask many groups for the same names (widget loaders): the look-up
// compares handles instead of building and comparing text. Make keys once (statics), on the main thread.
class CSettingsKey {
public:
    explicit CSettingsKey(std::string_view name) : m_name(name), m_bit(BitOf(m_name)), m_otherBit(OtherBitOf(m_name))
    {
        NoteKeyName(m_name);
    }
    const misc::InternedString& GetName() const { return m_name; }
    const char* c_str() const { return m_name.c_str(); }
    // One of 64 bits picked by the name: a group whose names set none of a key's bit has no value of it.
    uint64_t GetBit() const { return m_bit; }
    // A second bit from other bits of the name, kept in a word of its own: a group has a value of the key only if
    // its names set both. With the first alone, a widget's few names often share it with a key its loader asks for,
    // and the miss costs a search.
    uint64_t GetOtherBit() const { return m_otherBit; }
    static uint64_t BitOf(const misc::InternedString& name) { return uint64_t(1) << (name.GetHash() & 63); }
    static uint64_t OtherBitOf(const misc::InternedString& name) { return uint64_t(1) << ((name.GetHash() >> 6) & 63); }

private:
    misc::InternedString m_name;
    uint64_t m_bit;
    uint64_t m_otherBit;
};

// Keys a reader asks for together that groups seldom have: one test tells a group with none of them apart.
class CSettingsKeySet {
public:
    CSettingsKeySet(std::initializer_list<std::reference_wrapper<const CSettingsKey>> keys)
    {
        for (const CSettingsKey& key : keys)
            m_bits |= key.GetBit();
    }
    uint64_t GetBits() const { return m_bits; }

private:
    uint64_t m_bits = 0;
};

// Scripts hold plain pointers to groups that a tree may drop first: groups are live objects.
class CSettingsGroup : public misc::CLiveObject {
public:
    using Ptr = boost::shared_ptr<CSettingsGroup>;
    using Name = kx::String<char, 88>;

    CSettingsGroup();
    explicit CSettingsGroup(misc::InternedString name);
    CSettingsGroup(const CSettingsGroup&) = delete;
    CSettingsGroup& operator=(const CSettingsGroup&) = delete;
    ~CSettingsGroup();

    // Whether group is this one or lies anywhere below it.
    bool Contains(const CSettingsGroup* group) const;

    // The shared empty group returned by lookups that find nothing.
    static const CSettingsGroup& Empty();

    const misc::InternedString& GetId() const { return m_name; }
    void SetId(misc::InternedString name) { m_name = name; }
    CSettingsGroup* GetParent() const { return m_parent; }
    // The line of the element's start tag in the document it was read from; 0 for a group not read from one.
    int GetLine() const { return m_line; }
    void SetLine(int line) { m_line = line; }

    void AddChild(const Ptr& child, const Name& registrationName = Name());
    void RemoveChild(const CSettingsGroup* child);
    // Number of children with that name, or of all children for an empty name.
    int EnumChildren(const Name& name) const;
    const std::vector<Ptr>& GetChildren() const { return m_children; }

    // Recursive look-ups search a non-matching child's subtree before trying the next child.
    CSettingsGroup* GetChildRef(const Name& name, bool recursive = false) const;
    const CSettingsGroup& GetChild(const Name& name, bool recursive = false) const;
    CSettingsGroup* GetNamedChildRef(const Name& name, bool recursive = false) const;
    const CSettingsGroup& GetNamedChild(const Name& name, bool recursive = false) const;
    CSettingsGroup* GetChildByAttributeRef(const Name& name, const Name& attribute, const std::string& value,
                                           bool recursive = false) const;
    const CSettingsGroup& GetChildByAttribute(const Name& name, const Name& attribute, const std::string& value,
                                              bool recursive = false) const;
    CSettingsGroup* GetFirstChildRef() const;
    const CSettingsGroup& GetFirstChild() const;
    CSettingsGroup* GetNextSiblingRef() const;
    const CSettingsGroup& GetNextSibling() const;

    // Values of one name keep their order of addition; look-ups find the first.
    void AddValue(const Name& name, const std::string& value);
    void AddValue(const char* name, const char* value);
    void AddValue(misc::InternedString name, std::string_view value);
    // For a reader that adds a whole element's values at once (an element may hold a hundred thousand): each is
    // appended as it comes and SortValues puts them in AddValue's order once: one sort of the element's values
    // instead of an insertion into a sorted list for each. Look-ups between the two may miss.
    void AppendValue(misc::InternedString name, std::string_view value);
    void SortValues();
    // The one value of that name from now on (scripts' "AddValue" adds or replaces).
    void ReplaceValue(misc::InternedString name, std::string_view value);
    bool IsValue(const Name& name) const;
    const std::string& GetValue(const Name& name) const;
    int EnumAttributes() const { return static_cast<int>(m_values.size()); }
    // Name of the value at index in sorted order, or the empty name past the end (counts as a look-up of it).
    misc::InternedString GetAttribute(int index) const;
    // Whether any reader looked up the value at index (found it by name, by key or by index); values past the 64th
    // count as looked up. Tells an attribute that no reader knows (a typo) from the ones read.
    bool WasValueRead(int index) const { return index >= 64 || (m_readValues >> index) & 1; }
    bool WasAnyValueRead() const { return m_readValues != 0; }
    // The name and text at index, without counting as a look-up (empty past the end).
    std::string_view GetAttributeName(int index) const
    {
        return index >= 0 && size_t(index) < m_values.size() ? m_values[size_t(index)].first.view()
                                                             : std::string_view();
    }
    std::string_view GetValueAt(int index) const
    {
        return index >= 0 && size_t(index) < m_values.size() ? std::string_view(m_values[size_t(index)].second.str())
                                                             : std::string_view();
    }

    // Copies name, children (appended after the destination's own) and values into the destination.
    void CopyTo(CSettingsGroup& destination) const;

    // Typed readers. Integers and floats: empty text is 0; text that is not a number counts as absent
    // (with a warning) instead of failing the caller.
    bool GetBoolValue(const Name& name) const;
    int GetIntValue(const Name& name) const;
    float GetFloatValue(const Name& name) const;
    void GetStringValue(const Name& name, Name& out) const;
    const std::string& GetStringValue(const Name& name) const { return GetValue(name); }
    // The read-into forms change out only when the value exists (and converts); they return whether it did.
    bool ReadValue(const Name& name, bool& out) const;
    bool ReadValue(const Name& name, int& out) const;
    bool ReadValue(const Name& name, unsigned& out) const;
    bool ReadValue(const Name& name, float& out) const;
    bool ReadValue(const Name& name, std::string& out) const;
    bool TryGetValue(const Name& name, int& out) const { return ReadValue(name, out); }

    // False when the group has a value of none of the keys (true does not say that it has one).
    bool MayHaveAny(const CSettingsKeySet& keys) const { return (m_valueBits & keys.GetBits()) != 0; }

    // The same readers by interned key.
    bool IsValue(const CSettingsKey& key) const { return FindValue(key) != nullptr; }
    const std::string& GetValue(const CSettingsKey& key) const
    {
        const Value* v = FindValue(key);
        return v ? v->second.str() : NoText();
    }
    bool GetBoolValue(const CSettingsKey& key) const { return GetValue(key) == "true"; }
    void GetStringValue(const CSettingsKey& key, Name& out) const;
    // bool, int, unsigned and float, as the readers by name.
    template <class T>
    bool ReadValue(const CSettingsKey& key, T& out) const
    {
        const Value* v = FindValue(key);
        return v && Read(v, out);
    }

private:
    using Value = std::pair<misc::InternedString, CSettingsValueText>;

    const Value* FindValue(const Name& name) const;
    // Most keys a reader asks for are absent: those are told apart inline.
    const Value* FindValue(const CSettingsKey& key) const
    {
        return (m_valueBits & key.GetBit()) && (m_otherValueBits & key.GetOtherBit()) ? FindKeyedValue(key) : nullptr;
    }
    // Groups hold a handful of values: comparing handles in order beats a binary search over their text. Values
    // of one name sit together in order of addition, so the first found is the one the other look-up finds.
    const Value* FindKeyedValue(const CSettingsKey& key) const
    {
        for (const Value& v : m_values)
            if (v.first == key.GetName())
                return MarkRead(&v);
        return nullptr;
    }
    // One bit per value, set by every look-up that finds it (values keep their place once a file is read).
    const Value* MarkRead(const Value* v) const
    {
        const size_t index = size_t(v - m_values.data());
        if (index < 64)
            m_readValues |= uint64_t(1) << index;
        return v;
    }
    static const std::string& NoText();
    // The typed conversions of a found value (null: absent).
    bool Read(const Value* v, bool& out) const;
    bool Read(const Value* v, int& out) const;
    bool Read(const Value* v, unsigned& out) const;
    bool Read(const Value* v, float& out) const;
    bool ParseNumber(const Value& v, long long& out, double* real) const;
    // What is not a plain decimal of up to 9 digits.
    bool ParseOtherNumber(const Value& v, long long& out, double* real) const;
    // Names a value that is not a number, with the value its reader keeps; false.
    bool NotANumber(const Value& v, double kept) const;

    // In the order a widget's load reads them: its name, the key bits, its values, then its children.
    misc::InternedString m_name;
    // The bits of every value name added (removed ones may stay set): most look-ups by key miss at once.
    uint64_t m_valueBits = 0;
    uint64_t m_otherValueBits = 0;
    mutable uint64_t m_readValues = 0;
    // A widget's element holds a few values: they are kept in the group itself.
    boost::container::small_vector<Value, 3> m_values;
    std::vector<Ptr> m_children;
    CSettingsGroup* m_parent = nullptr;
    int m_line = 0;
    std::vector<std::pair<misc::InternedString, Ptr>> m_namedChildren;
};

} // namespace kx::core
