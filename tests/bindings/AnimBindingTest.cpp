// kx.misc.anim driven by a script: a clip loaded from a test declaration plays, its objects are found, and
// the object classes answer from their own kind.

#include "anim/Clip.h"
#include "bindings/misc/MiscBinder.h"
#include "core/diag/MessageBox.h"
#include "script/lua/Lua.h"
#include "tests/anim/ClipFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs Lua chunks against kx.misc.anim and checks them from both sides: asserts inside the chunk,
// and the captured log outside it. SetUp loads one clip declaration, "scene", into the
// process-wide loader and binds the classes to a new state; the chunks then load that clip by its
// id. Chunks of one test share the state, so a global such as c, sign or o set by one is used by
// the next. Refusals and stale values show up as reports in the log, raised errors as a failed
// Run.
class AnimBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Some tests provoke reports on purpose, so message boxes stay off until TearDown.
        kx::diag::Supress(true);
        // The numbers here are read back by the tests: 200 x 100 as the view size, the last key of
        // "rider" at 1000 as its period, and 4754 as the text flags of "sign".
        kx::test::LoadClipsXml(R"(<Clip id="scene" w="200" h="100">
  <image id="rider" vis="true"><kp t="0" k="0" c="-1"/><kp t="1000" k="1" c="-1"/></image>
  <image id="still" vis="true"><kp t="0" c="-1"/></image>
  <text id="sign" tx="Open" tx_fl="4754" bnd="0 0 10 40" vis="true" c="-1" py="-5 -20 5 -20 5 20 -5 20"/>
</Clip>)");
        kx::bindings::BindMisc(lua);
    }
    void TearDown() override
    {
        // The loader is shared by the whole process, so the declarations are dropped here for the
        // next test to load its own. The Lua state is a member and goes only after this.
        kx::misc::anim::CClipsLoader::Instance().Release();
        kx::diag::Supress(false);
    }
    // Runs the chunk, which must succeed without a binding report (the host logs them on "lua" at level 3).
    void Expect(const char* code)
    {
        // Two checks are needed because a binding report doesn't always stop the chunk: Run can
        // succeed with a report in the log. Tests that provoke reports do so after their last
        // Expect.
        EXPECT_TRUE(lua.Run(code)) << code;
        EXPECT_FALSE(log.Contains("[lua][3]")) << code << ": " << log.Text();
    }

    // Members are destroyed from the last to the first: the Lua state goes while the log capture
    // and the folder still exist.
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
    kx::lua::CLua lua{"anim", false};
};

TEST_F(AnimBindingTest, ALoadedClipPlaysAndFindsItsObjects)
{
    // Stopping the clip also stops its objects, and a failed load leaves the clip without its old
    // ones: after "missing", even "rider" is nil. The clip must be loaded again before the copy is
    // made from it.
    Expect(R"(
        local A = kx.misc.anim
        c = A.CClip()
        assert(c.Load(kx.StringA88("scene"), true))
        local o = c.FindObject("rider")
        assert(o.GetId().c_str() == "rider" and o.GetType() == "image")
        assert(o.GetAnimationState() == A.CClipObject.AnimationStatePlaying)
        assert(o.GetPeriodTime() == 1000 and o.IsVisible())
        assert(c.FindObject("nobody") == nil)
        c.Stop()
        assert(c.FindObject("rider").GetAnimationState() == A.CClipObject.AnimationStateStopped)
        local size = c.GetViewSize()
        assert(size.X == 200 and size.Y == 100)
        assert(not c.Load(kx.StringA88("missing"), true) and c.FindObject("rider") == nil)
        c.Load(kx.StringA88("scene"))
        assert(c.FindObject("still") ~= nil)
        local copy = A.CClip(c)
        assert(copy.FindObject("rider").GetId().c_str() == "rider")
    )");
}

