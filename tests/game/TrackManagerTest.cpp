// Music tracks against a recording audio manager and a hand-driven clock.
#include "game/sound/TrackManager.h"
#include "core/settings/Settings.h"
#include "sound/SoundDeclarations.h"
#include "tests/game/RecordingAudio.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using game::CTrackManager;
using kx::test::CManualTime;
using kx::test::CRecordingAudio;
using Strings = std::vector<std::string>;

// The picks "left to chance" come from this list, in order (then 0).
std::vector<int> g_picks;
size_t g_pick = 0;
int NextPick() { return g_pick < g_picks.size() ? g_picks[g_pick++] : 0; }

class TrackManager : public ::testing::Test {
protected:
    TrackManager()
    {
        g_picks.clear();
        g_pick = 0;
        audio.now = &clock.elapsed;
    }

    void Load(const std::string& body)
    {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
        kx::core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size(), "properties/constants.xml"));
        tracks.Load(settings.GetChild("tracks_options"));
    }
    // Frames of step ms until ms have passed, each followed by the manager's update.
    void Run(double ms, double step = 50)
    {
        for (double t = 0; t < ms; t += step) {
            clock.Advance(step);
            tracks.Update();
        }
    }
    float GroupVolume(const std::string& id) { return audio.groupVolumes[id]; }
    // Runs CheckTrackSounds on the tracks of tracksOptions against a sounds.xml of soundLines (from its line 3).
    void CheckTracksAgainst(std::string_view soundLines, const std::string& tracksOptions)
    {
        const kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
        kx::test::WriteFile("properties/sounds.xml", "<?xml version=\"1.0\"?>\n<sounds><sound_group>\n" +
                                                         std::string(soundLines) + "</sound_group></sounds>\n");
        kx::core::CSoundDeclarations sounds;
        EXPECT_TRUE(sounds.LoadXml(kx::core::CSoundDeclarations::XmlPath));
        Load(tracksOptions);
        tracks.CheckTrackSounds(sounds);
    }

    CManualTime clock;
    CRecordingAudio audio;
    CTrackManager tracks{clock.time, audio, &NextPick};
};

const char* const TwoGroups = R"(<tracks_options fade_time="1000">
  <track_group id="g1"><track track="a"/></track_group>
  <track_group id="g2"><track track="b"/></track_group>
</tracks_options>)";

TEST_F(TrackManager, LoadsGroupsTracksAndLimits)
{
    std::string xml = R"(<tracks_options fade_time="250"><track_group id="menu" loop_track="theme"/>)";
    xml += R"(<track_group id="play">)";
    for (int i = 0; i < 11; ++i)
        xml += "<any track=\"t" + std::to_string(i) + "\" pre_track=\"p" + std::to_string(i) + "\" type=\"x\"/>";
    xml += "</track_group>";
    for (int i = 0; i < 5; ++i)
        xml += "<track_group id=\"extra" + std::to_string(i) + "\"/>";
    xml += "<other id=\"ignored\"/></tracks_options>";
    Load(xml);

    EXPECT_FLOAT_EQ(tracks.GetFadeTime(), 250);
    ASSERT_EQ(tracks.GetGroupCount(), 5);
    EXPECT_STREQ(tracks.GetGroup(0).id.c_str(), "menu");
    EXPECT_STREQ(tracks.GetGroup(0).loopTrack.c_str(), "theme");
    const CTrackManager::TrackGroup& play = tracks.GetGroup(1);
    ASSERT_EQ(play.tracks.size(), 10u);
    EXPECT_STREQ(play.tracks[9].track.c_str(), "t9");
    EXPECT_STREQ(play.tracks[9].preTrack.c_str(), "p9");
    EXPECT_STREQ(play.tracks[9].type.c_str(), "x");
    EXPECT_STREQ(tracks.GetGroup(4).id.c_str(), "extra2");

    // A malformed fade time reads as 0 (with a warning) instead of failing the start-up.
    Load(R"(<tracks_options fade_time="slow"/>)");
    EXPECT_FLOAT_EQ(tracks.GetFadeTime(), 0);
    EXPECT_EQ(tracks.GetGroupCount(), 0);
}

TEST_F(TrackManager, AFadeTimeBeyondAFloatReadsAsZeroAndLevelsStayNumbers)
{
    for (const char* fade : {"30e50", "-1e39", "nan"}) {
        Load(std::string(R"(<tracks_options fade_time=")") + fade +
             R"("><track_group id="g1"><track track="a"/></track_group></tracks_options>)");
        EXPECT_FLOAT_EQ(tracks.GetFadeTime(), 0) << fade;
        tracks.InitTracks();
        tracks.SetActiveGroup("g1");
        Run(50);
        EXPECT_FLOAT_EQ(tracks.GetGroupLevel(0), 1) << fade;
    }
}

