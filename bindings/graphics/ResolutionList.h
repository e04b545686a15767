#pragma once
// The list of display modes scripts pass to the renderer ("ResolutionsT") and its checked positions. Scripts
// keep elements and positions by reference after the list changed or went away, so every element and every list
// is a live object, and a position names its list and its element by address and serial: a stale one is
// reported, never followed.

#include "core/lifetime/LiveObject.h"
#include "graphics/Resolution.h"

#include <cstdint>
#include <list>
#include <vector>

namespace kx::bindings {

// One element, live while it is in a list. Scripts see it as a plain resolution: its check goes from that
// address to this class by a static_cast.
struct ListedResolution : graphics::Resolution, misc::CLiveObject {
    ListedResolution();
    ListedResolution(const graphics::Resolution& value);
    ListedResolution(const ListedResolution& other);
    ListedResolution& operator=(const ListedResolution& other);
    ~ListedResolution();
    // The serial of the element living at the address, 0 when none does.
    static uint64_t Serial(const void* element);
};

class ResolutionsT : public misc::CLiveObject {
public:
    using Items = std::list<ListedResolution>;
    // The largest count the list reports (and accepts), from the memory scripts' containers may take.
    static unsigned MaxSize();

    ResolutionsT();
    ResolutionsT(const ResolutionsT& other);
    ResolutionsT& operator=(const ResolutionsT& other);
    ~ResolutionsT();
    static uint64_t Serial(const void* list);

    void AssignFrom(const std::vector<graphics::Resolution>& modes);
    // The elements, for a change that may take some out of the list (erase, clear, swap...): positions taken
    // before it look their element up again instead of trusting their place.
    Items& Removing()
    {
        ++removals;
        return items;
    }
    Items items;
    uint64_t removals = 0;
};

// A position: its list and the element it stands on (null: the end of a forward position, the front end of a
// reverse one, which denotes the element before its base).
struct ResolutionPosition {
    ResolutionsT* list = nullptr;
    uint64_t listSerial = 0;
    ListedResolution* at = nullptr;
    uint64_t atSerial = 0;
    // The element's place in the list, good while the list's removals are those counted here.
    ResolutionsT::Items::iterator where;
    uint64_t removals = 0;
};

template <bool Const, bool Reverse>
struct ResolutionIterator : ResolutionPosition {
    static constexpr bool kConst = Const;
    static constexpr bool kReverse = Reverse;
};

namespace resolutions {
// Reports the misuse and abandons the call.
[[noreturn]] void Refuse(const char* text);
// A count the list accepts.
unsigned CheckedCount(unsigned n);
// Refuses to grow the list by added elements beyond the count it accepts.
void CheckGrowth(const ResolutionsT& list, size_t added);
// The position at an element of the list, or at its end.
ResolutionPosition At(ResolutionsT& list, ResolutionsT::Items::iterator where);
// The element's place in its list; refused when the list or the element is gone or the element left the list.
ResolutionsT::Items::iterator Locate(const ResolutionPosition& p);
// The element the position denotes; refused at an end.
ListedResolution& Element(const ResolutionPosition& p);
// One step in the list's order (forward) or against it; refused past either end.
void Step(ResolutionPosition& p, bool reverse, bool forward);
bool Same(const ResolutionPosition& a, const ResolutionPosition& b);
// Copies of the elements from first up to last in the positions' direction, in one walk; both must be live
// positions of one list with first not after last.
std::vector<graphics::Resolution> Range(const ResolutionPosition& first, const ResolutionPosition& last, bool reverse);
// Where to insert before or erase at: a live position of this very list.
ResolutionsT::Items::iterator In(ResolutionsT& list, const ResolutionPosition& where);
} // namespace resolutions

} // namespace kx::bindings
