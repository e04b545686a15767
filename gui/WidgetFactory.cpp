/*
 * Creates widgets from type names and finds the templates their settings refer to. Registration
 * keeps creators sorted by name, with a parallel list of interned names at the same indices.
 * Create uses a binary search, while FindCreator compares interned names and remembers its recent
 * hits. Template lookups return the shared empty group on a miss, so callers always have a group
 * to read, and a named template that is missing is logged with a hint.
 */
#include "gui/WidgetFactory.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/diag/ScriptPlace.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/ClosestName.h"
#include "gui/Widget.h"
#include "gui/editor/TableWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/editor/TransformationWidget.h"
#include "gui/editor/TreeWidget.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/CheckboxWidget.h"
#include "gui/widgets/ClipWidget.h"
#include "gui/widgets/ComboBoxWidget.h"
#include "gui/widgets/EditWidget.h"
#include "gui/widgets/FlashWidget.h"
#include "gui/widgets/ImageBoxWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ListWidget.h"
#include "gui/widgets/LuaWidget.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "gui/widgets/RadioButtonGroupWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "gui/widgets/SliderWidget.h"
#include "gui/widgets/TabWidget.h"
#include "gui/widgets/ToolbarWidget.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kx::gui {

namespace {

// The argument order std::lower_bound needs: the stored entry on the left, the sought name on the
// right.
bool NameLess(const std::pair<CWidgetFactory::TypeName, CWidgetFactory::Creator>& entry,
              const CWidgetFactory::TypeName& name)
{
    return entry.first < name;
}

// The creator returns a new object that no pointer counts yet; whoever calls it must take the
// first reference, as Create does.
template <class T>
CWidgetFactory::Creator MakeCreator()
{
    return [] { return static_cast<CWidget*>(new T()); };
}

} // namespace

CWidgetFactory& CWidgetFactory::Instance()
{
    static CWidgetFactory factory;
    return factory;
}

std::vector<CWidgetFactory::Entry>::const_iterator CWidgetFactory::Find(const TypeName& name) const
{
    const auto at = std::lower_bound(m_creators.begin(), m_creators.end(), name, NameLess);
    // lower_bound gives the first name not less than the sought one, which may be a different
    // name, so equality is checked too.
    return at != m_creators.end() && at->first == name ? at : m_creators.end();
}

// Refuses an empty creator and a name already present, so the first registration of a name wins.
bool CWidgetFactory::Register(const TypeName& name, Creator creator)
{
    if (!creator)
        return false;
    const auto at = std::lower_bound(m_creators.begin(), m_creators.end(), name, NameLess);
    if (at != m_creators.end() && at->first == name)
        return false;
    // The position is taken from the iterator before the insert into m_creators invalidates it.
    // Both lists must grow at the same index, because FindCreator finds a name in one and reads
    // the creator from the other.
    m_interned.insert(m_interned.begin() + (at - m_creators.begin()), misc::InternedString(name.view()));
    m_creators.insert(at, {name, std::move(creator)});
    return true;
}

bool CWidgetFactory::IsRegistered(const TypeName& name) const { return Find(name) != m_creators.end(); }

// An unknown name is logged and gives null, so callers must check the result.
boost::intrusive_ptr<CWidget> CWidgetFactory::Create(const TypeName& name) const
{
    const auto at = Find(name);
    if (at == m_creators.end()) {
        KX_LOG("gui", diag::LogError, "widget factory: unknown widget type \"%s\"", name.c_str());
        return nullptr;
    }
    return boost::intrusive_ptr<CWidget>(at->second());
}

// Gives null without logging for an unknown name. The pointer refers to an element of m_creators,
// so a later Register may invalidate it. Remembered indices are checked against the size and the
// name, so one shifted by a registration merely misses.
const CWidgetFactory::Creator* CWidgetFactory::FindCreator(const misc::InternedString& name) const
{
    // A screen names the same few types over and over (rows of an image and labels): the two found last are
    // tried first.
    for (const size_t last : m_lastFound)
        if (last < m_interned.size() && m_interned[last] == name)
            return &m_creators[last].second;
    for (size_t i = 0; i < m_interned.size(); ++i)
        if (m_interned[i] == name) {
            // The older hit moves to the second slot: after finds at 4 and then 7 the slots hold 7
            // and 4. A hit in either slot leaves their order alone.
            m_lastFound[1] = m_lastFound[0];
            m_lastFound[0] = i;
            return &m_creators[i].second;
        }
    return nullptr;
}

std::vector<CWidgetFactory::TypeName> CWidgetFactory::GetTypeNames() const
{
    std::vector<TypeName> names;
    for (const auto& entry : m_creators)
        names.push_back(entry.first);
    return names;
}