TEST_F(AnimBindingTest, ObjectsMadeByScriptsAndTheConstants)
{
    // With no path set, SnapToPath(true) has no effect. The sum flips + 1 holds because
    // FlipHorizontal is 1 and a new object doesn't have it raised. SetAnimationType(5) and
    // SetPath(nil) have no assert of their own: they only have to pass without an error or a
    // report.
    Expect(R"(
        local A = kx.misc.anim
        local img = A.CImageObject()
        assert(img.IsVisible() and img.GetAnimationState() == 2 and img.GetId().c_str() == "")
        assert(not img.IsSnapToPath() and img.GetPath() == nil)
        img.SnapToPath(true)
        assert(not img.IsSnapToPath())
        local flips = img.GetFlipFlags()
        img.AddFlipFlags(A.CClipObject.FlipHorizontal)
        assert(img.GetFlipFlags() == flips + 1)
        img.RemFlipFlags(A.CClipObject.FlipHorizontal)
        assert(img.GetFlipFlags() == flips)
        img.SetUserFlags(7)
        assert(img.GetUserFlags() == 7)
        img.SetAnimationDirection(A.CClipObject.AnimationDirectionBackward)
        assert(img.GetAnimationDirection() == 1)
        img.SetAnimationType(5)
        img.SetPath(nil)
        img.SetPos(kx.misc.FloatVector(3, 4))
        assert(img.GetPos().X == 3 and img.GetType() == "image")
        assert(A.CImageObject.GetClassType() == "image" and A.CClipViewObject.GetClassType() == "clip")
        assert(A.CClipViewObject().GetType() == "clip")
        assert(A.CClipObject.AnimationTypePingPong == 2 and A.CClip.FlipVertical == 2)
        A.CClip.ReloadClips()
        assert(A.CClipObject.LoadPathHelper ~= nil)
    )");
}

TEST_F(AnimBindingTest, TextObjectsAreReadInAClipAndDrivenWhenAScriptMakesThem)
{
    // c and sign are globals on purpose, as the chunks below go on using them. The narrow and the
    // wide text are not independent: SetText fills both, SetTextW empties the narrow one, and nil
    // empties both.
    Expect(R"(
        local A = kx.misc.anim
        c = A.CClip()
        assert(c.Load(kx.StringA88("scene"), true))
        sign = __cast(c.FindObject("sign"), A.CTextObject)
        assert(sign.GetType() == "text" and sign.GetText() == "Open" and sign.GetTextW() == "Open")
        assert(sign.GetTextFlags() == 4754 and sign.GetFontId().c_str() == "")
        assert(__cast(c.FindObject("rider"), A.CTextObject) == nil, "an image is no text")

        local made = A.CTextObject()
        made.SetText("Closed")
        assert(made.GetText() == "Closed" and made.GetTextW() == "Closed")
        made.SetTextW(std.wstring("wide"))
        assert(made.GetText() == "" and made.GetTextW() == "wide")
        made.SetText(nil)
        assert(made.GetText() == "" and made.GetTextW() == "")
        made.SetTextFlags(A.CTextObject.TextLeft + A.CTextObject.TextTop)
        assert(made.GetTextFlags() == 9)
        made.SetFontById(kx.StringA88("no such font"))
        assert(made.GetFontId().c_str() == "", "an unknown font leaves the object without one")
    )");

    // A clip hands its objects out read-only: changing one is refused with the binding's report.
    lua.Run("sign.SetText('Closed')");
    // Run's result is not looked at; the single report is what proves the refusal, and the next
    // chunk that the text stayed "Open".
    EXPECT_EQ(log.Count("[lua][3]: Can't match method to call 'kx.misc.anim.CTextObject.SetText const'"), 1)
        << log.Text();
    EXPECT_TRUE(lua.Run("assert(sign.GetText() == 'Open')"));
    // The object belongs to its clip: once the clip is cleared, the kept value reports and acts as nil.
    ASSERT_TRUE(lua.Run("c.Clear()"));
    // The call on the dead object gives nil without raising, so this chunk must still succeed.
    EXPECT_TRUE(lua.Run("assert(sign.GetText() == nil)"));
    EXPECT_EQ(log.Count("[lua][3]: kx.misc.anim.CTextObject: the engine object behind this value no longer exists"), 1)
        << log.Text();
}

TEST_F(AnimBindingTest, TypesWithoutAScriptClassFailWithTheReport)
{
    ASSERT_TRUE(lua.Run("o = kx.misc.anim.CImageObject()"));
    lua.Run("o.GetState()");
    EXPECT_EQ(log.Count("[lua][3]: CreateCustomLuaVariable<ByVal> can't find GenericClass"), 1) << log.Text();
}

TEST_F(AnimBindingTest, TheAbstractClipClassRaisesWhenCalled)
{
    Expect(R"(
        local ok, message = pcall(kx.misc.anim.CClipObject)
        assert(not ok and message == "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for " ..
                                     "kx.misc.anim.CClipObject!\n", tostring(message))
    )");
    // Uncaught, the raise ends the chunk where it was made and reaches the host's error report.
    EXPECT_FALSE(lua.Run("kx.misc.anim.CClipObject() reached = true"));
    // The same message that pcall caught above without a log entry is now logged once.
    EXPECT_EQ(log.Count("[lua][3]: GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for "
                        "kx.misc.anim.CClipObject!"),
              1)
        << log.Text();
    // The assignment stood after the constructor call in the same chunk, so nil shows that nothing
    // behind the raise ran.
    EXPECT_TRUE(lua.Run("assert(reached == nil)"));
}

} // namespace
