// The game options: defaults from the constants, "options.xml", profile selection, restoring and applying.
#include "game/player/options/GameOptions.h"
#include "core/diag/RepeatedReports.h"
#include "game/player/options/OptionsSoundOutput.h"
#include "game/player/profiles/ProfileManager.h"
#include "gui/Cursor.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScopedEnvironment.h"
#include "tests/support/core/ShellFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using game::CGameOptions;
using kx::test::SavesDir;

// A "Constants" group with the given "default_options" elements.
struct Constants {
    // The options are pasted in unchanged, so an empty string gives an empty default_options
    // element and leaves the built-in defaults in force. The check is an EXPECT because a
    // constructor cannot use the ASSERT macros, which return.
    explicit Constants(const std::string& options)
    {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Constants><default_options>" + options +
                                "</default_options></Constants>";
        EXPECT_TRUE(tree.LoadXmlBuffer(xml.data(), xml.size()));
    }
    // The reference leads into tree, so it must not be used after this object is gone. The tests
    // declare the constants before the options built from them, which makes the options go first.
    const kx::core::CSettingsGroup& Group() const { return tree.GetChild("Constants"); }
    kx::core::CSettings tree;
};

// Turns each call into one line of text, so that a single comparison of the vector checks the
// targets, the values and their order. std::to_string writes six decimals, so 0.25 becomes
// "0.250000".
struct RecordingSound : game::IOptionsSoundOutput {
    void SetTracksVolume(float v) override { calls.push_back("tracks " + std::to_string(v)); }
    void SetGroupVolume(const char* group, float v) override { calls.push_back(group + (" " + std::to_string(v))); }
    void SetVideoVolume(float v) override { calls.push_back("video " + std::to_string(v)); }
    std::vector<std::string> calls;
};

TEST(GameOptions, GoldenFileLoadsAndSavesByteForByte)
{
    SavesDir dir;
    std::filesystem::create_directories(dir.Folder());
    const std::string golden = kx::test::SourceFile("tests/game/data/golden/options.xml");
    kx::test::WriteFileBytes(dir.File("options.xml"), golden);

    Constants constants("");
    CGameOptions options(constants.Group());
    options.SetFolder(dir.WideFolder());
    options.Load();
    ASSERT_EQ(options.GetProfileOptions().size(), 2u);
    const CGameOptions::ProfileOptions& first = options.GetProfileOptions().at(u"1a2b3c4d5e6f");
    EXPECT_FLOAT_EQ(first.soundVolume, 0.75f);
    EXPECT_FALSE(first.customCursors);
    EXPECT_EQ(first.dificultyLevel, 1);

    // With the file gone, whatever is found there afterwards was written by Save.
    std::filesystem::remove(dir.File("options.xml"));
    ASSERT_TRUE(options.Save());
    EXPECT_EQ(dir.Read("options.xml"), golden);
    // The options belong to the player: owner read and write, nothing for group or others.
    EXPECT_EQ(kx::test::Mode(dir.File("options.xml")), 0600u);
}

// A first start has no "options.xml": that is said as information, and the defaults are the options.
TEST(GameOptions, AMissingFileOnAFirstStartIsInformationNotAnError)
{
    SavesDir dir;
    std::filesystem::create_directories(dir.Folder());
    Constants constants(R"(<option id="music_volume" value="40"/>)");
    {
        kx::test::CLogCapture log;
        CGameOptions options(constants.Group());
        options.SetFolder(dir.WideFolder());
        options.Load();
        EXPECT_FLOAT_EQ(options.GetMusicVolume(), 40.0f);
        EXPECT_EQ(log.Count("][1]: no \"" + dir.File("options.xml").string() + "\" yet"), 1) << log.Text();
        // No line of the error level may appear, whatever its text, so a second message beside the
        // informative one would fail here too.
        EXPECT_EQ(log.Count("][3]:"), 0) << log.Text();
    }
}

