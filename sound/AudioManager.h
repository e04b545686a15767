#pragma once
// The engine's one entry point for sound: declared sound types by name, playing sounds by id (the first is
// 1, 0 names none), global, group and priority volumes, and the per-frame update.

#include "core/text/String.h"
#include "sound/Sound.h"
#include "sound/SoundType.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kx::core {

class CGroupTimer;
class CTimeManager;
class CSoundDeclarations;
struct SoundDeclaration;

class CAudioManager {
public:
    using Name = kx::String<char, 88>;
    static constexpr const char* TimerGroupId = "AudioManager";
    static constexpr uint32_t StatisticsPeriodMs = 5000;

    // Created on first use, on the process-wide time manager.
    static CAudioManager& Instance();
    // Ends the process-wide manager: every sound stops, the streaming thread is joined and the device closed.
    static void DestroyInstance();
    static bool HasInstance();

    // Brings the channel pool up; a manager of its own for tests.
    explicit CAudioManager(CTimeManager& time);
    ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    void LoadSounds(const std::vector<SoundDeclaration>& declarations);
    // The records of a loaded holder, read in place.
    void RegisterSounds(const CSoundDeclarations& declarations);
    void SetAllOnDemand(bool onDemand) { m_allOnDemand = onDemand; }
    void Update();

    // Asked of the pool each time: a device that appears after the start is opened by the device watcher.
    bool IsAudioAvailable() const;
    void SetGlobalVolume(float volume);
    float GetGlobalVolume() const { return m_globalVolume; }

    // −2 in any of the five settings keeps the declared value. 0 when the sound cannot start.
    uint32_t Play(const Name& name, float balance = -2, float volume = -2, int priority = -2, int repeat = -2,
                  float speed = -2);
    uint32_t Play(const Name& name, const Name& group, float balance, float volume, int priority, int repeat,
                  float speed);
    bool IsSound(const Name& name) const;
    bool IsSound(uint32_t id) const;
    void Pause(const Name& group, bool pause);
    void PauseAll(bool pause);
    bool PauseSound(uint32_t id, bool pause);
    // Fades to silence over time ms, then ends.
    bool Stop(uint32_t id, float time);
    bool Stop(const Name& name, float time);
    void StopAll(float time);
    // Ends the group's sounds after time ms, without a fade.
    void StopGroup(const Name& group, float time);

    bool SetVolume(const Name& name, float volume, float time, float delay);
    bool SetVolume(uint32_t id, float volume, float time, float delay);
    float GetVolume(const Name& name) const;
    float GetVolume(uint32_t id) const;
    float GetMaxVolume(uint32_t id) const;
    bool ChangeVolume(const Name& name, float delta, float time, float delay);
    bool ChangeVolume(uint32_t id, float delta, float time, float delay);
    void SetGroupVolume(const Name& group, float volume);
    float GetGroupVolume(const Name& group) const;

    bool SetPriority(const Name& name, int priority);
    bool SetPriority(uint32_t id, int priority);
    int GetPriority(const Name& name) const;
    int GetPriority(uint32_t id) const;
    void SetPriorityVolumeShift(int priority, float shift);
    // The sum of the shifts of the priorities above this one that have sounds playing.
    float GetPriorityVolumeShift(int priority) const;

    bool SetRepeatCount(const Name& name, int count);
    bool SetRepeatCount(uint32_t id, int count);
    int GetRepeatCount(const Name& name) const;
    int GetRepeatCount(uint32_t id) const;
    bool SetBalance(const Name& name, float balance, float time, float delay);
    bool SetBalance(uint32_t id, float balance, float time, float delay);
    float GetBalance(const Name& name) const;
    float GetBalance(uint32_t id) const;
    bool SetSpeed(const Name& name, float speed);
    bool SetSpeed(uint32_t id, float speed);
    float GetSpeed(const Name& name) const;
    float GetSpeed(uint32_t id) const;
    bool SetMinStartGap(const Name& name, float ms);

    // Milliseconds: −1 until an instance of the type has played, 0 for an undeclared name.
    double GetLength(const Name& name) const;
    double GetLength(uint32_t id) const;
    // Milliseconds inside the current loop.
    double GetPosition(uint32_t id) const;
    bool SetPosition(uint32_t id, float seconds);
    void UnloadAllOnDemandSounds();
    size_t GetSoundCount() const { return m_sounds.size(); }
    // The declared sound ids, for the reports that name the one a misspelt id most likely meant.
    std::vector<std::string_view> GetSoundIds() const
    {
        std::vector<std::string_view> ids;
        for (const auto& [name, type] : m_soundTypes)
            ids.emplace_back(name.c_str(), name.length());
        return ids;
    }
    // Why a declared sound was passed over for its file ("its file "x.ogg" is missing"), or null: a Play of it
    // names the file rather than the declaration.
    const std::string* GetFileProblem(const Name& name) const
    {
        const auto it = m_fileProblems.find(name);
        return it == m_fileProblems.end() ? nullptr : &it->second;
    }
    // The playing sound of that id, or null.
    sound::CSound* GetSound(uint32_t id) { return FindSound(id); }
    const sound::CSound* GetSound(uint32_t id) const { return FindSound(id); }

private:
    sound::CSoundType* FindType(const Name& name);
    const sound::CSoundType* FindType(const Name& name) const;
    sound::CSound* FindSound(uint32_t id);
    const sound::CSound* FindSound(uint32_t id) const;
    // The operation on the declared type or the playing sound, when there is one; whether there was.
    template <class F>
    bool OnType(const Name& name, F&& f)
    {
        sound::CSoundType* type = FindType(name);
        if (type)
            f(*type);
        return type != nullptr;
    }
    template <class F>
    bool OnSound(uint32_t id, F&& f)
    {
        sound::CSound* sound = FindSound(id);
        if (sound)
            f(*sound);
        return sound != nullptr;
    }
    // A value of the type or the sound, or absent without one.
    template <class R, class F>
    R FromType(const Name& name, R absent, F&& f) const
    {
        const sound::CSoundType* type = FindType(name);
        return type ? R(f(*type)) : absent;
    }
    template <class R, class F>
    R FromSound(uint32_t id, R absent, F&& f) const
    {
        const sound::CSound* sound = FindSound(id);
        return sound ? R(f(*sound)) : absent;
    }
    void AddPriorityUse(int priority);
    void RemovePriorityUse(int priority);
    void ApplyGainBelow(int priority);
    void ApplyGainAll();
    void AddType(const SoundDeclaration& record);
    void WriteStatistics();

    struct PriorityLevel {
        int usingCount = 0;
        float volumeShift = 0;
    };

    CTimeManager& m_time;
    float m_globalVolume = 100;
    CGroupTimer* m_groupTimer = nullptr;
    std::map<uint32_t, sound::CSound> m_sounds;
    std::map<int, PriorityLevel> m_priorities;
    std::map<Name, float> m_groupVolumes;
    uint32_t m_lastId = 0;
    std::map<Name, sound::CSoundType> m_soundTypes;
    std::map<Name, std::string> m_fileProblems;
    bool m_allOnDemand = true;
    bool m_statisticsStarted = false;
    uint32_t m_statisticsTick = 0;
};

} // namespace kx::core
