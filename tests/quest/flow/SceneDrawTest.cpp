// A scene drawn through the scene widget's matrix and origin, read back from a real OpenGL window: what is hidden
// or taken stays off screen, and the frame clips the scene to its own rectangle.

#include "tests/gui/lua/LuaWindowFixture.h"
#include "tests/support/GLRendererHost.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include "bindings/quest/QuestBinder.h"
#include "graphics/Renderer.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "quest/Level.h"
#include "quest/ShaderDraw.h"
#include "quest/objects/ImageObject.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/scripts/QuestFunctions.h"
#include "quest/widgets/SceneWidget.h"
#include "script/bind/CallLua.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <png.h>

namespace {

using kx::misc::Vector;

constexpr int Size = 128;
// Written as 0xRRGGBB without alpha, the form in which the pixels read back are compared.
constexpr uint32_t Black = 0, Red = 0xFF0000, Blue = 0x0000FF;

// Sixty-four pixels of three bytes each, all in one colour, so a check does not depend on which
// texel the scaled picture shows at that point.
kx::test::Bytes SolidPng(uint8_t r, uint8_t g, uint8_t b)
{
    kx::test::Bytes rows;
    for (int i = 0; i < 8 * 8; ++i)
        rows.insert(rows.end(), {r, g, b});
    return kx::test::WritePng({8, 8, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

// The texture's name doubles as the object's id, so pictures of the same texture share an id. The
// position is the picture's centre. The new object goes straight into the returned pointer, which
// takes it over.
qe::CBaseSceneObjectPtrT Picture(const char* texture, Vector<float> pos, Vector<float> size, uint32_t flags = 0)
{
    auto* o = new qe::CImageObject();
    o->SetId(texture);
    o->SetTextureId(texture);
    o->SetPos(pos);
    o->SetSize(size);
    o->SetObjectFlags(int(flags));
    return o;
}

// A window with a renderer of Size x Size in a working folder of its own.
class GLScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.Ready()) << window.Error();
        // The host is put in place before InitWindow opens the renderer on it. The source
        // resolution equals the window's size, so the scale is 1 and one design unit is one pixel
        // in the checks.
        renderer.SetHost(&host);
        renderer.SetSourceResolution(Size, Size);
        ASSERT_TRUE(renderer.InitWindow(false, true, Size, Size));
    }
    void TearDown() override { kx::core::CTextureManager::Instance().Reset(); }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    // The order of these members matters: the host takes the window, and the renderer, declared
    // last, is destroyed first, while window and host still exist.
    kx::test::CGLTestWindow window{Size, Size};
    kx::test::CGLRendererHost host{window.Window()};
    kx::graphics::CRenderer renderer;
};

TEST_F(GLScene, TheWidgetDrawsItsSceneThroughTheMatrixAndOrigin)
{
    kx::test::WriteFile("gfx/red.png", SolidPng(255, 0, 0));
    kx::test::WriteFile("gfx/blue.png", SolidPng(0, 0, 255));
    kx::test::WriteFile(
        "properties/resources.xml",
        std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/red.png\"/>"
                         "<surface path=\"gfx/blue.png\"/></surfaces><image id=\"red\" "
                         "path=\"gfx/red.png\"/><image id=\"blue\" path=\"gfx/blue.png\"/></resources>"));
    kx::core::CTextureDeclarations declarations;
    ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
    kx::core::CTextureManager::Instance().Reset();
    kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);

    {
        qe::CLevelPtrT level(new qe::CLevel());
        level->SetShowChildSceneAreas(false);
        qe::CScenePtrT scene(new qe::CScene("room"));
        scene->SetSize({40, 40});
        qe::CBaseSceneObject* last = nullptr;
        // The four pictures stand at the corners of a square 20 units wide, each inserted behind
        // the last. The hidden and the removed one are blue, so either would show against the
        // black ground if it were drawn.
        for (const auto& o : {Picture("red", {10, 10}, {8, 8}),
                              Picture("blue", {30, 10}, {8, 8}, qe::CBaseSceneObject::ObjectFlagHidden),
                              Picture("blue", {10, 30}, {8, 8}, qe::CBaseSceneObject::ObjectFlagRemoved),
                              Picture("blue", {30, 30}, {8, 8})}) {
            scene->InsertObject(o, last);
            last = o.get();
        }
        level->InsertScene(scene, nullptr);
        qe::CSceneWidgetPtrT widget(new qe::CSceneWidget());
        kx::gui::Insets<float> insets;
        insets.Left = 20;
        insets.Top = 10;
        widget->SetInsets(insets);
        widget->SetScene(scene.get());
        // Scene point (10, 10) ends up at 10 x 2 + 20 + 4 = 44 across and 10 x 2 + 10 + 4 = 34
        // down. The 8 x 8 picture then covers 36 to 52 by 26 to 42, so the check reads its middle.
        widget->SetTransformationMatrix(kx::misc::MatrixScale(2, 2));
        widget->SetOffset(4, 4);

        ASSERT_TRUE(renderer.BeginScene());
        renderer.Clear(kx::graphics::Color(255, 0, 0, 0));
        widget->Draw(&renderer);
        // Scene point p lands at p x 2 + origin (20, 10) + the widget's offset (4, 4).
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 44, 34), Red);
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 10, 10), Black) << "nothing at the untransformed place";
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 84, 34), Black) << "hidden";
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 44, 74), Black) << "taken";
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 84, 74), Blue);
        renderer.EndScene();
    }
}

