#pragma once
// The form-control tests' world: solid textures for every part, the label font, a parent that writes down
// the actions that reach it, and a recorder in the audio manager's place for the sounds.

#include "GuiAssets.h"
#include "GuiXml.h"

#include "gui/WidgetSounds.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::test {

struct Action {
    std::string name;
    const gui::CWidget* sender;
};

class CActionRecorder : public gui::CWidget {
public:
    CActionRecorder() : CWidget("recorder", 0, 0) {}
    void OnChildAction(const char* action, gui::CWidget* sender) override { actions.push_back({action, sender}); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Action& a : actions)
            names.push_back(a.name);
        return names;
    }
    std::vector<Action> actions;
};

// Sizes in pixels: box 20 x 20, mark 10 x 10, track 200 x 10, thumb 20 x 16, button strip 80 x 20 (four
// 20 x 20 states), list back and a drop-down's list back 100 x 100, tab back 300 x 150, edit back 120 x 24, caret 2 x
// 20, a clip's picture 20 x 20.
inline const std::vector<SolidImage>& FormImages()
{
    static const std::vector<SolidImage> images = {
        {"box", 20, 20, 0xFF0000},         {"check", 10, 10, 0x00FF00},       {"gray_box", 20, 20, 0x808080},
        {"gray_check", 10, 10, 0x404040},  {"track", 200, 10, 0x0000FF},      {"thumb", 20, 16, 0xFFFF00},
        {"button", 80, 20, 0x00FFFF},      {"list_back", 100, 100, 0x202020}, {"tab_back", 300, 150, 0x603000},
        {"edit_back", 120, 24, 0x303060},  {"caret", 2, 20, 0xFFFFFF},        {"clip_fill", 20, 20, 0xFF00FF},
        {"drop_back", 100, 100, 0x00A0A0},
    };
    return images;
}

// Templates of every control, with sounds named after their key.
inline const char* FormTemplates()
{
    return R"(<GUITemplates>
      <label_template id="text" font="labelfont"/>
      <checkbox_template id="box" box_image="box" check_image="check" gray_box_image="gray_box"
          gray_check_image="gray_check" font="labelfont" indent="5" text_loc="left" sound_on_check="check"
          sound_on_check_true="check_true" sound_on_check_false="check_false"/>
      <checkbox_template id="right_box" box_image="box" check_image="check" font="labelfont"/>
      <scroll_template id="scroll"/>
      <list_template id="list" font="labelfont" background="list_back" sound_on_select="list_select"
          color_text_normal="#255 255 255 255" color_text_selected="#255 0 0 0" color_text_over="#255 255 0 0"
          color_selection="#255 0 255 0"/>
      <list_template id="drop_list" font="labelfont" background="drop_back" color_selection="#255 0 255 0"/>
      <button_template id="drop" image="button" sound_on_press="drop_press"/>
      <combobox_template id="combo" button_template="drop" label_template="text" list_template="list"
          back_image="edit_back" sound_on_open="combo_open" sound_on_select="combo_select"/>
      <combobox_template id="drop_combo" button_template="drop" label_template="text" list_template="drop_list"
          back_image="edit_back"/>
      <slider_template id="slider" slider_image="track" thumb_image="thumb" sound="slide">
        <insets left="10" right="10"/>
      </slider_template>
      <button_template id="tab_button" image="button" label_template="text"/>
      <tab_template id="tabs" button_template="tab_button" back_image="tab_back" tab_offset_left="10" tab_space="4"/>
      <edit_template id="edit" font="labelfont" back_image="edit_back" cursor_image="caret">
        <insets left="4" top="2" right="4" bottom="2"/>
      </edit_template>
    </GUITemplates>)";
}

struct FormsFixture : ::testing::Test {
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    core::CTextureDeclarations declarations;
    CXmlDocs docs;
    const core::CSettingsGroup* templates = nullptr;
    boost::intrusive_ptr<CActionRecorder> parent{new CActionRecorder};
    std::vector<std::string> sounds;

    void SetUp() override
    {
        BuildTexturesAndFont(declarations, FormImages());
        RegisterTestWidgets();
        templates = &docs.Load(FormTemplates());
        gui::CWidgetSounds::SetPlayer([this](const gui::CWidgetSounds::Name& name) { sounds.push_back(name.c_str()); });
    }
    void TearDown() override
    {
        gui::CWidgetSounds::SetPlayer({});
        core::CFontManager::Instance().Reset();
        core::CTextureManager::Instance().Reset();
    }
    // A widget made by the factory from its element, loaded, then given to the recording parent.
    template <class T>
    boost::intrusive_ptr<T> Make(std::string_view xml)
    {
        const core::CSettingsGroup& group = docs.Load(xml);
        auto widget = gui::CWidgetFactory::Instance().Create(gui::CWidgetFactory::TypeName(group.GetId().view()));
        EXPECT_TRUE(widget) << xml;
        boost::intrusive_ptr<T> typed(dynamic_cast<T*>(widget.get()));
        EXPECT_TRUE(typed) << xml;
        if (!typed)
            return typed;
        typed->Load(group, *templates);
        parent->AddWidget(typed);
        parent->actions.clear();
        sounds.clear();
        return typed;
    }
};

using IntVec = misc::Vector<int>;

} // namespace kx::test
