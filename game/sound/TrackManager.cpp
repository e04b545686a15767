/*
 * Reads the track groups, plays their sounds and moves their volumes over time. Load builds the
 * groups, InitTracks starts their sounds at level 0, and Update then has to run regularly, because
 * it alone advances the playlists and fades. Playlists run on whether or not their group can be
 * heard, so a switch changes levels and restarts nothing. SetActiveGroup only records fades in
 * m_fades; Update turns them into m_levels, and ApplyGroupVolume sends each level times the music
 * volume to the audio object. Groups are known by their position in m_groups, and -1 stands for
 * none.
 */
#include "game/sound/TrackManager.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/ClosestName.h"
#include "core/time/TimeManager.h"
#include "game/Constants.h"
#include "game/sound/AudioManagerAudio.h"
#include "script/bind/ReportText.h"
#include "sound/SoundDeclarations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace game {

namespace {

// Every number argument of Play that the track manager leaves to the declared sound.
constexpr float Keep = -2;
constexpr int KeepInt = -2;

} // namespace

CTrackManager& CTrackManager::Instance()
{
    return kx::core::TSingleton<CTrackManager>::Instance(
        [] { return new CTrackManager(kx::core::CTimeManager::Instance(), CAudioManagerAudio::Instance()); });
}

// The audio object is kept by reference and must outlive the track manager.
CTrackManager::CTrackManager(kx::core::CTimeManager& time, IGameAudio& audio, RandomSource random)
    : m_timer(time.AttachTimer()), m_audio(audio), m_random(random ? random : &std::rand)
{
}

CTrackManager::~CTrackManager() { m_timer->Destroy(); }

double CTrackManager::Now() const { return double(m_timer->GetTime()); }

// A group no "track_group" declares fades the music out: named once per id and script line, with the nearest id.
void CTrackManager::ReportUnknownGroup(const Name& id) const
{
    std::vector<std::string_view> ids;
    for (const TrackGroup& group : m_groups)
        ids.emplace_back(group.id.c_str(), group.id.length());
    const std::string_view asked(id.c_str(), id.length());
    const std::string_view closest = kx::misc::ClosestName(asked, ids);
    const std::string where = kxbind::i::CallingLocation();
    std::string text =
        "SetActiveGroup: no track group \"" + std::string(asked) + "\" in tracks_options of properties/constants.xml";
    if (!closest.empty())
        text += " (closest: \"" + std::string(closest) + "\")";
    text += ": the music fades out";
    if (!where.empty())
        text += " at " + where;
    if (kx::diag::AdmitReport("game", text, kx::diag::Repeats::Silent))
        KX_LOG("game", kx::diag::LogWarning, "%s", text.c_str());
}

// The -1 for an unknown id is also the value of m_activeGroup when no group is active, so
// SetActiveGroup treats an unknown id as a wish for silence.
int CTrackManager::FindGroup(const Name& id) const
{
    const auto it = m_groupIndex.find(id);
    return it == m_groupIndex.end() ? -1 : it->second;
}

// --- settings -----------------------------------------------------------------------------------------------

void CTrackManager::Load() { Load(GetConstants().GetChild("tracks_options")); }

// The groups come out with empty queues and initialised false, so Update plays none of their lists
// until InitTracks or ReplayGroup has filled them.
void CTrackManager::Load(const kx::core::CSettingsGroup& tracksOptions)
{
    kx::core::ReadSettingFloat(tracksOptions, "fade_time", m_fadeTime);
    // This test comes before the one for the sign: NaN is not below 0 and would slip through that
    // one.
    if (!std::isfinite(m_fadeTime)) {
        // An endless fade has no level at any time: read it like a malformed one.
        KX_LOG("game", kx::diag::LogWarning, "CTrackManager: fade_time '%s' is not a finite number, 0 is used",
               tracksOptions.GetValue("fade_time").c_str());
        m_fadeTime = 0;
    } else if (m_fadeTime < 0) {
        // A fade that ends before it begins is none.
        kx::core::ReportUnreadableValue(tracksOptions, "fade_time", tracksOptions.GetValue("fade_time"), "0 or more",
                                        "0");
        m_fadeTime = 0;
    }
    // The index holds positions in m_groups, so the two are emptied together.
    m_groups.clear();
    m_groupIndex.clear();
    for (const auto& child : tracksOptions.GetChildren()) {
        if (!(child->GetId() == "track_group"))
            continue;
        // m_levels has room for exactly MaxGroups entries and is indexed by group number, so a
        // further group must not get in. Other children are skipped above and do not count.
        if (int(m_groups.size()) == MaxGroups) {
            KX_LOG("game", kx::diag::LogWarning, "CTrackManager: more than %d track groups, '%s' left out", MaxGroups,
                   child->GetValue("id").c_str());
            continue;
        }
        TrackGroup& group = m_groups.emplace_back();
        group.place = kx::core::DescribePlace(*child);
        child->GetStringValue("id", group.id);
        child->GetStringValue("loop_track", group.loopTrack);
        for (const auto& element : child->GetChildren()) {
            // Each child element counts as a track, whatever its name. Leaving the loop here gives
            // one warning per group, however many tracks are over the limit.
            if (int(group.tracks.size()) == MaxTracks) {
                KX_LOG("game", kx::diag::LogWarning, "CTrackManager: group '%s' has more than %d tracks",
                       group.id.c_str(), MaxTracks);
                break;
            }
            Track& track = group.tracks.emplace_back();
            track.place = kx::core::DescribePlace(*element);
            element->GetStringValue("track", track.track);
            element->GetStringValue("pre_track", track.preTrack);
            element->GetStringValue("type", track.type);
        }
        // When an id is repeated, the index keeps the later group; the earlier one stays in
        // m_groups but is no longer found by its id.
        m_groupIndex[group.id] = int(m_groups.size()) - 1;
    }
    KX_LOG("game", kx::diag::LogTrace, "CTrackManager: %d track groups, fade time %g ms", int(m_groups.size()),
           double(m_fadeTime));
}