// A file that is there but is not whole, or holds what the game never writes, is an error: the defaults are the
// options, and the file is kept aside before the next save writes a new one, whatever the reader could make of it.
TEST(GameOptions, ADamagedFileIsKeptAsideAndTheDefaultsAreUsed)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // A sound file whose full_screen differs from the built-in default. The damaged cases derived
    // from it show by that value whether anything was taken from a file that was refused.
    const std::string whole = declaration +
                              "<Options>\n<Common_Options>\n<option id=\"full_screen\" value=\"true\" />\n"
                              "</Common_Options>\n</Options>\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"no declaration", "<Options", "no XML declaration at line 1"},
        {"cut short", whole.substr(0, whole.size() - 12), "ends early: <Options> is not closed at line 2"},
        {"a document type",
         declaration + "<!DOCTYPE Options [ <!ENTITY on \"true\"> ]>\n" + whole.substr(declaration.size()),
         "markup that the saved files never hold"},
        {"an entity of its own",
         declaration + "<Options>\n<Common_Options>\n<option id=\"full_screen\" value=\"&on;\" />\n"
                       "</Common_Options>\n</Options>\n",
         "an entity reference \"&on;\" that the saved files never hold at line 4"},
    };
    Constants constants("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavesDir dir;
        std::filesystem::create_directories(dir.Folder());
        kx::test::WriteFileBytes(dir.File("options.xml"), c.bytes);
        kx::test::CLogCapture log;
        CGameOptions options(constants.Group());
        options.SetFolder(dir.WideFolder());
        options.Load();
        // The cut file and the one with a document type both hold full_screen="true" in readable
        // form. False shows that the values read before the fault was found are discarded too.
        EXPECT_FALSE(options.GetFullScreenMode());
        // One line names the file: what is wrong with it, what is used instead and where it was kept.
        EXPECT_EQ(log.Count("\"" + dir.File("options.xml").string() + "\""), 1) << log.Text();
        EXPECT_EQ(log.Count("][3]: \"" + dir.File("options.xml").string() + "\" is damaged ("), 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.problem)) << log.Text();
        EXPECT_TRUE(log.Contains("): the default options are used; it is kept as \"*.corrupt-")) << log.Text();
        ASSERT_TRUE(options.Save());
        // The suffix after "corrupt-" is not fixed, so the folder is searched by prefix. Comparing
        // the whole vector demands exactly one kept file, holding the damaged bytes unchanged.
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Folder()))
            if (entry.path().filename().string().rfind("options.xml.corrupt-", 0) == 0)
                aside.push_back(kx::test::ReadFileBytes(entry.path()));
        EXPECT_EQ(aside, std::vector<std::string>{c.bytes});
    }
}

// What stands in the place of "options.xml" in the saves folder, which the game keeps open as the player's data
// folder, is named as what it is, never taken for a first start: a link out of the folder (to a device, a named pipe
// or a good copy elsewhere), which is not followed, and a loop of links. The next save puts a file in its place and
// leaves what the link led to as it was.
TEST(GameOptions, WhatStandsInTheFilesPlaceIsNamedNeverAFirstStart)
{
    // A folder of its own, outside every saves folder made below, so that links to it really lead
    // out.
    const kx::test::CScratchFolder elsewhere;
    const std::filesystem::path pipe = elsewhere.Path() / "pipe";
    // Nobody writes to this pipe, so opening it for reading in the ordinary way would block. A
    // loader that followed the link would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path copy = elsewhere.Path() / "options.xml";
    const std::string good = kx::test::ReadFileBytes(kx::test::SourceFile("tests/game/data/golden/options.xml"));
    kx::test::WriteFileBytes(copy, good);
    // Reading /dev/zero never reaches an end, and the last target is the link's own name: being
    // relative, it resolves in the link's folder to the link itself.
    const struct {
        std::string target;
        std::string what;
    } cases[] = {
        {"/dev/zero", "a link to /dev/zero out of the folder of the player's data, where no link out is followed"},
        {pipe.string(), "a link to " + pipe.string() +
                            " out of the folder of the player's data, where no link out is "
                            "followed"},
        {copy.string(), "a link to " + copy.string() +
                            " out of the folder of the player's data, where no link out is "
                            "followed"},
        {"options.xml", "a loop of links"},
    };
    Constants constants(R"(<option id="music_volume" value="40"/>)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        SavesDir dir;
        std::filesystem::create_directories(dir.Folder());
        // The link is in place before the folder is opened and the options are loaded, so Load
        // meets it on its first look.
        std::filesystem::create_symlink(c.target, dir.File("options.xml"));
        {
            const kx::test::CKeptFolder kept(dir.Path());
            ASSERT_TRUE(kept.IsOpen());
            kx::test::CLogCapture log;
            CGameOptions options(constants.Group());
            options.SetFolder(dir.WideFolder());
            options.Load();
            EXPECT_FLOAT_EQ(options.GetMusicVolume(), 40.0f);
            EXPECT_EQ(log.Count("][3]: \"" + dir.File("options.xml").string() + "\" is " + c.what +
                                ", not a file: the default options are used"),
                      1)
                << log.Text();
            // "yet" belongs to the message about a first start, which must not appear beside the
            // error.
            EXPECT_EQ(log.Count("yet"), 0) << log.Text();
            EXPECT_TRUE(options.Save());
        }
        // symlink_status looks at the entry itself. A plain status would follow a link that was
        // left in place and could report the good copy as a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.File("options.xml"))));
    }
    // Had a Save written through the link, the copy would have changed. It is checked once, after
    // all the cases have saved.
    EXPECT_EQ(kx::test::ReadFileBytes(copy), good);
}

