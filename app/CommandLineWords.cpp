#include "app/CommandLineWords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace kx::app {

namespace {

// In the order of Word.
constexpr CommandLineWord kWords[] = {
    {"--help", "", "prints these words and ends"},
    {"--version", "", "writes version.txt into the folder kxgame was started from, shows the banners and ends"},
    {"--create-dumps", "", "writes the binary image of each of the game's files beside it and ends"},
    {"--dump-textures", "", "writes the texture declarations' image alone and ends"},
    {"record", "<file>", "records the player's input into <file> in the game's folder (debug=\"2\" in game.xml)"},
    {"playback", "<file>", "plays the input recorded in <file> back (debug=\"2\" in game.xml)"},
};

// A plain search, as the game always read its options: a word inside a longer argument reads as that word.
bool Holds(std::string_view text, const CommandLineWord& w) { return text.find(w.word) != std::string_view::npos; }

} // namespace

std::span<const CommandLineWord> CommandLineWords() { return kWords; }

bool HasWord(const std::string& commandLine, Word word) { return Holds(commandLine, kWords[size_t(word)]); }

bool PrintCommandLineWords(std::FILE* out, std::FILE* err)
{
    bool written = std::fprintf(out, "kxgame [word [argument]]: the game, or one of these jobs\n") > 0;
    for (const CommandLineWord& w : kWords)
        written = std::fprintf(out, "  %s%s%s: %s\n", w.word, *w.argument ? " " : "", w.argument, w.job) > 0 && written;
    // A full disk or a closed pipe shows only when the buffered list is pushed out.
    written = std::fflush(out) == 0 && written;
    if (!written)
        std::fprintf(err, "kxgame --help: cannot write the list of words to the standard output (%s)\n",
                     std::strerror(errno));
    return written;
}

void SayUnknownWords(int argc, char** argv, std::FILE* err)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with("--"))
            continue;
        if (std::ranges::none_of(kWords, [&](const CommandLineWord& w) { return Holds(argument, w); }))
            std::fprintf(err, "kxgame: %s is no word of the command line (kxgame --help lists them): it is ignored\n",
                         argv[i]);
    }
}

} // namespace kx::app
