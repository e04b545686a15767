#pragma once
// Root of every widget and window: the child tree (front-most first), geometry, colour, flags and effects,
// and the three passes each frame: draw, update and input routing.

#include "core/lifetime/RefCountedObj.h"
#include "core/misc/Color.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Poly.h"
#include "core/misc/Vector.h"
#include "core/text/String.h"
#include "gui/Insets.h"
#include "gui/layout/LayoutBox.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>
#include <string>
#include <utility>

namespace kx::core {
class CSettingsGroup;
class CSettingsKey;
} // namespace kx::core
namespace kx::graphics {
class CRenderer;
}

namespace kx::gui {

class CWidget;
class CEffect;

class CBaseWidget : public misc::CRefCountedObj {
public:
    using CLayoutBox = gui::CLayoutBox;

    enum Flags : uint32_t {
        FlagHidden = 1,
        FlagDisabled = 2,
        FlagClipDraw = 4,
        FlagDead = 8,
        FlagDrawFloatRect = 16,
    };
    enum MouseButtons { LeftButton = 0, RightButton = 1, MiddleButton = 2 };
    // The numbers scripts may pass for a button: no other is a value of the enumeration.
    friend constexpr std::pair<int64_t, int64_t> ScriptEnumRange(MouseButtons) { return {LeftButton, MiddleButton}; }
    enum KeyboardState { ShiftPressed = 1, ControlPressed = 2, AltPressed = 4 };

    using Id = kx::String<char, 88>;
    using WidgetPtr = boost::intrusive_ptr<CWidget>;
    using WidgetList = std::list<WidgetPtr>;
    using EffectPtr = boost::intrusive_ptr<CEffect>;
    using EffectList = std::list<EffectPtr>;
    using IntVector = misc::Vector<int>;
    using FloatVector = misc::Vector<float>;

    explicit CBaseWidget(const Id& id);
    ~CBaseWidget() override;
    CBaseWidget(const CBaseWidget&) = delete;
    CBaseWidget& operator=(const CBaseWidget&) = delete;

    // Virtual operations: what each widget class may do its own way.
    virtual void SetOffset(float x, float y);
    virtual FloatVector GetAbsPos(bool withWindowOffset) const = 0;
    virtual void SetSize(float width, float height);
    virtual FloatVector GetPreferredSize() const { return {0, 0}; }
    virtual void SetRotation(const misc::FloatMatrix& rotation) { m_rotation = rotation; }
    virtual void SetColor(const graphics::Color& color) { m_color = color; }
    virtual void SetChildFocused(CWidget* widget) {}
    virtual void OnChildAction(const char* action, CWidget* sender) {}
    virtual void OnChildLayerChanged(CWidget* child) { m_needSort = true; }
    virtual void OnHiddenChanged(bool hidden) {}
    virtual void OnDisabledChanged(bool disabled) {}
    virtual bool OnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast);
    virtual bool OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast);
    virtual bool OnKeyUp(int key, int keyboardState, uint32_t keyData, bool broadcast);
    virtual bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast);
    virtual bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast);
    virtual bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast);
    virtual bool OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast);
    virtual bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast);
    virtual void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates);
    virtual bool IsContains(const IntVector& local) const;
    virtual void DoDraw(graphics::CRenderer* renderer) const;
    virtual void DoUpdate() {}
    // The pointer can no longer reach the widget (it left the window, or a window opened over it): what the widget
    // shows for a pointer resting on it goes, as when the pointer moves off it.
    virtual void LosePointer() {}
    // Shown as unavailable to the player: FlagDisabled, or a look of the widget's own (a button's disabled state,
    // which still hears the pointer to sound a refused press). A greyed widget, and all inside it, shows no tool tip.
    virtual bool IsGreyed() const { return HasAnyFlag(FlagDisabled); }

    void Draw(graphics::CRenderer* renderer) const;
    void Update();

    void AddWidget(const WidgetPtr& child);
    bool RemoveWidget(CWidget* child);
    bool RemoveWidget(const WidgetPtr& child) { return RemoveWidget(child.get()); }
    void PurgeDeadWidgets();
    void RemoveAllWidgets();
    WidgetPtr GetWidget(const Id& id, bool recursive = false) const;
    const WidgetList& GetWidgets() const { return m_widgets; }
    const EffectList& GetEffects() const { return m_effects; }
    // The widget's own layout; null before a load, and once its children were all removed.
    CLayoutBox* GetLayoutBox() { return m_hasLayout ? &m_layoutBox : nullptr; }
    const CLayoutBox* GetLayoutBox() const { return m_hasLayout ? &m_layoutBox : nullptr; }
    void LayChildWidgetInFront(CWidget& child, const CWidget& other);
    // With a layout box: fit the boxes to their content and place them; or place them only.
    void UpdateLayout();
    void UpdateLayoutOffsets();

    // A tool-tip helper child covering the widget at its current size; text is a string-table key.
    void AddToolTip(const std::u16string& text);

    void AddEffect(const EffectPtr& effect);
    void RemoveAllEffects();

    int GetFlags() const { return int(m_flags); }
    void SetFlags(int flags);
    void AddFlags(int flags) { SetFlags(GetFlags() | flags); }
    void RemFlags(int flags) { SetFlags(GetFlags() & ~flags); }
    bool HasAnyFlag(uint32_t flags) const { return (m_flags & flags) != 0; }

    const Id& GetId() const { return m_id; }
    const FloatVector& GetOffset() const { return m_offset; }
    bool IsPlacedByXml() const { return m_placedByXml; }
    const FloatVector& GetSize() const { return m_size; }
    const graphics::Color& GetColor() const { return m_color; }
    const misc::FloatMatrix& GetRotation() const { return m_rotation; }
    const Insets<float>& GetInsets() const { return m_insets; }
    void SetInsets(const Insets<float>& insets) { m_insets = insets; }
    misc::Poly<4> GetPoly() const;

    // Parent coordinates to local ones: the inverse transform, rounded half away from zero.
    IntVector AdaptPos(const IntVector& parentPos) const;
    void AdaptPos(IntVector& out, const IntVector& parentPos) const { out = AdaptPos(parentPos); }

    // Modifier keys held right now (ShiftPressed + ControlPressed + AltPressed), from the input platform.
    static int GetKeyboardState();

    // Pointer routing (broadcast false) or broadcast routing over the children; see the .cpp.
    bool RouteOnMouseMove(const IntVector& pos, int keyboardState, bool broadcast);
    bool RouteOnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast);
    bool RouteOnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast);
    bool RouteOnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast);
    bool RouteOnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast);

