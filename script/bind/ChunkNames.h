#pragma once
// The short names under which described chunks run (Lua cuts a chunk's name to 59 characters, too few for an object
// of a quest file with its level and scene), and what the reports call them: every report that quotes a place
// in such a chunk spells the name out, the box of an error as much as the log line of a time-out.

#include <string>
#include <string_view>

namespace kxbind {

// The short name of the chunk that description names ("script #3"), the same one for the same description while
// it is among the recent ones (a function a chunk defined may still run after many others ran).
const std::string& ChunkNameFor(const std::string& description);

// text with each "name:N" of a recent chunk read as "description, line N".
std::string SpellOutChunkNames(std::string_view text);

} // namespace kxbind
