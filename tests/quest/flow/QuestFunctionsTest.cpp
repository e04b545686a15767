// The quest functions that fit and change effect clips, keep the editor's tree selection in step with the quest,
// and move the cursor to a design point; each also through its qe binding.
#include "tests/anim/ClipFixtures.h"
#include "tests/gui/GuiProbes.h"
#include "tests/gui/lua/LuaWindowFixture.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include "anim/Clip.h"
#include "anim/ImageObject.h"
#include "anim/TextObject.h"
#include "bindings/quest/QuestBinder.h"
#include "graphics/Renderer.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "quest/editor/EditorSelection.h"
#include "quest/editor/TreeNodeHandles.h"
#include "quest/objects/Area.h"
#include "quest/objects/ImageObject.h"
#include "quest/objects/SceneGroup.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/scripts/QuestFunctions.h"
#include "script/bind/CallLua.h"

#include <gtest/gtest.h>
#include <png.h>

namespace {

using kx::misc::Vector;
using kx::misc::anim::CClip;
using kx::misc::anim::CImageObject;
using kx::misc::anim::CTextObject;

// Writes the corners in tenths, so 17.5 reads as 175 and a whole shape compares as one string. The
// cast to int cuts toward zero, so a difference below a tenth may not show.
std::string Poly(const kx::misc::Poly<4>& p)
{
    std::string s;
    for (const auto& v : p.Points)
        s += "(" + std::to_string(int(v.X * 10)) + "," + std::to_string(int(v.Y * 10)) + ")";
    return s;
}

class ClipFunctions : public ::testing::Test {
protected:
    // The order goes from files to declarations to textures to clips. The texture manager is one
    // instance for the whole program, so it is emptied before this test's declarations go in. An
    // ASSERT that fails here skips the test's body, while TearDown still runs.
    void SetUp() override
    {
        const kx::test::Bytes rows(4 * 4 * 3, 0x80);
        kx::test::WriteFile("gfx/a.png", kx::test::WritePng({4, 4, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}}));
        kx::test::WriteFile("properties/resources.xml",
                            std::string_view("<?xml version=\"1.0\"?><r><surfaces><surface path=\"gfx/a.png\"/>"
                                             "</surfaces><image id=\"old\" path=\"gfx/a.png\"/>"
                                             "<image id=\"new\" path=\"gfx/a.png\"/></r>"));
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        kx::core::CTextureManager::Instance().Reset();
        kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);
        // Two images share an id; a text, an image and a nested clip share another.
        kx::test::LoadClipsXml(R"(<Clip id="fx" x="0" y="0" w="100" h="100">
          <image id="spark" i_id="old" vis="true"><kp t="0" py="-1 -1 1 -1 1 1 -1 1" c="-1"/>
            <kp t="500" py="-2 -2 2 -2 2 2 -2 2" c="-1"/></image>
          <image id="spark" i_id="old" vis="true"/>
          <text id="label" tx="old" vis="true"/>
          <image id="inner" i_id="old" vis="true"/>
          <clip id="inner" clip_id="leaf" vis="true"/>
        </Clip>
        <Clip id="leaf" x="0" y="0" w="10" h="10"><image id="l" vis="true"/></Clip>)");
        ASSERT_TRUE(clip.Load("fx"));
        // The tests reach the objects by index: 0 and 1 are the sparks, 2 the label, 3 the image
        // called inner and 4 the nested clip. Another count stops the test before a helper below
        // casts the wrong object.
        ASSERT_EQ(clip.GetObjects().size(), 5u);
    }
    void TearDown() override
    {
        kx::misc::anim::CClipsLoader::Instance().Release();
        kx::core::CTextureManager::Instance().Reset();
    }
    // The cast is unchecked, so the index must be that of an image: 0, 1 or 3 in this fixture.
    std::string ImageOf(size_t i) const
    {
        return std::string(static_cast<const CImageObject&>(*clip.GetObjects()[i]).GetImageId().view());
    }
    std::string TextOf(size_t i) const { return static_cast<const CTextObject&>(*clip.GetObjects()[i]).GetText(); }

    // Declared first, so the scratch folder is set up before the other members are built and goes
    // only after they are destroyed.
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::core::CTextureDeclarations declarations;
    CClip clip;
};

