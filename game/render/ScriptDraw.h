#pragma once
// Until scripts draw through their own widgets, the game hands the renderer once per frame, after the main
// window, to the script function "OnDraw" when the script defines one (the sample game plays its video so).

namespace kx::lua {
class CLua;
}
namespace kx::graphics {
class CRenderer;
}

namespace game {

void CallScriptDraw(kx::lua::CLua& lua, kx::graphics::CRenderer& renderer);

} // namespace game
