/*
 * Checks the settings tree that XML documents are read into: elements become groups, attributes
 * become sorted values, and lookups walk the groups by name, by attribute or by registered name.
 * Tests that load by path put a ContentFiles object in place first, since LoadXml gets its bytes
 * through the static content reader; others pass a buffer or a file on disk. Warnings are read
 * back from a CLogCapture, which has to exist before the call that logs. The last tests look at
 * how value texts are stored and shared.
 */
#include "core/settings/Settings.h"

#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

using kx::core::CSettings;
using kx::core::CSettingsGroup;
using kx::core::CSettingsRefCountedConstString;

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Serves content files from memory through the settings' content reader.
class ContentFiles {
public:
    // The reader is static and the lambda keeps this object's address. The object must therefore
    // stay where it is while it serves, and a second one would take over from the first.
    explicit ContentFiles(std::map<std::string, std::string> files) : m_files(std::move(files))
    {
        CSettings::SetContentReader([this](const std::string& path, std::string& bytes) {
            auto it = m_files.find(path);
            // False means there is no such file, which makes LoadXml fail for that path.
            if (it == m_files.end())
                return false;
            bytes = it->second;
            return true;
        });
    }
    // Without this the static reader would go on pointing at a destroyed object and the next load
    // would use it.
    ~ContentFiles() { CSettings::SetContentReader(nullptr); }

private:
    std::map<std::string, std::string> m_files;
};

// Lists the direct children in order as name:id with a space after each, for example "button:ok ".
// A child without an id shows only its name, as in "gui: ".
std::string Ids(const CSettingsGroup& group)
{
    std::string ids;
    for (const auto& child : group.GetChildren())
        ids += std::string(child->GetId().c_str()) + ":" + child->GetValue("id") + " ";
    return ids;
}

const std::string kGui = kDecl + R"(<gui>
  <!-- windows -->
  <window id="main" flags="a&amp;b">
    <button id="ok"><image id="deep"/></button>
    <named_object name="close_btn" ignored="x"><button id="close"/><label id="close_text"/></named_object>
    <label id="title"/>
    <named_object name="outer"><panel id="p"><named_object name="inner"><button id="inner_btn"/></named_object></panel></named_object>
  </window>
  <window id="loading"><label id="progress"/></window>
</gui>)";

TEST(SettingsTest, LoadsElementsAsGroupsAndAttributesAsValues)
{
    ContentFiles files({{"properties/gui.xml", kGui}, {"properties/constants.xml", kDecl + "<Constants/>"}});
    CSettings settings;
    ASSERT_TRUE(settings.LoadXml("properties/gui.xml"));
    ASSERT_TRUE(settings.LoadXml("properties/constants.xml"));
    // Each file's root element becomes one more child, in load order.
    EXPECT_EQ(Ids(settings), "gui: Constants: ");

    const CSettingsGroup& gui = settings.GetChild("gui");
    EXPECT_EQ(Ids(gui), "window:main window:loading ");
    // Of two windows the first in document order is returned, which is "main".
    const CSettingsGroup& main = gui.GetChild("window");
    EXPECT_EQ(main.GetValue("flags"), "a&b");
    // Named-object children join the enclosing group, registered under the named object's name.
    EXPECT_EQ(Ids(main), "button:ok button:close label:close_text label:title panel:p ");
    EXPECT_EQ(main.GetNamedChild("close_btn").GetValue("id"), "close");
    EXPECT_EQ(main.GetChildByAttribute("label", "id", "title").GetValue("id"), "title");
    EXPECT_EQ(main.EnumChildren("button"), 2);
    // An empty name counts the children of every name.
    EXPECT_EQ(main.EnumChildren(""), 5);
}

