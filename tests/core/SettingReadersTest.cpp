// Typed readers of setting values, the attribute writers that write them back, and the matrix inverse.
#include "core/settings/SettingReaders.h"
#include "core/misc/ClampValue.h"
#include "core/misc/FloatMatrix.h"
#include "core/settings/Settings.h"
#include "core/xml/XmlAttributeWriters.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using kx::graphics::Color;
using kx::misc::Vector;

// A leading # selects four numbers, alpha first; otherwise the text is one signed decimal.
// ParseColorText gives a colour even for a broken text, so IsColorText is what tells a colour from
// a guess.
TEST(SettingReaders, ColourTexts)
{
    // whole: the parser reads the text as written; what it makes of the others is a guess that the readers name.
    struct Case {
        const char* text;
        Color expected;
        bool whole;
    };
    // Numbers out of range stop at the signed limits instead of wrapping, and such a text still
    // counts as whole. So 4294967295 does not become white like -1 but 0x7FFFFFFF, with alpha 127.
    const Case cases[] = {
        {"", Color(0, 0, 0, 0), true},
        {"#255 255 0 0", Color(255, 255, 0, 0), true},    // opaque red: alpha first
        {"#128 0 0 255 ", Color(128, 0, 0, 255), true},   // half-transparent blue
        {"#255", Color(255, 0, 0, 0), false},             // missing numbers stay 0: opaque black
        {"#255 0 0", Color(255, 0, 0, 0), false},         // red meant, without its alpha
        {"#0xFF 010 0x10 7", Color(255, 8, 16, 7), true}, // %i reads hexadecimal and octal
        {"-1", Color(255, 255, 255, 255), true},          // packed 0xAARRGGBB: opaque white
        {"-16777216", Color(255, 0, 0, 0), true},         // 0xFF000000: opaque black, as the engine writes it
        {"16711680 ", Color(0, 255, 0, 0), true},         // 0x00FF0000
        {"4294967295", Color(127, 255, 255, 255), true},  // beyond the signed range: 0x7FFFFFFF
        {"-99999999999", Color(128, 0, 0, 0), true},      // below it: 0x80000000
        {"255junk", Color(0, 0, 0, 255), false},          // the number stops at the first other character
        {"red", Color(0, 0, 0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kx::core::ParseColorText(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(kx::core::IsColorText(c.text), c.whole) << '"' << c.text << '"';
    }
}

// Reading stops at the first thing that is no number, so "x 4" gives 0 0 and not 0 4. One number
// alone is whole, with y left at 0, while a third number is not read and makes the text not whole.
TEST(SettingReaders, VectorTexts)
{
    struct Case {
        const char* text;
        Vector<float> expected;
        bool whole;
    };
    const Case cases[] = {
        {"", {0, 0}, true},
        {"1.5", {1.5f, 0}, true},
        {"3 4 5", {3, 4}, false},
        {"-2.25 1e2", {-2.25f, 100}, true},
        {"640 400 ", {640, 400}, true},
        {"x 4", {0, 0}, false},
        {"forty eight", {0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kx::core::ParseVectorText(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(kx::core::IsVectorText(c.text), c.whole) << '"' << c.text << '"';
    }
}

TEST(SettingReaders, GroupValuesAndTheirAbsence)
{
    kx::core::CSettings tree;
    // <v> starts on the second line of the literal, the line that the warnings name.
    const char xml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<v empty="" quarter="0.25" big="1e3" typo="0.5s" pos="7 8" tint="#255 1 2 3" caption="Grüße" red="#255 0 0"
   size="forty eight" wide="wide" checked="yes" unchecked="false"/>)";
    // The size leaves out the terminating zero of the array, which is no part of the document.
    ASSERT_TRUE(tree.LoadXmlBuffer(xml, sizeof xml - 1));
    const kx::core::CSettingsGroup& g = tree.GetChild("v");
    kx::test::CLogCapture log;

    // An empty value and an absent one both come back as 0 here; only the Read forms below tell
    // them apart.
    EXPECT_EQ(kx::core::GetSettingFloat(g, "empty"), 0);
    EXPECT_EQ(kx::core::GetSettingFloat(g, "quarter"), 0.25f);
    EXPECT_EQ(kx::core::GetSettingFloat(g, "big"), 1000);
    EXPECT_EQ(kx::core::GetSettingFloat(g, "absent"), 0);
    // Not a number: 0 with a warning, never an exception.
    EXPECT_EQ(kx::core::GetSettingFloat(g, "typo"), 0);
    EXPECT_TRUE(log.Contains("<v>: typo=\"0.5s\" is not a number: 0 is taken instead")) << log.Text();

    // 9 is a result none of these values can give, so it shows whether the output was written.
    float f = 9;
    kx::core::ReadSettingFloat(g, "absent", f);
    EXPECT_EQ(f, 9) << "absent values leave the output alone";
    kx::core::ReadSettingFloat(g, "typo", f);
    EXPECT_EQ(f, 0) << "a present but malformed value reads as 0";
    kx::core::ReadSettingFloat(g, "quarter", f);
    EXPECT_EQ(f, 0.25f);

    Vector<float> v(1, 1);
    kx::core::ReadSettingVector(g, "absent", v);
    EXPECT_EQ(v, Vector<float>(1, 1));
    kx::core::ReadSettingVector(g, "pos", v);
    EXPECT_EQ(v, Vector<float>(7, 8));
    EXPECT_EQ(kx::core::GetSettingVector(g, "absent"), Vector<float>());

    EXPECT_EQ(kx::core::GetSettingColor(g, "tint"), Color(255, 1, 2, 3));
    EXPECT_EQ(kx::core::GetSettingColor(g, "absent"), Color(0, 0, 0, 0));

    // Each value its reader cannot take as written is named once, with what is taken instead.
    EXPECT_EQ(kx::core::GetSettingColor(g, "red"), Color(255, 0, 0, 0));
    // Read a second time on purpose: the count below still expects one warning for "red".
    EXPECT_EQ(kx::core::GetSettingColor(g, "red"), Color(255, 0, 0, 0));
    EXPECT_EQ(kx::core::GetSettingVector(g, "size"), Vector<float>());
    float width = 300;
    // The group's own ReadValue differs from ReadSettingFloat: on a malformed number it returns
    // false and keeps the old value. That is why the warning names 300 and not 0.
    EXPECT_FALSE(g.ReadValue("wide", width));
    EXPECT_EQ(width, 300);
    // Starts as true so that the change shows. A malformed bool counts as read and gives false,
    // unlike a malformed number, which is refused.
    bool checked = true;
    EXPECT_TRUE(g.ReadValue("checked", checked));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(g.ReadValue("unchecked", checked));
    for (const char* line :
         {"[settings][2]: (buffer), line 2: <v>: red=\"#255 0 0\" is not a colour (\"#a r g b\" or a signed "
          "decimal 0xAARRGGBB): #255 0 0 0 is taken instead",
          "<v>: size=\"forty eight\" is not two numbers \"x y\": 0 0 is taken instead",
          "<v>: wide=\"wide\" is not a number: 300 is taken instead",
          "<v>: checked=\"yes\" is not true or false: false is taken instead"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    // A value that really says "false" gives the same result as "yes" but leaves no warning.
    EXPECT_EQ(log.Count("unchecked"), 0) << log.Text();

    // The file holds UTF-8 and the reader returns UTF-16, so the two non-ASCII letters check the
    // conversion.
    EXPECT_EQ(kx::core::GetSettingString(g, "caption"), u"Grüße");
    EXPECT_EQ(kx::core::GetSettingString(g, "absent"), u"");
    std::u16string s = u"keep";
    kx::core::ReadSettingString(g, "absent", s);
    EXPECT_EQ(s, u"keep");
    // A value that is present but empty does replace the output; only an absent one keeps it.
    kx::core::ReadSettingString(g, "empty", s);
    EXPECT_EQ(s, u"");
}

TEST(SettingReaders, AttributeWritersWriteWhatTheReadersRead)
{
    kx::misc::CXmlWriter writer(false);
    {
        // The inner block ends the element before the writer's text is taken.
        kx::misc::CXmlElement e(writer, "e");
        kx::misc::XmlWriteIntAttribute(e, "i", -42);
        // Whole floats are written without a decimal point, and 0.125 is exact in binary, so the
        // expected text needs no rounding.
        kx::misc::XmlWriteFloatAttribute(e, "whole", 3);
        kx::misc::XmlWriteFloatAttribute(e, "part", 0.125f);
        kx::misc::XmlWriteBoolAttribute(e, "yes", true);
        kx::misc::XmlWriteBoolAttribute(e, "no", false);
    }
    EXPECT_NE(writer.GetText().find(R"(i="-42" whole="3" part="0.125" yes="true" no="false")"), std::string::npos)
        << writer.GetText();
}

TEST(MatrixInvert, InverseUndoesTheTransformAndSingularGivesIdentity)
{
    using namespace kx::misc;
    // The uneven scale matters: for a rotation alone the transposed matrix is the inverse too, and
    // a wrong method could pass.
    const FloatMatrix m = MatrixScale(2, 4) * MatrixRotation(0.7f) * MatrixTranslation(5, -3);
    const FloatMatrix product = m * MatrixInvert(m);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product.m[i], MatrixIdentity().m[i], 1e-5) << i;
    // The point the shift moves the origin to must come back to the origin.
    const Vector<float> p = MatrixInvert(MatrixTranslation(5, -3)).TransformPoint({5, -3});
    EXPECT_NEAR(p.X, 0, 1e-6);
    EXPECT_NEAR(p.Y, 0, 1e-6);
    // A window scaled to nothing: no NaNs.
    EXPECT_EQ(MatrixInvert(MatrixScale(0, 0)), MatrixIdentity());
}

// Bounds given the wrong way round are swapped, so 50 between 10 and 0 gives 10. As the comparison
// is unsigned, a negative number ends at the upper bound and not at the lower one.
TEST(ClampValue, BoundsInEitherOrderComparedUnsigned)
{
    using kx::misc::ClampValue;
    EXPECT_EQ(ClampValue(5, 0, 10), 5u);
    EXPECT_EQ(ClampValue(50, 10, 0), 10u);
    EXPECT_EQ(ClampValue(uint32_t(-1), 0, 10), 10u) << "-1 is the largest unsigned value";
    EXPECT_EQ(ClampValue(1, 5, 10), 5u);
}

} // namespace
