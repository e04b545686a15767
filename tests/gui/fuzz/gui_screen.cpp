// Arbitrary bytes as a screen description: a window is built from the document's first element through the
// widget factory (templates from the same document), laid out, fitted, updated and torn down without fault.

#include "core/MessageBox.h"
#include "core/Settings.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetFactory.h"
#include "gui/layout/LayoutBox.h"

#include <cstdint>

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
    window->Update();
    window->SetSize(0, 0);
    window->RemoveAllWidgets();
    return 0;
}
