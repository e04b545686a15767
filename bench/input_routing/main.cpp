// Mouse-move and click messages through the widget manager into a window of N widgets with 4 children each
// (some of them asking for broadcasts), and whole-tree updates; prints messages and updates per second.

#include "gui/BaseWindow.h"
#include "gui/Widget.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "platform/WindowMessage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace kx;

namespace {

// The counter is static, so one total covers the outer widgets and their children alike.
struct CBenchWidget : gui::CWidget {
    CBenchWidget(unsigned mask) : CWidget("w", 1, mask) {}
    bool OnMouseMove(const misc::Vector<int>& p, int s, bool b) override
    {
        // Counted before the base class handles the move, so a call is tallied whatever the base
        // returns.
        ++hits;
        return CWidget::OnMouseMove(p, s, b);
    }
    static inline long hits = 0;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 20000;
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow("bench"));
    window->SetSize(1024, 768);
    for (int i = 0; i < count; ++i) {
        // Every tenth widget, starting with the first, asks for move broadcasts: 100 of the
        // default 1000. The children never do.
        boost::intrusive_ptr<CBenchWidget> w(
            new CBenchWidget(i % 10 == 0 ? unsigned(gui::CWidget::BroadcastOnMouseMove) : 0u));
        // The two strides scatter the widgets over the window: number 30 lands at 1110 % 1000 =
        // 110 across and 1590 % 740 = 110 down.
        w->SetOffset(float(i * 37 % 1000), float(i * 53 % 740));
        w->SetSize(40, 30);
        for (int k = 0; k < 4; ++k) {
            boost::intrusive_ptr<CBenchWidget> c(new CBenchWidget(0));
            // Four 10-wide children side by side span the parent's 40 pixels, but only the top 10
            // of its 30 rows.
            c->SetOffset(float(k * 10), 0);
            c->SetSize(10, 10);
            w->AddWidget(c);
        }
        window->AddWidget(w);
    }
    // Declared before the manager, which is given their addresses, so both are destroyed after it.
    // Their clocks stay at zero.
    replay::CRecord record([] { return 0u; });
    replay::CPlayback playback([] { return 0u; });
    gui::CWidgetManager manager;
    manager.SetReplay(&record, &playback);
    manager.SetViewport({0, 0, 1024, 768}, {1, 1});
    manager.SetMainWindow(window);
    manager.SwitchWindow();

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < messages; ++i) {
        const int64_t at = core::MakeLParam(i * 7 % 1024, i * 13 % 768);
        // Odd steps move, even steps press and then release at the same point, so two steps send
        // three messages; hence the 1.5 in the printed figures.
        manager.HandleWindowMessage(nullptr, i % 2 ? core::MsgMouseMove : core::MsgLButtonDown, 0, at);
        if (i % 2 == 0)
            manager.HandleWindowMessage(nullptr, core::MsgLButtonUp, 0, at);
    }
    const double routed = Seconds(start);

    const int updates = 2000;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < updates; ++i)
        manager.SwitchWindow();
    const double updated = Seconds(start);

    // Each widget counts five times in the tree, itself and four children.
    std::printf("%d widgets (%d in the tree): %.0f messages/s (%d messages, %ld handler calls), %.0f updates/s\n",
                count, count * 5, (messages * 1.5) / routed, int(messages * 1.5), CBenchWidget::hits,
                updates / updated);
    return 0;
}