// Calling this again changes nothing, as Register refuses known names; for the same reason a
// creator registered earlier under one of these names is kept.
void RegisterStandardWidgets()
{
    // The toolkit's 21 types.
    CWidgetFactory& factory = CWidgetFactory::Instance();
    factory.Register("label_widget", MakeCreator<CLabelWidget>());
    factory.Register("image_widget", MakeCreator<CImageWidget>());
    factory.Register("button_widget", MakeCreator<CButtonWidget>());
    factory.Register("scroll_widget", MakeCreator<CScrollWidget>());
    factory.Register("table_widget", MakeCreator<CTableWidget>());
    factory.Register("image_box_widget", MakeCreator<CImageBoxWidget>());
    factory.Register("progress_bar_widget", MakeCreator<CProgressBarWidget>());
    factory.Register("lua_widget", MakeCreator<CLuaWidget>());
    factory.Register("toolbar_widget", MakeCreator<CToolbarWidget>());
    factory.Register("edit_widget", MakeCreator<CEditWidget>());
    factory.Register("checkbox_widget", MakeCreator<CCheckboxWidget>());
    factory.Register("radio_group_widget", MakeCreator<CRadioButtonGroupWidget>());
    factory.Register("list_widget", MakeCreator<CListWidget>());
    factory.Register("combobox_widget", MakeCreator<CComboBoxWidget>());
    factory.Register("slider_widget", MakeCreator<CSliderWidget>());
    factory.Register("tab_widget", MakeCreator<CTabWidget>());
    factory.Register("clip_widget", MakeCreator<CClipWidget>());
    factory.Register("flash_widget", MakeCreator<CFlashWidget>());
    factory.Register("tree_widget", MakeCreator<CTreeWidget>());
    factory.Register("transformation_widget", MakeCreator<CTransformationWidget>());
    factory.Register("time_line_widget", MakeCreator<CTimeLineWidget>());
}

namespace {

// A widget's template named in its XML: a miss is said with the element that names it (and the script line that
// loaded it, when a script did), as every widget keeps its defaults without it.
const core::CSettingsGroup& FindTemplateById(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                                             const char* key, const std::string& id)
{
    if (id.empty())
        return core::CSettingsGroup::Empty();
    const core::CSettingsGroup& found = templates.GetChildByAttribute(key, "id", id);
    // Compared by address: a miss is the one shared empty group, not merely a group without
    // content.
    if (&found != &core::CSettingsGroup::Empty())
        return found;
    // The place text is built only after a miss, so a successful load does not pay for it.
    // FindTemplate then repeats the lookup and words the report.
    std::string place = core::DescribePlace(group);
    if (const std::string script = diag::ScriptPlace(); !script.empty())
        place += " (loaded at " + script + ")";
    return FindTemplate(templates, key, id, place, "the widget keeps its defaults");
}

} // namespace

// An empty id means no template was asked for and is not reported. Otherwise a miss gathers the
// ids of the wanted kind, adds the best hint it can and logs it together with the caller's place
// and fallback.
const core::CSettingsGroup& FindTemplate(const core::CSettingsGroup& templates, const char* key, const std::string& id,
                                         const std::string& place, std::string_view fallback)
{
    if (id.empty())
        return core::CSettingsGroup::Empty();
    const core::CSettingsGroup& found = templates.GetChildByAttribute(key, "id", id);
    if (&found != &core::CSettingsGroup::Empty())
        return found;
    std::vector<std::string> ids;
    const core::CSettingsGroup* otherKind = nullptr; // a template of the id, of another kind
    for (const auto& child : templates.GetChildren()) {
        // Ids of the wanted kind become candidates for the hint; among the other kinds only the
        // first child with the very same id is kept, to show that the id exists under another
        // element.
        if (child->GetId().view() == key)
            ids.emplace_back(core::PeekId(*child));
        else if (!otherKind && core::PeekId(*child) == id)
            otherKind = child.get();
    }
    // The result is a view chosen from ids, which therefore stays unchanged while the hint is
    // built.
    const std::string_view closest = misc::ClosestName(id, std::vector<std::string_view>(ids.begin(), ids.end()));
    std::string hint;
    if (!closest.empty()) {
        hint = " (closest: \"" + std::string(closest) + "\")";
    } else if (!ids.empty()) {
        // Nothing near: the ids there are, as many as a line holds.
        hint = " (the " + std::string(key) + "s:";
        // At most eight ids are quoted: ten labels list the first eight and end with ", ...)",
        // while exactly eight end with a plain bracket.
        for (size_t i = 0; i < ids.size() && i < 8; ++i)
            hint += (i ? ", \"" : " \"") + ids[i] + "\"";
        hint += ids.size() > 8 ? ", ...)" : ")";
    } else {
        hint = " (there is no " + std::string(key) + ")";
    }
    if (otherKind) {
        // The line is mentioned only when it is above zero.
        const int line = core::CSettings::LineOf(*otherKind);
        hint += ": \"" + id + "\" is a <" + std::string(otherKind->GetId().view()) + ">" +
                (line > 0 ? " (line " + std::to_string(line) + ")" : std::string());
    }
    // A window is read each time it opens, a close-up made each time it is shown: said at the first.
    const std::string text = place + ": " + key + " \"" + id + "\" not found" + hint + ": " + std::string(fallback);
    // The whole text is the key of the report, so the same missing id named from another place is
    // still said once there.
    if (diag::AdmitReport("gui", text, diag::Repeats::Silent))
        KX_LOG("gui", diag::LogWarning, "%s", text.c_str());
    // This is the shared empty group here, so the caller can go on reading from it.
    return found;
}

// Uses the key both as the setting that holds the id and as the kind of template to search for.
const core::CSettingsGroup& FindWidgetTemplate(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                                               const char* key)
{
    return FindTemplateById(group, templates, key, group.GetValue(key));
}

const core::CSettingsGroup& FindWidgetTemplate(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                                               const core::CSettingsKey& key)
{
    if (!group.IsValue(key)) // told apart inline: most widgets of a screen name no template
        return core::CSettingsGroup::Empty();
    return FindTemplateById(group, templates, key.c_str(), group.GetValue(key));
}

// A child found by GetNamedChildRef takes precedence; GetChild is asked only when there is none.
const core::CSettingsGroup& FindPartGroup(const core::CSettingsGroup& group, const char* name)
{
    if (const core::CSettingsGroup* named = group.GetNamedChildRef(name))
        return *named;
    return group.GetChild(name);
}

} // namespace kx::gui