TEST_F(GLScene, TheShaderPassDrawsTheTargetBackThroughTheShader)
{
    const char* root = std::getenv("KX_SOURCE_DIR");
    const std::string shader = std::string(root ? root : ".") + "/tests/graphics/fixtures/shaders/solid.hlsl";
    {
        qe::CShaderDraw pass;
        ASSERT_TRUE(pass.IsShadersEnabled());
        ASSERT_TRUE(pass.LoadShader(shader.c_str()));
        ASSERT_TRUE(renderer.BeginScene());
        renderer.Clear(kx::graphics::Color(255, 0, 255, 0));
        pass.FlushSurface(&renderer); // no pass begun: nothing happens
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 64, 64), 0x00FF00u);

        pass.StartSurface(&renderer);
        ASSERT_NE(pass.GetTarget(), nullptr);
        EXPECT_TRUE(pass.IsActive());
        // This is 127.5 and not 128 because Direct3D 9 puts pixel centres on whole coordinates: a
        // full-screen quad is moved by half a pixel to line texels up with pixels.
        EXPECT_FLOAT_EQ(pass.GetQuad()[5].x, Size - 0.5f);
        // The red square covers 0 to 64 on both axes, so (10, 10) would turn red at once if the
        // drawing still went to the screen.
        renderer.RenderFilledPoly4(kx::misc::Poly4FromRect({0, 0, 64, 64}), kx::graphics::Color(255, 255, 0, 0));
        // Drawn into the target, not onto the screen.
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 10, 10), 0x00FF00u);
        pass.FlushSurface(&renderer);
        EXPECT_FALSE(pass.IsActive());
        // The shader paints the whole screen in its own flat blue.
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 10, 10), 0x0000FFu);
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 100, 100), 0x0000FFu);
        // Set between two passes, the value holds for the next one without loading the shader
        // again. Full red added to the blue makes FF00FF.
        pass.SetShaderValue("Colour", 1.0f); // the first component: red joins the blue
        pass.StartSurface(&renderer);
        pass.FlushSurface(&renderer);
        EXPECT_EQ(kx::test::ReadBackPixel(renderer, 64, 64), 0xFF00FFu);
        renderer.EndScene();
    }
}

