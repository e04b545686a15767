/*
 * Holds a list of display modes whose elements and whose own object carry serials, so that a
 * script's position on a removed element or a dead list ends in a script error. At turns a list
 * iterator into a position that records both serials and the list's removal count; Locate checks
 * them and turns the position back into an iterator. Element, Step, Same, Range and In each call
 * Locate before they use a position. Refused input goes through Refuse, which throws, so the code
 * after such a check can rely on it.
 */
#include "bindings/graphics/ResolutionList.h"

#include "script/Bind.h"
#include "script/CheckedVector.h"

#include <algorithm>

namespace kx::bindings {

namespace {
// Serial takes a void pointer that must come from a Resolution pointer; this conversion picks that
// base explicitly.
const void* Key(const ListedResolution* e) { return static_cast<const graphics::Resolution*>(e); }
} // namespace

// A default element is {0, 0, false}, whatever the renderer's own default mode is.
ListedResolution::ListedResolution() : graphics::Resolution{0, 0, false} {}
ListedResolution::ListedResolution(const graphics::Resolution& value) : graphics::Resolution(value) {}
ListedResolution::ListedResolution(const ListedResolution& other) : graphics::Resolution(other), CLiveObject(other) {}
// The live-object base is left out on purpose: the element keeps its serial, so positions on it
// stay good and read the new value.
ListedResolution& ListedResolution::operator=(const ListedResolution& other)
{
    graphics::Resolution::operator=(other);
    return *this;
}
ListedResolution::~ListedResolution() = default;
misc::LiveSerial ListedResolution::Serial(const void* element)
{
    // Casts back along the path Key took, first to Resolution and then down, since a base and the
    // whole object need not share an address.
    return misc::LiveSerialOf(static_cast<const ListedResolution*>(static_cast<const graphics::Resolution*>(element)));
}

ResolutionsT::ResolutionsT() = default;
ResolutionsT::ResolutionsT(const ResolutionsT& other) : CLiveObject(other), items(other.items) {}
// Goes through Removing() and not items, because replacing the contents can drop elements that
// scripts still hold.
ResolutionsT& ResolutionsT::operator=(const ResolutionsT& other)
{
    Removing() = other.items;
    return *this;
}
ResolutionsT::~ResolutionsT() = default;
misc::LiveSerial ResolutionsT::Serial(const void* list)
{
    return misc::LiveSerialOf(static_cast<const ResolutionsT*>(list));
}

void ResolutionsT::AssignFrom(const std::vector<graphics::Resolution>& modes)
{
    // The new list is built before the old one is touched, so a failed allocation leaves the old
    // modes in place. After the swap the old elements die with fresh.
    Items fresh(modes.begin(), modes.end());
    Removing().swap(fresh);
}

unsigned ResolutionsT::MaxSize()
{
    // A list element is its value and the node's two links.
    static const auto limit = static_cast<unsigned>(
        std::min<size_t>(kxbind::i::ScriptContainerLimit(sizeof(ListedResolution) + 2 * sizeof(void*)), UINT32_MAX));
    // Worked out once, on the first call. The cap at UINT32_MAX keeps the conversion to unsigned
    // from cutting off high bits.
    return limit;
}

namespace resolutions {

// Does not return: callers go on as if the refused case were gone. Without a current host the
// report is skipped, but the call is still aborted.
void Refuse(const char* text)
{
    if (kxbind::CHost* host = kxbind::CHost::GetCurrentHost())
        host->Error("ResolutionsT: %s\n", text);
    throw kxbind::i::CallAborted{};
}

unsigned CheckedCount(unsigned n)
{
    // A negative count arrives as a number near 2^32; growing towards it would only exhaust memory.
    if (n > ResolutionsT::MaxSize())
        Refuse("the count is beyond max_size");
    return n;
}

void CheckGrowth(const ResolutionsT& list, size_t added)
{
    // The first test keeps the subtraction from wrapping below zero. With a limit of 100 and 30
    // added, a list of 70 passes and one of 71 is refused.
    if (added > ResolutionsT::MaxSize() || list.items.size() > ResolutionsT::MaxSize() - added)
        Refuse("the list would grow beyond max_size");
}

ResolutionPosition At(ResolutionsT& list, ResolutionsT::Items::iterator where)
{
    ResolutionPosition p;
    p.list = &list;
    p.listSerial = ResolutionsT::Serial(&list);
    // An end position is stored as null, so it names no element and outlasts removals for as long
    // as its list lives.
    p.at = where == list.items.end() ? nullptr : &*where;
    p.atSerial = p.at ? ListedResolution::Serial(Key(p.at)) : 0;
    p.where = where;
    p.removals = list.removals;
    return p;
}

ResolutionsT::Items::iterator Locate(const ResolutionPosition& p)
{
    // The list's serial is compared before its items are touched; it also tells a dead list from a
    // new one at the same address.
    if (!p.list || ResolutionsT::Serial(p.list) != p.listSerial)
        Refuse("the iterator's list no longer exists");
    ResolutionsT::Items& items = p.list->items;
    if (!p.at)
        return items.end();
    if (ListedResolution::Serial(Key(p.at)) != p.atSerial)
        Refuse("the iterator's element was removed");
    // The very element lives, and nothing left the list since the position was taken: it is still in its place.
    if (p.removals == p.list->removals)
        return p.where;
    // Something left the list, so the stored iterator is not relied on. The element is looked up
    // by address, as it may live on in another list.
    const auto it = std::find_if(items.begin(), items.end(), [&](const ListedResolution& e) { return &e == p.at; });
    if (it == items.end())
        Refuse("the iterator's element is no longer in its list");
    return it;
}

ListedResolution& Element(const ResolutionPosition& p)
{
    const auto it = Locate(p);
    if (it == p.list->items.end())
        Refuse("no element at this position");
    return *it;
}

// Equal flags move towards the front of the list, different flags towards its back. In a list A,
// B, C a reverse position on A steps forward to rend, stored as end(), and back from there to A;
// stepping back from C is refused. A refusal leaves p as it was, since p is written last.
void Step(ResolutionPosition& p, bool reverse, bool forward)
{
    auto it = Locate(p);
    ResolutionsT::Items& items = p.list->items;
    // A reverse position moves against the list's order; its null end (rend) lies before the first element.
    if (reverse == forward) {
        if (!reverse) {
            if (it == items.begin())
                Refuse("the iterator cannot move before the first position");
            --it;
        } else {
            if (it == items.end())
                Refuse("the iterator cannot move past the end");
            it = it == items.begin() ? items.end() : std::prev(it);
        }
    } else {
        if (!reverse) {
            if (it == items.end())
                Refuse("the iterator cannot move past the end");
            ++it;
        } else {
            // From rend the way back leads to the first element; in an empty list that is end()
            // again, which the next check refuses.
            it = it == items.end() ? items.begin() : std::next(it);
            if (it == items.end())
                Refuse("the iterator cannot move before the first position");
        }
    }
    // Taking the position anew refreshes the removal count, so the next Locate can skip the
    // search.
    p = At(*p.list, it);
}

bool Same(const ResolutionPosition& a, const ResolutionPosition& b)
{
    // Both are located first, so a stale position is refused and not compared. Two end positions
    // of one list are equal, both being null.
    Locate(a);
    Locate(b);
    if (a.list != b.list)
        Refuse("the iterators belong to different lists");
    return a.at == b.at;
}

std::vector<graphics::Resolution> Range(const ResolutionPosition& first, const ResolutionPosition& last, bool reverse)
{
    auto it = Locate(first);
    const auto stop = Locate(last);
    if (first.list != last.list)
        Refuse("the iterators belong to different lists");
    ResolutionsT::Items& items = first.list->items;
    std::vector<graphics::Resolution> copies;
    // A reverse walk moves against the list's order; its end (rend) lies before the first element.
    while (it != stop) {
        // Reaching the end before stop means that stop was already behind. For A, B, C, a reverse
        // range from C to rend yields C, B, A and stops, because end() is then stop itself.
        if (it == items.end())
            Refuse("the first iterator of the range lies after the last");
        copies.push_back(*it);
        it = !reverse ? std::next(it) : it == items.begin() ? items.end() : std::prev(it);
    }
    return copies;
}

ResolutionsT::Items::iterator In(ResolutionsT& list, const ResolutionPosition& where)
{
    const auto it = Locate(where);
    if (where.list != &list)
        Refuse("the iterator does not belong to this list");
    return it;
}

} // namespace resolutions

} // namespace kx::bindings
