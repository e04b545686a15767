/*
 * Makes a new scene object from its type name; names other than "image" and "clip" give null, so
 * callers must check.
 */
#include "quest/SceneObjectFactory.h"

#include "quest/ClipObject.h"
#include "quest/ImageObject.h"

namespace qe {

CBaseSceneObjectPtrT CreateSceneObject(std::string_view type)
{
    if (type == "image")
        return new CImageObject();
    if (type == "clip")
        return new CClipObject();
    return nullptr;
}

} // namespace qe
