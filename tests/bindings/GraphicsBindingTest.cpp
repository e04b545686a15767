// The video classes as scripts see them in kx.graphics: made, loaded, driven and drawn from Lua.

#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/misc/MiscBinder.h"
#include "core/diag/MessageBox.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/VideoFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"
#include "tools/videogen/TheoraWriter.h"

#include <gtest/gtest.h>

namespace {

// Drives the video classes from Lua on a small generated clip. SetUp writes the clip file, creates
// the video environment and binds kx.graphics to a new state. Scripts hand their answers back
// through the global "result", while drawing goes the other way: C++ calls a Lua function with the
// environment's renderer and looks at the draws its device recorded.
class GraphicsBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::diag::Supress(true);
        kx::videogen::VideoShape shape;
        shape.width = 32;
        shape.frames = 5;
        // Five frames with the flat values 50 to 54. Scripts see this clip as 32x16 with a
        // duration of 200, so 40 for each frame.
        kx::test::VideoEnvironment::Write("clip.ogv",
                                          kx::videogen::EncodeFlat(shape, [](int f) { return uint8_t(50 + f); }));
        env = std::make_unique<kx::test::VideoEnvironment>();
        lua = std::make_unique<kx::lua::CLua>("bindings", false);
        kx::bindings::BindGraphics(*lua);
    }
    void TearDown() override
    {
        // The state goes first, since closing it frees the videos scripts still hold, and the
        // environment has to be there for that.
        lua.reset();
        env.reset();
        kx::diag::Supress(false);
    }
    // The value the script left in the global "result".
    std::string Result(const std::string& code)
    {
        EXPECT_TRUE(lua->Run(code)) << code;
        lua_State* L = lua->GetLuaState();
        lua_getglobal(L, "result");
        // The text is copied before the pop, after which Lua may free its own string. A value that
        // is neither string nor number reads as "nil".
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return text;
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    std::unique_ptr<kx::test::VideoEnvironment> env;
    std::unique_ptr<kx::lua::CLua> lua;
};

TEST_F(GraphicsBindingTest, OpaqueVideoIsDrivenFromAScript)
{
    EXPECT_EQ(Result("v = kx.graphics.COpaqueVideo()\n"
                     "result = tostring(v.LoadFromFile('clip.ogv')) .. ' ' .. v.GetWidth() .. 'x' .. v.GetHeight() .."
                     " ' ' .. v.GetDuration()"),
              "true 32x16 200");
    // v is a global left by the chunk above. The time is exactly 120 because no Update follows
    // MoveToTime.
    EXPECT_EQ(Result("v.Pause() v.Update() v.Resume() v.MoveToTime(120) v.CycleAfterEnd(true)\n"
                     "result = v.GetTime() .. ' ' .. tostring(v.AttachSound('none'))"),
              "120 false");
    // Drawing takes the renderer the engine hands over.
    env->Device().ClearRecords();
    ASSERT_TRUE(lua->Run("function Paint(r) v.Draw(r, 10, 10) v.Draw(r, 0, 0, 64, 32) end"));
    kxbind::CallLuaFunction<void>(*lua, "Paint", &env->Renderer());
    // Draws are gathered in a batch, so the device's records are complete only after the flush.
    env->Renderer().FlushBatch();
    EXPECT_FALSE(env->Device().draws.empty());
    EXPECT_EQ(Result("v.Release() result = v.GetWidth()"), "0");
}

// The renderer's scale is its own: a script gets a read-only copy, and a write to it changes neither.
TEST_F(GraphicsBindingTest, TheRenderersScaleIsAReadOnlyCopy)
{
    // The scale is a vector: the state needs the vector classes too.
    lua = std::make_unique<kx::lua::CLua>("scale", false);
    kx::bindings::BindMisc(*lua);
    kx::bindings::BindGraphics(*lua);
    ASSERT_TRUE(
        lua->Run("function Scale(r)\n"
                 "  local s = r.GetScale()\n"
                 "  local x = s.X\n"
                 "  s.X = x + 5\n"
                 "  return __get_typeex(s) .. ' ' .. tostring(s.X == x) .. ' ' .. tostring(r.GetScale().X == x)\n"
                 "end"));
    // The refused write doesn't end the function. The first "true" says the copy kept its X, the
    // second that the renderer did.
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(*lua, "Scale", &env->Renderer()),
              "kx.misc.FloatVector const owned true true");
}

TEST_F(GraphicsBindingTest, TranslucentVideoAndKitPlayerAnswerFromScripts)
{
    EXPECT_EQ(Result("t = kx.graphics.CTranslucentVideo()\n"
                     "result = tostring(t.LoadFromFile('clip.ogv', 'clip.ogv')) .. ' ' .. t.GetWidth()"),
              "true 32");
    // Before a load the width is 0, and a missing second file makes the whole load fail.
    // LoadFromFileAlpha then reports a height of 8, half of the clip's 16.
    EXPECT_EQ(
        Result("p = kx.graphics.CVideoPlayer()\n"
               "result = p.GetWidth() .. ' ' .. tostring(p.IsTransparent(0, 0)) .. ' ' .."
               " tostring(p.LoadFromFile('clip.ogv', 'absent.ogv')) .. ' ' .. tostring(p.LoadFromFileAlpha('clip.ogv'))"
               " .. ' ' .. p.GetHeight() .. ' ' .. p.GetDuration()"),
        "0 false false true 8 200");
    // p was the only reference, so the collector destroys the player here, with the environment
    // still alive.
    EXPECT_EQ(Result("p = nil collectgarbage() result = 'collected'"), "collected");
}

} // namespace