// Three sources of a default meet here: a value in the constants, an option element without a
// value, which reads as 0, and no element at all, which leaves the built-in value.
TEST(GameOptions, DefaultsComeFromTheConstantsAndMissingKeysKeepTheBuiltInOnes)
{
    Constants constants(R"(<option id="sound_volume" value="0.5"/><option id="music_volume" value="0.25"/>
                           <option id="dificulty_level" value="1"/><option id="custom_cursors" value="false"/>
                           <option id="full_screen" value="true"/><option id="brightness"/>)");
    CGameOptions options(constants.Group());
    // The screen flags are read before any profile is selected, since they do not belong to one.
    // The proportions have no element above, so their true is built in.
    EXPECT_TRUE(options.GetFullScreenMode());
    EXPECT_TRUE(options.GetProportionsMode());
    options.SelectProfileOptions(u"g1");
    EXPECT_FLOAT_EQ(options.GetSoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(options.GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(options.GetVoiceVolume(), 0.0f) << "no voice_volume default";
    EXPECT_FLOAT_EQ(options.GetBrightness(), 0.0f) << "an option without value";
    EXPECT_EQ(options.GetDificultyLevel(), 1);
    EXPECT_FALSE(options.IsCustomCursors());
}

// Follows values through three places: the current options, which the setters change; the entry of
// a profile, which UpdateLocalSettings fills from them; and the file, which Save writes from the
// entries and the shared screen mode.
TEST(GameOptions, ProfilesKeepTheirOwnValuesAndOnlyUpdatedOnesAreSaved)
{
    SavesDir dir;
    Constants constants(R"(<option id="sound_volume" value="0.5"/>)");
    CGameOptions options(constants.Group());
    options.SetFolder(dir.WideFolder());
    options.Load();
    EXPECT_TRUE(options.GetProfileOptions().empty());

    options.SelectProfileOptions(u"a");
    options.SetSoundVolume(0.125f);
    // Without this call the 0.125 would stay in the current options only and be lost to profile
    // "a" at the next selection.
    options.UpdateLocalSettings();
    options.SelectProfileOptions(u"b");
    // Selecting "b", which has no values of its own, starts from the constants and not from what
    // "a" had.
    EXPECT_FLOAT_EQ(options.GetSoundVolume(), 0.5f);
    options.SetMusicVolume(0.75f); // never copied into b's entry
    options.SetFullScreenMode(true);
    ASSERT_TRUE(options.Save());

    // A second object with the same constants sees only what reached the disk, not what the first
    // one still holds in memory.
    CGameOptions reread(constants.Group());
    reread.SetFolder(dir.WideFolder());
    reread.Load();
    EXPECT_TRUE(reread.GetFullScreenMode()) << "the screen mode is shared";
    reread.SelectProfileOptions(u"a");
    EXPECT_FLOAT_EQ(reread.GetSoundVolume(), 0.125f);
    reread.SelectProfileOptions(u"b");
    // The 0.75 was set without UpdateLocalSettings, so after reading back "b" has the built-in 0,
    // although Save succeeded.
    EXPECT_FLOAT_EQ(reread.GetMusicVolume(), 0.0f);

    // Save took the unsaved change into the saved copy: restoring keeps it.
    options.RestoreOptions();
    EXPECT_FLOAT_EQ(options.GetMusicVolume(), 0.75f);
}

// Selecting a profile sends the volumes to the output and sets the state to which RestoreOptions
// returns.
TEST(GameOptions, RestoreBringsBackTheLastSelectionWithoutReapplyingVolumes)
{
    Constants constants("");
    CGameOptions options(constants.Group());
    RecordingSound sound;
    options.SetSoundOutput(&sound);
    options.SelectProfileOptions(u"a");
    ASSERT_FALSE(sound.calls.empty());
    // The calls made by the selection are dropped, so the empty list checked below speaks for the
    // setters and the restore alone.
    sound.calls.clear();
    options.SetVoiceVolume(0.5f);
    options.SetProportionsMode(false);
    options.RestoreOptions();
    EXPECT_FLOAT_EQ(options.GetVoiceVolume(), 0.0f);
    EXPECT_TRUE(options.GetProportionsMode());
    EXPECT_TRUE(sound.calls.empty());

    // The difficulty is changed along with the screen mode to show that RestoreResolution leaves
    // an unsaved change of another option in place.
    options.SetDificultyLevel(1);
    options.SetFullScreenMode(true);
    options.RestoreResolution();
    EXPECT_FALSE(options.GetFullScreenMode());
    EXPECT_EQ(options.GetDificultyLevel(), 1) << "only the screen mode is restored";
}

// One selection makes five calls from three volumes: music goes to the tracks and then to the
// "music" group, sound to the "sound" group and then to the videos, voice to its group alone. The
// three values differ, so each call shows its source.
TEST(GameOptions, VolumesGoOutInOrder)
{
    Constants constants(R"(<option id="sound_volume" value="0.5"/><option id="music_volume" value="0.25"/>
                           <option id="voice_volume" value="0.75"/>)");
    CGameOptions options(constants.Group());
    RecordingSound sound;
    options.SetSoundOutput(&sound);
    options.SelectProfileOptions(u"a");
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"tracks 0.250000", "music 0.250000", "sound 0.500000",
                                                     "video 0.500000", "voice 0.750000"}));
}

