#pragma once
// One corner of an area's outline, shared with the editor that drags it.

#include "core/lifetime/RefCountedObj.h"
#include "core/misc/Vector.h"

#include <boost/intrusive_ptr.hpp>

namespace qe {

class CAreaPoint : public kx::misc::CRefCountedObj {
public:
    explicit CAreaPoint(const kx::misc::Vector<float>& pos = {}) : m_pos(pos) {}
    CAreaPoint(const CAreaPoint& other) = default;

    const kx::misc::Vector<float>& GetPos() const { return m_pos; }
    void SetPos(const kx::misc::Vector<float>& pos) { m_pos = pos; }

private:
    kx::misc::Vector<float> m_pos;
};

using CAreaPointPtrT = boost::intrusive_ptr<CAreaPoint>;

} // namespace qe
