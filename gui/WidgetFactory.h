#pragma once
// Widgets by XML type name: the process-wide map from a type name ("image_widget", ...) to the function that
// makes a widget of that type, filled once at start-up, and the template look-up every widget's Load uses.

#include "core/misc/InternedString.h"
#include "core/text/String.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx::core {
class CSettingsGroup;
class CSettingsKey;
} // namespace kx::core

namespace kx::gui {

class CWidget;

class CWidgetFactory {
public:
    using TypeName = kx::String<char, 88>;
    // Returns a new widget; the caller owns it.
    using Creator = std::function<CWidget*()>;

    static CWidgetFactory& Instance();

    // A name already registered keeps its first creator; the call then returns false.
    bool Register(const TypeName& name, Creator creator);
    // Names compare case-sensitively.
    bool IsRegistered(const TypeName& name) const;
    // Null, with a log line, for a name that is not registered.
    boost::intrusive_ptr<CWidget> Create(const TypeName& name) const;
    // The creator of a registered name, or null: the handles of the names compare, no text (screens name every
    // widget).
    const Creator* FindCreator(const misc::InternedString& name) const;
    // Registered names in their sorted order.
    std::vector<TypeName> GetTypeNames() const;

private:
    using Entry = std::pair<TypeName, Creator>;
    std::vector<Entry>::const_iterator Find(const TypeName& name) const;

    std::vector<Entry> m_creators;                // sorted by name
    std::vector<misc::InternedString> m_interned; // the same names, in the same order
    // Indices of the two names FindCreator found last, the latest first.
    mutable size_t m_lastFound[2] = {0, 0};
};

// Registers the toolkit's own widget types; called once before the first screen is built.
void RegisterStandardWidgets();

// The widget's template: the child of templates named key whose "id" equals the group's value of key.
// With no such value, or no such template (logged), the shared empty group, in which every key is absent.
const core::CSettingsGroup& FindWidgetTemplate(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                                               const char* key);
const core::CSettingsGroup& FindWidgetTemplate(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                                               const core::CSettingsKey& key);

// The template of that kind (key) and id among templates: with no such template, the shared empty group and one log
// line with what asked for it (place: an element of the XML, a script's line), the closest id of that kind, and what
// the caller does without it (fallback). An empty id asks for no template: the empty group, said nowhere.
const core::CSettingsGroup& FindTemplate(const core::CSettingsGroup& templates, const char* key, const std::string& id,
                                         const std::string& place, std::string_view fallback);

// A part's own group inside a widget or template group: the child registered under that name, else the first
// child element of that name; the shared empty group when there is neither.
const core::CSettingsGroup& FindPartGroup(const core::CSettingsGroup& group, const char* name);

} // namespace kx::gui
