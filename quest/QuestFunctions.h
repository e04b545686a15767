#pragma once
// The quest engine's free functions for the scripts: texts for messages and profile names, the system cursor moved
// to a design point, and what the effects of taking an object ask of clips.

#include "core/misc/Vector.h"

#include <string>

namespace kx::graphics {
class CRenderer;
}
namespace kx::misc::anim {
class CClip;
class CClipObject;
} // namespace kx::misc::anim

namespace qe {

// The engine's wide formatter on 1024 characters: each conversion must match its argument's kind (a "%s" never
// reads a number), other conversions write nothing.
std::u16string StringFormat(const std::u16string& format, int a, int b);
std::u16string StringFormat(const std::u16string& format, const std::u16string& a);
std::u16string ReplaceDollarByS(const std::u16string& text);
// Without the blanks around it, "$" read as "S".
std::u16string PrepareProfileName(const std::u16string& text);
// The window client point of a design point, through the renderer's active rectangle.
kx::misc::Vector<int> CursorClientPoint(const kx::graphics::CRenderer& renderer, int x, int y);
// Moves the system cursor there (nothing without a platform).
void ChangeCursorPos(const kx::graphics::CRenderer& renderer, int x, int y);
// When a clip played once has finished: its longest visible one-shot object's period; -1 without one, 0 without
// a clip.
float GetClipTime(const kx::misc::anim::CClip* clip);
kx::misc::anim::CClipObject* Clip_GetObjectById(kx::misc::anim::CClip* clip, const char* id);

} // namespace qe
