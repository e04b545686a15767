/*
 * Maps the XML type text to a freshly allocated object, compared exactly, so "Image" gives null.
 */
#include "quest/objects/SceneObjectFactory.h"

#include "quest/objects/ClipObject.h"
#include "quest/objects/ImageObject.h"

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
