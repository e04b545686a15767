#pragma once
// A widget that lives inside a parent: parent link, layer among its siblings, broadcast mask, anchors and the
// focused state. Focus requests and actions climb the parent chain until a window or an override takes them.

#include "gui/BaseWidget.h"

namespace kx::gui {

class CWidget : public CBaseWidget {
public:
    enum Layers : int { LayerTop = 0, LayerAlwaysOnTop = -1 };
    enum BroadcastBits : uint32_t {
        BroadcastOnChar = 1,
        BroadcastOnKeyDown = 2,
        BroadcastOnKeyUp = 4,
        BroadcastOnMouseMove = 8,
        BroadcastOnMouseDrag = 0x10,
        BroadcastOnMouseDown = 0x20,
        BroadcastOnMouseUp = 0x40,
        BroadcastOnDoubleClick = 0x80,
        BroadcastOnMouseWheel = 0x100,
    };
    enum Anchors : uint32_t { AnchorLeft = 1, AnchorRight = 2, AnchorTop = 4, AnchorBottom = 8 };

    CWidget(const Id& id, int layer, unsigned broadcastMask);

    FloatVector GetAbsPos(bool withWindowOffset) const override;
    void SetChildFocused(CWidget* widget) override;
    void OnChildAction(const char* action, CWidget* sender) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;

    virtual void SetParentWidget(CBaseWidget* parent) { m_parentWidget = parent; }
    virtual void ResetParentWidget() { m_parentWidget = nullptr; }
    virtual void SetFocused(bool focused) { m_focused = focused; }
    virtual void OnParentResized(float oldWidth, float oldHeight);

    CBaseWidget* GetParentWidget() { return m_parentWidget; }
    const CBaseWidget* GetParentWidget() const { return m_parentWidget; }
    int GetLayer() const { return int(m_layer); }
    uint32_t GetUnsignedLayer() const { return m_layer; }
    void SetLayer(int layer);
    void LayInFront(const CWidget& other);
    unsigned GetBroadcastMask() const { return m_broadcastMask; }
    unsigned GetChildrenBroadcastMask() const;
    unsigned GetAnchors() const { return m_anchors; }
    void SetAnchors(unsigned anchors) { m_anchors = anchors; }
    bool IsFocused() const { return m_focused; }

private:
    friend class CBaseWidget; // places a new child's layer and order

    CBaseWidget* m_parentWidget = nullptr;
    uint32_t m_layer;
    uint32_t m_broadcastMask;
    uint32_t m_anchors = AnchorLeft | AnchorTop;
    // How many child lists hold the widget (one, unless it was added to a second parent without leaving the first).
    uint32_t m_listings = 0;
    bool m_focused = false;
};

} // namespace kx::gui
