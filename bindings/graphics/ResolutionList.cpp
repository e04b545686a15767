#include "bindings/graphics/ResolutionList.h"

#include "core/lifetime/LiveRegistry.h"
#include "script/Bind.h"

#include <algorithm>

namespace kx::bindings {

namespace {
misc::CLiveRegistry& Elements()
{
    static misc::CLiveRegistry registry;
    return registry;
}
misc::CLiveRegistry& Lists()
{
    static misc::CLiveRegistry registry;
    return registry;
}
const void* Key(const ListedResolution* e) { return static_cast<const graphics::Resolution*>(e); }
} // namespace

// A default element is {0, 0, false}, whatever the renderer's own default mode is.
ListedResolution::ListedResolution() : graphics::Resolution{0, 0, false} { Elements().Add(Key(this)); }
ListedResolution::ListedResolution(const graphics::Resolution& value) : graphics::Resolution(value)
{
    Elements().Add(Key(this));
}
ListedResolution::ListedResolution(const ListedResolution& other) : graphics::Resolution(other)
{
    Elements().Add(Key(this));
}
ListedResolution& ListedResolution::operator=(const ListedResolution& other)
{
    graphics::Resolution::operator=(other);
    return *this;
}
ListedResolution::~ListedResolution() { Elements().Remove(Key(this)); }
uint32_t ListedResolution::Serial(const void* element) { return Elements().Serial(element); }

ResolutionsT::ResolutionsT() { Lists().Add(this); }
ResolutionsT::ResolutionsT(const ResolutionsT& other) : items(other.items) { Lists().Add(this); }
ResolutionsT& ResolutionsT::operator=(const ResolutionsT& other)
{
    items = other.items;
    return *this;
}
ResolutionsT::~ResolutionsT() { Lists().Remove(this); }
uint32_t ResolutionsT::Serial(const void* list) { return Lists().Serial(list); }

void ResolutionsT::AssignFrom(const std::vector<graphics::Resolution>& modes)
{
    Items fresh(modes.begin(), modes.end());
    items.swap(fresh);
}

namespace resolutions {

void Refuse(const char* text)
{
    if (kxbind::CHost* host = kxbind::CHost::GetCurrentHost())
        host->Error("ResolutionsT: %s\n", text);
    throw kxbind::i::CallAborted{};
}

unsigned CheckedCount(unsigned n)
{
    // A negative count arrives as a number near 2^32; growing towards it would only exhaust memory.
    if (n > ResolutionsT::kMaxSize)
        Refuse("the count is beyond max_size");
    return n;
}

ResolutionPosition At(ResolutionsT& list, ListedResolution* element)
{
    ResolutionPosition p;
    p.list = &list;
    p.listSerial = ResolutionsT::Serial(&list);
    p.at = element;
    p.atSerial = element ? ListedResolution::Serial(Key(element)) : 0;
    return p;
}

ResolutionsT::Items::iterator Locate(const ResolutionPosition& p)
{
    if (!p.list || ResolutionsT::Serial(p.list) != p.listSerial)
        Refuse("the iterator's list no longer exists");
    ResolutionsT::Items& items = p.list->items;
    if (!p.at)
        return items.end();
    if (ListedResolution::Serial(Key(p.at)) != p.atSerial)
        Refuse("the iterator's element was removed");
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
            it = it == items.end() ? items.begin() : std::next(it);
            if (it == items.end())
                Refuse("the iterator cannot move before the first position");
        }
    }
    p = At(*p.list, it == items.end() ? nullptr : &*it);
}

bool Same(const ResolutionPosition& a, const ResolutionPosition& b)
{
    Locate(a);
    Locate(b);
    if (a.list != b.list)
        Refuse("the iterators belong to different lists");
    return a.at == b.at;
}

std::vector<graphics::Resolution> Range(const ResolutionPosition& first, const ResolutionPosition& last, bool reverse)
{
    if (Same(first, last))
        return {};
    ResolutionPosition p = first;
    std::vector<graphics::Resolution> copies;
    while (p.at != last.at) {
        if (!p.at)
            Refuse("the first iterator of the range lies after the last");
        copies.push_back(Element(p));
        Step(p, reverse, true);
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
