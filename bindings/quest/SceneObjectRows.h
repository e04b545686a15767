#pragma once
// Script faces of scene-object operations that several classes declare again (so that the name is found in the
// derived class first): the flag words take their enumerations, and every call goes
// through the object's own virtual.

#include "bindings/quest/QuestArgs.h"
#include "quest/objects/BaseSceneObject.h"

namespace kx::bindings {

using Flags = qe::CBaseSceneObject::Flags;
using ObjectFlags = qe::CBaseSceneObject::SceneObjectFlags;

inline void RaiseFlag(qe::CBaseSceneObject& o, Flags f) { o.RaiseFlag(f); }
inline void ClearFlag(qe::CBaseSceneObject& o, Flags f) { o.ClearFlag(f); }
inline bool ReadFlag(const qe::CBaseSceneObject& o, Flags f) { return o.ReadFlag(f); }
inline void RaiseObjectFlag(qe::CBaseSceneObject& o, ObjectFlags f) { o.RaiseObjectFlag(f); }
inline void ClearObjectFlag(qe::CBaseSceneObject& o, ObjectFlags f) { o.ClearObjectFlag(f); }
inline bool ReadObjectFlag(const qe::CBaseSceneObject& o, ObjectFlags f) { return o.ReadObjectFlag(f); }
inline kx::graphics::Color GetColor(const qe::CBaseSceneObject& o) { return o.GetColor(); }
// A packed 0xAARRGGBB number converts through the colour's constructor.
inline void SetColor(qe::CBaseSceneObject& o, const kx::graphics::Color& color) { o.SetColor(color); }

} // namespace kx::bindings