protected:
    // A child subtree left this widget's tree (purged or cleared); the window above drops focus held inside it.
    void NotifySubtreeRemoved(CWidget& child);
    // Whether the outline is drawn around every widget ("settings"/"debug_render", read once per process).
    static bool IsDebugRender();

    // What a layout pass reads and writes of each child (its place, size, children and box) comes first, in the
    // object's first cache lines: a screen's layout walks every widget right after all of them were made.
    FloatVector m_offset;
    FloatVector m_size;
    uint32_t m_flags = 0;
    bool m_hasLayout = false;
    bool m_needSort = false;
    WidgetList m_widgets;
    // Placed in a parent's run even while the widget has no layout of its own.
    CLayoutBox m_layoutBox{this};
    Insets<float> m_insets;
    Id m_id;
    misc::FloatMatrix m_rotation = misc::MatrixIdentity();
    graphics::Color m_color;
    EffectList m_effects;

private:
    friend class CBaseWindow; // raises a widget and draws it in place of its ancestors
    friend CLayoutBox;        // runs a widget's box in its own, with or without a layout of the widget's

    // Out of SetSize's way: most widgets that are sized have no children to tell.
    void NotifyResized(const FloatVector& old);
    // The widget's own placement (rotation, whole-pixel offset) and colour, applied to the renderer's state.
    void ApplyPlacement(graphics::CRenderer* renderer) const;

    // Whether its window draws it above the window's other widgets and offers it the pointer first (an open
    // drop-down list); the ordinary passes then skip it.
    bool m_raised = false;
    // Placed by its own x or y, out of its parent's layout (an off-screen place is named where it is read).
    bool m_placedByXml = false;

    template <class Deliver, class Route>
    bool RouteMouse(const IntVector& pos, bool broadcast, uint32_t bit, Deliver deliver, Route route);
    template <class Deliver>
    void BroadcastKey(uint32_t bit, Deliver deliver);
};

// The application's settings tree, read once for "settings"/"debug_render" (widget outlines); null: none.
void SetWidgetSettings(const core::CSettingsGroup* settings);

// Positions and lengths read from widget settings: out changes only when the value exists. Values beyond
// what a screen can use (or not finite) are pinned to +-1e6, lengths to 0 .. 1e6, with a log line.
bool ReadGuiCoordinate(const core::CSettingsGroup& group, const char* key, float& out);
bool ReadGuiLength(const core::CSettingsGroup& group, const char* key, float& out);
bool ReadGuiCoordinate(const core::CSettingsGroup& group, const core::CSettingsKey& key, float& out);
bool ReadGuiLength(const core::CSettingsGroup& group, const core::CSettingsKey& key, float& out);
// "left", "top", "right" and "bottom" of the group, each 0 when absent.
Insets<float> ReadInsets(const core::CSettingsGroup& group);
// The same into insets, where each absent value keeps its field.
void ReadInsets(const core::CSettingsGroup& group, Insets<float>& insets);
// The largest float below 2^31: times in milliseconds that an int can hold.
constexpr float MaxMilliseconds = 2147483520.0f;
// A time in milliseconds within 0..MaxMilliseconds; one outside is cut to the bound with a log line.
bool ReadMilliseconds(const core::CSettingsGroup& group, const char* key, float& out);
// An integer setting within low..high; one beyond is cut to the bound with a log line.
bool ReadBoundedInt(const core::CSettingsGroup& group, const char* key, int& out, int low, int high);
// Tiled backgrounds (3 x 3 cells of a texture): rounds the inner size, less the two border cells, up to whole
// steps on each axis whose step is above 0; whether the size changed. The caller sets the result as it is: a
// size of a float that cannot hold the exact multiple is not snapped again.
constexpr int MaxTileStep = 16384;
// A tiling step ("tile_step_x", "tile_step_y"): one beyond a texture's side is refused with a log line (no step).
bool ReadTileStep(const core::CSettingsGroup& group, const char* key, int& out);
bool SnapToTileStep(const misc::Vector<int>& textureSize, int stepX, int stepY, float& width, float& height);

} // namespace kx::gui