void CTrackManager::CheckSoundGroups(const kx::core::CSoundDeclarations& sounds) const
{
    std::vector<std::string_view> groups = {"sound", "music", "voice"};
    for (const TrackGroup& group : m_groups)
        groups.emplace_back(group.id.c_str(), group.id.length());
    for (uint32_t i = 0; i < sounds.GetCount(); ++i) {
        const kx::core::SoundDeclaration& sound = sounds.GetRecord(i);
        const std::string_view group = sound.groupTemplate.view();
        // A group of its own ("effects") is no slip: only one a letter or two from a known one is named.
        if (group.empty() || std::find(groups.begin(), groups.end(), group) != groups.end())
            continue;
        const std::string_view closest = kx::misc::ClosestName(group, groups);
        const int line = sounds.GetLine(i);
        // The names are views, not necessarily ended by a zero, so the message prints them with an
        // explicit length.
        if (!closest.empty())
            KX_LOG("game", kx::diag::LogWarning,
                   "%s%s: <sound id=\"%s\">: group_template=\"%.*s\" is no volume group (closest: \"%.*s\"): the "
                   "volume meant for it does not reach it",
                   kx::core::CSoundDeclarations::XmlPath, line > 0 ? (", line " + std::to_string(line)).c_str() : "",
                   sound.id.c_str(), int(group.size()), group.data(), int(closest.size()), closest.data());
    }
}

void CTrackManager::CheckTrackSounds(const kx::core::CSoundDeclarations& sounds) const
{
    // One entry per declaration, in the same order, so a position found in this list also serves
    // as the record number for GetRecord and GetLine.
    std::vector<std::string_view> ids;
    for (uint32_t i = 0; i < sounds.GetCount(); ++i)
        ids.push_back(sounds.GetRecord(i).id.view());
    // A group's fades are its volume group's (the sounds whose group_template is the group's id): a track of another
    // volume group is heard at full volume beside whichever group plays, and never faded out.
    const auto check = [&](const TrackGroup& group, const std::string& place, const char* attribute, const Name& name) {
        const std::string_view id(name.c_str(), name.length());
        // An attribute left out is no mistake: a group without a loop_track, for example, plays
        // its list.
        if (id.empty())
            return;
        const auto found = std::find(ids.begin(), ids.end(), id);
        if (found != ids.end()) {
            const uint32_t i = uint32_t(found - ids.begin());
            const std::string_view volumeGroup = sounds.GetRecord(i).groupTemplate.view();
            if (volumeGroup != std::string_view(group.id.c_str(), group.id.length()))
                KX_LOG("game", kx::diag::LogWarning,
                       "%s: %s=\"%.*s\" is a sound of group_template=\"%.*s\" (%s, line %d), not \"%s\": the "
                       "group's fades do not reach it",
                       place.c_str(), attribute, int(id.size()), id.data(), int(volumeGroup.size()), volumeGroup.data(),
                       kx::core::CSoundDeclarations::XmlPath, sounds.GetLine(i), group.id.c_str());
            return;
        }
        const std::string_view closest = kx::misc::ClosestName(id, ids);
        KX_LOG("game", kx::diag::LogWarning, "%s: %s=\"%.*s\" is no sound of %s%s%.*s%s: it is not heard",
               place.c_str(), attribute, int(id.size()), id.data(), kx::core::CSoundDeclarations::XmlPath,
               closest.empty() ? "" : " (closest: \"", int(closest.size()), closest.data(),
               closest.empty() ? "" : "\")");
    };
    for (const TrackGroup& group : m_groups) {
        check(group, group.place, "loop_track", group.loopTrack);
        for (const Track& track : group.tracks) {
            check(group, track.place, "track", track.track);
            check(group, track.place, "pre_track", track.preTrack);
        }
    }
}