TEST_F(TrackManager, PlaylistPlaysInFileOrderThenByChanceWithPreTracksOnTypeChanges)
{
    Load(R"(<tracks_options><track_group id="music">
      <track track="a0" pre_track="p0" type="A"/>
      <track track="a1" pre_track="p1" type="A"/>
      <track track="b2" pre_track="p2" type="B"/>
    </track_group></tracks_options>)");
    // Raw picks go through "modulo the track count": 5 is track 2, 3 is track 0.
    g_picks = {5, 3, 1, 2};
    tracks.InitTracks();
    // Every sound is made ready once: played and at once stopped.
    EXPECT_EQ(audio.TakePlayed(), (Strings{"p0", "a0", "p1", "a1", "p2", "b2"}));
    EXPECT_EQ(audio.stops.size(), 6u);
    EXPECT_TRUE(audio.playing.empty());
    EXPECT_FLOAT_EQ(GroupVolume("music"), 0);

    Run(10000, 100);
    // File order with the bridge before the B track; then 2 after 2 (same track: no bridge), 0 after 2 (type
    // changes: bridge), 1 after 0 (same type: none), 2 after 1 (bridge).
    EXPECT_EQ(audio.TakePlayed(), (Strings{"a0", "a1", "p2", "b2", "b2", "p0", "a0", "a1", "p2", "b2"}));
    // Each entry starts at the first frame past the end of the one before (1000 ms each, 100 ms frames).
    EXPECT_DOUBLE_EQ(audio.plays[6].at, 100);
    EXPECT_DOUBLE_EQ(audio.plays[7].at, 1200);
    EXPECT_DOUBLE_EQ(audio.plays[8].at, 2300);
    // Every finished entry was stopped; one sound plays at a time.
    EXPECT_EQ(audio.playing.size(), 1u);
}

TEST_F(TrackManager, ReplayRestartsFromTheFirstTrackAndFailedSoundsMoveOn)
{
    Load(R"(<tracks_options><track_group id="music">
      <track track="a0"/><track track="a1"/><track track="a2"/>
    </track_group></tracks_options>)");
    audio.failing = {"a1"};
    audio.lengths["a1"] = 300;
    audio.lengths["a2"] = -1; // not known yet: ends at the next tick
    tracks.InitTracks();
    audio.TakePlayed();
    // a0 from 100 for 1000 ms; a1 cannot play and takes the 300 ms of its reported length from 1200; a2, of
    // unknown length, starts at 1600 and ends at the next frame; a chance pick follows at 1700.
    Run(1700, 100);
    EXPECT_EQ(audio.TakePlayed(), (Strings{"a0", "a1", "a2", "a0"}));
    const uint32_t current = audio.plays.back().id;

    tracks.ReplayGroup("music");
    EXPECT_EQ(audio.playing.count(current), 0u) << "the playing track is stopped";
    Run(100, 100);
    EXPECT_EQ(audio.TakePlayed(), (Strings{"a0"}));
    tracks.ReplayGroup("nothing");
    Run(100, 100);
    EXPECT_TRUE(audio.TakePlayed().empty());
}

TEST_F(TrackManager, LoopTrackGroupPlaysItsSoundOnceAndQueuesNothing)
{
    Load(
        R"(<tracks_options><track_group id="menu" loop_track="theme"><track track="t"/></track_group></tracks_options>)");
    tracks.InitTracks();
    ASSERT_FALSE(audio.plays.empty());
    EXPECT_EQ(audio.plays.back().name, "theme");
    EXPECT_FLOAT_EQ(audio.plays.back().volume, 100);
    audio.TakePlayed();
    tracks.ReplayGroup("menu");
    Run(5000, 500);
    EXPECT_TRUE(audio.TakePlayed().empty());
    EXPECT_TRUE(tracks.GetGroup(0).queue.empty());
}

TEST_F(TrackManager, CrossFadeReversesFromTheCurrentLevels)
{
    Load(TwoGroups);
    tracks.InitTracks();
    EXPECT_EQ(tracks.GetActiveGroup(), -1);

    // The first switch fades g1 in from 0 over the fade time and makes it active once past the end.
    tracks.SetActiveGroup("g1");
    Run(500, 500);
    EXPECT_FLOAT_EQ(tracks.GetGroupLevel(0), 0.5f);
    EXPECT_FLOAT_EQ(GroupVolume("g1"), 50);
    EXPECT_EQ(tracks.GetActiveGroup(), -1);
    Run(600, 600);
    EXPECT_FLOAT_EQ(tracks.GetGroupLevel(0), 1);
    EXPECT_EQ(tracks.GetActiveGroup(), 0);

    // 1 to 2: g1 falls, g2 rises.
    tracks.SetActiveGroup("g2");
    EXPECT_EQ(tracks.GetActiveGroup(), -1);
    Run(300, 300);
    EXPECT_FLOAT_EQ(tracks.GetGroupLevel(0), 0.7f);
    EXPECT_FLOAT_EQ(tracks.GetGroupLevel(1), 0.3f);

    // Back to 1 before the end: both turn round from where they are.
    tracks.SetActiveGroup("g1");
    Run(100, 100);
    EXPECT_NEAR(tracks.GetGroupLevel(0), 0.8f, 1e-5);
    EXPECT_NEAR(tracks.GetGroupLevel(1), 0.2f, 1e-5);
    EXPECT_EQ(tracks.GetActiveGroup(), -1);

    // The music volume scales the levels reached at once, and the next update goes on with it.
    tracks.SetVolume(50);
    EXPECT_NEAR(GroupVolume("g1"), 40, 1e-3);
    EXPECT_NEAR(GroupVolume("g2"), 10, 1e-3);
    Run(100, 100);
    EXPECT_NEAR(GroupVolume("g1"), 45, 1e-3);
    EXPECT_NEAR(GroupVolume("g2"), 5, 1e-3);

    Run(150, 150);
    EXPECT_EQ(tracks.GetActiveGroup(), 0);
    EXPECT_FLOAT_EQ(tracks.GetGroupLevel(0), 1);
    EXPECT_FLOAT_EQ(tracks.GetGroupLevel(1), 0);
    EXPECT_TRUE(tracks.GetFades().empty());
}

