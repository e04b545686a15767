// Resource declarations: the group tree read from declaration documents, and the resource manager that loads
// a group's declarations by id.

#include "core/settings/ResourceDeclarations.h"
#include "core/settings/ResourceManager.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kx::core::CResourceDeclarations;
using kx::core::DeclarationGroup;
using kx::core::FontDeclaration;

// Puts the XML declaration in front, so each test body can be a bare element. With a null group
// the document's own root element fills the root; with a name, its contents go into the group of
// that name.
void Load(CResourceDeclarations& d, const std::string& body, const char* group = nullptr)
{
    const std::string xml = "<?xml version=\"1.0\"?>" + body;
    d.Load(xml.data(), xml.size(), group);
}

// Attribute names are matched loosely: ID and IMAGE are taken in upper case, i is taken for id and
// fi for file. Element names are not, so <fontx> is no font.
TEST(ResourceDeclarations, DocumentsBuildGroupsOfFontDeclarations)
{
    CResourceDeclarations d;
    Load(d,
         "<fonts id=\"root\"><group ID=\"menu\" flags=\"whatever\"><font i=\"big\" IMAGE=\"tex\" fi=\"fonts/big.xml\""
         " color=\"-16776961\" other=\"1\"/><group id=\"inner\"><font id=\"deep\"/></group></group>"
         "<font id=\"plain\"/><skip><font id=\"hidden\"/></skip><fontx id=\"no\"/></fonts>");
    EXPECT_EQ(d.GetRoot().name.view(), "root");
    ASSERT_EQ(d.groups.size(), 1u);
    const DeclarationGroup& menu = d.groups.front();
    EXPECT_EQ(menu.name.view(), "menu");
    ASSERT_EQ(menu.fonts.size(), 1u);
    const FontDeclaration& big = menu.fonts.front();
    EXPECT_EQ(big.id.view(), "big");
    EXPECT_EQ(big.image.view(), "tex");
    EXPECT_EQ(big.file, "fonts/big.xml");
    // -16776961 is 0xFF0000FF as a signed 32-bit number. The top byte is alpha and Color takes
    // alpha first, so this is opaque blue.
    EXPECT_EQ(big.color, kx::graphics::Color(255, 0, 0, 255));
    // Only "plain" counts here: the font inside <skip> is not lifted into the group around it.
    ASSERT_EQ(d.GetRoot().fonts.size(), 1u);
    const FontDeclaration& plain = d.GetRoot().fonts.front();
    // A font without a color attribute is opaque white, while a color text with no number in it
    // gives all zeros, as "abc" shows in the next test.
    EXPECT_EQ(plain.color, kx::graphics::Color(255, 255, 255, 255));
    EXPECT_TRUE(plain.image.empty());
    // "inner" lies inside "menu", so only a recursive search gets to it.
    EXPECT_EQ(d.FindGroup("inner", false), nullptr);
    ASSERT_NE(d.FindGroup("inner", true), nullptr);
    EXPECT_EQ(d.FindGroup("inner", true)->fonts.front().id.view(), "deep");
}

