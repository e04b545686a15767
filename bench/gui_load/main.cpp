// Builds a window of N widgets (rows of image and label widgets in boxes) from an XML screen through the widget
// factory and lays it out; as the baseline, builds the same tree by hand with the sizes and places the layout
// gives. Prints milliseconds per window for each (the XML parse counted apart; freeing the trees counted in neither)
// and the ratio.

#include "bench/common/RoundTimes.h"
#include "core/settings/Settings.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetFactory.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kx;

namespace {

constexpr int PerRow = 10;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Rows of PerRow widgets: an image 32 wide, then labels sharing the rest of the 1000-unit row by flex.
std::string ScreenXml(int count)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<window width=\"1000\" height=\"760\">\n <vbox flex=\"1\">\n";
    for (int i = 0; i < count; i += PerRow) {
        xml += "  <hbox height=\"8\">";
        for (int k = 0; k < PerRow && i + k < count; ++k) {
            if (k == 0)
                xml += "<image_widget id=\"i" + std::to_string(i) + "\" width=\"32\" height=\"8\"/>";
            else
                xml += "<label_widget id=\"l" + std::to_string(i + k) + "\" text=\"row " + std::to_string(i) +
                       "\" flex=\"1\"/>";
        }
        xml += "</hbox>\n";
    }
    return xml + " </vbox>\n</window>\n";
}

// Out of line, as BuildFromXml: a profiler then tells the two sides apart.
[[gnu::noinline]] boost::intrusive_ptr<gui::CBaseWindow> BuildByHand(int count)
{
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow(""));
    window->SetSize(1000, 760);
    const float labelWidth = (1000.0f - 32.0f) / float(PerRow - 1);
    for (int i = 0; i < count; i += PerRow) {
        const float y = float(i / PerRow) * 8;
        for (int k = 0; k < PerRow && i + k < count; ++k) {
            boost::intrusive_ptr<gui::CWidget> w;
            if (k == 0) {
                w = new gui::CImageWidget(graphics::CImage(static_cast<graphics::CTexture*>(nullptr)),
                                          ("i" + std::to_string(i)).c_str(), 0, 0);
                w->SetOffset(0, y);
                w->SetSize(32, 8);
            } else {
                auto label = new gui::CLabelWidget(nullptr, u"row", ("l" + std::to_string(i + k)).c_str(), 0, 0);
                w = label;
                w->SetOffset(32 + float(k - 1) * labelWidth, y);
                w->SetSize(labelWidth, 8);
            }
            window->AddWidget(w);
        }
    }
    return window;
}

[[gnu::noinline]] boost::intrusive_ptr<gui::CBaseWindow> BuildFromXml(const core::CSettings& settings)
{
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow(""));
    window->Load(*settings.GetChildren().front(), core::CSettingsGroup::Empty());
    window->SetSize(1000, 760);
    return window;
}

// One side: its rounds' build times and the widgets it built.
struct Side {
    bench::CRoundTimes times;
    size_t widgets = 0;

    template <class Builder>
    boost::intrusive_ptr<gui::CBaseWindow> Build(Builder builder)
    {
        const auto start = std::chrono::steady_clock::now();
        boost::intrusive_ptr<gui::CBaseWindow> window = builder();
        times.Add(Milliseconds(start));
        widgets = window->GetWidgets().size();
        return window;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(PerRow, std::atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    // "xml" or "hand" builds that side alone, for a profiler.
    const std::string only = argc > 3 ? argv[3] : "";
    // Freeing a round's trees would hand the heap's top back to the system, and whichever side allocates next would
    // pay the page faults of taking it again: which side that is depends on how the other side's blocks lie.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    gui::RegisterStandardWidgets();
    const std::string xml = ScreenXml(count);

    double parse = 0;
    Side fromXml, byHand;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        core::CSettings settings;
        settings.LoadXmlBuffer(xml.data(), xml.size());
        parse += Milliseconds(start);

        // Both trees are freed outside the timed spans, so each side measures building only. The sides take turns at
        // going first.
        boost::intrusive_ptr<gui::CBaseWindow> window, handWindow;
        const auto buildFromXml = [&] { window = fromXml.Build([&] { return BuildFromXml(settings); }); };
        if (r % 2 == 0 && only != "hand")
            buildFromXml();
        if (only != "xml")
            handWindow = byHand.Build([&] { return BuildByHand(count); });
        if (r % 2 == 1 && only != "hand")
            buildFromXml();
    }
    std::printf("%zu widgets from XML: best %.3f ms per window through the factory and layout (mean %.3f; + %.3f ms "
                "parsing the XML); by hand (%zu widgets): best %.3f ms (mean %.3f); ratio factory/hand %.2f (of the "
                "means %.2f)\n",
                fromXml.widgets, fromXml.times.Best(), fromXml.times.Mean(), parse / rounds, byHand.widgets,
                byHand.times.Best(), byHand.times.Mean(), fromXml.times.Best() / byHand.times.Best(),
                fromXml.times.Mean() / byHand.times.Mean());
    return 0;
}