// --- playlists ----------------------------------------------------------------------------------------------

void CTrackManager::InitTracks()
{
    // The levels must be 0 before the loop below, since ApplyGroupVolume multiplies by them to
    // silence each group.
    std::fill(std::begin(m_levels), std::end(m_levels), 0.0f);
    m_activeGroup = -1;
    for (int g = 0; g < GetGroupCount(); ++g) {
        TrackGroup& group = m_groups[size_t(g)];
        // Playing and at once stopping every music sound makes it ready (and its length known) once. A stopped sound
        // sounds until the next audio update: the group is silent first, or the player hears every track at once.
        ApplyGroupVolume(g);
        for (const Track& track : group.tracks) {
            const uint32_t pre = m_audio.Play(track.preTrack, Keep, Keep, KeepInt, KeepInt, Keep);
            const uint32_t main = m_audio.Play(track.track, Keep, Keep, KeepInt, KeepInt, Keep);
            m_audio.Stop(pre, 0);
            m_audio.Stop(main, 0);
        }
        // From here on Update may refill this group's queue when it finds it empty.
        group.initialised = true;
        // This is the one place a loop sound is started, at volume 100 instead of its declared
        // volume. Later switches only move its group's volume.
        if (group.loopTrack.empty())
            RestartPlaylist(group);
        else
            m_audio.Play(group.loopTrack, Keep, 100, KeepInt, KeepInt, Keep);
    }
}

// Starts the group's list over without touching fades or the active group, so a silent group stays
// silent. An unknown id, or a group with a loop sound, changes nothing.
void CTrackManager::ReplayGroup(Name id)
{
    const int g = FindGroup(id);
    if (g >= 0)
        RestartPlaylist(m_groups[size_t(g)]);
}

void CTrackManager::RestartPlaylist(TrackGroup& group)
{
    if (!group.loopTrack.empty())
        return;
    // The sound ids live only in the queue, so whatever is playing has to be stopped before the
    // queue is cleared.
    for (const QueuedTrack& queued : group.queue)
        if (queued.playing)
            m_audio.Stop(queued.soundId, 0);
    group.queue.clear();
    // Queues the whole list in file order; the first track gets -1 as its previous one and so no
    // pre-track. Tracks of types a, a, b give track 0, track 1, the pre-track of 2, track 2.
    // Nothing sounds until UpdatePlaylist reaches the front entry.
    for (int i = 0; i < int(group.tracks.size()); ++i)
        Enqueue(group, i, i - 1);
}

void CTrackManager::Enqueue(TrackGroup& group, int trackNumber, int previous)
{
    const int count = int(group.tracks.size());
    if (count == 0)
        return;
    // The remainder lies in 0 to count - 1 only if the random source returns no negative number,
    // as std::rand does. The same track may be picked twice running.
    const int i = trackNumber < 0 ? m_random() % count : trackNumber;
    const Track& track = group.tracks[size_t(i)];
    // The pre-track goes in ahead of its track and carries the same track number. The test of
    // previous comes first because -1 must not be used as an index.
    if (previous >= 0 && i != previous && !(track.type == group.tracks[size_t(previous)].type)) {
        QueuedTrack& pre = group.queue.emplace_back();
        pre.trackNumber = i;
        pre.soundName = track.preTrack;
    }
    QueuedTrack& queued = group.queue.emplace_back();
    queued.trackNumber = i;
    queued.soundName = track.track;
}

// The front entry is the one being played. Once its time is over it is removed and the loop goes
// round again, so the next sound starts in the same update. A sound of 3000 ms started at 1000
// ends at 4000; an update at 4016 stops it and starts the next, whose time counts from 4016.
void CTrackManager::UpdatePlaylist(TrackGroup& group, double now)
{
    while (!group.queue.empty()) {
        QueuedTrack& front = group.queue.front();
        // An endTime of -1 marks an entry that has not been started.
        if (front.endTime == -1 || now <= front.endTime) {
            if (!front.playing) {
                front.playing = true;
                front.soundId = m_audio.Play(front.soundName, Keep, Keep, KeepInt, KeepInt, Keep);
                // A length not known (no device) counts as 0, so such an entry ends at the next tick.
                front.endTime = now + std::max(0.0, m_audio.GetLength(front.soundName));
            }
            return;
        }
        if (front.playing)
            m_audio.Stop(front.soundId, 0);
        group.queue.pop_front();
        // Keeps a following track ready. With fewer than two entries left, the front is also the
        // last, so it is the one whose type the new pick is compared with.
        if (group.queue.size() < 2)
            Enqueue(group, -1, group.queue.empty() ? -1 : group.queue.front().trackNumber);
    }
}

