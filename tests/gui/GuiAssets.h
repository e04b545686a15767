#pragma once
// Solid-colour textures and the label font ("labelfont") written into the current folder and loaded into the
// texture and font managers, for the toolkit tests that load widgets with looks.

#include "LabelFont.h"

#include "core/settings/ResourceDeclarations.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/TextureFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace kx::test {

struct SolidImage {
    std::string id;
    uint32_t width;
    uint32_t height;
    uint32_t rgb;
};

inline kx::test::Bytes SolidPng(uint32_t w, uint32_t h, uint32_t rgb)
{
    kx::test::Bytes rows;
    for (uint32_t i = 0; i < w * h; ++i)
        rows.insert(rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    return kx::test::WritePng({w, h, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

// Declares every image (each its own file under gfx/) and the label font's white sheet, builds the texture
// manager and loads the font "labelfont".
inline void BuildTexturesAndFont(core::CTextureDeclarations& declarations, const std::vector<SolidImage>& images)
{
    std::string surfaces, entries;
    for (const SolidImage& image : images) {
        const std::string path = "gfx/" + image.id + ".png";
        kx::test::WriteFile(path, SolidPng(image.width, image.height, image.rgb));
        surfaces += "<surface path=\"" + path + "\"/>";
        entries += "<image id=\"" + image.id + "\" path=\"" + path + "\"/>";
    }
    kx::test::WriteFile("gfx/font.png", SolidPng(32, 32, 0xFFFFFF));
    const std::string resources = "<?xml version=\"1.0\"?><resources><surfaces>" + surfaces +
                                  "<surface path=\"gfx/font.png\"/></surfaces><group id=\"gui\">" + entries +
                                  "<image id=\"font_sheet\" path=\"gfx/font.png\"/></group></resources>";
    kx::test::WriteFile("properties/resources.xml", std::string_view(resources));
    ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
    core::CTextureManager::Instance().Reset();
    core::CTextureManager::Instance().BuildTextureInfo(declarations);

    kx::test::WriteFile("fonts/label.xml", std::string_view(LabelFontXml()));
    const std::string fonts =
        R"(<?xml version="1.0"?><fonts><font id="labelfont" image="font_sheet" file="fonts/label.xml"/></fonts>)";
    core::CResourceDeclarations fontDeclarations;
    fontDeclarations.Load(fonts.data(), fonts.size(), nullptr);
    core::CFontManager::Instance().Reset();
    core::CFontManager::Instance().LoadGroup(fontDeclarations, nullptr);
    ASSERT_TRUE(core::CFontManager::Instance().GetItem("labelfont"));
}

} // namespace kx::test