// ReadDocument takes the text directly, so neither a folder nor a file is needed. An entry without
// the guid attribute is kept rather than skipped, under the key u"".
TEST(GameOptions, OptionsWithoutGuidAreFiledUnderTheEmptyGuid)
{
    Constants constants("");
    CGameOptions options(constants.Group());
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Options><Profiles_Options><profile_options><option id="sound_volume" value="0.5"/></profile_options>
<profile_options guid="x"><option id="sound_volume" value="oops"/></profile_options></Profiles_Options></Options>)";
    ASSERT_TRUE(options.ReadDocument(xml));
    ASSERT_EQ(options.GetProfileOptions().count(u""), 1u);
    EXPECT_FLOAT_EQ(options.GetProfileOptions().at(u"").soundVolume, 0.5f);
    EXPECT_FLOAT_EQ(options.GetProfileOptions().at(u"x").soundVolume, 0.0f) << "a bad number keeps the default";
}

// A number outside the range is moved to its nearest end, while a value that is not finite gives
// way to the constant's default. Volume 150 becomes 100 and -1 becomes 0, but "nan" gives 50.
// Either correction is logged.
TEST(GameOptions, ValuesAreReadIntoTheirRangesAndNonNumbersKeepTheDefault)
{
    Constants constants(R"(<option id="sound_volume" value="50"/><option id="brightness" value="0.5"/>
                           <option id="dificulty_level" value="1"/>)");
    // "1e39" is a finite number in the text but exceeds the largest float, about 3.4e38, so it
    // counts as infinite and gives 50, not 100. Brightness may be negative: -0.3 passes unchanged.
    // Difficulty -2 gives 0 and not the default 1, so it is clamped as well.
    const struct {
        const char* id;
        const char* value;
        float expected;
        bool logged;
    } cases[] = {
        {"sound_volume", "1e39", 50, true}, {"sound_volume", "nan", 50, true}, {"sound_volume", "-inf", 50, true},
        {"sound_volume", "150", 100, true}, {"sound_volume", "-1", 0, true},   {"sound_volume", "0.25", 0.25f, false},
        {"sound_volume", "80", 80, false},  {"brightness", "inf", 0.5f, true}, {"brightness", "-0.3", -0.3f, false},
        {"brightness", "1e6", 100, true},   {"dificulty_level", "7", 1, true}, {"dificulty_level", "-2", 0, true},
        {"dificulty_level", "0", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "=" + c.value);
        kx::test::CLogCapture log;
        CGameOptions options(constants.Group());
        const std::string xml =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Options><Profiles_Options><profile_options "
                        "guid=\"g\"><option id=\"") +
            c.id + "\" value=\"" + c.value + "\"/></profile_options></Profiles_Options></Options>";
        ASSERT_TRUE(options.ReadDocument(xml));
        const CGameOptions::ProfileOptions& read = options.GetProfileOptions().at(u"g");
        // The difficulty is a whole number; as a float it fits the same expected column as the
        // volumes and the brightness.
        const float got = std::string(c.id) == "sound_volume" ? read.soundVolume
                          : std::string(c.id) == "brightness" ? read.brightness
                                                              : float(read.dificultyLevel);
        EXPECT_FLOAT_EQ(got, c.expected);
        // A corrected value is reported exactly once, and an accepted one, such as 0.25 or 80, not
        // at all.
        EXPECT_EQ(log.Count(std::string("option \"") + c.id + "\""), c.logged ? 1 : 0) << log.Text();
    }
}

