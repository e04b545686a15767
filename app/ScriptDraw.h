#pragma once
// Until scripts draw through their own widgets, the game hands the renderer once per frame, after the main
// window, to the script function "OnDraw" when the script defines one (the sample game plays its video so).

namespace kx::lua {
class CLua;
}
namespace kx::graphics {
class CRenderer;
}

namespace kx::app {

void CallScriptDraw(lua::CLua& lua, graphics::CRenderer& renderer);

} // namespace kx::app
