#pragma once
// Named textures of known sizes for the editor widget tests (grab points, cursors, key points, spans, bars,
// the thumb) on the recording device, and a parent widget that writes down the actions it receives.

#include "graphics/device/Direct3DDevice.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "gui/Widget.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {

class CActionLog : public gui::CWidget {
public:
    CActionLog() : CWidget("log", 0, 0) {}
    void OnChildAction(const char* action, CWidget* sender) override
    {
        actions.emplace_back(action, sender);
        if (onAction)
            onAction(action, sender);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& a : actions)
            names.push_back(a.first);
        return names;
    }
    std::vector<std::pair<std::string, CWidget*>> actions;
    std::function<void(const char*, CWidget*)> onAction;
};

// Built on a device that exists already; forgotten again at the end of the scope.
class CEditorTextures {
public:
    CEditorTextures()
    {
        // name, width, height: a button picture holds four state pictures side by side.
        const std::pair<const char*, std::pair<int, int>> textures[] = {
            {"grab", {8, 8}},  {"pivot", {6, 6}}, {"cursor", {16, 16}}, {"keypoint", {40, 10}},
            {"span", {16, 6}}, {"bar", {4, 20}},  {"thumb", {8, 8}},
        };
        std::string xml = "<?xml version=\"1.0\"?><resources><surfaces>";
        std::string images;
        for (const auto& [name, size] : textures) {
            const std::string path = std::string("gfx/") + name + ".png";
            kx::test::Bytes rows(size_t(size.first * size.second * 3), 0x80);
            kx::test::WriteFile(
                path, kx::test::WritePng(
                          {uint32_t(size.first), uint32_t(size.second), PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}}));
            xml += "<surface path=\"" + path + "\"/>";
            images += std::string("<image id=\"") + name + "\" path=\"" + path + "\"/>";
        }
        xml += "</surfaces><group id=\"editor\">" + images + "</group></resources>";
        kx::test::WriteFile("properties/resources.xml", std::string_view(xml));
        EXPECT_TRUE(m_declarations.BuildFromXml("properties/resources.xml"));
        core::CTextureManager::Instance().Reset();
        core::CTextureManager::Instance().BuildTextureInfo(m_declarations);
    }
    ~CEditorTextures() { core::CTextureManager::Instance().Reset(); }
    CEditorTextures(const CEditorTextures&) = delete;
    CEditorTextures& operator=(const CEditorTextures&) = delete;

private:
    kx::test::CScratchFolder m_dir{kx::test::CScratchFolder::Enter};
    core::CTextureDeclarations m_declarations;
};

// A time line with every panel it looks for, small enough for the script tests that fill it.
inline constexpr const char* SmallTimeLineXml = R"(<time_line_widget width="300" height="100" length="5"
    frames_per_second="10">
  <button_widget id="button_close" abs_pos="true" width="10" height="10"/>
  <image_widget id="panel_labels" abs_pos="true"/>
  <image_widget id="panel_main" abs_pos="true" x="50">
    <image_widget id="panel_scale" abs_pos="true" height="20"/>
    <image_widget id="panel_animations" abs_pos="true"/>
  </image_widget>
  <image_widget id="panel_animation_bar" abs_pos="true" height="12"/>
</time_line_widget>)";

struct EditorFixture : ::testing::Test {
    std::unique_ptr<CEditorTextures> textures;

    void SetUp() override
    {
        graphics::CDirect3DDevice::SetApiFactory([](uint32_t) { return new CRecordingGraphicsApi; });
        ASSERT_TRUE(graphics::CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 64, 64, false));
        textures = std::make_unique<CEditorTextures>();
    }
    void TearDown() override
    {
        textures.reset();
        graphics::CDirect3DDevice::SetApiFactory({});
        graphics::CDirect3DDevice::Instance().Release(false);
    }
};

} // namespace kx::test
