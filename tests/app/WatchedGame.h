#pragma once
// Shared by the game tests of this folder: the game application with a look at every frame, what a started game
// leaves in the process, and the solid pictures their fixture games are made of.

#include "game/App.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "gui/Cursor.h"
#include "tests/support/TextureFixtures.h"

#include <png.h>

#include <functional>

namespace kx::test {

// The game application with a look at every frame, after the game's own frame work.
class CWatchedGame : public game::CApp {
public:
    using CApp::CApp;
    std::function<void()> onFrame;
    void OnUpdate() override
    {
        CApp::OnUpdate();
        if (onFrame)
            onFrame();
    }
};

// The texture and font managers live as long as the process and build their content once: a game started after
// another would find the first one's textures and fonts, and draw its own pictures and text black; the cursor
// keeps the custom cursors the first game chose and images of its textures. Held for the length of a test that
// starts the game, so that the next one starts the way a new process would.
class CFreshGameContent {
public:
    CFreshGameContent() = default;
    CFreshGameContent(const CFreshGameContent&) = delete;
    CFreshGameContent& operator=(const CFreshGameContent&) = delete;
    ~CFreshGameContent()
    {
        gui::CCursor::Instance().Clear();
        core::CFontManager::Instance().Reset();
        core::CTextureManager::Instance().Reset();
    }
};

// A size x size RGB picture of one colour.
inline Bytes SolidPng(uint32_t size, uint32_t rgb)
{
    Bytes rows;
    for (uint32_t i = 0; i < size * size; ++i)
        rows.insert(rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    return WritePng({size, size, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

} // namespace kx::test
