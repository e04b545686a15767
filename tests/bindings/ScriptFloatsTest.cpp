// Numbers no int holds (the infinities, NaN, 1e39), given by a script to every setter of scene objects, clips,
// particles and images whose float ends as an integer: each call is refused with the script line and changes
// nothing, or the value is held in its range where it is stored; the things are then drawn, hit-tested and updated,
// where the sanitizer build meets any conversion such a number would still reach.

#include "anim/ClipsLoader.h"
#include "bindings/Bindings.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "quest/effects/EffectsList.h"
#include "script/bind/CallLua.h"
#include "script/lua/FrameworkBinder.h"
#include "tests/anim/ClipFixtures.h"
#include "tests/support/PixelTestRenderer.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>

namespace {

// Feeds numbers that no int can hold to a table of script calls and checks that each is refused or
// held. SetUp builds a small world: a red texture, a clip "board", and a Lua state in which
// kScript creates the objects, the function Exercise and the table rows. The test then walks rows
// from C++, reading the state before and after each call as text, and runs Exercise after it so
// that drawing, hit tests and updates meet whatever the call left behind. All rows work on the
// same objects, so their effects add up.
constexpr int Size = 64;

// Each row: its name, the call given the number, a text of what the call may change, and whether the number is held
// where it is stored (no report, nothing non-finite kept) rather than refused. The things live in globals, and
// Exercise draws, hit-tests and updates all of them.
constexpr const char* kScript = R"(
local V = kx.misc.FloatVector
local A = kx.misc.anim
local G = kx.graphics

scene = qe.CScene()
scene.SetId("room")
scene.SetSize(V(64, 64))
-- A colour without alpha: a fade factor times it is where NaN appears.
picture = qe.CImageObject()
picture.SetId("picture")
picture.SetTextureId("red")
picture.SetPos(V(16, 16))
picture.SetSize(V(16, 16))
picture.SetColor(G.Color(0, 255, 255, 255))
scene.InsertObject(picture, nil)
movie = qe.CClipObject()
movie.SetId("movie")
movie.SetClipId("board")
movie.SetPos(V(48, 48))
scene.InsertObject(movie, picture)
shown, hidden = qe.CImageObject(), qe.CImageObject()
shown.SetId("shown")
shown.SetTextureId("red")
hidden.SetId("hidden")
hidden.SetTextureId("red")
hidden.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
drawer = qe.CSceneGroup()
drawer.SetId("drawer")
drawer.InsertChild(shown, nil)
drawer.InsertChild(hidden, shown)
scene.InsertObject(drawer, movie)
door = qe.CArea()
door.SetId("door")
local last = nil
for _, p in ipairs({ { 0, 0 }, { 20, 0 }, { 20, 20 } }) do
  local point = qe.CAreaPoint(V(p[1], p[2]))
  door.InsertPoint(point, last)
  last = point
end
scene.InsertArea(door, nil)
clip = A.CClip()
assert(clip.Load(kx.StringA88("board"), true))
local function poly(far)
  local q = kx.misc.Poly4()
  for i, c in ipairs({ { 0, 0 }, { far, 0 }, { 30, 10 }, { 0, 10 } }) do
    local corner = q.Point(i - 1)
    corner.X, corner.Y = c[1], c[2]
  end
  return q
end
-- A clip hands out its objects read-only: these are the script's own.
rider = A.CImageObject("red")
rider.SetPos(V(40, 10))
sign = A.CTextObject()
sign.SetText("Open")
sign.SetPoly(poly(30))
sparks = G.CParticleSystem(nil)
image = G.CImage("red")
-- Away from the defaults, so that a refused call that still set anything shows.
sparks.SetLocation(7, 9)
sparks.SetEmiterSize(V(5, 6))
image.SetScale(2)

function Exercise(renderer)
  scene.Update()
  clip.Update()
  sparks.Update()
  qe.g_EffectsList.Instance().Update()
  scene.DrawGame(renderer)
  scene.Draw(renderer)
  picture.DoDrawForEditor(renderer)
  clip.Draw(renderer)
  rider.Update()
  rider.Draw(renderer)
  sign.Draw(renderer)
  sparks.Render(renderer)
  image.Draw(renderer)
  for _, p in ipairs({ V(16, 16), V(48, 48), V(5, 2), V(-1e9, 1e9) }) do
    picture.IsContains(p)
    movie.IsContains(p)
    drawer.IsContains(p)
    door.IsContains(p)
    rider.IsContains(p)
    sign.IsContains(p)
    scene.CoverAt(nil, p)
  end
end

-- The picture opaque, alone: where the rows left it and how large.
function DrawPicture(renderer)
  picture.SetColor(G.Color(255, 255, 255, 255))
  picture.DrawGame(renderer)
end

local function text(...)
  local out = {}
  for i, v in ipairs({ ... }) do out[i] = tostring(v) end
  return table.concat(out, " ")
end
local function vector(v) return text(v.X, v.Y) end

rows = {
  { "scene object SetTransparency", function(n) picture.SetTransparency(n) end,
    function() return text(picture.GetTransparency()) end },
  { "group SetTransparency", function(n) drawer.SetTransparency(n) end,
    function() return text(drawer.GetTransparency()) end },
  { "scene object SetPos", function(n) picture.SetPos(V(n, 1)) end, function() return vector(picture.GetPos()) end },
  { "scene object SetSize", function(n) picture.SetSize(V(3, n)) end, function() return vector(picture.GetSize()) end },
  { "scene object SetAngle", function(n) picture.SetAngle(n) end, function() return text(picture.GetAngle()) end },
  { "scene clip object SetPos", function(n) movie.SetPos(V(n, n)) end, function() return vector(movie.GetPos()) end },
  { "area point", function(n)
      local point = qe.CAreaPoint(V(4, n))
      if point then door.InsertPoint(point, nil) end
    end,
    function() return text(door.EnumPoints()) end },
  { "area point SetPos", function(n) last.SetPos(V(n, 4)) end, function() return vector(last.GetPos()) end },
  { "group fade time", function(n)
      drawer.SetCurrent("hidden", true, n, nil)
      drawer.SetCurrent("shown", false, n, nil)
    end,
    function() return text(shown.GetTransparency(), hidden.GetTransparency()) end, true },
  { "clip SetPos", function(n) clip.SetPos(V(n, 0)) end, function() return vector(clip.GetPos()) end },
  { "clip SetSize", function(n) clip.SetSize(V(n, 10)) end, function() return vector(clip.GetSize()) end },
  { "clip SetAngle", function(n) clip.SetAngle(n) end, function() return text(clip.GetAngle()) end },
  { "clip object SetAngle", function(n) rider.SetAngle(n) end, function() return text(rider.GetAngle()) end },
  { "clip object SetPos", function(n) rider.SetPos(V(n, 1)) end, function() return vector(rider.GetPos()) end },
  { "clip text SetPos", function(n) sign.SetPos(V(1, n)) end, function() return vector(sign.GetPos()) end },
  { "clip text SetPoly", function(n) sign.SetPoly(poly(n)) end,
    function() return vector(sign.GetPoly().Point(1)) end },
  { "colour scale", function(n) sign.SetColor(G.Color(255, 255, 255, 255) * n) end,
    function() local c = sign.GetColor() return text(c.Alpha, c.Red, c.Green, c.Blue) end, true },
  { "particles SetEmission", function(n) sparks.SetEmission(n) end, function() return text(sparks.GetEmission()) end },
  { "particles SetLocation", function(n) sparks.SetLocation(n, 0) end,
    function() return vector(sparks.GetLocation()) end },
  { "particles SetEmiterSize", function(n) sparks.SetEmiterSize(V(n, 1)) end,
    function() return vector(sparks.GetEmiterSize()) end },
  { "image SetScale", function(n) image.SetScale(n) end, function() return text(image.GetScale()) end },
  { "hit test at the number", function(n)
      for _, p in ipairs({ V(n, 16), V(16, n), V(n, n) }) do
        picture.IsContains(p)
        movie.IsContains(p)
        door.IsContains(p)
        rider.IsContains(p)
        scene.CoverAt(nil, p)
      end
    end, function() return "" end, true },
  { "image SetAnimationK", function(n) image.SetAnimationK(n) end, function() return text(image.GetAnimationK()) end,
    true },
}
)";

