/*
 * Turns sound declarations into playing sounds and follows them until they end. LoadSounds and
 * RegisterSounds fill m_soundTypes by name; Play makes a CSound from such an entry, keeps it in
 * m_sounds under a fresh id and counts its priority as in use. A stop only asks a sound to end:
 * Update, called over and over, removes the finished ones and gives back their priority use.
 * Global volume, group volumes and priority shifts are held here, and a change to one runs
 * ApplyGain on the playing sounds. Setters by name change the declaration, those by id a single
 * playing sound.
 */
#include "sound/AudioManager.h"

#include "core/Application.h"
#include "core/files/SafeFileWriter.h"
#include "core/time/GroupTimer.h"
#include "core/time/TimeManager.h"
#include "sound/SoundDeclarations.h"
#include "sound/openal/OpenALPool.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace kx::core {

using sound::CSound;
using sound::CSoundType;

namespace {

CAudioManager* g_instance = nullptr;

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. Compare two readings only
// by unsigned subtraction, which survives the wrap: 100 - 4294967000 gives 396.
uint32_t TickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Report files are named "sound_stat_A" to "sound_stat_Z", then from "A" again.
char g_statisticsSuffix = 'A';

} // namespace

CAudioManager& CAudioManager::Instance()
{
    // A call after DestroyInstance builds a new manager, with no declarations and ids starting
    // from 1 again.
    if (!g_instance)
        g_instance = new CAudioManager(CTimeManager::Instance());
    return *g_instance;
}

void CAudioManager::DestroyInstance()
{
    delete g_instance;
    // Cleared so that HasInstance answers false and a second DestroyInstance deletes null, which
    // does nothing.
    g_instance = nullptr;
}

bool CAudioManager::HasInstance() { return g_instance != nullptr; }

CAudioManager::CAudioManager(CTimeManager& time) : m_time(time)
{
    // Attached before any declaration can be added, because AddType hands this timer to each type
    // it builds.
    m_groupTimer = m_time.AttachGroupTimer(TimerGroupId, nullptr);
    sound::COpenALPool::Init(true);
}

bool CAudioManager::IsAudioAvailable() const { return sound::COpenALPool::IsAudioAvailable(); }

CAudioManager::~CAudioManager()
{
    // Stopping leaves the entries in m_sounds, so the map still has to be cleared afterwards.
    StopAll(0);
    // Sounds and types hold timers of the group and channels of the pool: both go before either.
    m_sounds.clear();
    m_soundTypes.clear();
    sound::COpenALPool::Shutdown(true);
    m_time.RemoveGroupTimer(m_groupTimer);
}

// Declarations ----------------------------------------------------------------------------------------------

void CAudioManager::AddType(const SoundDeclaration& record)
{
    CSoundType type(m_groupTimer);
    // m_allOnDemand starts as true, so a record's own flag decides only after
    // SetAllOnDemand(false).
    const bool onDemand = m_allOnDemand || (record.flags & CSoundDeclarations::FlagLoadOnDemand);
    const Name id(record.id.view());
    // SetFile answers with an empty string on success and otherwise with the end of a sentence,
    // which is completed here for GetFileProblem. On a problem the function leaves before touching
    // m_soundTypes, so an earlier declaration of the same id stays in place.
    if (const std::string problem = type.SetFile(std::string(record.file.view()), record.maxConcurrent, onDemand);
        !problem.empty()) {
        m_fileProblems[id] = "its file \"" + std::string(record.file.view()) + "\" " + problem;
        return;
    }
    m_fileProblems.erase(id);
    type.SetId(std::string(record.id.view()));
    const Name group(record.groupTemplate.view());
    // try_emplace keeps a volume already set for the group, so SetGroupVolume may come before the
    // declarations, and loading more of them does not reset it.
    m_groupVolumes.try_emplace(group, 100.0f);
    type.SetGroup(group);
    // Time and delay of 0 ask for the value at once instead of a fade.
    type.SetBalance(record.balance, 0, 0);
    type.SetVolume(record.volume, 0, 0);
    type.SetPriority(record.priority);
    type.SetRepeatCount(record.repeat);
    type.SetMinStartGap(record.concurrentDelay);
    type.SetSpeed(record.speed);
    // emplace does not replace an existing key, so without this erase a repeated id would keep its
    // old declaration.
    m_soundTypes.erase(id);
    m_soundTypes.emplace(id, type);
}

