/*
 * Keeps a list of ambient sounds and moves each between counting down, playing, silent and
 * finished. UpdateSoundsVolume sets the scene and silences or revives entries by their volume
 * there, Update runs the countdowns and drops finished entries, and both start sounds through
 * ReplaySound. An entry needs its scenes added before it can be heard, since a scene not listed
 * for it gives volume 0.
 */
#include "game/sound/BackgroundSounds.h"

#include "core/diag/Logger.h"
#include "core/misc/Random.h"
#include "core/time/TimeManager.h"
#include "game/sound/AudioManagerAudio.h"

#include <algorithm>

namespace game {

CBackgroundSounds& CBackgroundSounds::Instance()
{
    // Never deleted, so the destructor does not touch the timer at exit, when the time manager may
    // already be gone.
    static CBackgroundSounds* sounds = new CBackgroundSounds(kx::core::CTimeManager::Instance());
    return *sounds;
}

CBackgroundSounds::CBackgroundSounds(kx::core::CTimeManager& time, IGameAudio* audio)
    : m_audio(audio), m_timer(time.AttachTimer())
{
}

CBackgroundSounds::~CBackgroundSounds() { m_timer->Destroy(); }

IGameAudio& CBackgroundSounds::Audio()
{
    // Scripts are meant to call Init first; a call before it still reaches the real audio manager.
    if (!m_audio)
        m_audio = &CAudioManagerAudio::Instance();
    return *m_audio;
}

bool CBackgroundSounds::CheckIndex(int index, const char* operation) const
{
    if (index >= 0 && index < GetSoundCount())
        return true;
    KX_LOG("game", kx::diag::LogWarning, "CBackgroundSounds::%s: no sound at index %d", operation, index);
    return false;
}

void CBackgroundSounds::Init()
{
    // The current scene is kept, so entries added afterwards are judged by it until
    // UpdateSoundsVolume names another.
    m_sounds.clear();
    Audio();
}

int CBackgroundSounds::InsertSound(const std::string& name, float delay, float minPause, float maxPause, bool loop)
{
    if (GetSoundCount() == MaxSounds) {
        KX_LOG("game", kx::diag::LogWarning, "CBackgroundSounds::InsertSound: %d sounds held, '%s' left out", MaxSounds,
               name.c_str());
        return -1;
    }
    SoundInfo& sound = m_sounds.emplace_back();
    sound.name = Name(std::string_view(name));
    sound.delay = delay;
    sound.minPause = minPause;
    sound.maxPause = maxPause;
    sound.loop = loop;
    // Read once here; GetSceneVolume multiplies this stored value from then on.
    sound.volume = Audio().GetVolume(sound.name);
    return GetSoundCount() - 1;
}

void CBackgroundSounds::AddSceneInfoToSound(int index, const std::string& scene, float factor)
{
    if (!CheckIndex(index, "AddSceneInfoToSound"))
        return;
    SoundInfo& sound = m_sounds[size_t(index)];
    if (int(sound.scenes.size()) == MaxScenes) {
        KX_LOG("game", kx::diag::LogWarning,
               "CBackgroundSounds::AddSceneInfoToSound: '%s' has %d scenes, '%s' left out", sound.name.c_str(),
               MaxScenes, scene.c_str());
        return;
    }
    sound.scenes.push_back({Name(std::string_view(scene)), factor});
}

void CBackgroundSounds::Stop(const std::string& name)
{
    const Name wanted{std::string_view(name)};
    for (SoundInfo& sound : m_sounds) {
        if (!(sound.name == wanted))
            continue;
        Audio().Stop(sound.name, 0);
        sound.silent = false;
        // Only marked here; the next Update erases it, so the indices hold until then.
        sound.finished = true;
    }
}

void CBackgroundSounds::UpdateSoundsVolume(std::string scene)
{
    m_currentScene = Name(std::string_view(scene));
    for (int i = 0; i < GetSoundCount(); ++i) {
        SoundInfo& sound = m_sounds[size_t(i)];
        const float volume = GetSceneVolume(i);
        if (volume > 0) {
            if (sound.silent)
                ReplaySound(i);
            else
                Audio().SetVolume(sound.soundId, volume, 0, 0);
        } else if (!sound.silent) {
            Audio().Stop(sound.soundId, 0);
            sound.silent = true;
        }
    }
}

void CBackgroundSounds::ReplaySound(int index)
{
    if (!CheckIndex(index, "ReplaySound"))
        return;
    SoundInfo& sound = m_sounds[size_t(index)];
    // A countdown still running is not cut short: the entry is only made audible again, and Update
    // goes on counting.
    const bool start = sound.delay <= -1;
    const float volume = GetSceneVolume(index);
    if (volume < 0.01f) {
        sound.silent = true;
        return;
    }
    if (start)
        sound.soundId = Audio().Play(sound.name, -2, volume, -2, sound.loop ? -1 : -2, -2);
    sound.silent = false;
    // An id of 0 is taken as a failed start. Later attempts are still made, but not logged.
    if (start && sound.soundId == 0 && !sound.failureLogged) {
        sound.failureLogged = true;
        KX_LOG("game", kx::diag::LogWarning,
               "background sound \"%s\" could not be started (not declared, or no sound output); its later "
               "attempts are not logged",
               sound.name.c_str());
    }
}

void CBackgroundSounds::Update()
{
    int removed = 0;
    const float delta = float(m_timer->GetFrameDelta());
    for (int i = 0; i < GetSoundCount(); ++i) {
        SoundInfo& sound = m_sounds[size_t(i)];
        if (sound.finished) {
            ++removed;
            continue;
        }
        // A silent entry is skipped whole, so its countdown stands still until a scene revives it.
        if (sound.silent || Audio().IsSound(sound.soundId))
            continue;
        if (sound.delay > -1) {
            sound.delay -= delta;
            if (sound.delay <= 0) {
                // Set before the call, because ReplaySound starts a sound only at -1 or less; a
                // countdown ending at exactly 0 would otherwise play nothing.
                sound.delay = -1;
                ReplaySound(i);
            }
        } else if (sound.minPause > -1 && sound.maxPause > 1) {
            // The sound has ended, so a pause is drawn and counted down from the next frame on.
            // Entries without pauses are finished instead.
            sound.delay = RandomRange(sound.minPause, sound.maxPause);
        } else {
            sound.finished = true;
            ++removed;
        }
    }
    // Erasing waits until the loop is over, so its indices stay valid. Entries behind a removed
    // one move down, which changes the index InsertSound returned for them.
    if (removed > 0)
        std::erase_if(m_sounds, [](const SoundInfo& sound) { return sound.finished; });
}

float CBackgroundSounds::GetSceneVolume(int index) const
{
    const SoundInfo& sound = m_sounds[size_t(index)];
    // The index is not checked here; callers must pass a valid one. A factor of 0.5 and a volume
    // of 0.8 give 0.4.
    return FindSceneFactor(sound, m_currentScene) * sound.volume;
}

float CBackgroundSounds::FindSceneFactor(const SoundInfo& sound, const Name& scene)
{
    // The first match wins, so adding a scene twice leaves the later factor unused.
    for (const SceneInfo& info : sound.scenes)
        if (info.scene == scene)
            return info.factor;
    return 0;
}

float CBackgroundSounds::RandomRange(float low, float high)
{
    // A draw of 0.5 between 2000 and 5000 gives 3500.
    return low + kx::misc::BackgroundSoundsRandom() * (high - low);
}

} // namespace game
