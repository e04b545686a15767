#pragma once
// The game layer's free functions for scripts (the tables "game" and "game.misc"): shortcuts to the game
// options, scene effects attached to widgets, the one-argument wide formatter and the bordered clip drawing.

#include "core/misc/Color.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"
#include "core/text/String.h"

#include <string>

namespace kx::graphics {
class CFont;
class CRenderer;
} // namespace kx::graphics
namespace kx::gui {
class CBaseWidget;
}
namespace kx::misc::anim {
class CClip;
}

namespace game {

int GetDificultyLevel();
void SetDificultyLevel(int level);
// The options' volumes truncated toward zero.
int GetSoundVolume();
int GetMusicVolume();

// A scene scale about a point (a point below -500 on both axes stands for the widget's size); a null widget
// is ignored.
void AddEffectToWidget(kx::gui::CBaseWidget* widget, float time, const kx::misc::Vector<float>& point,
                       const kx::misc::Vector<float>& beginScale, const kx::misc::Vector<float>& endScale);
// Marks the widget dead after time milliseconds.
void AddRemoveEffectToWidget(kx::gui::CBaseWidget* widget, float time);

// The format with its one argument, at most 2047 characters.
std::u16string MyStringFormatW(const std::u16string& format, const std::u16string& argument);

// Gives every text object of that id in the clip the text; whether any was changed.
bool ReplaceTextInClipW(kx::misc::anim::CClip& clip, const kx::String<char, 88>& objectId, const std::u16string& text);

// Draws the clip with its top-left corner at (x, y) and covers the rest of the design screen with the colour.
void RenderBorderedClip(kx::graphics::CRenderer* renderer, const kx::misc::anim::CClip* clip, float x, float y,
                        const kx::graphics::Color& color);

// Sets rect's height so that the text laid out in it fits: down to the bottom of the box of its last character
// (layout1 and layout2 are the text renderer's flags and length). A null renderer or text changes nothing.
void CalcTextDrawRect(kx::graphics::CRenderer* renderer, const kx::graphics::CFont& font, const std::u16string* text,
                      kx::misc::Rect<float>& rect, unsigned int layout1, unsigned int layout2);
// Story clips carry a text object "__show_steps_object" whose key points turn it visible at each phrase: the start of
// the next phrase after the object's current time, or with previous the start of the phrase before the one playing;
// -1 when there is none.
int GetNextClipPhraseTime(const kx::misc::anim::CClip& clip, bool previous);

} // namespace game