void CAudioManager::LoadSounds(const std::vector<SoundDeclaration>& declarations)
{
    for (const SoundDeclaration& record : declarations)
        AddType(record);
}

void CAudioManager::RegisterSounds(const CSoundDeclarations& declarations)
{
    const uint32_t count = declarations.GetCount();
    for (uint32_t i = 0; i < count; ++i)
        AddType(declarations.GetRecord(i));
}

// Look-ups --------------------------------------------------------------------------------------------------

CSoundType* CAudioManager::FindType(const Name& name)
{
    if (name.empty())
        return nullptr;
    auto it = m_soundTypes.find(name);
    return it == m_soundTypes.end() ? nullptr : &it->second;
}

const CSoundType* CAudioManager::FindType(const Name& name) const
{
    // Shares the lookup of the non-const overload; that one changes nothing, so the cast does not
    // alter the manager.
    return const_cast<CAudioManager*>(this)->FindType(name);
}

CSound* CAudioManager::FindSound(uint32_t id)
{
    auto it = m_sounds.find(id);
    return it == m_sounds.end() ? nullptr : &it->second;
}

const CSound* CAudioManager::FindSound(uint32_t id) const { return const_cast<CAudioManager*>(this)->FindSound(id); }

bool CAudioManager::IsSound(const Name& name) const { return FindType(name) != nullptr; }

bool CAudioManager::IsSound(uint32_t id) const { return FindSound(id) != nullptr; }

// Playing ---------------------------------------------------------------------------------------------------

uint32_t CAudioManager::Play(const Name& name, float balance, float volume, int priority, int repeat, float speed)
{
    return Play(name, Name(), balance, volume, priority, repeat, speed);
}

uint32_t CAudioManager::Play(const Name& name, const Name& group, float balance, float volume, int priority, int repeat,
                             float speed)
{
    CSoundType* type = FindType(name);
    if (!type || !type->CanPlay())
        return 0;
    // The id is used up even if the start fails below, so ids can have gaps, but a failed one is
    // not handed out to the next sound.
    const uint32_t id = ++m_lastId;
    // The sound is built inside the map, whose nodes do not move when others are added or erased,
    // so pointers from GetSound hold until Update erases the entry.
    CSound& sound = m_sounds.try_emplace(id, *type, *this).first->second;
    if (!group.empty())
        sound.SetGroup(group);
    if (!sound.Play(balance, volume, priority, repeat, speed)) {
        m_sounds.erase(id);
        return 0;
    }
    // A sound started while the audio group is paused starts paused as many times.
    int levels = 0;
    // The pause counts of the group timer and all its ancestors add up: 1 on the group and 2 on
    // its parent make three Pause calls, to be matched by as many Resume calls.
    for (const CGroupTimer* g = m_groupTimer; g; g = g->GetParent())
        levels += g->GetPauseCount();
    for (int i = 0; i < levels; ++i)
        sound.Pause();
    // Counted only once the sound has started, so the failure path above has nothing to give back.
    // Update removes this use when the sound is finished.
    AddPriorityUse(sound.GetPriority());
    return id;
}

void CAudioManager::Pause(const Name& group, bool pause)
{
    for (auto& [id, sound] : m_sounds) {
        if (!(sound.GetGroup() == group))
            continue;
        // The state is checked first, so repeating the same call does not pause a sound again. The
        // group compared is the sound's own, which Play may have set to something other than the
        // declared one.
        if (pause && !sound.IsPaused())
            sound.Pause();
        else if (!pause && sound.IsPaused())
            sound.Resume();
    }
}

// Unlike Pause by group, this does not look at the present state: every call passes one more Pause
// or Resume to each sound.
void CAudioManager::PauseAll(bool pause)
{
    for (auto& [id, sound] : m_sounds)
        PauseSound(id, pause);
}

