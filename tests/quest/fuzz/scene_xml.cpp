// Feeds arbitrary bytes as a quest document: every "object", "area" and "group" element is loaded in both forms,
// hit-tested, cloned and saved again without crashing or reading outside what it holds.
#include "core/diag/MessageBox.h"
#include "core/settings/Settings.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"
#include "quest/objects/Area.h"
#include "quest/objects/SceneGroup.h"
#include "quest/objects/SceneObjectFactory.h"

#include <cstdint>
#include <memory>

namespace {

// Picks the object for an element by its name alone. The type attribute matters only for "object",
// and a name that is none of the three gives null, which Exercise takes as nothing to test here.
qe::CBaseSceneObjectPtrT Make(const kx::core::CSettingsGroup& element)
{
    const std::string_view name = element.GetId().view();
    if (name == "area")
        return new qe::CArea();
    if (name == "group")
        return new qe::CSceneGroup();
    if (name == "object")
        return qe::CreateSceneObject(element.GetValue("type"));
    return nullptr;
}

void Exercise(const kx::core::CSettingsGroup& element, int depth)
{
    // Bounds the recursion, since the nesting comes from the input: depths 0 to 64 are exercised,
    // anything deeper is dropped.
    if (depth > 64)
        return;
    for (bool stateOnly : {false, true}) {
        qe::CBaseSceneObjectPtrT object = Make(element);
        // Make does not depend on the form, so the second pass is skipped too. Only this loop
        // ends: the children below are still visited.
        if (!object)
            break;
        object->Load(&element, stateOnly);
        for (kx::misc::Vector<float> p :
             {object->GetPos(), kx::misc::Vector<float>(0, 0), kx::misc::Vector<float>(5, 5)})
            (void)object->IsContains(p);
        if (auto* area = dynamic_cast<qe::CArea*>(object.get())) {
            kx::misc::Vector<float> out;
            (void)area->GetNearestPoint({1, 1});
            (void)area->GetNearestPointOnBorder({1, 1}, out);
        }
        // A fresh object serves each form, so state loaded by one pass cannot reach the next. When
        // Clone gives null, the loaded object itself is saved instead.
        qe::CBaseSceneObjectPtrT copy(object->Clone());
        kx::misc::CXmlWriter writer(true);
        kx::misc::CXmlElement root(writer, "scene");
        (copy ? copy : object)->Save(root, stateOnly);
    }
    for (const auto& child : element.GetChildren())
        Exercise(*child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function static, so the message boxes are silenced once, before the first input is parsed.
    static const bool quiet = (kx::diag::Supress(true), true);
    (void)quiet;
    kx::core::CSettings settings;
    if (!settings.LoadXmlBuffer(reinterpret_cast<const char*>(data), size))
        return 0;
    for (const auto& child : settings.GetChildren())
        Exercise(*child, 0);
    return 0;
}
