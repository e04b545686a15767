/*
 * Builds and searches a tree of named groups, each holding text values sorted by name and children
 * in order of addition. Values are inserted at their sorted place, or appended in bulk and sorted
 * once; both ways also set the hint bits by which keyed look-ups reject absent names. The typed
 * readers find a value first and then pass it to a Read overload, which converts its text and
 * leaves the caller's default alone when a number cannot be read. Look-ups are const, yet mark the
 * found value as read. Parents own children through shared pointers, while the link back to the
 * parent is a plain pointer that has to be cleared when the tie ends.
 */
#include "core/settings/SettingsGroup.h"

#include "core/settings/AttributeCheck.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kx::core {

namespace {

template <unsigned N>
bool SameName(const misc::InternedString& a, const kx::String<char, N>& b)
{
    return a == b;
}

// Has to order names as operator< of InternedString does: the values are sorted by that operator,
// and FindValue runs its binary search over them with this function.
int CompareNames(std::string_view a, std::string_view b)
{
    return kx::detail::StringCompareChars(a.data(), a.size(), b.data(), b.size(), 1);
}

const std::string& EmptyText()
{
    static const std::string* text = new std::string();
    return *text;
}

} // namespace

CSettingsGroup::CSettingsGroup() = default;

CSettingsGroup::CSettingsGroup(misc::InternedString name) : m_name(name) {}

// Compares addresses only and never reads through the argument, so null simply gives false.
bool CSettingsGroup::Contains(const CSettingsGroup* group) const
{
    if (group == this)
        return true;
    for (const Ptr& child : m_children)
        if (child->Contains(group))
            return true;
    return false;
}

// The test on m_parent matters for a child that was later added to another group as well: its link
// then names that other group and has to stay.
CSettingsGroup::~CSettingsGroup()
{
    // Children held elsewhere must not keep pointing at a dead parent.
    for (const Ptr& child : m_children)
        if (child->m_parent == this)
            child->m_parent = nullptr;
}

const CSettingsGroup& CSettingsGroup::Empty()
{
    static const CSettingsGroup* empty = new CSettingsGroup();
    return *empty;
}

void CSettingsGroup::AddChild(const Ptr& child, const Name& registrationName)
{
    if (!child || child.get() == this)
        return;
    child->m_parent = this;
    m_children.push_back(child);
    if (!registrationName.empty())
        m_namedChildren.emplace_back(misc::InternedString(registrationName), child);
}

void CSettingsGroup::RemoveChild(const CSettingsGroup* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const Ptr& c) { return c.get() == child; });
    if (it == m_children.end())
        return;
    auto named = std::find_if(m_namedChildren.begin(), m_namedChildren.end(),
                              [&](const auto& pair) { return pair.second.get() == child; });
    if (named != m_namedChildren.end())
        m_namedChildren.erase(named);
    (*it)->m_parent = nullptr;
    // The parent link is cleared before this because erasing may drop the last reference and
    // destroy the child.
    m_children.erase(it);
}

int CSettingsGroup::EnumChildren(const Name& name) const
{
    if (name.empty())
        return static_cast<int>(m_children.size());
    return static_cast<int>(
        std::count_if(m_children.begin(), m_children.end(), [&](const Ptr& c) { return SameName(c->m_name, name); }));
}