TEST(SettingsTest, LineOfIsTheLineItsStartTagWasReadAt)
{
    ContentFiles files({{"properties/gui.xml", kDecl + R"(<gui>
  <!-- <label id="commented"/> -->
  <window id="main"><label id="a"/>
    <named_object name="n"><label id="b"/></named_object>
    <labels/><label
       id="c"/>
  </window>
</gui>)"}});
    CSettings settings;
    ASSERT_TRUE(settings.LoadXml("properties/gui.xml"));
    const CSettingsGroup& main = settings.GetChild("gui").GetChild("window");
    const auto line = [&](const char* id) { return CSettings::LineOf(main.GetChildByAttribute("label", "id", id)); };
    EXPECT_EQ(CSettings::LineOf(main), 4);
    EXPECT_EQ(line("a"), 4);
    EXPECT_EQ(line("b"), 5);
    EXPECT_EQ(line("c"), 6);
    CSettingsGroup unread;
    EXPECT_EQ(CSettings::LineOf(unread), 0);
}

TEST(SettingsTest, LookupsRecursiveByAttributeNamedAndSiblings)
{
    ContentFiles files({{"gui.xml", kGui}});
    CSettings settings;
    ASSERT_TRUE(settings.LoadXml("gui.xml"));
    const CSettingsGroup& gui = settings.GetChild("gui");
    const CSettingsGroup& main = gui.GetChild("window");

    // The Ref forms return a pointer, null when nothing is found, so a miss and a hit fit into one
    // table.
    struct Case {
        const char* what;
        const CSettingsGroup* found;
        const char* id;
    };
    // Depth first gives "ok", the first button of the first window. "inner" is found from main
    // because the panel registered as "outer" has it registered in turn.
    const Case cases[] = {
        {"direct child only", gui.GetChildRef("button"), nullptr},
        {"depth first", gui.GetChildRef("button", true), "ok"},
        {"deep", gui.GetChildRef("image", true), "deep"},
        {"by attribute", gui.GetChildByAttributeRef("label", "id", "progress", true), "progress"},
        {"by attribute, exact value", gui.GetChildByAttributeRef("label", "id", "Progress", true), nullptr},
        {"named, not recursive", gui.GetNamedChildRef("close_btn"), nullptr},
        // Recursion follows registered children only: the window is a plain child of gui.
        {"named, recursive from above", gui.GetNamedChildRef("close_btn", true), nullptr},
        {"named, recursive", main.GetNamedChildRef("inner", true), "inner_btn"},
        {"named, first registration wins", main.GetNamedChildRef("close_btn"), "close"},
        {"missing", gui.GetChildRef("nothing", true), nullptr},
    };
    for (const Case& c : cases) {
        // A miss becomes "(none)", which differs from a group found without an id, whose text
        // would be empty.
        const std::string id = c.found ? c.found->GetValue("id") : "(none)";
        EXPECT_EQ(id, c.id ? c.id : "(none)") << c.what;
    }

    // Non-Ref forms give the shared empty group.
    const CSettingsGroup& missing = gui.GetChild("nothing");
    // The address is compared, not the contents: every miss gives the one shared group, so lookups
    // can be chained without a null test.
    EXPECT_EQ(&missing, &CSettingsGroup::Empty());
    EXPECT_EQ(missing.GetValue("anything"), "");

    const CSettingsGroup& first = gui.GetFirstChild();
    EXPECT_EQ(first.GetNextSibling().GetValue("id"), "loading");
    EXPECT_EQ(&first.GetNextSibling().GetNextSibling(), &CSettingsGroup::Empty());
    // A top group has no siblings, nor has a group with an empty name.
    EXPECT_EQ(gui.GetNextSiblingRef(), nullptr);
    CSettingsGroup parent;
    // "next" is added after the unnamed group, so there is a child to find and the null below
    // comes from the empty name alone.
    CSettingsGroup::Ptr unnamed(new CSettingsGroup()), next(new CSettingsGroup(kx::misc::InternedString("n")));
    parent.AddChild(unnamed);
    parent.AddChild(next);
    EXPECT_EQ(unnamed->GetNextSiblingRef(), nullptr);
}

TEST(SettingsTest, ValuesAreSortedAndTyped)
{
    CSettings settings;
    const std::string doc =
        kDecl + R"(<e z="3" a="1" m="" flag="true" no="True" f="2.5" bad="12px" dup="first" dup="second"/>)";
    ASSERT_TRUE(settings.LoadXmlBuffer(doc.data(), doc.size()));
    const CSettingsGroup& e = settings.GetChild("e");
    std::string names;
    // Both values named "dup" are kept and counted; only a lookup by name settles on one of them.
    for (int i = 0; i < e.EnumAttributes(); ++i)
        names += std::string(e.GetAttribute(i).c_str()) + " ";
    EXPECT_EQ(names, "a bad dup dup f flag m no z ");
    // One past the last index gives an empty name rather than a failure.
    EXPECT_TRUE(e.GetAttribute(e.EnumAttributes()).empty());
    // Of two values with one name the first read stays the one found.
    EXPECT_EQ(e.GetValue("dup"), "first");

    EXPECT_TRUE(e.GetBoolValue("flag"));
    // Only the exact text "true" is true, so "True" reads as false.
    EXPECT_FALSE(e.GetBoolValue("no"));
    EXPECT_EQ(e.GetIntValue("z"), 3);
    EXPECT_EQ(e.GetIntValue("m"), 0);
    EXPECT_FLOAT_EQ(e.GetFloatValue("f"), 2.5f);

    kx::test::CLogCapture log;
    // Not a number: absent, with a warning, instead of an exception.
    int n = 7;
    EXPECT_FALSE(e.ReadValue("bad", n));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(e.GetIntValue("bad"), 0);
    // The warning names 7 because that is what n held when ReadValue was called; GetIntValue has
    // no old value to keep and returns 0.
    EXPECT_TRUE(log.Contains("[settings][2]: (buffer), line 2: <e>: bad=\"12px\" is not a number: 7 is taken instead"))
        << log.Text();
    EXPECT_FALSE(e.ReadValue("missing", n));
    // An empty value is present, so it counts as read and sets 0, while a missing one returns
    // false and leaves n alone.
    EXPECT_TRUE(e.ReadValue("m", n));
    EXPECT_EQ(n, 0);
    bool b = false;
    EXPECT_TRUE(e.ReadValue("flag", b));
    EXPECT_TRUE(b);
    CSettingsGroup::Name fixed("keep");
    // Unlike ReadValue, GetStringValue clears its output when the value is missing.
    e.GetStringValue("missing", fixed);
    EXPECT_TRUE(fixed.empty());
}

TEST(SettingsTest, ValuesReadFromAFileKeepTheOrderAddValueGivesThem)
{
    // Many names in scrambled order, a few of them twice: the loader sorts once after the start tag, and the result
    // must be what adding them one by one gives (sorted by name, the first of a name found). A document cut inside
    // the start tag keeps the values read before the cut, sorted too.
    std::vector<std::pair<std::string, std::string>> values;
    // 1237 and 2500 have no common factor, so the first 2500 rounds give each name once in
    // scrambled order. The last 500 repeat the names of rounds 0 to 499 with other numbers: round
    // 2500 writes v0 again, as "2500".
    for (int i = 0; i < 3000; ++i)
        values.emplace_back("v" + std::to_string((i * 1237) % 2500), std::to_string(i));
    std::string doc = kDecl + "<vars ";
    for (const auto& [name, value] : values)
        doc += name + "=\"" + value + "\" ";
    doc += "/>";
    // The cut falls on the space before the value with index 1800, named v1600, so exactly 1800
    // values are left. The space and the equals sign in the search text keep it from matching part
    // of a longer name.
    const size_t cut = doc.find(" v" + values[1800].first.substr(1) + "=");
    for (const size_t size : {doc.size(), cut}) {
        CSettings settings;
        ASSERT_TRUE(settings.LoadXmlBuffer(doc.data(), size));
        const CSettingsGroup& read = settings.GetChild("vars");
        CSettingsGroup added;
        // The group to compare with gets only the values that stand before the cut, in document
        // order.
        for (size_t i = 0; i < (size == cut ? 1800 : values.size()); ++i)
            added.AddValue(values[i].first.c_str(), values[i].second.c_str());
        // The counts have to agree first, since the loop below uses one index for both groups.
        ASSERT_EQ(read.EnumAttributes(), added.EnumAttributes());
        for (int i = 0; i < added.EnumAttributes(); ++i) {
            ASSERT_EQ(read.GetAttributeName(i), added.GetAttributeName(i)) << i;
            ASSERT_EQ(read.GetValueAt(i), added.GetValueAt(i)) << i;
        }
        // Both are written again after the 2500th value (the names repeat from there): the first stays.
        EXPECT_EQ(read.GetValue("v0"), "0");
        EXPECT_EQ(read.GetValue("v1237"), "1");
    }
}

TEST(SettingsTest, CharacterReferencesInGuiAttributesReadAsTheirCharacters)
{
    struct Case {
        const char* written;
        std::string read;
        const char* log; // the line's end when kept as written
    };
    // References become UTF-8 bytes. 0x110000 is one past the last Unicode code point, and 55296
    // is 0xD800, a surrogate, so neither names a character. The third expected text is split in
    // two because the letter A after \xBA would be read as another hexadecimal digit.
    const Case cases[] = {
        {"&#65;&#48;", "A0", nullptr},
        {"caf&#233;", "caf\xC3\xA9", nullptr},
        {"&#x263A;&#x41;&#x1F600;",
         "\xE2\x98\xBA"
         "A\xF0\x9F\x98\x80",
         nullptr},
        {"line&#10;two&#9;tab", "line\ntwo\ttab", nullptr},
        {"&#x110000;", "&#x110000;", "\"&#x110000;\" names no character; kept as written"},
        {"&#55296;", "&#55296;", "\"&#55296;\" names no character; kept as written"},
        {"&#233", "&#233", "\"&#233\" is not closed; kept as written"},
    };
    std::string gui = kDecl + "<GUI>\n<window id=\"w\">\n";
    // One label to a line ties the index of a case to the line number in its message.
    for (size_t i = 0; i < std::size(cases); ++i)
        gui += "<label id=\"l" + std::to_string(i) + "\" text=\"" + cases[i].written + "\"/>\n";
    ContentFiles files({{"properties/gui.xml", gui + "</window>\n</GUI>\n"}});
    kx::test::CLogCapture log;
    CSettings settings;
    ASSERT_TRUE(settings.LoadXml("properties/gui.xml"));
    const CSettingsGroup& window = settings.GetChild("GUI").GetChild("window");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string id = "l" + std::to_string(i);
        // The references that cannot be read do not fail the load; their text stays in the value
        // as written.
        EXPECT_EQ(window.GetChildByAttribute("label", "id", id).GetValue("text"), cases[i].read) << cases[i].written;
        // Line 4 holds the first label; the value starts after <label id="lN" text=".
        const std::string where =
            "ParseXml: properties/gui.xml:" + std::to_string(i + 4) + ":22: the character reference ";
        if (cases[i].log) {
            EXPECT_EQ(log.Count(where + cases[i].log), 1) << cases[i].written << "\n" << log.Text();
        }
    }
    // Three in all, so the references that were read left no message.
    EXPECT_EQ(log.Count("character reference"), 3) << log.Text();
}

// Each read by a prepared key is compared with the same read by plain name, over values that are
// numeric, malformed, doubled, out of range or missing.
TEST(SettingsTest, ReadsByKeyAgreeWithReadsByName)
{
    CSettings settings;
    const std::string doc = kDecl + R"(<e n="12" zeros="0012" nine="123456789" ten="4294967296" neg="-3" sp=" 7 " )"
                                    R"(real="2.5" big="1e39" empty="" word="true" bad="12px" dup="1" dup="2"/>)";
    ASSERT_TRUE(settings.LoadXmlBuffer(doc.data(), doc.size()));
    // A copy changed after loading is checked too, so that replaced values are found by key as
    // well as those from the parser.
    CSettingsGroup copy;
    settings.GetChild("e").CopyTo(copy);
    copy.ReplaceValue(kx::misc::InternedString("word"), "false");
    copy.ReplaceValue(kx::misc::InternedString("added"), "5");

    kx::test::CLogCapture log;
    // The cast gives both list entries one pointer type; without it the type of the list could not
    // be deduced.
    for (const CSettingsGroup* group : {&settings.GetChild("e"), static_cast<const CSettingsGroup*>(&copy)}) {
        for (const char* name : {"n", "zeros", "nine", "ten", "neg", "sp", "real", "big", "empty", "word", "bad", "dup",
                                 "added", "missing"}) {
            SCOPED_TRACE(name);
            const kx::core::CSettingsKey key(name);
            EXPECT_EQ(group->IsValue(key), group->IsValue(name));
            // A set holding the key never rules out a value the group has.
            const kx::core::CSettingsKey other("missing");
            // The set is a filter that may err one way only: it may say yes for a value that is
            // not there, but a no for one that is there would make a caller skip it.
            if (group->IsValue(name)) {
                EXPECT_TRUE(group->MayHaveAny(kx::core::CSettingsKeySet{other, key}));
            }
            EXPECT_FALSE(CSettingsGroup::Empty().MayHaveAny(kx::core::CSettingsKeySet{other, key}));
            // Addresses are compared, so a miss by key must give the very string that a miss by
            // name gives.
            EXPECT_EQ(&group->GetValue(key), &group->GetValue(name));
            EXPECT_EQ(group->GetBoolValue(key), group->GetBoolValue(name));
            // Each pair starts with equal numbers, so a read that fails and leaves its output
            // alone still compares equal.
            int i1 = -9, i2 = -9;
            unsigned u1 = 9, u2 = 9;
            float f1 = -9, f2 = -9;
            bool b1 = false, b2 = false;
            EXPECT_EQ(group->ReadValue(key, i1), group->ReadValue(name, i2));
            EXPECT_EQ(group->ReadValue(key, u1), group->ReadValue(name, u2));
            EXPECT_EQ(group->ReadValue(key, f1), group->ReadValue(name, f2));
            EXPECT_EQ(group->ReadValue(key, b1), group->ReadValue(name, b2));
            EXPECT_EQ(i1, i2);
            EXPECT_EQ(u1, u2);
            EXPECT_EQ(f1, f2);
            EXPECT_EQ(b1, b2);
        }
    }
    // The figures the readers give, and the warning a key read leaves as a name read does.
    const CSettingsGroup& e = settings.GetChild("e");
    int n = 0;
    EXPECT_TRUE(e.ReadValue(kx::core::CSettingsKey("zeros"), n));
    // Leading zeros do not make the number octal: "0012" is 12, not 10.
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(e.ReadValue(kx::core::CSettingsKey("nine"), n));
    EXPECT_EQ(n, 123456789);
    // 4294967296 is 2 to the power of 32. It is refused rather than wrapped to 0, and n keeps the
    // number from the read before.
    EXPECT_FALSE(e.ReadValue(kx::core::CSettingsKey("ten"), n)) << "beyond an int";
    EXPECT_EQ(n, 123456789);
    EXPECT_EQ(e.GetValue(kx::core::CSettingsKey("dup")), "1");
    EXPECT_EQ(copy.GetValue(kx::core::CSettingsKey("word")), "false");
    EXPECT_TRUE(log.Contains("<e>: bad=\"12px\" is not a number")) << log.Text();
}

TEST(SettingsTest, CopyToDuplicatesNamesValuesAndRegistrations)
{
    ContentFiles files({{"gui.xml", kGui}});
    CSettings settings;
    ASSERT_TRUE(settings.LoadXml("gui.xml"));
    const CSettingsGroup& window = settings.GetChild("gui").GetChild("window");

    CSettingsGroup copy;
    CSettingsGroup::Ptr existing(new CSettingsGroup(kx::misc::InternedString("existing")));
    // A child that is there before the copy shows that CopyTo adds to the children instead of
    // replacing them, while the name and values come from the source.
    copy.AddChild(existing);
    window.CopyTo(copy);
    EXPECT_STREQ(copy.GetId().c_str(), "window");
    EXPECT_EQ(copy.GetValue("flags"), "a&b");
    // Children already there stay first; copies are new groups.
    EXPECT_EQ(Ids(copy), "existing: button:ok button:close label:close_text label:title panel:p ");
    // Different addresses: a change to the copy's button does not reach the window it was copied
    // from.
    EXPECT_NE(copy.GetChildRef("button"), window.GetChildRef("button"));
    EXPECT_EQ(copy.GetChild("button").GetChild("image").GetValue("id"), "deep");
    EXPECT_EQ(copy.GetNamedChild("close_btn").GetValue("id"), "close");
    // The registration inside the copied panel has to be made again as well, or the recursive
    // search would stop at "outer".
    EXPECT_EQ(copy.GetNamedChild("inner", true).GetValue("id"), "inner_btn");
    // Copied children point to the new group as their parent, not to the window they came from.
    EXPECT_EQ(copy.GetChild("label").GetParent(), &copy);

    // Removing a child drops its registration and its parent link.
    CSettingsGroup* close = copy.GetNamedChildRef("close_btn");
    ASSERT_NE(close, nullptr);
    copy.RemoveChild(close);
    // Two children were registered as "close_btn". With the button gone, the name leads to the
    // second, the label "close_text".
    EXPECT_EQ(copy.GetNamedChildRef("close_btn"), copy.GetChildRef("label"));
    EXPECT_EQ(copy.EnumChildren("button"), 1);
}

TEST(SettingsTest, FailedLoadsLogAndLeaveTheTreeAsItWas)
{
    // The two failures differ: "missing.xml" is unknown to the reader, "nodecl.xml" is served but
    // has no XML declaration.
    ContentFiles files({{"nodecl.xml", "<gui><a/></gui>"}, {"good.xml", kDecl + "<good/>"}});
    kx::test::CLogCapture log;
    CSettings settings;
    ASSERT_TRUE(settings.LoadXml("good.xml"));
    for (const char* path : {"missing.xml", "nodecl.xml"}) {
        EXPECT_FALSE(settings.LoadXml(path)) << path;
        EXPECT_TRUE(log.Contains(std::string("[core][3]: CSettings::LoadXml failed on file ") + path)) << path;
    }
    // The group loaded before the failures is still the only child, so nothing of "nodecl.xml" was
    // added.
    EXPECT_EQ(Ids(settings), "good: ");
    EXPECT_TRUE(log.Contains("[core][0]: CSettings::LoadXml loading good.xml"));
}

TEST(SettingsTest, PropertyFilesOverTheLimitAreRefusedWithAMessage)
{
    // A well-formed document one byte over the limit.
    const auto document = [](size_t size) {
        // The filling stops 3 characters short of the size, leaving room for the end of the
        // comment, so the text is exactly as long as asked. A size below the fixed parts would
        // make the unsigned subtraction wrap.
        std::string text = kDecl + "<gui><a/><!--";
        text.append(size - text.size() - 3, 'x');
        return text + "-->";
    };
    ContentFiles files({{"huge.xml", document(CSettings::MaxPropertyFileBytes + 1)}, {"small.xml", document(4096)}});
    kx::test::CLogCapture log;
    CSettings settings;
    EXPECT_FALSE(settings.LoadXml("huge.xml"));
    EXPECT_EQ(Ids(settings), "");
    // 64 * 1024 * 1024 is 67108864, so this document is one byte too long.
    EXPECT_EQ(log.Count("'huge.xml' is 67108865 bytes, over the 64 MB a property file may have"), 1) << log.Text();
    // A refusal does not spoil the object: the same settings take the next file.
    EXPECT_TRUE(settings.LoadXml("small.xml"));
    EXPECT_EQ(Ids(settings), "gui: ");
}

TEST(SettingsTest, AFileCutShortKeepsTheGroupsReadBeforeTheCut)
{
    // "<window id" is 10 characters, so the file ends right after the attribute's name, before its
    // equals sign and value.
    const size_t cut = kGui.find("<window id=\"loading\"") + 10;
    ContentFiles files({{"cut.xml", kGui.substr(0, cut)}});
    kx::test::CLogCapture log;
    CSettings settings;
    // A file cut short counts as loaded, with a warning, unlike one that cannot be read at all.
    EXPECT_TRUE(settings.LoadXml("cut.xml"));
    CSettings whole;
    ASSERT_TRUE(whole.LoadXmlBuffer(kGui.data(), kGui.size()));
    const auto& windows = settings.GetChild("gui").GetChildren();
    // Stops the test if a window is missing, since both are used by index below.
    ASSERT_EQ(windows.size(), 2u);
    // The first window is whole; the second was cut inside its start tag, before its "id" was read.
    EXPECT_EQ(windows[0]->GetChildren().size(),
              whole.GetChild("gui").GetChildByAttribute("window", "id", "main").GetChildren().size());
    EXPECT_FALSE(windows[1]->IsValue("id"));
    // Where: the attribute whose value the cut took away.
    EXPECT_EQ(log.Count("[core][2]: CSettings::LoadXml: file cut.xml ends early (an attribute without a value at line "
                        "10, column 11), keeping what it holds"),
              1)
        << log.Text();
}

// No content reader is set here: LoadXmlDirect takes a path and opens the file itself.
TEST(SettingsTest, LoadXmlDirectReadsFromDisk)
{
    const kx::test::CScratchFolder folder{kx::test::CScratchFolder::Stay, "kx_settings"};
    const auto path = folder / "options.xml";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << kDecl << "<options music=\"0.5\"/>";
    CSettings settings;
    EXPECT_TRUE(settings.LoadXmlDirect(path.u16string()));
    EXPECT_FLOAT_EQ(settings.GetChild("options").GetFloatValue("music"), 0.5f);
    std::filesystem::remove(path);
    EXPECT_FALSE(settings.LoadXmlDirect(path.u16string()));
}

TEST(SettingsTest, ShortTextsAreHeldInTheValueAndLongOnesSharedThroughThePool)
{
    // Fifteen characters is the longest text held in the value itself; with one more, as in "d",
    // it goes to the pool.
    const std::string fifteen(15, 'a'), longText = "a-long-shared-path/" + std::string(40, 'b');
    CSettingsGroup first, second;
    // Added against the sorted order, with in-place and pooled texts mixed and more values than a group holds in
    // itself: every insertion moves texts of the other kind over each other.
    const std::pair<const char*, std::string> values[] = {{"z", longText}, {"y", "1"},          {"m", fifteen},
                                                          {"c", longText}, {"b", ""},           {"a", longText + "x"},
                                                          {"k", "short"},  {"d", fifteen + "c"}};
    // Both groups get the same values, so shared and separate storage can be told apart by
    // address.
    for (const auto& [name, text] : values) {
        first.AddValue(name, text.c_str());
        second.AddValue(name, text.c_str());
    }
    for (const auto& [name, text] : values)
        EXPECT_EQ(first.GetValue(name), text) << name;
    EXPECT_EQ(std::string(first.GetAttribute(0).c_str()), "a");
    // A text of 16 characters or more is one pool entry, whichever group holds it; a short one is each value's own.
    EXPECT_EQ(&first.GetValue("z"), &second.GetValue("c"));
    EXPECT_EQ(&first.GetValue("d"), &second.GetValue("d"));
    // Equal texts at different addresses: fifteen characters are stored once for each value.
    EXPECT_NE(&first.GetValue("m"), &second.GetValue("m"));

    CSettingsGroup copy;
    // Copied before the replacements below, which must not show in the copy.
    first.CopyTo(copy);
    // The two replacements go opposite ways: "z" changes from a pooled text to one held in place,
    // "k" from in place to pooled.
    first.ReplaceValue(kx::misc::InternedString("z"), "now-short");
    first.ReplaceValue(kx::misc::InternedString("k"), longText);
    EXPECT_EQ(first.GetValue("z"), "now-short");
    // The new text of "k" was in the pool already, through the second group, and that entry is
    // used again.
    EXPECT_EQ(&first.GetValue("k"), &second.GetValue("z"));
    for (const auto& [name, text] : values)
        EXPECT_EQ(copy.GetValue(name), text) << name;
    int number = 0;
    EXPECT_TRUE(copy.ReadValue("y", number));
    EXPECT_EQ(number, 1);
}

TEST(SettingsTest, ConstantStringPoolSharesTextsAndCollectsUnreferencedOnes)
{
    kx::test::CLogCapture log;
    const CSettingsRefCountedConstString empty; // the empty text's entry exists before counting
    // The pool is static and may hold texts from earlier tests, so the test counts from what is
    // there now.
    const uint32_t baseTotal = CSettingsRefCountedConstString::TotalBytes();
    {
        CSettingsRefCountedConstString a("pool-test-text");
        CSettingsRefCountedConstString b("pool-test-text");
        EXPECT_EQ(&a.str(), &b.str());
        // "pool-test-text" has 14 characters and its terminating zero makes 15, counted once
        // though two objects hold it.
        EXPECT_EQ(CSettingsRefCountedConstString::TotalBytes(), baseTotal + 15);
        CSettingsRefCountedConstString c;
        c = a;
        EXPECT_EQ(c.str(), "pool-test-text");
    }
    // Unreferenced but kept: the pool is far below 4096 bytes.
    EXPECT_EQ(CSettingsRefCountedConstString::TotalBytes(), baseTotal + 15);
    EXPECT_FALSE(log.Contains("strings gc start"));

    {
        // Grow the pool above 4096 bytes of referenced texts, then release them all.
        std::vector<CSettingsRefCountedConstString> held;
        // The texts have 14 to 16 characters. With a terminating zero each, the 300 of them add up
        // to 4990 bytes, enough to pass 4096 whatever the pool held before.
        for (int i = 0; i < 300; ++i)
            held.emplace_back("value-number-" + std::to_string(i));
        EXPECT_GT(CSettingsRefCountedConstString::TotalBytes(), 4096u);
        // Growing past the limit does not start a collection while the texts are still referenced;
        // releasing them does.
        EXPECT_FALSE(log.Contains("strings gc start"));
    }
    EXPECT_TRUE(log.Contains("[core][0]: CSettingsRefCountedConstString strings gc start. bytes: "));
    EXPECT_TRUE(log.Contains("[core][0]: CSettingsRefCountedConstString strings gc end. bytes: "));
    // The collection has to bring the pool back to the limit, not to the size it had at the start.
    EXPECT_LE(CSettingsRefCountedConstString::TotalBytes(), 4096u);
}

} // namespace