// --- fades --------------------------------------------------------------------------------------------------

void CTrackManager::SetActiveGroup(Name id)
{
    const int g = FindGroup(id);
    if (g < 0 && !id.empty())
        ReportUnknownGroup(id);
    // Past this point, with no group active, g is a real group: -1 would have equalled
    // m_activeGroup.
    if (g == m_activeGroup)
        return;
    const double now = Now();
    if (m_activeGroup >= 0) {
        AddFade(m_activeGroup, 0, now);
        // Cleared at once, so that a call during the fade takes the path for a switch under way;
        // Update sets it again when a fade-in ends.
        m_activeGroup = -1;
        if (g >= 0)
            AddFade(g, 1, now);
        return;
    }
    // A switch is under way: whatever is rising turns round, and the wanted group rises from where it is.
    const auto target = m_fades.find(g);
    // A target already rising means the same switch was asked for again, and nothing changes. A
    // falling target still has direction 0 during this loop, so it is turned only once, further
    // down. With no fades at all, as at the first call, only the new fade-in is added.
    if (target == m_fades.end() || target->second.direction == 0) {
        for (auto& [number, fade] : m_fades)
            if (fade.direction == 1)
                Reverse(fade, now);
    }
    if (target != m_fades.end()) {
        if (target->second.direction != 1)
            Reverse(target->second, now);
    } else {
        AddFade(g, 1, now);
    }
}

// A group has at most one fade, and one already running keeps its course. The duration is copied,
// so a later change of m_fadeTime does not bend a running fade.
void CTrackManager::AddFade(int group, int direction, double now)
{
    if (m_fades.count(group))
        return;
    GroupFade fade;
    fade.group = group;
    fade.duration = m_fadeTime;
    fade.endTime = now + m_fadeTime;
    fade.direction = direction;
    m_fades.emplace(group, fade);
}

void CTrackManager::Reverse(GroupFade& fade, double now)
{
    // The time left becomes the time already spent, which keeps the level from jumping. A fade-out
    // of 1000 ms with 700 left is at level 0.7; turned round it has 300 left, and a fade-in with
    // 300 left is at 1 - 0.3 = 0.7.
    fade.endTime = now + fade.duration - (fade.endTime - now);
    fade.direction = 1 - fade.direction;
}

void CTrackManager::SetVolume(float volume)
{
    m_volume = volume;
    for (int g = 0; g < GetGroupCount(); ++g)
        ApplyGroupVolume(g);
}

// A music volume of 80 at level 0.25 sends 20. The group must be a valid position in m_groups.
void CTrackManager::ApplyGroupVolume(int group)
{
    m_audio.SetGroupVolume(m_groups[size_t(group)].id, m_volume * m_levels[group]);
}

// --- per frame ----------------------------------------------------------------------------------------------

void CTrackManager::Update()
{
    const double now = Now();
    for (TrackGroup& group : m_groups) {
        if (!group.loopTrack.empty())
            continue;
        // A queue filled here is first played at the next update.
        if (group.queue.empty()) {
            if (group.initialised)
                RestartPlaylist(group);
            continue;
        }
        UpdatePlaylist(group, now);
    }
    for (auto it = m_fades.begin(); it != m_fades.end();) {
        const GroupFade& fade = it->second;
        // A fade time of 0 (or less) is over at once; the level stays within 0..1 whatever the times.
        double level = fade.duration > 0 ? (fade.endTime - now) / fade.duration : 0.0;
        level = std::clamp(level, 0.0, 1.0);
        // The level so far is the share of time left, which suits a fade-out; a fade-in takes the
        // rest. With 250 of 1000 ms left, the one is at 0.25 and the other at 0.75.
        if (fade.direction == 1)
            level = 1 - level;
        m_levels[fade.group] = float(level);
        ApplyGroupVolume(fade.group);
        // The final 0 or 1 has been sent above before the fade is dropped. The group number is
        // read before erase, which ends the life of what fade refers to. A finished fade-out
        // leaves m_activeGroup alone.
        if (now > fade.endTime) {
            if (fade.direction == 1)
                m_activeGroup = fade.group;
            it = m_fades.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace game
