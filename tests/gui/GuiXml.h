#pragma once
// Screens built from XML text for the toolkit tests, and the widget types the tests register beside the
// toolkit's own: a plain widget, one with a preferred size, and one that refuses widths above 50.

#include "core/settings/Settings.h"
#include "gui/BaseWindow.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "gui/layout/LayoutBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string_view>

namespace kx::misc {
template <class T>
void PrintTo(const Rect<T>& r, std::ostream* os)
{
    *os << "(" << r.X << ", " << r.Y << ", " << r.Width << " x " << r.Height << ")";
}
template <class T>
void PrintTo(const Vector<T>& v, std::ostream* os)
{
    *os << "(" << v.X << ", " << v.Y << ")";
}
} // namespace kx::misc

namespace kx::test {

class CPreferredWidget : public gui::CWidget {
public:
    CPreferredWidget() : CWidget("", 0, 0) {}
    FloatVector GetPreferredSize() const override { return {40, 20}; }
};

class CClampWidget : public gui::CWidget {
public:
    CClampWidget() : CWidget("", 0, 0) {}
    void SetSize(float w, float h) override { CWidget::SetSize(std::min(w, 50.0f), h); }
};

inline void RegisterTestWidgets()
{
    gui::RegisterStandardWidgets();
    auto& factory = gui::CWidgetFactory::Instance();
    factory.Register("test_widget", [] { return static_cast<gui::CWidget*>(new gui::CWidget("", 0, 0)); });
    factory.Register("preferred_widget", [] { return static_cast<gui::CWidget*>(new CPreferredWidget); });
    factory.Register("clamp_widget", [] { return static_cast<gui::CWidget*>(new CClampWidget); });
}

// Parsed documents: each Load adds one root group, returned.
class CXmlDocs {
public:
    const core::CSettingsGroup& Load(std::string_view xml)
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + std::string(xml);
        EXPECT_TRUE(m_settings.LoadXmlBuffer(text.data(), text.size())) << xml;
        return *m_settings.GetChildren().back();
    }

private:
    core::CSettings m_settings;
};

// A window loaded from the XML of its element (templates from a second document when given).
inline boost::intrusive_ptr<gui::CBaseWindow> LoadWindow(CXmlDocs& docs, std::string_view xml,
                                                         std::string_view templatesXml = "<GUITemplates/>")
{
    RegisterTestWidgets();
    const core::CSettingsGroup& templates = docs.Load(templatesXml);
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow(""));
    window->Load(docs.Load(xml), templates);
    return window;
}

inline misc::Rect<float> Bounds(const gui::CBaseWidget& w)
{
    return {w.GetOffset().X, w.GetOffset().Y, w.GetSize().X, w.GetSize().Y};
}

inline misc::Rect<float> Bounds(const gui::CBaseWidget& parent, const char* id)
{
    const auto w = parent.GetWidget(id, true);
    EXPECT_TRUE(w) << id;
    return w ? Bounds(*w) : misc::Rect<float>();
}

} // namespace kx::test