// The numbers as a script writes them.
constexpr const char* kHostile[] = {"math.huge", "-math.huge", "0/0", "1e39", "-1e39"};

// An 8 x 8 picture in pure red, 64 pixels of three bytes each, so that the last check can tell it
// from the black background by a single pixel.
kx::test::Bytes RedPng()
{
    kx::test::Bytes rows;
    for (int i = 0; i < 8 * 8; ++i)
        rows.insert(rows.end(), {255, 0, 0});
    return kx::test::WritePng({8, 8, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

class ScriptFloatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test's body, though TearDown still runs.
        ASSERT_TRUE(rig.Ready()) << rig.Error();
        kx::test::WriteFile("gfx/red.png", RedPng());
        // Ties the id "red" to the picture written above. The script's images and the clip's
        // "rider" ask for the texture by this id, so both files must exist before the script runs.
        kx::test::WriteFile(
            "properties/resources.xml",
            std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/red.png\"/>"
                             "</surfaces><image id=\"red\" path=\"gfx/red.png\"/></resources>"));
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        // The texture manager lives as long as the process and builds its content once, so what
        // another test left must go before these declarations are used.
        kx::core::CTextureManager::Instance().Reset();
        kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);
        // Loaded twice by the script, as its own clip and through the scene object "movie". The
        // script makes a second rider and sign of its own, because those inside a clip are
        // read-only.
        kx::test::LoadClipsXml(R"(<Clip id="board" w="40" h="20">
  <image id="rider" i_id="red" vis="true" py="-8 -8 8 -8 8 8 -8 8">
    <kp t="0" k="0" c="-1"/><kp t="1000" k="1" c="-1"/>
  </image>
  <text id="sign" tx="Open" bnd="0 0 10 40" vis="true" c="-1" py="-5 -20 5 -20 5 20 -5 20"/>
</Clip>)");
        // The binders come before kScript, which uses both kx and qe from its first lines.
        kx::bindings::InstallAreaBinders();
        kx::lua::BindKX(lua);
        kx::bindings::BindGameTables(lua);
        ASSERT_TRUE(lua.Run(kScript)) << Reports();
        // The scene stays open for the whole test, as Exercise draws many times; TearDown ends it.
        ASSERT_TRUE(rig.Renderer().BeginScene());
    }
    void TearDown() override
    {
        rig.Renderer().EndScene();
        // The effects list, the clip loader and the texture manager outlive the test, so each is
        // emptied here. The Lua state, a member, still exists at this point with its objects.
        qe::CEffectsList::Instance().Clear();
        kx::misc::anim::CClipsLoader::Instance().Release();
        kx::core::CTextureManager::Instance().Reset();
    }
    // Joins the reports in the order they came; an empty text means there were none.
    std::string Reports() const
    {
        std::string all;
        for (const std::string& r : lua.reports)
            all += r;
        return all;
    }
    // The script's value of the expression, as text.
    std::string Text(const std::string& expression)
    {
        // tostring runs in Lua, so numbers, booleans and nil all arrive as text: a missing field
        // gives "nil", not an empty string. The value passes through the global __text.
        EXPECT_TRUE(lua.Run("__text = tostring(" + expression + ")")) << expression << ": " << Reports();
        lua_State* L = lua.GetLuaState();
        lua_getglobal(L, "__text");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    void Exercise()
    {
        // Only reports of this pass may count, so the earlier ones are dropped. Callers therefore
        // have to check a row's own reports before they call Exercise.
        lua.reports.clear();
        EXPECT_TRUE(kxbind::RunLuaFunction(lua, "Exercise", "", &rig.Renderer())) << Reports();
        EXPECT_EQ(Reports(), "");
    }

    // The folder is entered before the other members are built and left after they are gone; the
    // Lua state, declared last, goes first, while the renderer still exists.
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CPixelTestRenderer rig{Size};
    kx::core::CTextureDeclarations declarations;
    kx::test::CReportingLua lua{"floats"};
};

