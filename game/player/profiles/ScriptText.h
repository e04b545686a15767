#pragma once
// Texts a script gives that the player's saves keep (a variable's name, a step's or a level's id): kept byte for
// byte, whatever the bytes, zero bytes included. A text of UTF-8 without control characters (but the tab and the line
// ends) is written as it is; any other is written readable (each byte that is not UTF-8, and each control byte, as
// U+FFFD) with its exact bytes beside it, so that saves.xml stays UTF-8 and the text reads back exactly.

#include <string>
#include <string_view>

namespace kx::core {
class CSettingsGroup;
}
namespace kx::misc {
class CXmlElement;
}

namespace game {

// name="text", and name_bytes="<hex>" after it when text is not UTF-8 or holds a control character.
void WriteScriptText(kx::misc::CXmlElement& element, const char* name, const std::string& text);
// The text WriteScriptText wrote: the exact bytes where they are beside it, else the attribute's value.
std::string ReadScriptText(const kx::core::CSettingsGroup& node, const char* name);
// The same for a wide text a script gives (a profile's name, its step, its game guid), its zero characters kept.
void WriteScriptWide(kx::misc::CXmlElement& element, const char* name, const std::u16string& text);
// The text WriteScriptWide wrote; one altered by hand so that it is no longer UTF-8 is read as it shows.
std::u16string ReadScriptWide(const kx::core::CSettingsGroup& node, const char* name);
// Said once for each call and script line, where a script gives such a text: what is kept and how it shows.
void NoteScriptText(const char* call, std::string_view text);

} // namespace game