// The refused values come after good ones, so a setter that ignores them keeps the last good
// value, whereas one that fell back to a default would show a different number.
TEST(GameOptions, SettersRefuseNonNumbersSoNoneReachesTheMixerOrTheFile)
{
    SavesDir dir;
    Constants constants("");
    CGameOptions options(constants.Group());
    options.SetFolder(dir.WideFolder());
    options.SelectProfileOptions(u"g");
    options.SetSoundVolume(40);
    options.SetMusicVolume(30);
    options.SetVoiceVolume(20);
    options.SetBrightness(0.5f);
    options.SetSoundVolume(std::nanf(""));
    options.SetMusicVolume(HUGE_VALF);
    options.SetVoiceVolume(-HUGE_VALF);
    options.SetBrightness(std::nanf(""));
    EXPECT_FLOAT_EQ(options.GetSoundVolume(), 40);
    EXPECT_FLOAT_EQ(options.GetMusicVolume(), 30);
    EXPECT_FLOAT_EQ(options.GetVoiceVolume(), 20);
    EXPECT_FLOAT_EQ(options.GetBrightness(), 0.5f);
    // Copies the current values into the entry of "g" before saving; otherwise the search of the
    // file below would not concern the values set here.
    options.UpdateLocalSettings();
    ASSERT_TRUE(options.Save());
    const std::string file = dir.Read("options.xml");
    EXPECT_EQ(file.find("inf"), std::string::npos) << file;
    EXPECT_EQ(file.find("nan"), std::string::npos) << file;
}