TEST_F(ScriptFloatsTest, NumbersNoIntHoldsAreRefusedOrHeldThenDrawnHitAndUpdated)
{
    // A pass before any bad number, so that a fault in the set-up is not blamed on the first row.
    Exercise();
    const int rows = std::stoi(Text("#rows"));
    // The count comes from the script, so a row added there is tested without a change here.
    // Without this check an empty table would pass with nothing tested.
    ASSERT_GT(rows, 0);
    // Lua arrays start at 1, so the first row is rows[1]: its name is [1], the call [2], the text
    // of the state [3] and the held mark [4].
    for (int i = 1; i <= rows; ++i) {
        const std::string row = "rows[" + std::to_string(i) + "]";
        const std::string name = Text(row + "[1]");
        // Rows without a fourth field give "nil" here and so count as refused.
        const bool held = Text(row + "[4]") == "true";
        // 1e39 is finite as a Lua double but above the largest float, about 3.4e38, so it becomes
        // infinite only on the way to a float. That is why it is tried besides the infinities.
        for (const char* number : kHostile) {
            SCOPED_TRACE(name + "(" + number + ")");
            const std::string before = Text(row + "[3]()");
            // Cleared after the state was read, so that what follows belongs to the call alone.
            lua.reports.clear();
            // Run succeeds for refused numbers too: a refusal is a report, not a raised error. For
            // the first row the chunk is rows[1][2](math.huge).
            EXPECT_TRUE(lua.Run(row + "[2](" + number + ")")) << Reports();
            const std::string after = Text(row + "[3]()");
            if (held) {
                EXPECT_EQ(Reports(), "");
                // A held value may differ from the old one, so before and after are not compared;
                // the text only has to be free of infinities and NaN.
                EXPECT_EQ(after.find("inf"), std::string::npos) << after;
                EXPECT_EQ(after.find("nan"), std::string::npos) << after;
            } else {
                // Exactly one report for each call. The "area point" row tests its point for nil
                // before inserting it, so a refused constructor doesn't lead to a second report.
                EXPECT_EQ(lua.reports.size(), 1u) << Reports();
                EXPECT_NE(Reports().find("cannot take the number"), std::string::npos) << Reports();
                EXPECT_NE(Reports().find("Called from"), std::string::npos) << Reports();
                EXPECT_EQ(after, before);
            }
            // Runs last in the round, because it clears the reports the checks above need. Held
            // values are still in place here and stay for the later rows.
            Exercise();
        }
    }
    // What the rows left still draws: the picture, 16 wide, at the place it was given first.
    rig.Renderer().Clear(kx::graphics::Color(255, 0, 0, 0));
    // DrawPicture first gives the picture a full alpha, as kScript made it with none and it would
    // leave no pixel.
    EXPECT_TRUE(kxbind::RunLuaFunction(lua, "DrawPicture", "", &rig.Renderer())) << Reports();
    // The picture is 16 wide around (16, 16), so it covers 8 to 24: its centre is red and (28, 28)
    // is still background. If a row had moved or enlarged it, one of the two pixels could differ.
    EXPECT_EQ(rig.Pixel(16, 16), 0xFF0000u);
    EXPECT_EQ(rig.Pixel(28, 28), 0u);
}

} // namespace
