// Arbitrary bytes as a screen description: a window is built from the document's first element through the
// widget factory (templates from the same document), laid out, fitted, updated and torn down without fault;
// input is sent over the whole window; its labels are also measured with a small font, whatever their texts, insets,
// scales and justifications, and its editor tables and trees are clicked, paged and cleared.

#include "core/diag/MessageBox.h"
#include "core/settings/Settings.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetFactory.h"
#include "gui/editor/AnimationBarWidget.h"
#include "gui/editor/KeyPointWidget.h"
#include "gui/editor/ScaleBarWidget.h"
#include "gui/editor/TableWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/editor/TransformationWidget.h"
#include "gui/editor/TreeWidget.h"
#include "gui/layout/LayoutBox.h"
#include "gui/widgets/LabelWidget.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const kx::graphics::CFont& SmallFont()
{
    static const char xml[] =
        "<font><Font PixHeight=\"12\" Space=\"4\" SymbolGap=\"1\" LineGap=\"2\"/>"
        "<Char Code=\"a\" Width=\"6\" Rect=\"0 0 6 12\"/><Char Code=\"b\" Width=\"7\" Rect=\"6 0 13 12\"/>"
        "</font>";
    static const std::vector<uint32_t> image = kx::graphics::CFontCompiler(16, 16).Compile(xml, std::strlen(xml));
    static kx::graphics::CFont font;
    font.SetImage(reinterpret_cast<const uint8_t*>(image.data()));
    return font;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kx::diag::Supress(true);
    kx::gui::RegisterStandardWidgets();
    kx::core::CSettings settings;
    if (!settings.LoadXmlBuffer(reinterpret_cast<const char*>(data), size) || settings.GetChildren().empty())
        return 0;
    const kx::core::CSettingsGroup& root = *settings.GetChildren().front();
    boost::intrusive_ptr<kx::gui::CBaseWindow> window(new kx::gui::CBaseWindow("fuzz"));
    window->Load(root, root.GetChild("GUITemplates"));
    window->SetSize(1024, 768);
    if (const auto box = window->GetLayoutBox())
        box->CalcPreferredSize();
    window->UpdateLayout();
    for (const auto& child : window->GetWidgets()) {
        if (auto* label = dynamic_cast<kx::gui::CLabelWidget*>(child.get())) {
            label->SetFont(const_cast<kx::graphics::CFont*>(&SmallFont()));
            label->ResizeToFitText(false);
            label->SetWordBreak(true);
            label->GetPreferredSize();
        }
        // The editor widgets: a table is clicked, paged and cleared; a tree with the small font is clicked.
        if (auto* table = dynamic_cast<kx::gui::CTableWidget*>(child.get())) {
            table->FitCells();
            table->OnMouseDown({5, 5}, kx::gui::CBaseWidget::LeftButton, 0, false);
            table->OnDoubleClick({5, 25}, 0, false);
            table->OnMouseWheel({5, 5}, -1, 0, false);
            table->SelectRow(1);
            table->ReloadRow(0);
            table->ClearTable();
        }
        if (auto* tree = dynamic_cast<kx::gui::CTreeWidget*>(child.get())) {
            tree->LoadLook(root.GetChild("tree"), root.GetChild("GUITemplates"), &SmallFont());
            const kx::graphics::CImage none(static_cast<kx::graphics::CTexture*>(nullptr));
            if (auto* group = tree->AddNode(none, u"ab", 0, 0)) {
                group->RaiseFlag(kx::gui::CTreeWidget::FlagGroup);
                tree->AddNode(none, u"ba", group, 0, 0);
            }
            tree->OnMouseDown({20, 5}, kx::gui::CBaseWidget::LeftButton, 0, false);
            tree->OnMouseMove({20, 20}, 0, false);
            tree->OnMouseUp({20, 20}, kx::gui::CBaseWidget::LeftButton, 0, false);
        }
    }
    window->Update();
    // Input over the whole window: the controls open, select, drag, type and edit whatever they hold.
    using Base = kx::gui::CBaseWidget;
    for (int i = 0; i < 6; ++i) {
        const Base::IntVector at{int(data[i % size]) * 4, int(data[(i + 1) % size]) * 3};
        for (bool broadcast : {false, true}) {
            window->OnMouseDown(at, Base::LeftButton, i & 3, broadcast);
            window->OnMouseMove({at.X + 7, at.Y + 5}, i & 3, broadcast);
            window->OnMouseUp({at.X + 7, at.Y + 5}, Base::LeftButton, i & 3, broadcast);
            window->OnMouseWheel(at, i - 3, 0, broadcast);
        }
        for (int key : {10000 + i, int('Z'), int('Y'), 10000 + 11, 10000 + 9})
            window->OnKeyDown(key, i & 3 ? Base::ControlPressed : 0, 0, false);
        window->OnChar(uint16_t('a' + i), 0, 0, false);
        window->Update();
    }
    // A time line whatever its layout and numbers gets bars and key points, is scrolled, clicked and dragged;
    // a transformation frame is pressed, dragged with every modifier and fitted.
    for (const auto& child : window->GetWidgets()) {
        using kx::gui::CBaseWidget;
        if (auto* line = dynamic_cast<kx::gui::CTimeLineWidget*>(child.get())) {
            if (auto* bar = line->AddAnimationBar(u"ab", 1)) {
                for (int frame : {5, 0, 40, 20, 20})
                    bar->InsertKeyPoint(frame, false, 0);
                bar->GetKeyPoints().back()->OnMouseDown({0, 0}, CBaseWidget::LeftButton, 6, false);
                bar->OnMouseMove({-50, 0}, 0, true);
                bar->OnMouseMove({5000, 0}, 0, true);
                bar->OnMouseUp({0, 0}, CBaseWidget::LeftButton, 0, true);
                bar->RemoveKeyPoint(bar->GetKeyPointByFrame(20));
            }
            line->SetScrollValue(false, 3);
            line->SetScrollValue(true, 3);
            if (auto* scale = line->GetScaleBar()) {
                scale->OnMouseDown({30, 2}, CBaseWidget::LeftButton, 0, false);
                scale->OnMouseUp({30, 2}, CBaseWidget::LeftButton, 0, true);
            }
            line->OnMouseDown({1, 1}, CBaseWidget::LeftButton, 0, false);
            line->OnMouseMove({9, 9}, 0, true);
            line->OnMouseUp({9, 9}, CBaseWidget::LeftButton, 0, true);
            line->Update();
            line->Clear();
        }
        if (auto* frame = dynamic_cast<kx::gui::CTransformationWidget*>(child.get())) {
            kx::misc::Location location;
            location.Pos = {50, 50};
            location.Contour[0] = {-20, -10}, location.Contour[1] = {20, -10};
            location.Contour[2] = {20, 10}, location.Contour[3] = {-20, 10};
            frame->SetLocation(location);
            frame->AddTransformingLocation(location);
            frame->FitLocation(true);
            for (int keys = 0; keys < 8; ++keys)
                for (const kx::misc::Vector<int> at : {kx::misc::Vector<int>{70, 60}, {50, 40}, {30, 40}, {50, 50}}) {
                    frame->OnMouseDown(at, CBaseWidget::LeftButton, keys, false);
                    frame->OnMouseMove({at.X + 35, at.Y - 70}, keys, true);
                    frame->OnMouseMove({at.X - 90, at.Y + 3}, keys, true);
                    frame->OnMouseUp(at, CBaseWidget::LeftButton, 0, true);
                }
            kx::misc::Location out;
            for (bool more = frame->GetFirstTransformingLocation(out); more;)
                more = frame->GetNextTransformingLocation(out);
        }
    }
    window->SetSize(0, 0);
    window->RemoveAllWidgets();
    return 0;
}
