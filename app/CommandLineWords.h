#pragma once
// The words of kxgame's command line, in one table: the program reads its jobs from it, "--help" prints it, and the
// game tests run each of its words into a failure, so that a word added here without a way to fail said is found.

#include <cstdio>
#include <span>
#include <string>

namespace kx::app {

struct CommandLineWord {
    const char* word;
    const char* argument; // what follows the word, "" for none
    const char* job;
};

enum class Word { Help, Version, CreateDumps, DumpTextures, Record, Playback };

std::span<const CommandLineWord> CommandLineWords();

// Whether the command line (its arguments joined by spaces) holds the word: a plain search of the whole line, as the
// game always read its options.
bool HasWord(const std::string& commandLine, Word word);

// The table, one word a line; false when it could not all be written (a full disk, a closed pipe), said on out's
// neighbour err with the reason.
bool PrintCommandLineWords(std::FILE* out, std::FILE* err);

// Every argument that starts with "--" and is no word of the table, said once on err: a mistyped job
// ("--create-dump") would otherwise start the game in its place without a word.
void SayUnknownWords(int argc, char** argv, std::FILE* err);

} // namespace kx::app