TEST_F(GLScene, ScriptsRunTheShaderPassOnTheirRenderer)
{
    const char* root = std::getenv("KX_SOURCE_DIR");
    const std::string shader = std::string(root ? root : ".") + "/tests/graphics/fixtures/shaders/solid.hlsl";
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    // The pass is a global, so it outlives the function's end. Pass returns true only if shaders
    // are on, the real shader loads and the missing file is refused, so one result covers all
    // three.
    ASSERT_TRUE(lua.Run(R"(
        pass = qe.CShaderDraw()
        function Pass(r, file)
          if not pass.IsShadersEnabled() or not pass.LoadShader(file) then return false end
          pass.Init()
          pass.StartSurface(r)
          pass.SetTargetShaderSurface(r, true)
          pass.SetShaderValue("Colour", 1.0)
          pass.FlushSurface(r)
          return not pass.LoadShader("missing.hlsl")
        end)"));
    qe::SetScriptRenderer(&renderer);
    ASSERT_TRUE(renderer.BeginScene());
    renderer.Clear(kx::graphics::Color(255, 0, 255, 0));
    EXPECT_TRUE(kxbind::CallLuaFunction<bool>(lua, "Pass", &renderer, shader.c_str()));
    // The shader's blue with the red the script asked for, over the whole screen.
    EXPECT_EQ(kx::test::ReadBackPixel(renderer, 10, 10), 0xFF00FFu);
    EXPECT_EQ(kx::test::ReadBackPixel(renderer, 120, 120), 0xFF00FFu);
    renderer.EndScene();
    qe::SetScriptRenderer(nullptr);
    // Frees the pass while the renderer and the Lua state still exist. The reports are checked
    // afterwards, so a complaint made during the collection counts too.
    ASSERT_TRUE(lua.Run("pass = nil collectgarbage()"));
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

// A pass whose script lets it go between its start and its flush (either way of making its surface the target): the
// renderer does not keep drawing into the freed surface, and the next frames reach the screen again. The log says so
// once, however often it comes.
TEST_F(GLScene, APassCollectedWhileItsSurfaceIsTheTargetGivesTheScreenBack)
{
    kx::test::CLogCapture log;
    for (const char* start : {"pass.StartSurface(r)", "pass.StartSurface(r) pass.SetTargetShaderSurface(r, false)"}) {
        SCOPED_TRACE(start);
        kx::test::CRecordingLua lua{qe::LevelLuaName};
        kx::bindings::BindQuest(lua);
        // The pass is a local here, so once Start returns the script no longer refers to it and a
        // collection can take it, with its flush never run.
        ASSERT_TRUE(lua.Run(std::string("function Start(r) local pass = qe.CShaderDraw() if not "
                                        "pass.IsShadersEnabled() then return false end pass.Init() ") +
                            start + " return true end"));
        qe::SetScriptRenderer(&renderer);
        ASSERT_TRUE(renderer.BeginScene());
        const bool enabled = kxbind::CallLuaFunction<bool>(lua, "Start", &renderer);
        // Lua's full collection runs an object's finalizer, but its memory goes only in a later
        // cycle, hence two calls.
        ASSERT_TRUE(lua.Run("collectgarbage() collectgarbage()"));
        renderer.EndScene();
        qe::SetScriptRenderer(nullptr);
        // The skip leaves the test at once, so it waits until the scene is ended and the scripts'
        // renderer is cleared.
        if (!enabled)
            GTEST_SKIP() << "no pixel shader 2.0 on this device";
        // A target still set after EndScene proves that the pass took it. Without this check, the
        // null expected in the loop below would prove nothing.
        ASSERT_NE(renderer.GetBatcher().GetRenderTarget(), nullptr) << "the pass did not take the target";
        // The first BeginScene has to give the screen back, and the second frame shows that it
        // stays that way.
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(renderer.BeginScene());
            EXPECT_EQ(renderer.GetBatcher().GetRenderTarget(), nullptr);
            renderer.RenderFilledPoly4(kx::misc::Poly4FromRect({0, 0, float(Size), float(Size)}),
                                       kx::graphics::Color(255, 255, 0, 0));
            EXPECT_EQ(kx::test::ReadBackPixel(renderer, 64, 64), Red);
            renderer.EndScene();
        }
        EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    }
    // The capture is made before the loop, so one entry is the total over both rounds and not one
    // for each.
    EXPECT_EQ(log.Count("the render target went while it was set"), 1) << log.Text();
}

} // namespace