bool CAudioManager::PauseSound(uint32_t id, bool pause)
{
    CSound* sound = FindSound(id);
    if (!sound)
        return false;
    if (pause)
        sound->Pause();
    else
        sound->Resume();
    return true;
}

// Starts the fade to 0 and sets the end for the same moment. The sound stays in m_sounds, and its
// id stays known, until Update finds it finished.
bool CAudioManager::Stop(uint32_t id, float time)
{
    CSound* sound = FindSound(id);
    if (!sound)
        return false;
    sound->SetVolume(0, time, 0);
    sound->Stop(time);
    return true;
}

// Sounds are matched by the address of their type. The result tells whether the name is declared,
// so it is true even when no sound of it was playing.
bool CAudioManager::Stop(const Name& name, float time)
{
    const CSoundType* type = FindType(name);
    if (!type)
        return false;
    for (auto& [id, sound] : m_sounds)
        if (&sound.GetType() == type)
            Stop(id, time);
    return true;
}

void CAudioManager::StopAll(float time)
{
    // Stop does not erase from m_sounds, so the iteration remains valid.
    for (auto& [id, sound] : m_sounds)
        Stop(id, time);
}

void CAudioManager::StopGroup(const Name& group, float time)
{
    for (auto& [id, sound] : m_sounds)
        if (sound.GetGroup() == group)
            sound.Stop(time);
}

void CAudioManager::Update()
{
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        if (it->second.IsFinished()) {
            // Read before the erase destroys the sound. The use is given back after it, so that
            // ApplyGainBelow, which walks m_sounds, no longer meets the finished sound.
            const int priority = it->second.GetPriority();
            it = m_sounds.erase(it);
            RemovePriorityUse(priority);
        } else {
            it->second.Update();
            ++it;
        }
    }
    const CApplication* application = CApplication::Instance();
    if (application && application->GetDebugLevel() >= CApplication::DebugHeavy) {
        const uint32_t now = TickCount();
        // The first pass at this debug level only starts the period; the first report follows more
        // than StatisticsPeriodMs, that is 5000 ms, later.
        if (!m_statisticsStarted) {
            m_statisticsStarted = true;
            m_statisticsTick = now;
        } else if (now - m_statisticsTick > StatisticsPeriodMs) {
            m_statisticsTick = now;
            WriteStatistics();
        }
    }
}

// Lists each type that has sounds in m_sounds with their number, going through all sounds once per
// type. With none playing, an empty report is still written.
void CAudioManager::WriteStatistics()
{
    std::string report;
    for (const auto& [name, type] : m_soundTypes) {
        int count = 0;
        for (const auto& [id, sound] : m_sounds)
            count += &sound.GetType() == &type ? 1 : 0;
        if (count == 0)
            continue;
        char line[160];
        std::snprintf(line, sizeof(line), "%20s %i\n", name.c_str(), count);
        report += line;
    }
    const std::string file = std::string("sound_stat_") + g_statisticsSuffix;
    // Moves on whether or not the write below succeeds. With 26 names and a report about every 5
    // seconds, a file is overwritten after roughly 130 seconds.
    g_statisticsSuffix = g_statisticsSuffix == 'Z' ? 'A' : char(g_statisticsSuffix + 1);
    WriteFileSafely(file, report, "sound");
}

// Volumes ---------------------------------------------------------------------------------------------------

void CAudioManager::ApplyGainAll()
{
    for (auto& [id, sound] : m_sounds)
        sound.ApplyGain();
}

// A level's shift counts only for priorities strictly below it, so sounds at or above the level
// need no new gain.
void CAudioManager::ApplyGainBelow(int priority)
{
    for (auto& [id, sound] : m_sounds)
        if (sound.GetPriority() < priority)
            sound.ApplyGain();
}

void CAudioManager::SetGlobalVolume(float volume)
{
    // Out of range values are limited, so 150 becomes 100, and not a number becomes 0.
    m_globalVolume = sound::Clamp(volume, 0, 100);
    ApplyGainAll();
}

