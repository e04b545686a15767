/*
 * Checks how a full-screen request is matched against a list of display modes, and how a wanted
 * window size is scaled and shrunk into the work area. Both are tables of plain numbers run
 * through one function each, so no window or display is needed. The fitting cases get their input
 * from Fit, which adds the frame to the client size.
 */
#include "core/ScreenMode.h"

#include <gtest/gtest.h>

namespace {

using kx::core::FitWindowedSize;
using kx::core::MatchFullScreenMode;
using kx::core::ScreenMode;
using kx::core::WindowFitInput;

// An entry of the right size but the wrong colour flag does not end the search, since an exact one
// may follow: 1024 x 768 is listed first without the flag, then with it.
TEST(ScreenModeMatch, PicksTheListedModeForAFullScreenRequest)
{
    const std::vector<ScreenMode> modes = {{800, 600, true}, {1024, 768, false}, {1280, 1024, true}, {1024, 768, true}};
    struct Case {
        uint32_t w, h;
        bool bpp32;
        ScreenMode expected;
    } cases[] = {
        {1024, 768, true, {1024, 768, true}},   // exact match found after a size-only match
        {768, 1024, true, {768, 1024, true}},   // a rotated size matches the listed 1024 x 768
        {1024, 768, false, {1024, 768, false}}, // the first exact match stops the search
        {640, 480, false, {800, 600, true}},    // not listed: the first entry whole
        {0, 0, true, {800, 600, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchFullScreenMode(modes, c.w, c.h, c.bpp32), c.expected) << c.w << "x" << c.h << " " << c.bpp32;
    }
}

// The answer keeps the width and height as requested, even when rotated, and takes only the flag
// from the list.
TEST(ScreenModeMatch, InvertsTheColourFlagWhenOnlyTheSizeIsListed)
{
    const std::vector<ScreenMode> modes = {{1920, 1080, true}, {1280, 720, true}};
    EXPECT_EQ(MatchFullScreenMode(modes, 1280, 720, false), (ScreenMode{1280, 720, true}));
    EXPECT_EQ(MatchFullScreenMode(modes, 720, 1280, false), (ScreenMode{720, 1280, true}));
    const std::vector<ScreenMode> sixteenBit = {{1280, 720, false}};
    EXPECT_EQ(MatchFullScreenMode(sixteenBit, 1280, 720, true), (ScreenMode{1280, 720, false}));
}

TEST(ScreenModeMatch, AnEmptyListKeepsTheRequest)
{
    EXPECT_EQ(MatchFullScreenMode({}, 1024, 768, true), (ScreenMode{1024, 768, true}));
}

// The frame is given as it is at 96 dpi; the fitting scales it itself, so 16 becomes 20 at 120
// dpi.
WindowFitInput Fit(uint32_t w, uint32_t h, int frameW, int frameH, float dpi, int workW, int workH, float aspect)
{
    WindowFitInput in;
    in.width = w;
    in.height = h;
    in.outerWidth = static_cast<int32_t>(w) + frameW;
    in.outerHeight = static_cast<int32_t>(h) + frameH;
    in.dpiX = in.dpiY = dpi;
    in.workWidth = workW;
    in.workHeight = workH;
    in.designAspect = aspect;
    return in;
}

// The margin of 15 is taken off only when the window does not fit: 1024 + 16 = 1040 and 768 + 39 =
// 807 fill the work area exactly and are kept. Fractions are cut, so 986 * 4 / 3 = 1314.67 gives
// 1314.
TEST(WindowFitting, ScalesByDotsPerInchAndShrinksIntoTheWorkArea)
{
    struct Case {
        const char* what;
        WindowFitInput in;
        uint32_t w, h;
    } cases[] = {
        {"120 dpi, fits", Fit(1024, 768, 16, 39, 120, 1920, 1160, 4.0f / 3), 1280, 960},
        {"96 dpi, fits exactly", Fit(1024, 768, 16, 39, 96, 1040, 807, 4.0f / 3), 1024, 768},
        // 1920 - 16 - 15 = 1889 wide, 1040 - 39 - 15 = 986 high, then 4:3 from the height.
        {"too large, wider than the aspect", Fit(1600, 1200, 16, 39, 96, 1920, 1040, 4.0f / 3), 1314, 986},
        // 1024 - 16 - 15 = 993 wide, 1400 - 39 - 15 = 1346 high, then 4:3 from the width.
        {"too large, narrower than the aspect", Fit(1280, 1024, 16, 39, 96, 1024, 1400, 4.0f / 3), 993, 744},
        // 120 dpi: frame 20 x 48, margin 18.75 -> 1024 - 20 - 18.75 = 985, 700 - 48 - 18.75 = 633, 4:3 from h.
        {"too large at 120 dpi", Fit(1024, 768, 16, 39, 120, 1024, 700, 4.0f / 3), 844, 633},
    };
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        FitWindowedSize(c.in, w, h);
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
    }
}

} // namespace
