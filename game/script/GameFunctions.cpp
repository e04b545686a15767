/*
 * Gives callers short free functions over the options singleton, widget effects, text formatting
 * and clip drawing. None of them keeps state between calls: the option functions pass straight
 * through to CGameOptions, the effect functions attach a newly built effect to the widget, and the
 * others work only on their arguments. Where a widget, renderer, clip or text comes as a pointer,
 * null makes the call do nothing.
 */
#include "game/script/GameFunctions.h"

#include "anim/Clip.h"
#include "anim/TextObject.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Poly.h"
#include "core/text/TextFormat.h"
#include "game/effects/RemoveWidgetEffect.h"
#include "game/effects/SimpleSceneEffect.h"
#include "game/player/options/GameOptions.h"
#include "graphics/Renderer.h"
#include "graphics/text/TextRender.h"
#include "gui/BaseWidget.h"

#include <algorithm>

namespace game {

int GetDificultyLevel() { return CGameOptions::Instance().GetDificultyLevel(); }
void SetDificultyLevel(int level) { CGameOptions::Instance().SetDificultyLevel(level); }
int GetSoundVolume() { return int(CGameOptions::Instance().GetSoundVolume()); }
int GetMusicVolume() { return int(CGameOptions::Instance().GetMusicVolume()); }

void AddEffectToWidget(kx::gui::CBaseWidget* widget, float time, const kx::misc::Vector<float>& point,
                       const kx::misc::Vector<float>& beginScale, const kx::misc::Vector<float>& endScale)
{
    // The null test comes before the allocation, so an ignored call creates no effect that nobody
    // would hold.
    if (widget)
        widget->AddEffect(new CSimpleSceneEffect(time, point, beginScale, endScale));
}

void AddRemoveEffectToWidget(kx::gui::CBaseWidget* widget, float time)
{
    if (widget)
        widget->AddEffect(new CRemoveWidgetEffect(time));
}

std::u16string MyStringFormatW(const std::u16string& format, const std::u16string& argument)
{
    char16_t buffer[2048];
    // The count is clamped to the last slot of the buffer, so a larger one cannot make the string
    // read past the array: 3000 would still give 2047 characters.
    const size_t n = kx::misc::FormatWide(buffer, std::size(buffer), format, {argument});
    return std::u16string(buffer, std::min(n, std::size(buffer) - 1));
}

bool ReplaceTextInClipW(kx::misc::anim::CClip& clip, const kx::String<char, 88>& objectId, const std::u16string& text)
{
    bool changed = false;
    // There is no break on a match, because several text objects may share the id and each must
    // get the text.
    for (const auto& object : clip.GetObjects()) {
        auto* textObject = dynamic_cast<kx::misc::anim::CTextObject*>(object.get());
        if (textObject && textObject->GetId() == objectId) {
            textObject->SetTextW(text);
            changed = true;
        }
    }
    return changed;
}

int GetNextClipPhraseTime(const kx::misc::anim::CClip& clip, bool previous)
{
    const kx::misc::anim::CClipObject* steps = nullptr;
    for (const auto& object : clip.GetObjects())
        if (dynamic_cast<const kx::misc::anim::CTextObject*>(object.get()) &&
            object->GetId().view() == "__show_steps_object") {
            steps = object.get();
            break;
        }
    if (!steps || !steps->GetKeyPoints())
        return -1;
    // The starts of the latest three phrases, newest in t1. With starts at 0, 1000 and 2000 and
    // the object at 1500, the loop stops at 2000 with t2 = 1000 and t3 = 0, so it returns 2000, or
    // 0 for previous. At 500 it stops at 1000 with t3 still -1.
    int t1 = -1, t2 = -1, t3 = -1;
    bool wasVisible = false;
    const kx::misc::anim::KeyPoint* points = steps->GetKeyPoints();
    for (int i = 0; i < steps->GetKeyPointCount(); ++i) {
        const bool visible = points[i].color.a > 0;
        // Only the change from hidden to visible begins a phrase; further visible key points
        // belong to the same one.
        if (visible && !wasVisible) {
            t3 = t2, t2 = t1, t1 = points[i].t;
            if (t1 > steps->GetTime())
                return previous ? t3 : t1;
        }
        wasVisible = visible;
    }
    return -1;
}

void RenderBorderedClip(kx::graphics::CRenderer* renderer, const kx::misc::anim::CClip* clip, float x, float y,
                        const kx::graphics::Color& color)
{
    if (!renderer || !clip)
        return;
    // One less than the clip's size, so the right and bottom bands begin on its last column and
    // row. A clip 801 wide at x = 100 gives right = 900.
    const float w = clip->GetSize().X - 1, h = clip->GetSize().Y - 1;
    const kx::misc::Vector<int> screen = renderer->GetSourceResolution();
    const float W = float(screen.X), H = float(screen.Y);
    const float left = std::max(x, 0.0f), top = std::max(y, 0.0f);
    const float right = std::min(x + w, W), bottom = std::min(y + h, H);
    const auto fill = [&](float rx, float ry, float rw, float rh) {
        renderer->RenderFilledPoly4(kx::misc::Poly4FromRect({rx, ry, rw, rh}), color);
    };
    if (top > 0)
        fill(0, 0, W, top);
    if (right < 0 || bottom < 0 || left >= W || top >= H)
        return;
    if (left > 0)
        fill(0, top, left, bottom - top);
    // The right and bottom bands run past the screen's edge.
    if (right < W)
        fill(right, top, W, bottom - top);
    if (bottom < H)
        fill(0, bottom, W, H);
    renderer->PushState();
    renderer->SetColor(color);
    // The origin moves to the clip's middle, not its corner: x = 100 and w = 800 put it at 500.
    // The surrounding push and pop keep this matrix and the colour from reaching later drawing.
    renderer->ApplyMatrix(kx::misc::MatrixTranslation(x + w / 2, y + h / 2));
    clip->Draw(renderer);
    renderer->PopState();
}

void CalcTextDrawRect(kx::graphics::CRenderer* renderer, const kx::graphics::CFont& font, const std::u16string* text,
                      kx::misc::Rect<float>& rect, unsigned int layout1, unsigned int layout2)
{
    if (!renderer || !text)
        return;
    const kx::misc::Rect<int> whole = kx::misc::ToIntRect(rect);
    kx::misc::Rect<int> last;
    renderer->GetTextRender().GetCharRect(font, *text, whole, layout1, int(layout2), int(text->size()) - 1, last);
    // Measured from the top of the rect: with Y = 100 and a last character box at 160 that is 20
    // high, the height becomes 80. Position and width stay as given.
    rect.Height = float(last.Y - whole.Y + last.Height);
}

} // namespace game