void CAudioManager::SetGroupVolume(const Name& group, float volume)
{
    // Creates the entry if the group is not known yet; AddType will then leave it as it is.
    m_groupVolumes[group] = sound::Clamp(volume, 0, 100);
    ApplyGainAll();
}

float CAudioManager::GetGroupVolume(const Name& group) const
{
    auto it = m_groupVolumes.find(group);
    // A group without an entry plays at full volume, the same value AddType gives a new one.
    return it == m_groupVolumes.end() ? 100.0f : it->second;
}

// Changes the declared type; the overload by id changes one playing sound. Both return false when
// there is nothing of that name or id. The other paired setters below work the same way.
bool CAudioManager::SetVolume(const Name& name, float volume, float time, float delay)
{
    return OnType(name, [&](CSoundType& t) { t.SetVolume(volume, time, delay); });
}

bool CAudioManager::SetVolume(uint32_t id, float volume, float time, float delay)
{
    return OnSound(id, [&](CSound& x) { x.SetVolume(volume, time, delay); });
}

float CAudioManager::GetVolume(const Name& name) const
{
    return FromType(name, 0.0f, [](const CSoundType& t) { return t.GetVolume(); });
}

// An unknown id also gives 0, so a silent sound and a missing one look alike here; IsSound tells
// them apart.
float CAudioManager::GetVolume(uint32_t id) const
{
    return FromSound(id, 0.0f, [](const CSound& x) { return x.GetVolume(); });
}

// The present volume of the sound's type, not a fixed limit: SetVolume by name changes it.
float CAudioManager::GetMaxVolume(uint32_t id) const
{
    return FromSound(id, 0.0f, [](const CSound& x) { return x.GetType().GetVolume(); });
}

bool CAudioManager::ChangeVolume(const Name& name, float delta, float time, float delay)
{
    return OnType(name, [&](CSoundType& t) { t.ChangeVolume(delta, time, delay); });
}

bool CAudioManager::ChangeVolume(uint32_t id, float delta, float time, float delay)
{
    return OnSound(id, [&](CSound& x) { x.ChangeVolume(delta, time, delay); });
}

// Priorities ------------------------------------------------------------------------------------------------

void CAudioManager::AddPriorityUse(int priority)
{
    auto [it, inserted] = m_priorities.try_emplace(priority);
    // A level created here has a shift of 0, so no other sound's gain changes.
    if (inserted) {
        it->second.usingCount = 1;
        return;
    }
    // Only the step from unused to used matters, because GetPriorityVolumeShift counts a level
    // once however many sounds use it.
    if (++it->second.usingCount == 1 && it->second.volumeShift != 0)
        ApplyGainBelow(priority);
}

// The reverse of AddPriorityUse: when the last use goes, the level's shift stops counting and the
// sounds below it get their gain again. The entry stays, and with it the shift for later sounds.
void CAudioManager::RemovePriorityUse(int priority)
{
    auto it = m_priorities.find(priority);
    if (it == m_priorities.end())
        return;
    if (--it->second.usingCount == 0 && it->second.volumeShift != 0)
        ApplyGainBelow(priority);
}

void CAudioManager::SetPriorityVolumeShift(int priority, float shift)
{
    auto it = m_priorities.find(priority);
    if (it == m_priorities.end()) {
        if (shift == 0)
            return;
        // The level is unused so far; its shift takes effect when AddPriorityUse raises the count
        // to 1.
        m_priorities[priority] = PriorityLevel{0, shift};
    } else if (it->second.volumeShift != shift) {
        it->second.volumeShift = shift;
    } else {
        return;
    }
    ApplyGainBelow(priority);
}

// Adds the shifts of the used levels strictly above the priority, as upper_bound skips the level
// itself. With -20 at level 5 and -30 at level 10, both in use, priority 0 gets -50, priority 5
// gets -30 and priority 10 gets 0.
float CAudioManager::GetPriorityVolumeShift(int priority) const
{
    float shift = 0;
    for (auto it = m_priorities.upper_bound(priority); it != m_priorities.end(); ++it)
        if (it->second.usingCount != 0)
            shift += it->second.volumeShift;
    return shift;
}

