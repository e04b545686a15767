#pragma once
// The quest engine's free functions for the scripts: texts for messages and profile names, the system cursor moved
// to a design point, and what the effects of taking an object ask of clips.

#include "anim/ClipImage.h"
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

class CBaseSceneObject;

// The renderer the scripts' cursor and shader pass work with: the one set here (tests set their own), else the
// running application's; null without either.
void SetScriptRenderer(kx::graphics::CRenderer* renderer);
kx::graphics::CRenderer* GetScriptRenderer();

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
// The clip shown by the first nested-clip object of that id; null without one.
kx::misc::anim::CClip* FindChildClipById(kx::misc::anim::CClip& clip, const kx::misc::anim::ClipId& id);
// Every image (text) object of that id changed; false when none has it.
bool ReplaceImageInClip(kx::misc::anim::CClip& clip, const kx::misc::anim::ClipId& id,
                        const kx::misc::anim::ClipId& image);
bool ReplaceTextInClip(kx::misc::anim::CClip& clip, const kx::misc::anim::ClipId& id, const std::string& text);
// Fits an effect clip over the rectangle the scene object covers (an area's points, a group's visible state),
// moved by offset: the clip goes to the rectangle's centre and each of its objects, and its key point at time 0,
// takes the rectangle as its polygon.
void InitObjectEffectS14(kx::misc::anim::CClip& clip, const CBaseSceneObject& object,
                         const kx::misc::Vector<float>& offset);
void InitLeaveAreaEffectS15(kx::misc::anim::CClip& clip, const CBaseSceneObject& object);

} // namespace qe
