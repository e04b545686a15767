#pragma once
// Attributes no reader knows: after a reader has built what a settings tree declares, each attribute that no look-up
// asked for is named once in the log (file, element, attribute and the closest name readers know). An element that
// nothing read but its id (a template no widget used yet, only passed over by a search) is passed over until a
// reader takes it.

#include "core/settings/SettingsGroup.h"

#include <atomic>
#include <initializer_list>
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

} // namespace kx::core