bool CAudioManager::SetPriority(const Name& name, int priority)
{
    return OnType(name, [&](CSoundType& t) { t.SetPriority(priority); });
}

bool CAudioManager::SetPriority(uint32_t id, int priority)
{
    CSound* sound = FindSound(id);
    if (!sound)
        return false;
    // The use moves from the old level to the new one, which keeps the counts in step with what
    // Update later removes. The new priority is read back from the sound because the setter may
    // store another value than the argument: CBaseSound keeps the old one for -2 and turns other
    // negatives into 0.
    RemovePriorityUse(sound->GetPriority());
    sound->SetPriority(priority);
    AddPriorityUse(sound->GetPriority());
    return true;
}

int CAudioManager::GetPriority(const Name& name) const
{
    return FromType(name, 0, [](const CSoundType& t) { return t.GetPriority(); });
}

int CAudioManager::GetPriority(uint32_t id) const
{
    return FromSound(id, 0, [](const CSound& x) { return x.GetPriority(); });
}

// Repeats, balance, speed, gaps -----------------------------------------------------------------------------

bool CAudioManager::SetRepeatCount(const Name& name, int count)
{
    return OnType(name, [&](CSoundType& t) { t.SetRepeatCount(count); });
}

bool CAudioManager::SetRepeatCount(uint32_t id, int count)
{
    return OnSound(id, [&](CSound& x) { x.SetRepeatCount(count); });
}

int CAudioManager::GetRepeatCount(const Name& name) const
{
    return FromType(name, 0, [](const CSoundType& t) { return t.GetRepeatCount(); });
}

int CAudioManager::GetRepeatCount(uint32_t id) const
{
    return FromSound(id, 0, [](const CSound& x) { return x.GetRepeatCount(); });
}

bool CAudioManager::SetBalance(const Name& name, float balance, float time, float delay)
{
    return OnType(name, [&](CSoundType& t) { t.SetBalance(balance, time, delay); });
}

bool CAudioManager::SetBalance(uint32_t id, float balance, float time, float delay)
{
    return OnSound(id, [&](CSound& x) { x.SetBalance(balance, time, delay); });
}

float CAudioManager::GetBalance(const Name& name) const
{
    return FromType(name, 0.0f, [](const CSoundType& t) { return t.GetBalance(); });
}

float CAudioManager::GetBalance(uint32_t id) const
{
    return FromSound(id, 0.0f, [](const CSound& x) { return x.GetBalance(); });
}

bool CAudioManager::SetSpeed(const Name& name, float speed)
{
    return OnType(name, [&](CSoundType& t) { t.SetSpeed(speed); });
}

bool CAudioManager::SetSpeed(uint32_t id, float speed)
{
    return OnSound(id, [&](CSound& x) { x.SetSpeed(speed); });
}

float CAudioManager::GetSpeed(const Name& name) const { return 1.0f; }

float CAudioManager::GetSpeed(uint32_t id) const
{
    return FromSound(id, 0.0f, [](const CSound& x) { return x.GetSpeed(); });
}

bool CAudioManager::SetMinStartGap(const Name& name, float ms)
{
    return OnType(name, [&](CSoundType& t) { t.SetMinStartGap(ms); });
}

// Lengths and positions -------------------------------------------------------------------------------------

double CAudioManager::GetLength(const Name& name) const
{
    return FromType(name, 0.0, [](const CSoundType& t) { return t.GetLength(); });
}

double CAudioManager::GetLength(uint32_t id) const
{
    return FromSound(id, 0.0, [](const CSound& x) { return x.GetLength(); });
}

double CAudioManager::GetPosition(uint32_t id) const
{
    return FromSound(id, 0.0, [](const CSound& x) { return x.GetPosition(); });
}

bool CAudioManager::SetPosition(uint32_t id, float seconds)
{
    return OnSound(id, [&](CSound& x) { x.SetPosition(seconds); });
}

void CAudioManager::UnloadAllOnDemandSounds()
{
    // Goes to every declared type without looking at its on-demand setting; what is released is up
    // to Unload.
    for (auto& [name, type] : m_soundTypes)
        type.Unload();
}

} // namespace kx::core
