// kx.core.CAudioManager: the process-wide audio manager. Sounds are named by their declaration (a
// StringA88, or a Lua string turned into one) or by the number "Play" returned; of each pair of overloads
// the first argument picks the row. Failures are results (0, false), never errors.

#include "bindings/core/CoreBinder.h"
#include "core/diag/Logger.h"
#include "core/text/ClosestName.h"
#include "script/bind/Bind.h"
#include "script/bind/ReportText.h"
#include "sound/AudioManager.h"
#include "sound/SoundDeclarations.h"

#include <set>
#include <string>
#include <string_view>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using kx::core::CAudioManager;
using Name = CAudioManager::Name;

// A sound id no declaration has (or one whose file is missing or no sound): said once for each id and script line, with
// the nearest declared id or the missing file (the call still gives 0, as for any sound that cannot play).
uint32_t Play(CAudioManager& a, const Name& name, float balance, float volume, int priority, int repeat, float speed)
{
    if (!name.empty() && !a.IsSound(name)) {
        static std::set<std::string> said;
        constexpr size_t kMaxRemembered = 256;
        const std::string id(name.c_str(), name.length());
        std::string text;
        if (const std::string* problem = a.GetFileProblem(name)) {
            text = "CAudioManager.Play: sound \"" + id + "\" of " + kx::core::CSoundDeclarations::XmlPath +
                   " cannot play: " + *problem;
        } else {
            text = "CAudioManager.Play: no sound \"" + id + "\" in " + kx::core::CSoundDeclarations::XmlPath;
            if (const std::string_view closest = kx::misc::ClosestName(id, a.GetSoundIds()); !closest.empty())
                text += " (closest: \"" + std::string(closest) + "\")";
        }
        if (const std::string where = kxbind::i::CallingLocation(); !where.empty())
            text += " at " + where;
        if (said.size() < kMaxRemembered && said.insert(text).second)
            KX_LOG("sound", kx::diag::LogWarning, "%s", text.c_str());
    }
    return a.Play(name, balance, volume, priority, repeat, speed);
}

} // namespace

void DeclareAudioManager(NamespaceDeclaration& scope)
{
    using A = CAudioManager;
    ClassDeclaration<A> cls("CAudioManager");
    cls.Method("IsAudioAvailable", &A::IsAudioAvailable)
        .Method("PauseAll", &A::PauseAll)
        .Method("Pause", &A::Pause)
        .Method("GetGlobalVolume", &A::GetGlobalVolume)
        .Method("SetGlobalVolume", &A::SetGlobalVolume)
        .Method("SetVolume", Overload<uint32_t, float, float, float>(&A::SetVolume))
        .Method("SetVolume", Overload<const Name&, float, float, float>(&A::SetVolume))
        .Method("GetVolume", ConstOverload<uint32_t>(&A::GetVolume))
        .Method("GetVolume", ConstOverload<const Name&>(&A::GetVolume))
        .Method("GetMaxVolume", &A::GetMaxVolume)
        .Method("GetPosition", &A::GetPosition)
        .Method("SetPosition", &A::SetPosition)
        .Method("GetPriority", ConstOverload<uint32_t>(&A::GetPriority))
        .Method("GetRepeatCount", ConstOverload<uint32_t>(&A::GetRepeatCount))
        .Method("GetBalance", ConstOverload<uint32_t>(&A::GetBalance))
        .Method("GetSpeed", ConstOverload<uint32_t>(&A::GetSpeed))
        .Method("GetLength", ConstOverload<const Name&>(&A::GetLength))
        .Function("Play", &Play)
        .Method("StopAll", &A::StopAll)
        .Method("Stop", Overload<uint32_t, float>(&A::Stop))
        .Method("Stop", Overload<const Name&, float>(&A::Stop))
        .Method("IsSound", ConstOverload<const Name&>(&A::IsSound))
        .Method("IsSound", ConstOverload<uint32_t>(&A::IsSound))
        .Method("SetGroupVolume", &A::SetGroupVolume)
        .Method("GetGroupVolume", &A::GetGroupVolume)
        .Method("StopGroup", &A::StopGroup)
        .Method("UnloadAllOnDemandSounds", &A::UnloadAllOnDemandSounds);
    scope.AddClass(cls);
}

} // namespace kx::bindings