// Applying drives the application's screen mode, the renderer's letterbox and the cursor manager.
TEST(GameOptions, ApplyUsesTheWindowedSizeAndReadsTheRendererBack)
{
    SavesDir dir;
    kx::test::CScopedEnvironment environment;
    // Set before the fixture is built, so that a lookup of this variable during the application's
    // start leads into the scratch folder. Locals are destroyed in reverse order, so the fixture
    // goes before the environment and the folder do.
    environment.Set("XDG_DATA_HOME", (dir.Path() / "data").c_str());
    kx::test::AppFixture fixture;
    fixture.renderer->modes = {{1024, 768, true}, {1920, 1080, true}};
    Constants constants(R"(<option id="custom_cursors" value="false"/>)");
    CGameOptions options(constants.Group());
    // Differs from the 1920 by 1080 of the mode set below, so the renderer's final size tells
    // which of the two was applied.
    options.SetWindowedSize(800, 450);
    game::ScreenModeInfo mode;
    mode.width = 1920, mode.height = 1080, mode.saveProportions = false;
    ASSERT_TRUE(options.SetScreenMode(mode));

    // Capturing starts only after SetScreenMode, so the counts below are about ApplyOptionsChanges
    // alone.
    kx::test::CLogCapture log;
    const char* const modeChange = "change screen mode...";
    options.ApplyOptionsChanges();
    EXPECT_EQ(fixture.renderer->width, 800u);
    EXPECT_EQ(fixture.renderer->height, 450u);
    EXPECT_FALSE(fixture.renderer->keepAspect);
    EXPECT_FALSE(kx::gui::CCursor::Instance().IsCustomCursorsEnabled());
    EXPECT_EQ(log.Count(modeChange), 1);

    // Applied again with only a volume or the cursor changed, the options leave the screen mode alone; a screen
    // changed meanwhile by another road gets the options' mode again.
    options.SetSoundVolume(20);
    // Together with the volume this gives the second call something to apply, yet the count of
    // mode changes must stay at 1.
    options.SetCustomCursors(true);
    EXPECT_TRUE(options.ApplyOptionsChanges());
    EXPECT_EQ(log.Count(modeChange), 1);
    EXPECT_TRUE(kx::gui::CCursor::Instance().IsCustomCursorsEnabled());
    // Changes the renderer behind the options' back. The options themselves are the same as at the
    // last call, so only a comparison with the renderer's real state can bring the width back to
    // 800.
    fixture.renderer->width = 640;
    options.ApplyOptionsChanges();
    EXPECT_EQ(log.Count(modeChange), 2);
    EXPECT_EQ(fixture.renderer->width, 800u);

    // The renderer decides what the stored flags say.
    fixture.renderer->keepAspect = true;
    options.SetProportionsMode(false);
    fixture.renderer->fullScreen = true;
    options.SetFullScreenMode(false);
    options.ApplyOptionsChanges();
    // The expected values are read from the renderer after applying, not written as true or false:
    // what must hold is that the options agree with it.
    EXPECT_EQ(options.GetProportionsMode(), fixture.renderer->keepAspect);
    EXPECT_EQ(options.GetFullScreenMode(), fixture.renderer->IsFullscreen());
}

// A game that keeps no saves opens no saves folder: its scripts' Save calls write nothing anywhere (not into the
// working directory either) and say so, once in the log and through their result each time.
TEST(SavesOff, SaveWithoutAFolderWritesNothingAndReturnsFalse)
{
    // The scratch folder becomes the working directory, so a file written under a relative name
    // would land in it and be found by the is_empty check below.
    kx::test::CScratchFolder cwd{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
    Constants constants("");
    CGameOptions options(constants.Group());
    game::CProfileManager profiles;
    // Gives the profile manager something to save, so its false does not come from having nothing
    // to write.
    profiles.CreateProfile(u"Ann", true);
    // Two rounds show both halves of the rule: the result is false each time, while the log lines
    // counted below appear once.
    for (int call = 0; call < 2; ++call) {
        EXPECT_FALSE(options.Save()) << call;
        EXPECT_FALSE(profiles.Save()) << call;
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
    // Not a fault of the game: nothing is left to count when it ends either.
    kx::diag::FlushRepeatedReports();
    EXPECT_EQ(log.Count("the options not saved: the game keeps no saves, and nothing was written"), 1) << log.Text();
    EXPECT_EQ(log.Count("the profiles not saved: the game keeps no saves, and nothing was written"), 1);
}

} // namespace
