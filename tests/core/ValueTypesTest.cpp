/*
 * Checks construction and comparison of the small value types: colour, vector and rectangle.
 */
#include "core/misc/Color.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"

#include <gtest/gtest.h>

namespace {

using kx::graphics::Color;

TEST(ColorTest, DefaultIsOpaqueWhiteAndAlphaComesFirstInTheConstructor)
{
    EXPECT_EQ(Color(), Color(255, 255, 255, 255));
    const Color c(10, 20, 30, 40);
    EXPECT_EQ(c.a, 10);
    EXPECT_EQ(c.r, 20);
    EXPECT_EQ(c.g, 30);
    EXPECT_EQ(c.b, 40);
    // Only the low 16 bits are kept.
    EXPECT_EQ(Color(0, 0x10001, 0, 0).r, 1);
    // The colours differ in blue alone, so equality has to look at the last channel too.
    EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
}

TEST(ValueTypesTest, VectorsAndRectsCompareEveryField)
{
    EXPECT_EQ(kx::misc::FloatVector(1.5f, 2), kx::misc::FloatVector(1.5f, 2.0f));
    // Swapped values hold the same numbers, so a comparison that ignored position would fail here.
    EXPECT_NE(kx::misc::IntVector(1, 2), kx::misc::IntVector(2, 1));
    EXPECT_EQ(kx::misc::IntVector(), kx::misc::IntVector(0, 0));
    EXPECT_NE(kx::misc::ShortRect(0, 0, 1, 2), kx::misc::ShortRect(0, 0, 2, 1));
    EXPECT_EQ(kx::misc::FloatRect(1, 2, 3, 4), kx::misc::FloatRect(1.0f, 2.0f, 3.0f, 4.0f));
}

} // namespace
