#pragma once
// Something the quest editor shows in its tree: it can be selected there.

#include "core/lifetime/RefCountedObj.h"

namespace qe {

class CTreeNode : public kx::misc::CRefCountedObj {
public:
    ~CTreeNode() override;
    virtual bool IsSelected() const = 0;
    virtual void SetSelected(bool selected) = 0;
};

} // namespace qe
