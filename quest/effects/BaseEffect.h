#pragma once
// A running scene effect: updated once per frame until it reports that it has finished.

#include "core/lifetime/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>

namespace qe {

class CBaseEffect : public kx::misc::CRefCountedObj {
public:
    // true: keep running. A plain effect ends at its first update.
    virtual bool Update() { return false; }
};

using CBaseEffectPtrT = boost::intrusive_ptr<CBaseEffect>;

} // namespace qe
