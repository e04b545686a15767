#include "graphics/Letterbox.h"

#include <gtest/gtest.h>

namespace {

using kx::graphics::ComputeLetterbox;

struct LetterboxCase {
    uint32_t sw, sh, w, h;
    bool keep;
    float scaleX, scaleY, offsetX, offsetY;
};

TEST(LetterboxTest, LetterboxKeepsTheDesignAspect)
{
    const LetterboxCase cases[] = {
        {1024, 768, 1280, 768, true, 1.0f, 1.0f, 128.0f, 0.0f},
        {1024, 768, 1920, 1080, true, 1.40625f, 1.40625f, 240.0f, 0.0f},
        {1024, 768, 1024, 600, true, 0.78125f, 0.78125f, 112.0f, 0.0f},
        // taller back buffer: used height trunc(1024 / 1.3333334) = 767, half of 257 spare rows
        {800, 600, 1024, 1024, true, 1.28f, 767.0f / 600.0f, 0.0f, 128.5f},
        {1024, 768, 1024, 1024, true, 1.0f, 767.0f / 768.0f, 0.0f, 128.5f},
        {800, 600, 1024, 768, true, 1.28f, 1.28f, 0.0f, 0.0f},
        // stretched when the aspect is not kept
        {1024, 768, 1920, 1080, false, 1.875f, 1.40625f, 0.0f, 0.0f},
        {1024, 768, 1024, 768, false, 1.0f, 1.0f, 0.0f, 0.0f},
        // no mapping without a source, without a back buffer, or with one zero source side
        {0, 0, 1280, 768, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {1024, 768, 0, 768, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {1024, 0, 1280, 768, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {0, 768, 1280, 768, false, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " on " << c.w << "x" << c.h << " keep " << c.keep);
        const auto r = ComputeLetterbox(c.sw, c.sh, c.w, c.h, c.keep);
        EXPECT_FLOAT_EQ(r.Scale.X, c.scaleX);
        EXPECT_FLOAT_EQ(r.Scale.Y, c.scaleY);
        EXPECT_FLOAT_EQ(r.Offset.X, c.offsetX);
        EXPECT_FLOAT_EQ(r.Offset.Y, c.offsetY);
    }
}

TEST(LetterboxTest, RatiosWithinOneThousandthAreTreatedAsEqual)
{
    // 1024/768 = 1.33333 and 1366/1024 = 1.33398: close enough, so the picture is stretched without bars.
    const auto r = ComputeLetterbox(1024, 768, 1366, 1024, true);
    EXPECT_FLOAT_EQ(r.Offset.X, 0.0f);
    EXPECT_FLOAT_EQ(r.Offset.Y, 0.0f);
    EXPECT_FLOAT_EQ(r.Scale.X, 1366.0f / 1024.0f);
    EXPECT_FLOAT_EQ(r.Scale.Y, 1024.0f / 768.0f);
}

} // namespace
