#pragma once
// The list of display modes scripts pass to the renderer ("ResolutionsT"): a checked list whose elements are live
// objects, so that an element a script keeps by reference, or a position on it, is refused once the element left.

#include "core/lifetime/LiveObject.h"
#include "graphics/Resolution.h"
#include "script/bind/CheckedSequence.h"

namespace kx::bindings {

// One element, live while it is in a list; scripts see it as "Resolution". A copy is a new element with a serial
// of its own; an assignment changes the value only.
struct ListedResolution : graphics::Resolution, misc::CLiveObject {
    // A default element is {0, 0, false}, whatever the renderer's own default mode is.
    ListedResolution() : graphics::Resolution{0, 0, false} {}
    ListedResolution(const graphics::Resolution& value) : graphics::Resolution(value) {}
};

using ResolutionsT = kxbind::i::CheckedList<ListedResolution>;

} // namespace kx::bindings
