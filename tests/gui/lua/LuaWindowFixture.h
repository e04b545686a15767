#pragma once
// A Lua host with the engine's script API ("ui"), the sounds the widgets played, widgets made from XML, and
// textures of a given size without pixels, for the window and widget tests.

#include "core/time/TimeManager.h"
#include "graphics/texture/Image.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/WidgetManager.h"
#include "gui/WidgetSounds.h"
#include "gui/Window.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"
#include "tests/gui/GuiXml.h"
#include "tests/support/core/SourceDir.h"
#include "tests/support/script/ReportingLua.h"

#include "bindings/Bindings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kx::test {

// With the engine's whole script API bound.
class CRecordingLua : public CReportingLua {
public:
    explicit CRecordingLua(const char* id = "ui") : CReportingLua(id)
    {
        bindings::InstallAreaBinders();
        lua::BindKX(*this);
    }
    // A global of the script as text ("" when nil).
    std::string Global(const char* expression)
    {
        EXPECT_TRUE(Run(std::string("__probe = tostring(") + expression + ")"));
        lua_State* L = GetLuaState();
        lua_getglobal(L, "__probe");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
};

// Textures that have a size and no pixels: enough for layout, tile steps and hit tests on the rectangle.
class CSizedTextures {
public:
    graphics::CImage Image(int width, int height)
    {
        m_surfaces.push_back(std::make_unique<graphics::CSurface>(uint16_t(width), uint16_t(height), 0));
        m_textures.push_back(std::make_unique<graphics::CTexture>(m_surfaces.back().get(), width, height));
        return graphics::CImage(m_textures.back().get());
    }

private:
    std::vector<std::unique_ptr<graphics::CSurface>> m_surfaces;
    std::vector<std::unique_ptr<graphics::CTexture>> m_textures;
};

struct LuaWindowFixture : ::testing::Test {
    CRecordingLua lua;
    CXmlDocs docs;
    std::vector<std::string> sounds;

    void SetUp() override
    {
        RegisterTestWidgets();
        gui::CWidgetSounds::SetPlayer([this](const gui::CWidgetSounds::Name& name) { sounds.push_back(name.c_str()); });
        gui::CWindow::SetDesignResolution({1024, 768});
    }
    void TearDown() override
    {
        gui::CWidgetManager::Instance().Shutdown();
        gui::CWidgetSounds::SetPlayer({});
    }
    // A window of the given size loaded from its element, made the current window.
    boost::intrusive_ptr<gui::CWindow> Open(std::string_view xml, float width, float height,
                                            std::string_view templates = "<GUITemplates/>")
    {
        const core::CSettingsGroup& templateGroup = docs.Load(templates);
        boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow());
        window->Load(docs.Load(xml), templateGroup);
        window->UpdateLayout();
        window->SetSize(width, height);
        gui::CWidgetManager::Instance().SetMainWindow(window);
        gui::CWidgetManager::Instance().SwitchWindow();
        return window;
    }
    template <class T>
    T* Find(const gui::CBaseWidget& parent, const char* id)
    {
        auto* widget = dynamic_cast<T*>(parent.GetWidget(id, true).get());
        EXPECT_TRUE(widget) << id;
        return widget;
    }
};

// A file of the sample game, as its scripts and windows stand in the source tree.
inline std::string DemoFile(const char* path)
{
    std::ifstream in(std::string(kx::test::SourceDir()) + "/samples/demo/" + path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << path;
    return text.str();
}

} // namespace kx::test
