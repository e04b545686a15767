#pragma once
// Attributes no reader knows: after a reader has built what a settings tree declares, each attribute that no look-up
// asked for is named once in the log (file, element, attribute and the closest name readers know). An element that
// nothing read but its id (a template no widget used yet, only passed over by a search) is passed over until a
// reader takes it.

#include "core/settings/SettingsGroup.h"

#include <atomic>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kx::core {

// Names readers of an element kind know without having looked them up yet (the keys a reader asks for only when
// another attribute says so); they are the candidates of the "closest known" hint too. Call once per kind.
void DeclareAttributes(std::string_view kind, std::initializer_list<std::string_view> names);

// Set by the first property file read from the game's content (CSettings::LoadXml), never by documents read from
// memory (tools, benchmarks): from then on a look-up by name that an element does not answer is remembered for its
// kind, so that the hint can name an attribute the reader asks for even where no element has it yet.
inline std::atomic<bool> g_learnMissedNames{false};
void NoteMissedName(const misc::InternedString& kind, std::string_view name);

// Walks group and everything below it. file names the document in the lines; empty: the file the tree was loaded
// from (CSettings::SourceOf). loadedWhole: a loader read every element of the tree (a window), so an element whose
// id alone was read is checked too; otherwise such an element was only passed over by a search by id.
void ReportUnknownAttributes(const CSettingsGroup& group, std::string_view file = {}, bool loadedWhole = false);

// A value its reader cannot take as written (a number written as a word, a colour of three numbers): named once per
// file, element, attribute and text, with the line, what the reader expects and what it takes instead.
void ReportUnreadableValue(const CSettingsGroup& group, std::string_view name, std::string_view text,
                           std::string_view expected, std::string_view taken);

// A value its reader takes as written that cannot work (a widget placed off the screen): named once per file,
// element, attribute, text and what is said, with the line and what said tells of it ("places the widget ...").
void ReportValue(const CSettingsGroup& group, std::string_view name, std::string_view text, std::string_view said);

// The element's id, read without counting as a look-up (an element nothing read stays unread).
std::string_view PeekId(const CSettingsGroup& group);

// Where a report points: "properties/gui.xml, line 9: <label_widget id="name">" (the line when the file can still
// be read).
std::string DescribePlace(const CSettingsGroup& group);

} // namespace kx::core
