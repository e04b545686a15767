#include "core/settings/AttributeCheck.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/settings/Settings.h"
#include "core/text/ClosestName.h"

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kx::core {

namespace {

struct Registry {
    std::mutex mutex;
    // Per element kind, every name declared for it or read on any element of it so far.
    std::unordered_map<std::string, std::set<std::string, std::less<>>> known;
    // Per element kind, the names readers asked for on elements without them (hint candidates only).
    std::unordered_map<std::string, std::set<std::string, std::less<>>> asked;
    // The names of every reader's keys, asked for on any element.
    std::set<std::string, std::less<>> keys;
};

Registry& Names()
{
    static Registry* registry = new Registry();
    return *registry;
}

// Whether a reader took the element: a value other than its id was read. Look-ups by id alone are searches that
// passed over it (a template looked for among its kind), not a reader that read it.
// In a tree that a loader walks whole (a window and its widgets) any value read counts, the id too: a widget whose
// other names are all misspelt is read by its id alone.
bool IsConsumed(const CSettingsGroup& group, bool loadedWhole)
{
    if (!group.WasAnyValueRead())
        return false;
    if (loadedWhole)
        return true;
    for (int i = 0; i < group.EnumAttributes(); ++i)
        if (group.WasValueRead(i) && group.GetAttributeName(i) != "id")
            return true;
    return false;
}

void LearnReadNames(const CSettingsGroup& group, Registry& r, bool loadedWhole)
{
    if (IsConsumed(group, loadedWhole)) {
        auto& names = r.known[std::string(group.GetId().view())];
        for (int i = 0; i < group.EnumAttributes(); ++i)
            if (group.WasValueRead(i))
                names.emplace(group.GetAttributeName(i));
    }
    for (const auto& child : group.GetChildren())
        LearnReadNames(*child, r, loadedWhole);
}

// `<label_widget id="title">`, or for an element without an id the nearest one above it that has one.
std::string Describe(const CSettingsGroup& group)
{
    std::string text = "<" + std::string(group.GetId().view());
    if (const std::string_view id = PeekId(group); !id.empty())
        return text + " id=\"" + std::string(id) + "\">";
    text += ">";
    for (const CSettingsGroup* up = group.GetParent(); up; up = up->GetParent())
        if (const std::string_view id = PeekId(*up); !id.empty())
            return text + " in <" + std::string(up->GetId().view()) + " id=\"" + std::string(id) + "\">";
    return text;
}

void ReportUnread(const CSettingsGroup& group, std::string_view file, Registry& r, bool loadedWhole)
{
    if (IsConsumed(group, loadedWhole)) {
        const auto found = r.known.find(std::string(group.GetId().view()));
        for (int i = 0; i < group.EnumAttributes(); ++i) {
            if (group.WasValueRead(i))
                continue;
            // Not GetAttribute: that counts as a look-up.
            const std::string_view name = group.GetAttributeName(i);
            if (found != r.known.end() && found->second.count(name))
                continue;
            const std::string element = Describe(group);
            // Each file, element and attribute said once.
            if (!diag::AdmitReport("settings", std::string(file) + '|' + element + '|' + std::string(name),
                                   diag::Repeats::Silent))
                continue;
            std::vector<std::string_view> candidates;
            if (found != r.known.end())
                candidates.assign(found->second.begin(), found->second.end());
            if (const auto asked = r.asked.find(std::string(group.GetId().view())); asked != r.asked.end())
                candidates.insert(candidates.end(), asked->second.begin(), asked->second.end());
            // The kind's own names first: on equal distances they win over the keys of other readers.
            candidates.insert(candidates.end(), r.keys.begin(), r.keys.end());
            const std::string_view closest = misc::ClosestName(name, candidates);
            // The line, where the tree kept it (an element read from a binary image has none).
            const int line = CSettings::LineOf(group);
            const std::string at = line ? ", line " + std::to_string(line) : std::string();
            KX_LOG("settings", diag::LogWarning, "%.*s%s: %s: unknown attribute \"%.*s\"%s%.*s%s", int(file.size()),
                   file.data(), at.c_str(), element.c_str(), int(name.size()), name.data(),
                   closest.empty() ? "" : " (closest known: \"", int(closest.size()), closest.data(),
                   closest.empty() ? "" : "\")");
        }
    }
    for (const auto& child : group.GetChildren())
        ReportUnread(*child, file, r, loadedWhole);
}

} // namespace

std::string_view PeekId(const CSettingsGroup& group)
{
    for (int i = 0; i < group.EnumAttributes(); ++i)
        if (group.GetAttributeName(i) == "id")
            return group.GetValueAt(i);
    return {};
}

std::string DescribePlace(const CSettingsGroup& group)
{
    std::string where = CSettings::SourceOf(group);
    if (const int line = CSettings::LineOf(group))
        where += ", line " + std::to_string(line);
    where += ": " + Describe(group);
    // A widget is found by its window first: the window is named too (Describe names it for a widget without an id).
    if (!PeekId(group).empty())
        for (const CSettingsGroup* up = group.GetParent(); up; up = up->GetParent())
            if (up->GetId().view() == "window")
                return where + " in <window id=\"" + std::string(PeekId(*up)) + "\">";
    return where;
}

void ReportValue(const CSettingsGroup& group, std::string_view name, std::string_view text, std::string_view said)
{
    // A window is read each time it opens: its slips are said at the first. One value may say two things (cut to
    // the bound, and off the screen even so): each is said.
    const std::string element = Describe(group);
    if (!diag::AdmitReport("settings",
                           CSettings::SourceOf(group) + '|' + element + '|' + std::string(name) + '=' +
                               std::string(text) + '|' + std::string(said),
                           diag::Repeats::Silent))
        return;
    KX_LOG("settings", diag::LogWarning, "%s: %.*s=\"%.*s\" %.*s", DescribePlace(group).c_str(), int(name.size()),
           name.data(), int(text.size()), text.data(), int(said.size()), said.data());
}

void ReportUnreadableValue(const CSettingsGroup& group, std::string_view name, std::string_view text,
                           std::string_view expected, std::string_view taken)
{
    ReportValue(group, name, text, "is not " + std::string(expected) + ": " + std::string(taken) + " is taken instead");
}

void NoteKeyName(const misc::InternedString& name)
{
    Registry& r = Names();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.keys.emplace(name.view());
}

void NoteMissedName(const misc::InternedString& kind, std::string_view name)
{
    Registry& r = Names();
    const std::lock_guard<std::mutex> lock(r.mutex);
    auto& names = r.asked[std::string(kind.view())];
    if (names.find(name) == names.end())
        names.emplace(name);
}

void DeclareAttributes(std::string_view kind, std::initializer_list<std::string_view> names)
{
    Registry& r = Names();
    const std::lock_guard<std::mutex> lock(r.mutex);
    auto& known = r.known[std::string(kind)];
    for (std::string_view name : names)
        known.emplace(name);
}

void ReportUnknownAttributes(const CSettingsGroup& group, std::string_view file, bool loadedWhole)
{
    const std::string source(file.empty() ? CSettings::SourceOf(group) : file);
    Registry& r = Names();
    const std::lock_guard<std::mutex> lock(r.mutex);
    LearnReadNames(group, r, loadedWhole);
    ReportUnread(group, source, r, loadedWhole);
}

} // namespace kx::core