TEST_F(ClipFunctions, LookUpAndReplaceGoByTypeAndId)
{
    ASSERT_EQ(ImageOf(0), "old");
    CClip* nested = qe::FindChildClipById(clip, "inner");
    ASSERT_NE(nested, nullptr) << "the image of the same id comes first and is passed over";
    EXPECT_EQ(nested->GetClipId().view(), "leaf");
    EXPECT_EQ(qe::FindChildClipById(clip, "spark"), nullptr);
    EXPECT_EQ(qe::FindChildClipById(clip, "none"), nullptr);

    // The rows share one clip and run in order, so each lists the state left by the rows up to it:
    // images 0 and 1 turn "new" in the spark row and stay so in the rows after it.
    struct Case {
        const char* id;
        bool image;
        bool changed;
        const char* images[3]; // objects 0, 1 and 3
        const char* text;
    };
    const Case cases[] = {
        {"label", true, false, {"old", "old", "old"}, "old"}, // only a text has the id
        {"none", true, false, {"old", "old", "old"}, "old"},
        {"spark", true, true, {"new", "new", "old"}, "old"},   // every match
        {"inner", true, true, {"new", "new", "new"}, "old"},   // the nested clip is no image
        {"spark", false, false, {"new", "new", "new"}, "old"}, // only images have it
        {"label", false, true, {"new", "new", "new"}, "changed"},
    };
    for (const Case& c : cases) {
        const bool changed =
            c.image ? qe::ReplaceImageInClip(clip, c.id, "new") : qe::ReplaceTextInClip(clip, c.id, "changed");
        EXPECT_EQ(changed, c.changed) << c.id << " " << c.image;
        EXPECT_EQ(ImageOf(0), c.images[0]) << c.id;
        EXPECT_EQ(ImageOf(1), c.images[1]) << c.id;
        EXPECT_EQ(ImageOf(3), c.images[2]) << c.id;
        EXPECT_EQ(TextOf(2), c.text) << c.id;
    }

    // The table has left the three images at "new", so "old" in image 0 shows that the binding
    // changed the clip itself and not a copy. The chain of "and" stops at the first false, so true
    // means that all three calls answered as expected.
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    ASSERT_TRUE(
        lua.Run("function Edit(c) return qe.misc.ReplaceTextInClip(c, 'label', 'from lua') and "
                "qe.misc.ReplaceImageInClip(c, 'spark', 'old') and not qe.misc.ReplaceImageInClip(c, 'x', 'old') end"));
    EXPECT_TRUE(kxbind::CallLuaFunction<bool>(lua, "Edit", &clip));
    EXPECT_EQ(TextOf(2), "from lua");
    EXPECT_EQ(ImageOf(0), "old");
    ASSERT_TRUE(lua.Run("function Nested(c) return qe.misc.FindChildClipById(c, 'inner') ~= nil and "
                        "qe.misc.FindChildClipById(c, 'none') == nil end"));
    EXPECT_TRUE(kxbind::CallLuaFunction<bool>(lua, "Nested", &clip));
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(ClipFunctions, EffectClipsFitTheRectangleAnObjectCovers)
{
    qe::CArea area;
    // Each point goes in behind the last one, the first with a null anchor. Their bounds are x 10
    // to 30 and y 5 to 40, which makes the centre (20, 22.5) and the size 20 x 35.
    for (Vector<float> p : {Vector<float>(10, 20), Vector<float>(30, 5), Vector<float>(20, 40)})
        area.InsertPoint(new qe::CAreaPoint(p), area.EnumPoints() ? area.GetPoints().back().get() : nullptr);
    qe::InitLeaveAreaEffectS15(clip, area);
    EXPECT_EQ(clip.GetPos(), Vector<float>(20, 22.5f));
    // Half of 20 x 35 is 10 x 17.5, or 100 and 175 in tenths, measured from the clip's position
    // and not from the scene's origin.
    const std::string fitted = "(-100,-175)(100,-175)(100,175)(-100,175)";
    for (const auto& o : clip.GetObjects())
        EXPECT_EQ(Poly(o->GetPoly()), fitted) << o->GetId().view();
    // Object 0 has the two key points of the XML. Fitting rewrites the one at time 0, while the
    // one at 500 keeps its corners at 2 units, or 20 in tenths.
    const auto* spark = std::as_const(*clip.GetObjects()[0]).GetKeyPoints();
    EXPECT_EQ(Poly(spark[0].poly), fitted) << "the animation starts from the fitted rectangle";
    EXPECT_EQ(Poly(spark[1].poly), "(-20,-20)(20,-20)(20,20)(-20,20)") << "later key points stay";

    // A picture by its centre and size, moved by the offset.
    qe::CImageObject picture;
    picture.SetPos({50, 50});
    picture.SetSize({20, 10});
    // Centre (50, 50) plus (5, -5) is (55, 45), and half of 20 x 10 gives 10 and 5. The clip still
    // has the area's shape at this point, so a new fit has to replace the last one and not build
    // on it.
    qe::InitObjectEffectS14(clip, picture, {5, -5});
    EXPECT_EQ(clip.GetPos(), Vector<float>(55, 45));
    EXPECT_EQ(Poly(clip.GetObjects()[1]->GetPoly()), "(-100,-50)(100,-50)(100,50)(-100,50)");

    // A group by its first visible state.
    qe::CSceneGroupPtrT group(new qe::CSceneGroup());
    qe::CBaseSceneObject* last = nullptr;
    // The hidden state comes first and lies at the origin, so taking the first child whatever its
    // flags would put the clip at (0, 0) instead of (100, 200). The size 4 x 8 then gives halves
    // of 2 and 4.
    for (auto [id, pos, hidden] :
         {std::tuple{"closed", Vector<float>(0, 0), true}, std::tuple{"open", Vector<float>(100, 200), false}}) {
        qe::CImageObject* state = new qe::CImageObject();
        state->SetId(id);
        state->SetPos(pos);
        state->SetSize({4, 8});
        state->SetObjectFlags(hidden ? int(qe::CBaseSceneObject::ObjectFlagHidden) : 0);
        group->InsertChild(state, last);
        state->SetParentGroup(group.get());
        last = state;
    }
    qe::InitLeaveAreaEffectS15(clip, *group);
    EXPECT_EQ(clip.GetPos(), Vector<float>(100, 200));
    EXPECT_EQ(Poly(clip.GetObjects()[2]->GetPoly()), "(-20,-40)(20,-40)(20,40)(-20,40)");

    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    ASSERT_TRUE(lua.Run("function Fit(c, o) qe.misc.InitObjectEffectS14(c, o, kx.misc.FloatVector(1, 2)) end"));
    // The cast hands the area over as the base type. The (21, 24.5) expected below is the area's
    // centre (20, 22.5) plus the script's offset (1, 2).
    kxbind::CallLuaFunction<void>(lua, "Fit", &clip, static_cast<qe::CBaseSceneObject*>(&area));
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    EXPECT_EQ(clip.GetPos(), Vector<float>(21, 24.5f));
}

// The second argument sets the direction: false carries the flags of the tree's nodes into the
// quest objects, true carries the objects' selection into the tree. The steps build on the state
// the last one left, so they cannot be reordered freely.
TEST(EditorSelection, TreeAndQuestSelectionsFollowEachOther)
{
    using kx::gui::CTreeWidget;
    boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget());
    const kx::graphics::CImage icon;
    qe::CBaseSceneObjectPtrT a(new qe::CImageObject()), inner(new qe::CImageObject());
    qe::CSceneGroupPtrT group(new qe::CSceneGroup()), nestedGroup(new qe::CSceneGroup());
    CTreeWidget::CNode* na = tree->AddNode(icon, u"a", 0, qe::TreeNodeToInt(a.get()));
    ASSERT_NE(na, nullptr);
    // This node has the tree's group flag although its object is an image. The group-only sync
    // further down still passes it over, so the object's type decides and not this flag.
    na->RaiseFlag(CTreeWidget::FlagGroup);
    CTreeWidget::CNode* ng = tree->AddNode(icon, u"g", 0, qe::TreeNodeToInt(group.get()));
    CTreeWidget::CNode* ni = tree->AddNode(icon, u"inner", na, 0, qe::TreeNodeToInt(inner.get()));
    CTreeWidget::CNode* nn = tree->AddNode(icon, u"nested group", na, 0, qe::TreeNodeToInt(nestedGroup.get()));
    ASSERT_NE(tree->AddNode(icon, u"forged", 0, 987654), nullptr); // names no quest node: skipped
    ASSERT_TRUE(ng && ni && nn);
    CTreeWidget::CNode* root = &tree->GetRoot();
    const auto flags = [&] {
        std::string s;
        for (CTreeWidget::CNode* n : {na, ng, ni, nn})
            s += n->ReadFlag(CTreeWidget::FlagSelected) ? '1' : '0';
        return s;
    };
    const auto selected = [&] {
        std::string s;
        for (qe::CTreeNode* o :
             std::initializer_list<qe::CTreeNode*>{a.get(), group.get(), inner.get(), nestedGroup.get()})
            s += o->IsSelected() ? '1' : '0';
        return s;
    };

    ni->RaiseFlag(CTreeWidget::FlagSelected);
    ng->RaiseFlag(CTreeWidget::FlagSelected);
    nn->RaiseFlag(CTreeWidget::FlagSelected);
    qe::SincGroupSelection(root, false);
    EXPECT_EQ(selected(), "0100") << "direct children of group type only";
    qe::SincSelection(root, false);
    EXPECT_EQ(selected(), "0111") << "depth first through every level";

    // The objects now read 1001 and the tree still 0111. The group-only sync clears just the digit
    // of the top-level group, which gives 0011; the full one then copies all four.
    a->SetSelected(true);
    group->SetSelected(false);
    inner->SetSelected(false);
    qe::SincGroupSelection(root, true);
    EXPECT_EQ(flags(), "0011");
    qe::SincSelection(root, true);
    EXPECT_EQ(flags(), "1001");
    qe::SincSelection(nullptr, true);

    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    ASSERT_TRUE(lua.Run("function Sync(n) qe.SincSelection(n, false) end"));
    kxbind::CallLuaFunction<void>(lua, "Sync", root);
    EXPECT_EQ(selected(), "1001");
    ASSERT_TRUE(lua.Run("function SyncGroups(n) qe.SincGroupSelection(n, true) end"));
    group->SetSelected(true);
    kxbind::CallLuaFunction<void>(lua, "SyncGroups", root);
    EXPECT_EQ(flags(), "1101");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST(QuestCursor, ADesignPointMovesTheSystemCursorThroughTheActiveRectangle)
{
    using kx::graphics::CDirect3DDevice;
    // Set before the renderer opens its window, so that the device works on the recording API and
    // not on a real one.
    CDirect3DDevice::SetApiFactory([](uint32_t) { return new kx::test::CRecordingGraphicsApi; });
    {
        kx::graphics::CRenderer renderer;
        renderer.SetSourceResolution(1024, 768);
        ASSERT_TRUE(renderer.InitWindow(false, true, 1280, 960));
        EXPECT_EQ(qe::CursorClientPoint(renderer, 512, 384), Vector<int>(640, 480));
        renderer.SetKeepAspect(true);
        ASSERT_TRUE(renderer.InitWindow(false, true, 1280, 768)); // bars left and right
        // Keeping the aspect leaves the scale at 1 here. The spare 256 pixels of width split into
        // two bars of 128, and design x 0 lands at the inner edge of the left one.
        EXPECT_EQ(qe::CursorClientPoint(renderer, 0, 768), Vector<int>(128, 768));

        kx::test::CToolkitPlatform platform; // the window's client origin at (100, 50) on the screen
        kx::test::CRecordingLua lua{qe::LevelLuaName};
        kx::bindings::BindQuest(lua);
        ASSERT_TRUE(lua.Run("qe.ChangeCursorPos(512, 384)"));
        EXPECT_TRUE(platform.cursorSets.empty()) << "no renderer: the cursor stays";
        qe::SetScriptRenderer(&renderer);
        ASSERT_TRUE(lua.Run("qe.ChangeCursorPos(512, 384)"));
        qe::SetScriptRenderer(nullptr);
        ASSERT_EQ(platform.cursorSets.size(), 1u);
        // (512, 384) plus the left bar's 128 is (640, 384) in the window, and the client origin
        // (100, 50) brings it to (740, 434) on the screen.
        EXPECT_EQ(platform.cursorSets[0], Vector<int>(740, 434));
        EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();

        // A number an int holds but far outside the design (2^31 arrives as the lowest int) stops at the edges of
        // the drawing area (1280 x 960 here, 1.25 times the design) instead of overflowing on the way; numbers no int
        // holds (1e12, NaN, infinities) are refused with a report and move nothing.
        renderer.SetKeepAspect(false);
        ASSERT_TRUE(renderer.InitWindow(false, true, 1280, 960));
        qe::SetScriptRenderer(&renderer);
        ASSERT_TRUE(lua.Run("qe.ChangeCursorPos(2^31, 7) qe.ChangeCursorPos(7, -2^31)"));
        ASSERT_EQ(platform.cursorSets.size(), 3u);
        // The lowest int stops at the left edge, 0, plus 100; the 7 becomes 8.75, is cut to 8, and
        // 50 is added. The second call does the same with the axes swapped.
        EXPECT_EQ(platform.cursorSets[1], Vector<int>(100, 58));
        EXPECT_EQ(platform.cursorSets[2], Vector<int>(108, 50));
        for (const char* call : {"qe.ChangeCursorPos(1e12, 7)", "qe.ChangeCursorPos(7, -1e12)",
                                 "qe.ChangeCursorPos(0/0, 7)", "qe.ChangeCursorPos(7, 1/0)"}) {
            lua.reports.clear();
            lua.Run(call);
            EXPECT_EQ(platform.cursorSets.size(), 3u) << call;
            ASSERT_EQ(lua.reports.size(), 1u) << call;
            EXPECT_NE(lua.reports[0].find("cannot take the number"), std::string::npos) << lua.reports[0];
        }
        // The renderer is destroyed at the end of this block, so the scripts' pointer to it is
        // cleared first.
        qe::SetScriptRenderer(nullptr);
    }
    CDirect3DDevice::Instance().Release(false);
    // An empty factory takes the recording API away again, so that later tests in the same process
    // do not get it.
    CDirect3DDevice::SetApiFactory({});
}

} // namespace
