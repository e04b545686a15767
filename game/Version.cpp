#include "game/Version.h"

#include "core/files/SafeFileWriter.h"
#include "core/text/TextConversion.h"
#include "quest/objects/BaseSceneObject.h"

namespace game {

namespace {

// The framework library's banner; it moves to its library's getter once that is part of the build.
constexpr char16_t FrameworkBanner[] = u"Corvell Framework Library 1.2.3:11719 (branches)";

} // namespace

std::u16string BuildVersionText()
{
    std::u16string text = u"Quenmor OBRIN Engine\n";
    text += u"Version: Olvern (Lua Scripts) 1.1.5\n";
    text += FrameworkBanner;
    text += u"\n";
    text += qe::CEngineVersion();
    return text;
}

bool WriteVersionFile(const std::filesystem::path& file, const std::u16string& text)
{
    std::string bytes;
    for (char c : kx::misc::WideToUtf8Uncapped(text)) {
        if (c == '\n')
            bytes += "\r\n";
        else
            bytes += c;
    }
    return kx::core::WriteFileSafely(file.string(), bytes, "app");
}

} // namespace game