TEST_F(TrackManager, UnknownGroupFadesTheActiveOneOutAndIsIgnoredDuringASwitch)
{
    Load(TwoGroups);
    tracks.InitTracks();
    tracks.SetActiveGroup("g2");
    Run(1100, 1100);
    ASSERT_EQ(tracks.GetActiveGroup(), 1);

    tracks.SetActiveGroup("none");
    ASSERT_EQ(tracks.GetFades().size(), 1u);
    Run(400, 400);
    tracks.SetActiveGroup("none"); // a switch is under way: nothing changes
    EXPECT_EQ(tracks.GetFades().at(1).direction, 0);
    Run(700, 700);
    EXPECT_EQ(tracks.GetActiveGroup(), -1);
    EXPECT_FLOAT_EQ(GroupVolume("g2"), 0);
    EXPECT_TRUE(tracks.GetFades().empty());
}

// A track, pre_track or loop_track naming a sound sounds.xml does not declare is played without a word and never
// heard: each is named at its line, with the closest id where one is near.
TEST_F(TrackManager, ATrackOfNoDeclaredSoundIsNamedWhereItIsWritten)
{
    kx::test::CLogCapture log;
    CheckTracksAgainst("<sound id=\"music\" file=\"sounds/music.ogg\"/>\n"
                       "<sound id=\"bridge\" file=\"sounds/bridge.ogg\"/>\n",
                       R"(<tracks_options>
  <track_group id="garden"><track track="music_bright" pre_track="bridge"/><track track="music"/></track_group>
  <track_group id="menu" loop_track="theme"/>
  <track_group id="close"><track track="music" pre_track="brigde"/></track_group>
</tracks_options>)");
    for (const char* line :
         {"[game][2]: properties/constants.xml, line 3: <track> in <track_group id=\"garden\">: track=\"music_bright\" "
          "is no sound of properties/sounds.xml: it is not heard",
          "[game][2]: properties/constants.xml, line 4: <track_group id=\"menu\">: loop_track=\"theme\" is no sound of "
          "properties/sounds.xml: it is not heard",
          "[game][2]: properties/constants.xml, line 5: <track> in <track_group id=\"close\">: pre_track=\"brigde\" is "
          "no sound of properties/sounds.xml (closest: \"bridge\"): it is not heard"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(log.Count("no sound of"), 3) << log.Text();
}

// A group fades its own volume group: a track whose sound has another group_template plays at full volume whichever
// group is chosen (or never, when its own group is silenced). Named at the track's line with the sound's.
TEST_F(TrackManager, ATrackOfAnotherVolumeGroupIsNamedWhereItIsWritten)
{
    kx::test::CLogCapture log;
    CheckTracksAgainst("<sound id=\"calm\" file=\"sounds/calm.ogg\" group_template=\"garden\"/>\n"
                       "<sound id=\"bright\" file=\"sounds/bright.ogg\" group_template=\"garden\"/>\n"
                       "<sound id=\"theme\" file=\"sounds/theme.ogg\"/>\n",
                       R"(<tracks_options>
  <track_group id="garden"><track track="calm" pre_track="bright"/></track_group>
  <track_group id="menu" loop_track="theme"/>
  <track_group id="shed"><track track="bright"/></track_group>
</tracks_options>)");
    for (const char* line :
         {"[game][2]: properties/constants.xml, line 4: <track_group id=\"menu\">: loop_track=\"theme\" is a sound of "
          "group_template=\"\" (properties/sounds.xml, line 5), not \"menu\": the group's fades do not reach it",
          "[game][2]: properties/constants.xml, line 5: <track> in <track_group id=\"shed\">: track=\"bright\" is a "
          "sound of group_template=\"garden\" (properties/sounds.xml, line 4), not \"shed\": the group's fades do not "
          "reach it"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
    EXPECT_EQ(log.Count("fades do not reach"), 2) << log.Text();
}

TEST_F(TrackManager, ZeroFadeTimeSwitchesAtOnce)
{
    Load(R"(<tracks_options fade_time="0"><track_group id="g1"><track track="a"/></track_group></tracks_options>)");
    tracks.InitTracks();
    tracks.SetActiveGroup("g1");
    Run(50);
    EXPECT_FLOAT_EQ(tracks.GetGroupLevel(0), 1);
    EXPECT_EQ(tracks.GetActiveGroup(), 0);
}

} // namespace