// Depth first: with children A, which holds an X, and then X, a recursive search for X returns the
// one inside A, while a plain search returns the direct child.
CSettingsGroup* CSettingsGroup::GetChildRef(const Name& name, bool recursive) const
{
    for (const Ptr& child : m_children) {
        if (SameName(child->m_name, name))
            return child.get();
        if (recursive)
            if (CSettingsGroup* found = child->GetChildRef(name, true))
                return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetChild(const Name& name, bool recursive) const
{
    const CSettingsGroup* found = GetChildRef(name, recursive);
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetNamedChildRef(const Name& name, bool recursive) const
{
    for (const auto& [registered, child] : m_namedChildren) {
        if (SameName(registered, name))
            return child.get();
        // Recursion passes through registered children only. A child without children can be
        // skipped, since AddChild makes every registration together with an entry in m_children.
        if (recursive && !child->m_children.empty())
            if (CSettingsGroup* found = child->GetNamedChildRef(name, true))
                return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetNamedChild(const Name& name, bool recursive) const
{
    const CSettingsGroup* found = GetNamedChildRef(name, recursive);
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetChildByAttributeRef(const Name& name, const Name& attribute,
                                                       const std::string& value, bool recursive) const
{
    for (const Ptr& child : m_children) {
        if (SameName(child->m_name, name)) {
            const Value* v = child->FindValue(attribute);
            if (v && v->second.str() == value)
                return child.get();
        }
        // Also reached by a child whose name matched but whose attribute was absent or different,
        // so its subtree is still searched.
        if (recursive)
            if (CSettingsGroup* found = child->GetChildByAttributeRef(name, attribute, value, true))
                return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetChildByAttribute(const Name& name, const Name& attribute,
                                                          const std::string& value, bool recursive) const
{
    const CSettingsGroup* found = GetChildByAttributeRef(name, attribute, value, recursive);
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetFirstChildRef() const
{
    return m_children.empty() ? nullptr : m_children.front().get();
}

const CSettingsGroup& CSettingsGroup::GetFirstChild() const
{
    const CSettingsGroup* found = GetFirstChildRef();
    return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetNextSiblingRef() const
{
    // The shared empty group has neither a name nor a parent, so asking for the sibling of a
    // failed look-up's result gives null again.
    if (m_name.empty() || !m_parent)
        return nullptr;
    const auto& siblings = m_parent->m_children;
    // Groups do not store their own position, so each call searches the parent's list from the
    // front; to visit many siblings, GetChildren is cheaper.
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const Ptr& c) { return c.get() == this; });
    if (it == siblings.end() || ++it == siblings.end())
        return nullptr;
    return it->get();
}

const CSettingsGroup& CSettingsGroup::GetNextSibling() const
{
    const CSettingsGroup* found = GetNextSiblingRef();
    return found ? *found : Empty();
}

void CSettingsGroup::AddValue(misc::InternedString name, std::string_view value)
{
    // After any value of the same name, so the first one added stays the one look-ups find.
    auto it = std::upper_bound(m_values.begin(), m_values.end(), name,
                               [](const misc::InternedString& key, const Value& v) { return key < v.first; });
    m_values.insert(it, Value(name, CSettingsValueText(value)));
    // Both words must cover every stored name, or a keyed look-up would report a present value as
    // absent without searching. A name with hash 200 sets bit 8 here (200 & 63) and bit 3 in the
    // other word (200 >> 6).
    m_valueBits |= CSettingsKey::BitOf(name);
    m_otherValueBits |= CSettingsKey::OtherBitOf(name);
}

// Leaves the list unsorted, which breaks the binary search by name until SortValues has run; the
// look-up by key scans the list and does not depend on the order.
void CSettingsGroup::AppendValue(misc::InternedString name, std::string_view value)
{
    m_values.emplace_back(name, CSettingsValueText(value));
    m_valueBits |= CSettingsKey::BitOf(name);
    m_otherValueBits |= CSettingsKey::OtherBitOf(name);
}

void CSettingsGroup::SortValues()
{
    // Stable: values of one name keep their order of addition, as AddValue keeps it.
    const auto byName = [](const Value& a, const Value& b) { return a.first < b.first; };
    // Values that arrive in order cost one linear pass and no sort. Read marks are kept by
    // position and do not move with the values, so sort before the first look-up.
    if (!std::is_sorted(m_values.begin(), m_values.end(), byName))
        std::stable_sort(m_values.begin(), m_values.end(), byName);
}

// Erases every value of the name, not just the first. The remaining ones keep their order, so the
// list is still sorted when AddValue searches it for the insertion point.
void CSettingsGroup::ReplaceValue(misc::InternedString name, std::string_view value)
{
    m_values.erase(std::remove_if(m_values.begin(), m_values.end(), [&](const Value& v) { return v.first == name; }),
                   m_values.end());
    AddValue(name, value);
}

void CSettingsGroup::AddValue(const Name& name, const std::string& value)
{
    AddValue(misc::InternedString(name), std::string_view(value));
}

void CSettingsGroup::AddValue(const char* name, const char* value)
{
    // A null value is stored as empty text, because a string_view must not be built from a null
    // pointer.
    AddValue(misc::InternedString(Name(name)), std::string_view(value ? value : ""));
}

const CSettingsGroup::Value* CSettingsGroup::FindValue(const Name& name) const
{
    // Stops at the first value whose name is not less than the one sought, which among equal names
    // is the first added. When the name is absent this is merely where it would go, hence the
    // equality test below.
    auto it = std::lower_bound(m_values.begin(), m_values.end(), name, [](const Value& v, const Name& key) {
        return CompareNames(v.first.view(), key.view()) < 0;
    });
    if (it != m_values.end() && SameName(it->first, name))
        return MarkRead(&*it);
    // Only this look-up by name notes its misses; the one by key returns null without a note.
    if (g_learnMissedNames.load(std::memory_order_relaxed))
        NoteMissedName(m_name, name.view());
    return nullptr;
}

bool CSettingsGroup::IsValue(const Name& name) const { return FindValue(name) != nullptr; }

const std::string& CSettingsGroup::GetValue(const Name& name) const
{
    const Value* v = FindValue(name);
    // An absent value and a present but empty one look the same here; IsValue or ReadValue tells
    // them apart.
    return v ? v->second.str() : EmptyText();
}

const std::string& CSettingsGroup::NoText() { return EmptyText(); }

misc::InternedString CSettingsGroup::GetAttribute(int index) const
{
    if (index < 0 || size_t(index) >= m_values.size())
        return misc::InternedString();
    return MarkRead(&m_values[size_t(index)])->first;
}

void CSettingsGroup::CopyTo(CSettingsGroup& destination) const
{
    // Snapshots: the destination may be this group or one of its descendants.
    const std::vector<Ptr> children = m_children;
    const auto namedChildren = m_namedChildren;
    const auto values = m_values;
    destination.m_name = m_name;
    for (const Ptr& child : children) {
        Name registration;
        // Finds the second name, if any, under which the child was registered, so that the copy is
        // registered under it too. An empty name makes AddChild skip the registration.
        for (const auto& [registered, named] : namedChildren)
            if (named == child) {
                registration = Name(registered.view());
                break;
            }
        // Every level gets new groups, so the copy shares no child with the source and either can
        // be changed alone.
        Ptr copy(new CSettingsGroup());
        child->CopyTo(*copy);
        destination.AddChild(copy, registration);
    }
    // Values replace the destination's own, whereas children are appended; the hint words are
    // therefore assigned and not combined. The line number is not copied.
    destination.m_values = values;
    destination.m_valueBits = m_valueBits;
    destination.m_otherValueBits = m_otherValueBits;
}

inline bool CSettingsGroup::ParseNumber(const Value& v, long long& out, double* real) const
{
    // Most values are short plain decimals (sizes, flags), or empty: read those inline, without the C library,
    // with the same result. One walk both checks and adds up the digits.
    const std::string& text = v.second.str();
    // Nine digits reach at most 999999999, which fits int, unsigned and long long and is exact as
    // a double, so no range check is needed. Empty text skips the loop and succeeds with 0.
    if (text.size() <= 9) {
        long long n = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            // The subtraction is unsigned, so characters below '0' wrap to huge numbers and one
            // comparison rejects everything but digits. "640" builds 6, 64, 640; "-5" stops at the
            // minus sign and goes to ParseOtherNumber.
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
            if (digit > 9)
                break;
            n = n * 10 + digit;
        }
        if (i == text.size()) {
            out = n;
            if (real)
                *real = double(n);
            return true;
        }
    }
    return ParseOtherNumber(v, out, real);
}

bool CSettingsGroup::ParseOtherNumber(const Value& v, long long& out, double* real) const
{
    const std::string& text = v.second.str();
    const char* begin = text.c_str();
    char* end = nullptr;
    // The C library sets errno on overflow but does not reset it on success, so an old error would
    // otherwise look like a failure here.
    errno = 0;
    bool ok;
    if (real) {
        *real = std::strtod(begin, &end);
        // strtod accepts "inf" and "nan" and turns "1e999" into infinity; the finite test rejects
        // all three. If no number was found, end equals begin, so text of blanks alone fails,
        // unlike empty text.
        ok = end != begin && std::isfinite(*real);
    } else {
        out = std::strtoll(begin, &end, 10);
        // The range spans both int and unsigned, since the two readers share this code; Read for
        // int narrows it further.
        ok = end != begin && errno == 0 && out >= INT32_MIN && out <= UINT32_MAX;
    }
    // Blanks around the number are accepted; anything else makes the text not a number.
    while (ok && *end == ' ')
        ++end;
    return ok && *end == '\0';
}

// Always returns false, so that a reader can report and fail in one statement. The kept value is
// whatever the caller's variable already holds, and nine significant digits are enough to tell any
// two floats apart.
bool CSettingsGroup::NotANumber(const Value& v, double kept) const
{
    char taken[32];
    std::snprintf(taken, sizeof taken, "%.9g", kept);
    ReportUnreadableValue(*this, v.first.view(), v.second.str(), "a number", taken);
    return false;
}

bool CSettingsGroup::GetBoolValue(const Name& name) const { return GetValue(name) == "true"; }

int CSettingsGroup::GetIntValue(const Name& name) const
{
    int value = 0;
    // The result can be ignored because a failed read leaves value at 0, which is what absent or
    // unreadable text gives.
    ReadValue(name, value);
    return value;
}

float CSettingsGroup::GetFloatValue(const Name& name) const
{
    float value = 0;
    ReadValue(name, value);
    return value;
}

void CSettingsGroup::GetStringValue(const Name& name, Name& out) const
{
    const Value* v = FindValue(name);
    // Overwrites out in every case, clearing it when the value is absent, while the ReadValue
    // forms leave it alone.
    out = v ? Name(std::string_view(v->second.str())) : Name();
}

void CSettingsGroup::GetStringValue(const CSettingsKey& key, Name& out) const
{
    const Value* v = FindValue(key);
    out = v ? Name(std::string_view(v->second.str())) : Name();
}

// These overloads differ from the keyed template only in how they find the value; both convert
// through Read, so the two ways give equal results.
bool CSettingsGroup::ReadValue(const Name& name, bool& out) const { return Read(FindValue(name), out); }

bool CSettingsGroup::ReadValue(const Name& name, int& out) const { return Read(FindValue(name), out); }

bool CSettingsGroup::ReadValue(const Name& name, unsigned& out) const { return Read(FindValue(name), out); }

bool CSettingsGroup::ReadValue(const Name& name, float& out) const { return Read(FindValue(name), out); }

bool CSettingsGroup::Read(const Value* v, bool& out) const
{
    if (!v)
        return false;
    const std::string& text = v->second.str();
    // Only the exact text "true" counts. Any other text, such as "1" or "TRUE", sets out to false
    // and still returns true, so the caller's default does not survive; empty text does the same
    // without a report.
    out = text == "true";
    if (!out && !text.empty() && text != "false")
        ReportUnreadableValue(*this, v->first.view(), text, "true or false", "false");
    return true;
}

bool CSettingsGroup::Read(const Value* v, int& out) const
{
    long long n = 0;
    if (!v)
        return false;
    if (!ParseNumber(*v, n, nullptr))
        return NotANumber(*v, out);
    // ParseNumber lets through values up to UINT32_MAX. "3000000000" therefore stops here and
    // counts as absent, with out unchanged; the lower bound was already checked during parsing.
    if (n > INT32_MAX)
        return false;
    out = static_cast<int>(n);
    return true;
}

bool CSettingsGroup::Read(const Value* v, unsigned& out) const
{
    long long n = 0;
    if (!v)
        return false;
    if (!ParseNumber(*v, n, nullptr))
        return NotANumber(*v, out);
    // Negative numbers wrap modulo 2^32, so "-1" reads as 4294967295.
    out = static_cast<unsigned>(n);
    return true;
}

bool CSettingsGroup::Read(const Value* v, float& out) const
{
    long long unused = 0;
    double real = 0;
    if (!v)
        return false;
    // Passing a double selects parsing as a real number, so "1.5" is read here while the integer
    // readers reject it at the point.
    if (!ParseNumber(*v, unused, &real))
        return NotANumber(*v, out);
    // A double beyond the float range has no float value to convert to: it reads as the infinity of its sign.
    out = std::fabs(real) > double(FLT_MAX) ? (real > 0 ? HUGE_VALF : -HUGE_VALF) : static_cast<float>(real);
    return true;
}

bool CSettingsGroup::ReadValue(const Name& name, std::string& out) const
{
    const Value* v = FindValue(name);
    if (!v)
        return false;
    // Any text is accepted, even an empty one, so false can only mean that the value is absent.
    out = v->second.str();
    return true;
}

} // namespace kx::core
