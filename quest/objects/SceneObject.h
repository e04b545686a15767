#pragma once
// The base of every scene thing that is not a group: the rectangle hit test and the (empty) sound operations.

#include "quest/objects/BaseSceneObject.h"

namespace qe {

class CSceneObject : public CBaseSceneObject {
public:
    virtual void ReservedOperation(uint32_t) {}
    virtual std::string GetSound() const { return {}; }
    virtual void SetSound(std::string) {}

    bool IsContains(const kx::misc::Vector<float>& point) const override;
    CBaseSceneObject* Clone() const override { return nullptr; }
};

using CSceneObjectPtrT = boost::intrusive_ptr<CSceneObject>;

} // namespace qe
