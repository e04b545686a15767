/*
 * Logs warnings about duplicate window ids and undeclared template images, and changes nothing in
 * the settings it reads. CheckGuiFiles runs the window check first, on its own; the image check
 * follows only if there are both templates and declared images. The list of declared ids is built
 * once and passed down the recursion, where it serves only to suggest a close name.
 */
#include "gui/GuiFilesCheck.h"

#include "core/diag/Logger.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/ClosestName.h"
#include "graphics/texture/TextureDeclarations.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kx::gui {

namespace {

// The template attributes that name an image of resources.xml.
bool NamesImage(std::string_view attribute)
{
    // The size test is strict, so "back_image" matches but a bare "_image" does not.
    constexpr std::string_view suffix = "_image";
    if (attribute.size() > suffix.size() && attribute.substr(attribute.size() - suffix.size()) == suffix)
        return true;
    for (std::string_view name : {"image", "background", "tool_tip_background", "default_back_image",
                                  "default_selection_back", "selection_back", "check_texture"})
        if (attribute == name)
            return true;
    return false;
}

std::vector<std::string_view> DeclaredImages()
{
    return core::CTextureDeclarations::ImageIds(core::CTextureDeclarations::Instance().GetImage());
}

void CheckTemplateImages(const core::CSettingsGroup& group, const std::vector<std::string_view>& declared)
{
    for (int i = 0; i < group.EnumAttributes(); ++i) {
        const std::string_view attribute = group.GetAttributeName(i);
        const std::string_view value = group.GetValueAt(i);
        if (value.empty() || !NamesImage(attribute) ||
            core::CTextureDeclarations::FindImage(core::CTextureDeclarations::Instance().GetImage(), value))
            continue;
        const std::string_view closest = misc::ClosestName(value, declared);
        // The views need not end in a zero, so each is printed with its length. With no close
        // name, the last three pieces print nothing and the hint disappears.
        KX_LOG("gui", diag::LogWarning,
               "%s: %.*s \"%.*s\" is not an image of properties/resources.xml%s%.*s%s: "
               "nothing is drawn for it",
               core::DescribePlace(group).c_str(), int(attribute.size()), attribute.data(), int(value.size()),
               value.data(), closest.empty() ? "" : " (closest: \"", int(closest.size()), closest.data(),
               closest.empty() ? "" : "\")");
    }
    // Images can be named at any depth, so nested groups are checked against the same list.
    for (const auto& child : group.GetChildren())
        CheckTemplateImages(*child, declared);
}

void CheckWindowIds(const core::CSettingsGroup& gui)
{
    std::map<std::string, const core::CSettingsGroup*> first;
    for (const auto& window : gui.GetChildren()) {
        if (window->GetId().view() != "window")
            continue;
        // emplace leaves an existing entry alone, so known stays on the first window of the id.
        // With ids a, b, a, a, the third and fourth windows are each reported against the line of
        // the first.
        const auto [known, added] = first.emplace(std::string(core::PeekId(*window)), window.get());
        if (added)
            continue;
        KX_LOG("gui", diag::LogWarning,
               "%s: a second window of that id: this one is never opened (the first, at line %d, is)",
               core::DescribePlace(*window).c_str(), core::CSettings::LineOf(*known->second));
    }
}

} // namespace

void CheckGuiFiles(const core::CSettingsGroup& settings)
{
    CheckWindowIds(settings.GetChild("GUI"));
    const core::CSettingsGroup& templates = settings.GetChild("GUITemplates");
    // Leaving early spares building the list of declared images when there is nothing to compare
    // with it.
    if (templates.GetChildren().empty())
        return;
    const std::vector<std::string_view> declared = DeclaredImages();
    // Without declarations (no resources.xml) every name would be named: that file's absence is the one slip.
    if (declared.empty())
        return;
    for (const auto& look : templates.GetChildren())
        CheckTemplateImages(*look, declared);
}

} // namespace kx::gui
