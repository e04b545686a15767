#pragma once
// The parts of the binding reports that point the script's author at the mistake: where in the scripts the call
// was made, which class it was made on, and the bound name an unknown one most likely meant.

#include <lua.hpp>

#include <cstddef>

#include <string>
#include <string_view>
#include <vector>

namespace kxbind {
class CHost;
}

namespace kxbind::i {

class GenericClass;

// The name of a frame's source as the reports give it: a script file by its path (the name it was loaded under),
// code run from a string in Lua's short form. Needs the "S" information of the frame.
std::string_view ScriptSourceName(const lua_Debug& ar);
// "scripts/menu.lua:12" for the Lua function that called the running C function (as luaL_where, level 1, with a
// script file named by its path); empty when no script is on the stack (a call from the engine).
std::string ScriptLocation(lua_State* L);
// The same for the nearest Lua function with a line, past C functions (Lua's tostring calling a __tostring); empty
// when there is none (or L is null).
std::string NearestScriptLocation(lua_State* L);
// The location of the script line that made the bound call running now (CHost::CallingState); empty outside one.
std::string CallingLocation();
// A look-up by id made by a script that found nothing: lookup says what was asked where ("GetWidget: no widget
// "x" in "w""), the closest of ids and the calling line are added (closestWord names it: "closest id"). Scripts
// also ask to learn whether a thing is there, so this is an information line on channel (once per text), not a
// box; a use of the nil it gives names it again (CHost::NoteEmptyLookup).
void NoteMissingId(const char* channel, std::string lookup, std::string_view id, const std::vector<std::string>& ids,
                   const char* closestWord);
// Reports an unknown name read or written on an object of cls: the class, the nearest bound name of the class and
// its bases (methods, members, constants) and the script location, each on the lines after the first. Once for
// each class and script line, however many names that line makes up (CHost::ErrorOncePerKey).
void ReportUnknownSymbol(lua_State* L, CHost& host, GenericClass& cls, const char* key);
// The line ending a no-match report: "Called from scripts/x.lua:12.\n", or nothing without a script location.
std::string CalledFromLine(lua_State* L);
// Puts the CalledFromLine of L (null: none) after the report in text, a buffer of size bytes, unless the report
// names its place already. Every refusal of a bound call is written with its place: the log counts a report that
// comes again, and the same mistake made at another line must be written as one of its own.
void AddPlace(lua_State* L, char* text, size_t size);

// The limits of the conversions a text crosses between a script and a bound call: a const wchar_t* parameter or
// result goes through a rotating buffer (kx::misc::kMaxTempLength), any other text is converted whole up to
// kx::misc::kMaxConvertedLength units, over which it is given as empty.
enum class TextCut { Parameter, Result, Emptied };
// Says in the log that a text of that many characters was cut (or emptied) so, with the script line: once for each
// kind of cut and script line, so that a line run every frame says it once.
void ReportCutText(lua_State* L, TextCut cut, size_t characters);
// The characters of a UTF-8 or UTF-16 text (a pair of surrogates is one).
size_t CountCharacters(std::string_view utf8);
size_t CountCharacters(std::u16string_view utf16);

} // namespace kxbind::i
