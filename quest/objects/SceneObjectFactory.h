#pragma once
// The object builder of scenes and groups: a new scene object by its XML "type".

#include "quest/objects/BaseSceneObject.h"

#include <string_view>

namespace qe {

// "image" and "clip"; null for any other type.
CBaseSceneObjectPtrT CreateSceneObject(std::string_view type);

} // namespace qe
