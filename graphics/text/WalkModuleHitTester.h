#pragma once
// The walk module of HitTest: the character under a point, or the nearest one on the point's line.

#include "graphics/text/TextRender.h"

namespace kx::graphics {

class WalkModuleHitTester final : public CTextRender::WalkModule {
public:
    void Set(const misc::Vector<int>* point, bool exact, int* index, bool* leftHalf, bool* upperHalf);
    bool OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c) override;

private:
    bool Hit(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c, int half);

    uint32_t m_bestDistance = 1000000;
    bool m_exact = false;
    bool* m_leftHalf = nullptr;
    bool* m_upperHalf = nullptr;
    int* m_index = nullptr;
    const misc::Vector<int>* m_point = nullptr;
};

} // namespace kx::graphics
