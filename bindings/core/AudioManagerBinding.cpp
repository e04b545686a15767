// kx.core.CAudioManager: the process-wide audio manager. Sounds are named by their declaration (a
// StringA88, or a Lua string turned into one) or by the number "Play" returned; of each pair of overloads
// the first argument picks the row. Failures are results (0, false), never errors.

#include "bindings/core/CoreDeclarers.h"
#include "core/diag/Logger.h"
#include "core/text/ClosestName.h"
#include "script/Bind.h"
#include "script/ReportText.h"
#include "sound/AudioManager.h"
#include "sound/SoundDeclarations.h"

#include <set>
#include <string>
#include <string_view>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::NamespaceDeclaration;

namespace {

using kx::core::CAudioManager;
using Name = CAudioManager::Name;

// One overload of the manager's, by its signature.
template <class Signature>
constexpr Signature CAudioManager::*Row(Signature CAudioManager::*member)
{
    return member;
}

// A sound id no declaration has: said once for each id and script line, with the nearest declared id (the call
// still gives 0, as for any sound that cannot play).
uint32_t Play(CAudioManager& a, const Name& name, float balance, float volume, int priority, int repeat, float speed)
{
    if (!name.empty() && !a.IsSound(name)) {
        static std::set<std::string> said;
        constexpr size_t kMaxRemembered = 256;
        const std::string_view closest =
            kx::misc::ClosestName(std::string_view(name.c_str(), name.length()), a.GetSoundIds());
        const std::string where = kxbind::i::CallingLocation();
        std::string text = "CAudioManager.Play: no sound \"" + std::string(name.c_str()) + "\" in " +
                           kx::core::CSoundDeclarations::XmlPath;
        if (!closest.empty())
            text += " (closest: \"" + std::string(closest) + "\")";
        if (!where.empty())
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
        .Method("SetVolume", Row<bool(uint32_t, float, float, float)>(&A::SetVolume))
        .Method("SetVolume", Row<bool(const Name&, float, float, float)>(&A::SetVolume))
        .Method("GetVolume", Row<float(uint32_t) const>(&A::GetVolume))
        .Method("GetVolume", Row<float(const Name&) const>(&A::GetVolume))
        .Method("GetMaxVolume", &A::GetMaxVolume)
        .Method("GetPosition", &A::GetPosition)
        .Method("SetPosition", &A::SetPosition)
        .Method("GetPriority", Row<int(uint32_t) const>(&A::GetPriority))
        .Method("GetRepeatCount", Row<int(uint32_t) const>(&A::GetRepeatCount))
        .Method("GetBalance", Row<float(uint32_t) const>(&A::GetBalance))
        .Method("GetSpeed", Row<float(uint32_t) const>(&A::GetSpeed))
        .Method("GetLength", Row<double(const Name&) const>(&A::GetLength))
        .Function("Play", &Play)
        .Method("StopAll", &A::StopAll)
        .Method("Stop", Row<bool(uint32_t, float)>(&A::Stop))
        .Method("Stop", Row<bool(const Name&, float)>(&A::Stop))
        .Method("IsSound", Row<bool(const Name&) const>(&A::IsSound))
        .Method("IsSound", Row<bool(uint32_t) const>(&A::IsSound))
        .Method("SetGroupVolume", &A::SetGroupVolume)
        .Method("GetGroupVolume", &A::GetGroupVolume)
        .Method("StopGroup", &A::StopGroup)
        .Method("UnloadAllOnDemandSounds", &A::UnloadAllOnDemandSounds);
    scope.AddClass(cls);
}

} // namespace kx::bindings
