#pragma once
// The game's background music: up to five track groups, each an audio group named by its id that either
// loops one sound or plays a playlist (its tracks in file order, then tracks picked by chance, with a
// bridging pre-track before a track whose type differs from the previous one). Switching the active group
// cross-fades the audio groups' volumes; the music volume scales every group.

#include "core/text/String.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace kx::core {
class CSettingsGroup;
class CSoundDeclarations;
class CTimeManager;
class CTimer;
} // namespace kx::core

namespace game {

class IGameAudio;

class CTrackManager {
public:
    using Name = kx::String<char, 88>;
    using RandomSource = int (*)();
    static constexpr int MaxGroups = 5;
    static constexpr int MaxTracks = 10;

    struct Track {
        Name preTrack;
        Name track;
        Name type;
        // "properties/constants.xml, line 9: <track>", for the report of a sound it names that is not declared.
        std::string place;
    };
    struct QueuedTrack {
        bool playing = false;
        uint32_t soundId = uint32_t(-1);
        int trackNumber = 0;
        double endTime = -1;
        Name soundName;
    };
    struct TrackGroup {
        std::deque<QueuedTrack> queue;
        Name id;
        Name loopTrack;
        std::string place;
        std::vector<Track> tracks;
        bool initialised = false;
    };
    struct GroupFade {
        int group = 0;
        double duration = 0;
        double endTime = 0;
        int direction = 0; // 1 in, 0 out
    };

    // On the process-wide time and audio managers; destroyed at exit before them.
    static CTrackManager& Instance();

    // The clock is a timer of the time manager's default group; random picks come from random (std::rand
    // when null).
    CTrackManager(kx::core::CTimeManager& time, IGameAudio& audio, RandomSource random = nullptr);
    ~CTrackManager();
    CTrackManager(const CTrackManager&) = delete;
    CTrackManager& operator=(const CTrackManager&) = delete;

    // From "tracks_options" of the game's constants.
    void Load();
    void Load(const kx::core::CSettingsGroup& tracksOptions);
    // Names each sound whose group_template is a slip of a volume group's name (the options' "sound", "music",
    // "voice" or a track group's id): the volume meant for it never reaches it.
    void CheckSoundGroups(const kx::core::CSoundDeclarations& sounds) const;
    // Names each track, pre_track and loop_track that is no sound of sounds.xml, at its line with the closest id
    // (the engine plays it without a word, and the music is not heard), and each whose sound's group_template is not
    // its group's id (the group's fades miss it).
    void CheckTrackSounds(const kx::core::CSoundDeclarations& sounds) const;
    void InitTracks();
    void SetActiveGroup(Name id);
    void ReplayGroup(Name id);
    void SetVolume(float volume);
    void Update();

    int GetGroupCount() const { return int(m_groups.size()); }
    const TrackGroup& GetGroup(int group) const { return m_groups[size_t(group)]; }
    // The group that has finished fading in; -1 during a switch or when none is.
    int GetActiveGroup() const { return m_activeGroup; }
    float GetGroupLevel(int group) const { return m_levels[size_t(group)]; }
    float GetFadeTime() const { return m_fadeTime; }
    float GetVolume() const { return m_volume; }
    const std::map<int, GroupFade>& GetFades() const { return m_fades; }

private:
    double Now() const;
    int FindGroup(const Name& id) const;
    void ReportUnknownGroup(const Name& id) const;
    void RestartPlaylist(TrackGroup& group);
    // trackNumber < 0 picks one by chance; previous < 0 means there was none.
    void Enqueue(TrackGroup& group, int trackNumber, int previous);
    void UpdatePlaylist(TrackGroup& group, double now);
    void AddFade(int group, int direction, double now);
    // The same fade turned round, from the level it has reached.
    void Reverse(GroupFade& fade, double now);
    void ApplyGroupVolume(int group);

    kx::core::CTimer* m_timer;
    IGameAudio& m_audio;
    RandomSource m_random;
    float m_fadeTime = 1000;
    float m_volume = 100;
    float m_levels[MaxGroups] = {};
    std::vector<TrackGroup> m_groups;
    std::map<Name, int> m_groupIndex;
    int m_activeGroup = -1;
    std::map<int, GroupFade> m_fades;
};

} // namespace game
