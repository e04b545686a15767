// Arbitrary bytes as "options.xml", each profile's options selected and applied into a real audio manager on
// OpenAL Soft's null output while a sound of each group plays: every gain the mixer gives a channel must be a
// number from 0 to 1, whatever the file holds.
#include "core/diag/MessageBox.h"
#include "core/settings/Settings.h"
#include "core/time/TimeManager.h"
#include "game/player/options/GameOptions.h"
#include "game/player/options/OptionsSoundOutput.h"
#include "sound/AudioManager.h"
#include "sound/Sound.h"
#include "sound/SoundDeclarations.h"
#include "sound/openal/OpenALChannel.h"
#include "tests/sound/OggFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each name serves as both the id and the group of one looping declaration, so Play(group) starts
// the sound whose gain that group's volume controls.
constexpr const char* Groups[] = {"music", "sound", "voice"};

// Takes the place of the game's sound output: volumes the options apply go straight to a real
// audio manager, and CheckGains then reads what reached the channels. Member order matters,
// because audio is destroyed before the time manager it was built with, and time before the clock
// its lambda reads.
struct Mixer final : game::IOptionsSoundOutput {
    kx::test::CScratchFolder folder{kx::test::CScratchFolder::Enter, "kx_options_mixer"};
    double clock = 1000;
    kx::core::CTimeManager time{[this] { return clock; }};
    std::unique_ptr<kx::core::CAudioManager> audio;
    std::vector<uint32_t> playing;

    Mixer()
    {
        // The last argument 0 keeps a driver already chosen in the environment. It has to be set
        // before the audio manager is made, since OpenAL Soft reads it when it starts up.
        setenv("ALSOFT_DRIVERS", "null", 0);
        kx::diag::Supress(true);
        kx::test::WriteBytes(folder.Path() / "tone.ogg", kx::test::MakeOgg({1, 22050, 1.0, 440}));
        time.Update();
        audio = std::make_unique<kx::core::CAudioManager>(time);
        std::vector<kx::core::SoundDeclaration> declarations;
        for (const char* group : Groups) {
            kx::core::SoundDeclaration d{};
            d.file = "tone.ogg";
            d.id = group;
            d.groupTemplate = group;
            d.volume = 100;
            d.repeat = -1;
            d.maxConcurrent = -1;
            d.concurrentDelay = -1;
            d.speed = 1;
            declarations.push_back(d);
        }
        audio->LoadSounds(declarations);
        for (const char* group : Groups)
            playing.push_back(audio->Play(group));
    }

    void SetTracksVolume(float volume) override { audio->SetGlobalVolume(volume); }
    void SetGroupVolume(const char* group, float volume) override { audio->SetGroupVolume(group, volume); }
    // No sound of the "video" group is played here, so this volume is applied but CheckGains does
    // not see its effect.
    void SetVideoVolume(float volume) override { audio->SetGroupVolume("video", volume); }

    void CheckGains() const
    {
        for (uint32_t id : playing) {
            const kx::sound::CSound* sound = audio->GetSound(id);
            if (!sound || !sound->GetChannel())
                continue;
            const float gain = sound->GetChannel()->GetGain();
            // Written as a negated range so that NaN aborts too: both comparisons are false for
            // NaN, whereas gain < 0 || gain > 1 would let it pass.
            if (!(gain >= 0.0f && gain <= 1.0f))
                std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Mixer* mixer = [] {
        // Static so that the captureless lambda given to atexit can name it.
        static Mixer* made = new Mixer;
        // Before the audio library's own clean-up: the device watcher's thread must stop first.
        std::atexit([] { delete made; });
        return made;
    }();
    game::CGameOptions options(kx::core::CSettingsGroup::Empty());
    options.SetSoundOutput(mixer);
    options.ReadDocument(std::string(reinterpret_cast<const char*>(data), size));
    // The ids are copied first, so the loop that selects profiles does not walk the options' own
    // container while they change.
    std::vector<std::u16string> guids;
    for (const auto& [guid, entry] : options.GetProfileOptions())
        guids.push_back(guid);
    for (const std::u16string& guid : guids) {
        options.SelectProfileOptions(guid);
        // The clock moves before both updates, so the gains checked are those the mixer worked out
        // after this profile was applied.
        mixer->clock += 20;
        mixer->time.Update();
        mixer->audio->Update();
        mixer->CheckGains();
    }
    return 0;
}
