#pragma once
// Small builders of scene things for the quest tests.

#include "core/settings/Settings.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"
#include "quest/objects/Area.h"
#include "quest/objects/ImageObject.h"
#include "quest/objects/SceneGroup.h"

#include <initializer_list>
#include <string>

namespace kx::test {

inline qe::CAreaPtrT MakeArea(std::initializer_list<kx::misc::Vector<float>> corners)
{
    qe::CAreaPtrT area(new qe::CArea());
    qe::CAreaPoint* last = nullptr;
    for (const auto& c : corners) {
        qe::CAreaPointPtrT p(new qe::CAreaPoint(c));
        area->InsertPoint(p, last);
        last = p.get();
    }
    return area;
}

inline qe::CBaseSceneObjectPtrT MakeState(const char* id, bool hidden, kx::misc::Vector<float> pos = {})
{
    auto* state = new qe::CImageObject();
    state->SetId(id);
    state->SetPos(pos);
    if (hidden)
        state->RaiseObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden);
    return state;
}

// The group's states in the given order, each linked back to it.
inline qe::CSceneGroupPtrT MakeGroup(std::initializer_list<qe::CBaseSceneObjectPtrT> states)
{
    qe::CSceneGroupPtrT group(new qe::CSceneGroup());
    qe::CBaseSceneObject* last = nullptr;
    for (const auto& s : states) {
        group->InsertChild(s, last);
        s->SetParentGroup(group.get());
        last = s.get();
    }
    return group;
}

// The object saved under a root element, as text.
inline std::string SaveText(qe::CBaseSceneObject& object, bool stateOnly)
{
    kx::misc::CXmlWriter writer(true);
    {
        kx::misc::CXmlElement root(writer, "scene");
        object.Save(root, stateOnly);
    }
    return writer.GetText();
}

// The first element below the root of a saved document.
inline const kx::core::CSettingsGroup* FirstElement(kx::core::CSettings& settings, const std::string& text)
{
    if (!settings.LoadXmlBuffer(text.data(), text.size()))
        return nullptr;
    const kx::core::CSettingsGroup* root = settings.GetFirstChildRef();
    return root ? root->GetFirstChildRef() : nullptr;
}

} // namespace kx::test
