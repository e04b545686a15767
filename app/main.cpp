// The game executable's entry point: the version request, or the game from the executable's own folder.

#include "app/CommandLineWords.h"
#include "app/GameWiring.h"
#include "core/StopRequest.h"
#include "core/files/ExecutableFolder.h"
#include "core/files/FileWatcher.h"
#include "core/files/SafeFileWriter.h"
#include "core/time/ScriptTimeLimit.h"
#include "game/App.h"
#include "game/Version.h"
#include "game/render/RendererAdapter.h"
#include "game/services/GameServices.h"
#include "platform/AudioSystemMessages.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlSystemIntegration.h"
#include "platform/sdl/SdlText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The options are found by a plain substring search of the whole command line, as the game always did.
std::string JoinCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

int ShowVersion()
{
    const std::u16string text = game::BuildVersionText();
    // Into the folder the program was started from: the working directory is not changed for this request.
    const bool written = game::WriteVersionFile("version.txt", text);
    if (!written) {
        std::error_code ec;
        std::fprintf(stderr, "version.txt cannot be written in %s (%s)\n",
                     std::filesystem::current_path(ec).string().c_str(), std::strerror(kx::core::LastWriteError()));
    }
    const std::string utf8 = kx::platform::Utf16ToUtf8(text);
    if (!kx::platform::ShowSdlMessageBox("Version", utf8))
        std::fprintf(stderr, "%s\n", utf8.c_str());
    return written ? 0 : 1;
}

// The game's files lie beside the program, wherever it was started from. Said as what it is when that folder cannot
// be found: the game then looks for its files in the working folder, and what it misses there would be blamed on them.
void EnterExecutableFolder(const char* argv0)
{
    const char* searchPath = std::getenv("PATH");
    std::string problem;
    const std::filesystem::path folder =
        kx::core::FindExecutableFolder(argv0 ? argv0 : "", searchPath ? searchPath : "", problem);
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::current_path(folder, ec);
    if (ec)
        problem = "\"" + folder.string() + "\" cannot be entered: " + ec.message();
    if (!problem.empty()) {
        const std::string here = std::filesystem::current_path(ec).string();
        std::fprintf(stderr, "The game's own folder cannot be found (%s): its files are looked for in \"%s\".\n",
                     problem.c_str(), here.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    using kx::app::HasWord;
    using kx::app::Word;
    const std::string commandLine = JoinCommandLine(argc, argv);
    if (HasWord(commandLine, Word::Help))
        return kx::app::PrintCommandLineWords(stdout, stderr) ? 0 : 1;
    if (HasWord(commandLine, Word::Version))
        return ShowVersion();
    kx::app::SayUnknownWords(argc, argv, stderr);

    // SIGTERM, SIGINT and SIGHUP end the game in its orderly way, whatever a script or a box is doing, and the
    // process ends anyway when that way does not end (a script stuck inside one C call).
    kx::core::InstallStopSignals();
    kx::core::EnforceStopRequests();
    // A script running at the request ends at once, in a loop or not.
    kx::core::AddStopAction(&kx::core::CScriptTimeLimit::RequestStop);
    // No file is watched for changes in a normal run.
    kx::misc::CFileWatcher::DisableFileWatching(true);
    EnterExecutableFolder(argc > 0 ? argv[0] : nullptr);
    // The script API before the application binds its first state.
    kx::app::InstallGameBindings();
    kx::platform::RouteAudioSystemMessagesToLog();
    // Writing the game's images shows nothing: it runs where there is no display too.
    const bool dumps = HasWord(commandLine, Word::CreateDumps) || HasWord(commandLine, Word::DumpTextures);
    using Display = kx::platform::CSdlSystemIntegration::Display;
    int status = 0;
    // A job asked for and not done, said last: the run then ends with 1.
    std::string jobFailure;
    {
        std::vector<std::string> arguments(argv, argv + argc);
        // A window that cannot be resized.
        game::CApp app(
            std::make_unique<game::CRendererAdapter>(), std::make_unique<game::CGameServices>(),
            std::make_unique<kx::platform::CSdlSystemIntegration>(false, dumps ? Display::Optional : Display::Required),
            std::move(arguments));
        std::error_code ec;
        app.SetStartDirectory(kx::platform::Utf8ToUtf16(std::filesystem::current_path(ec).string()));
        app.SetDumpRun(dumps);
        if (app.Init()) {
            if (dumps)
                jobFailure = game::CGameServices::WriteDumps(HasWord(commandLine, Word::CreateDumps));
            else
                app.Run();
        }
        app.DoShutdown();
        status = jobFailure.empty() ? app.GetExitStatus() : 1;
        if (jobFailure.empty())
            jobFailure = app.GetJobFailure();
    }
    // Once the application has gone the standard error is the terminal's again (a game of debug level 2 or more sends
    // it to a file while it runs).
    if (!jobFailure.empty())
        std::fprintf(stderr, "%s\n", jobFailure.c_str());
    kx::core::EndOfOrderlyClose();
    return status;
}
