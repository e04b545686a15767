// "CAudioManager" in "kx.core". Sound and group names come in as Lua strings (cut to 87 characters like
// every name of the manager); ids are numbers, so each name/id pair of overloads is told apart by type.
#include "script/Bind.h"
#include "sound/AudioManager.h"

namespace kx::bindings {

namespace {

using core::CAudioManager;
using Name = CAudioManager::Name;

CAudioManager* GetAudioManager() { return &CAudioManager::Instance(); }

uint32_t Play(CAudioManager& a, const char* name, float balance, float volume, int priority, int repeat, float speed)
{
    return a.Play(Name(name ? name : ""), balance, volume, priority, repeat, speed);
}
bool IsSoundName(CAudioManager& a, const char* name) { return a.IsSound(Name(name ? name : "")); }
bool IsSoundId(CAudioManager& a, unsigned id) { return a.IsSound(uint32_t(id)); }
void Pause(CAudioManager& a, const char* group, bool pause) { a.Pause(Name(group ? group : ""), pause); }
bool StopId(CAudioManager& a, unsigned id, float time) { return a.Stop(uint32_t(id), time); }
bool StopName(CAudioManager& a, const char* name, float time) { return a.Stop(Name(name ? name : ""), time); }
void StopGroup(CAudioManager& a, const char* group, float time) { a.StopGroup(Name(group ? group : ""), time); }
bool SetVolumeName(CAudioManager& a, const char* name, float volume, float time, float delay)
{
    return a.SetVolume(Name(name ? name : ""), volume, time, delay);
}
bool SetVolumeId(CAudioManager& a, unsigned id, float volume, float time, float delay)
{
    return a.SetVolume(uint32_t(id), volume, time, delay);
}
float GetVolumeName(CAudioManager& a, const char* name) { return a.GetVolume(Name(name ? name : "")); }
float GetVolumeId(CAudioManager& a, unsigned id) { return a.GetVolume(uint32_t(id)); }
float GetMaxVolume(CAudioManager& a, unsigned id) { return a.GetMaxVolume(id); }
void SetGroupVolume(CAudioManager& a, const char* group, float volume) { a.SetGroupVolume(Name(group ? group : ""), volume); }
float GetGroupVolume(CAudioManager& a, const char* group) { return a.GetGroupVolume(Name(group ? group : "")); }
int GetPriority(CAudioManager& a, unsigned id) { return a.GetPriority(uint32_t(id)); }
int GetRepeatCount(CAudioManager& a, unsigned id) { return a.GetRepeatCount(uint32_t(id)); }
float GetBalance(CAudioManager& a, unsigned id) { return a.GetBalance(uint32_t(id)); }
float GetSpeed(CAudioManager& a, unsigned id) { return a.GetSpeed(uint32_t(id)); }
double GetLength(CAudioManager& a, const char* name) { return a.GetLength(Name(name ? name : "")); }
double GetPosition(CAudioManager& a, unsigned id) { return a.GetPosition(uint32_t(id)); }
bool SetPosition(CAudioManager& a, unsigned id, float seconds) { return a.SetPosition(uint32_t(id), seconds); }

} // namespace

void DeclareAudioManager(kxbind::i::NamespaceDeclaration& core)
{
    using kxbind::i::ClassDeclaration;
    ClassDeclaration<CAudioManager> audio("CAudioManager");
    audio.Method("IsAudioAvailable", &CAudioManager::IsAudioAvailable)
        .Method("SetGlobalVolume", &CAudioManager::SetGlobalVolume)
        .Method("GetGlobalVolume", &CAudioManager::GetGlobalVolume)
        .Function("Play", &Play)
        .Function("IsSound", &IsSoundName)
        .Function("IsSound", &IsSoundId)
        .Function("Pause", &Pause)
        .Method("PauseAll", &CAudioManager::PauseAll)
        .Function("Stop", &StopId)
        .Function("Stop", &StopName)
        .Method("StopAll", &CAudioManager::StopAll)
        .Function("StopGroup", &StopGroup)
        .Function("SetVolume", &SetVolumeName)
        .Function("SetVolume", &SetVolumeId)
        .Function("GetVolume", &GetVolumeName)
        .Function("GetVolume", &GetVolumeId)
        .Function("GetMaxVolume", &GetMaxVolume)
        .Function("SetGroupVolume", &SetGroupVolume)
        .Function("GetGroupVolume", &GetGroupVolume)
        .Function("GetPriority", &GetPriority)
        .Function("GetRepeatCount", &GetRepeatCount)
        .Function("GetBalance", &GetBalance)
        .Function("GetSpeed", &GetSpeed)
        .Function("GetLength", &GetLength)
        .Function("GetPosition", &GetPosition)
        .Function("SetPosition", &SetPosition)
        .Method("UnloadAllOnDemandSounds", &CAudioManager::UnloadAllOnDemandSounds);
    core.AddClass(audio);
    core.AddFunction(kxbind::i::DeclareFunction("GetAudioManager", &GetAudioManager));
}

} // namespace kx::bindings
