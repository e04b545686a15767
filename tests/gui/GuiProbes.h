/*
 * Records input events, updates and notifications as text lines in an EventLog that the test owns
 * and shares among its probes, so one log shows the order across widgets. A handler logs first and
 * only then answers with a fixed result or runs the base class's routing, which puts a parent's
 * line ahead of those of the children it routes to. Windows route by default, while plain widgets
 * answer for themselves. The platform class has to be alive while the toolkit code under test
 * needs a system integration.
 */
#pragma once
// Widgets and a platform that write down what reaches them, for the widget and input tests.

#include "gui/BaseWindow.h"
#include "gui/Platform.h"
#include "gui/Widget.h"
#include "tests/support/core/FakeSystemIntegration.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kx::test {

using gui::CBaseWidget;
using gui::CWidget;
using IntVec = misc::Vector<int>;

// One line per event or notification: "<id> <what> ...".
using EventLog = std::vector<std::string>;

// The result is cut to 255 characters by the buffer. The format is not checked against the
// arguments at compile time, so each specifier must match its promoted type; a bool arrives as an
// int and prints as 0 or 1.
inline std::string Fmt(const char* format, auto... args)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// The log is held by reference and must outlive the probe. Tests compare whole lines, such as
// "main keydown 10012 state 0 data 0 b0", where b0 or b1 is the broadcast flag, so a changed
// format breaks their expectations.
template <class Base>
class CProbe : public Base {
public:
    template <class... Args>
    CProbe(EventLog& log, Args&&... args) : Base(std::forward<Args>(args)...), m_log(log)
    {
    }

    // Has no effect while callBase is true.
    bool handles = true;               // result of the mouse and key handlers
    bool callBase = false;             // run the base routing instead and return its result
    std::function<void()> onMouseDown; // runs inside the first delivery of a press

    using B = CBaseWidget;
    const char* Name() const { return this->GetId().c_str(); }

    bool OnChar(uint16_t c, int s, uint32_t d, bool b) override
    {
        m_log.push_back(Fmt("%s char %u state %d data %u b%d", Name(), c, s, d, b));
        return callBase ? Base::OnChar(c, s, d, b) : handles;
    }
    bool OnKeyDown(int k, int s, uint32_t d, bool b) override
    {
        m_log.push_back(Fmt("%s keydown %d state %d data %u b%d", Name(), k, s, d, b));
        return callBase ? Base::OnKeyDown(k, s, d, b) : handles;
    }
    bool OnKeyUp(int k, int s, uint32_t d, bool b) override
    {
        m_log.push_back(Fmt("%s keyup %d state %d data %u b%d", Name(), k, s, d, b));
        return callBase ? Base::OnKeyUp(k, s, d, b) : handles;
    }
    bool OnMouseMove(const IntVec& p, int s, bool b) override
    {
        m_log.push_back(Fmt("%s move %d,%d state %d b%d", Name(), p.X, p.Y, s, b));
        return callBase ? Base::OnMouseMove(p, s, b) : handles;
    }
    bool OnMouseDown(const IntVec& p, B::MouseButtons btn, int s, bool b) override
    {
        m_log.push_back(Fmt("%s down %d,%d button %d state %d b%d", Name(), p.X, p.Y, int(btn), s, b));
        // Runs after the line is logged and before callBase and handles are read, so the callback
        // can still change the outcome of this press.
        if (onMouseDown && !b)
            onMouseDown();
        return callBase ? Base::OnMouseDown(p, btn, s, b) : handles;
    }
    bool OnMouseUp(const IntVec& p, B::MouseButtons btn, int s, bool b) override
    {
        m_log.push_back(Fmt("%s up %d,%d button %d state %d b%d", Name(), p.X, p.Y, int(btn), s, b));
        return callBase ? Base::OnMouseUp(p, btn, s, b) : handles;
    }
    bool OnDoubleClick(const IntVec& p, int s, bool b) override
    {
        m_log.push_back(Fmt("%s dblclick %d,%d state %d b%d", Name(), p.X, p.Y, s, b));
        return callBase ? Base::OnDoubleClick(p, s, b) : handles;
    }
    bool OnMouseWheel(const IntVec& p, int steps, int s, bool b) override
    {
        m_log.push_back(Fmt("%s wheel %d,%d steps %d state %d b%d", Name(), p.X, p.Y, steps, s, b));
        return callBase ? Base::OnMouseWheel(p, steps, s, b) : handles;
    }
    void DoUpdate() override
    {
        m_log.push_back(Fmt("%s update", Name()));
        // Runs whatever callBase says, so a probe that answers events itself still updates
        // normally.
        Base::DoUpdate();
    }

protected:
    EventLog& m_log;
};

class CProbeWidget : public CProbe<CWidget> {
public:
    CProbeWidget(EventLog& log, const char* id, int layer = 0, unsigned mask = 0)
        : CProbe<CWidget>(log, id, layer, mask)
    {
    }
    void SetFocused(bool focused) override
    {
        m_log.push_back(Fmt("%s focused %d", Name(), focused));
        CWidget::SetFocused(focused);
    }
    void OnParentResized(float w, float h) override
    {
        m_log.push_back(Fmt("%s parent resized", Name()));
        CWidget::OnParentResized(w, h);
    }
};

class CProbeWindow : public CProbe<gui::CBaseWindow> {
public:
    // Set in the body because an initialiser list cannot name a member of a base class. Without it
    // the window would answer events itself and its children would see none.
    CProbeWindow(EventLog& log, const char* id) : CProbe<gui::CBaseWindow>(log, id) { callBase = true; }
    void OnWindowOpened() override { m_log.push_back(Fmt("%s opened", Name())); }
    bool OnWindowClosing() override
    {
        m_log.push_back(Fmt("%s closing", Name()));
        // Setting allowClose to false makes the window refuse to close; the attempt is logged
        // either way.
        return allowClose;
    }
    bool allowClose = true;
};

inline boost::intrusive_ptr<CProbeWidget> AddProbe(CBaseWidget& parent, EventLog& log, const char* id,
                                                   misc::Rect<float> rect, int layer = 0, unsigned mask = 0)
{
    boost::intrusive_ptr<CProbeWidget> w(new CProbeWidget(log, id, layer, mask));
    // Position and size are set before joining, so the parent receives a widget already in place.
    w->SetOffset(rect.X, rect.Y);
    w->SetSize(rect.Width, rect.Height);
    parent.AddWidget(w);
    return w;
}

// The toolkit's platform for a test: the shared fake system integration with the window at (100, 50) on the
// screen, installed for the toolkit while it lives.
class CToolkitPlatform : public CFakeSystemIntegration {
public:
    CToolkitPlatform()
    {
        // A screen point of (140, 80) is thus (40, 30) in the window.
        windowOrigin = {100, 50};
        gui::SetSystemIntegration(this);
    }
    // Clears the pointer rather than restoring an earlier one, so keep one instance alive at a
    // time.
    ~CToolkitPlatform() override { gui::SetSystemIntegration(nullptr); }
};

} // namespace kx::test
