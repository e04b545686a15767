#pragma once
// Shared by the game tests of this folder: the game application with a look at every frame, and the solid
// pictures their fixture games are made of.

#include "game/App.h"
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

// A size x size RGB picture of one colour.
inline Bytes SolidPng(uint32_t size, uint32_t rgb)
{
    Bytes rows;
    for (uint32_t i = 0; i < size * size; ++i)
        rows.insert(rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    return WritePng({size, size, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

} // namespace kx::test