TEST(ResourceDeclarations, ColourValuesSaturateAndUnpackAsARGB)
{
    struct Case {
        const char* value;
        kx::graphics::Color color;
    };
    // 16711935 is 0x00FF00FF; leading spaces and a plus sign are passed over and the number ends
    // at the x. -99999999999 stops at the lowest signed value, 0x80000000, which leaves alpha 128.
    const Case cases[] = {
        {"-1", {255, 255, 255, 255}},         {"  +16711935x", {0, 255, 0, 255}},
        {"2147483648", {127, 255, 255, 255}}, // beyond the signed range: 0x7FFFFFFF
        {"-99999999999", {128, 0, 0, 0}},     {"abc", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps exactly one font in it, which the size check and
        // front() rely on.
        CResourceDeclarations d;
        Load(d, std::string("<f><font id=\"x\" color=\"") + c.value + "\"/></f>");
        ASSERT_EQ(d.fonts.size(), 1u);
        EXPECT_EQ(d.fonts.front().color, c.color) << c.value;
    }
}

// A second load under a name adds to the group already there, so "ui" ends with both "a" and "b".
TEST(ResourceDeclarations, NamedLoadsShareTheirGroupAndDuplicatesAreDropped)
{
    CResourceDeclarations d;
    Load(d, "<f id=\"ignored\"><font id=\"a\"/></f>", "ui");
    Load(d, "<f><font id=\"b\"/></f>", "ui");
    Load(d, "<f><font id=\"c\"/></f>", "UI"); // names compare exactly
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups.front().name.view(), "ui");
    EXPECT_EQ(d.groups.front().fonts.size(), 2u);
    EXPECT_EQ(d.groups.back().name.view(), "UI");
    // With a group name given, the id of the document's root element names nothing, neither the
    // group nor the root.
    EXPECT_TRUE(d.GetRoot().name.empty());

    kx::test::CLogCapture log;
    CResourceDeclarations dup;
    // Ids are compared across the groups of the document, so the font in "g" rules out the later
    // one outside it. Two fonts without an id collide in the same way, on the empty id.
    Load(dup, "<f><group id=\"g\"><font id=\"same\" file=\"first\"/></group><font id=\"same\" file=\"second\"/>"
              "<font/><font/></f>");
    EXPECT_EQ(log.Count("Resource declaration \"same\" already loaded."), 1);
    EXPECT_EQ(log.Count("Resource declaration \"\" already loaded."), 1);
    EXPECT_EQ(dup.groups.front().fonts.front().file, "first");
    EXPECT_EQ(dup.GetRoot().fonts.size(), 1u); // one declaration without id stays
}

// Loads declarations whose file says whether they load, counting the attempts.
class FileFlagManager : public kx::core::CResourceManager<std::string, FontDeclaration> {
public:
    // The resource is filled before the verdict, so only the return value tells a refused item
    // from a loaded one.
    bool LoadItem(const FontDeclaration& d, std::string& r) override
    {
        r = d.image.c_str();
        return d.file == "ok";
    }
    bool ReloadItem(const FontDeclaration& d, std::string& r, bool) override { return LoadItem(d, r); }
};

TEST(ResourceManager, GroupsLoadChildrenFirstAndCountEveryDeclaration)
{
    CResourceDeclarations d;
    Load(d, "<f><font id=\"x\" file=\"ok\" image=\"root\"/><group><font id=\"bad\" file=\"no\"/>"
            "<font id=\"x\" file=\"ok\" image=\"child\"/></group></f>");
    // The later "x" is a duplicate and never declared: use a second document for the replacement case.
    Load(d, "<f><font id=\"x\" file=\"ok\" image=\"second\"/></f>", "more");
    FileFlagManager manager;
    uint32_t counter = 0;
    manager.LoadGroup(d.GetRoot(), &counter);
    // The three are the root's "x", "bad" and the "x" of group "more".
    EXPECT_EQ(counter, 3u); // "bad" is counted though it did not load
    EXPECT_EQ(manager.GetItem("bad"), nullptr);
    ASSERT_NE(manager.GetItem("x"), nullptr);
    // Children load first, so the root's own "x" replaces the one of group "more".
    EXPECT_EQ(*manager.GetItem("x"), "root");
    EXPECT_STREQ(manager.GetItemId(manager.GetItem("x")), "x");
    EXPECT_EQ(manager.GetItem(nullptr), nullptr);
    EXPECT_EQ(manager.GetItem("unknown"), nullptr);

    // Whoever keeps a pointer to an item goes on using it after a reload, so the address has to
    // stay the same.
    const std::string* before = manager.GetItem("x");
    manager.ReloadGroup(d.GetRoot(), false, nullptr);
    EXPECT_EQ(manager.GetItem("x"), before); // filled again in place
}

} // namespace
