#pragma once
// An audio manager of its own on OpenAL Soft's null output, a hand-driven game clock and a scratch folder
// of generated sound files.

#include "core/time/TimeManager.h"
#include "sound/AudioManager.h"
#include "sound/SoundDeclarations.h"
#include "tests/sound/OggFixtures.h"
#include "tests/sound/WaveCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kx::test {

struct SoundDecl {
    const char* id;
    const char* file;
    const char* group = "";
    float volume = 100;
    int priority = 0;
    int repeat = 1;
    int maxConcurrent = -1;
    float delay = -1;
};

core::SoundDeclaration MakeDeclaration(const SoundDecl& d);

class CSoundTest : public ::testing::Test {
protected:
    // Files every test may declare: "short.ogg" 0.1 s, "long.ogg" 3 s, "mono.ogg" 0.5 s, "junk.ogg" not Ogg.
    CSoundTest();
    ~CSoundTest() override;

    void Declare(const std::vector<SoundDecl>& declarations);
    // One game frame: the clock moves by ms, then the time manager and the audio manager update.
    void Frame(double ms);
    // Frames of 20 ms of game time, each after 20 ms of real time, until done() or the time runs out.
    template <class Done>
    bool RunUntil(Done done, int maxMs = 3000)
    {
        for (int t = 0; t < maxMs; t += 20) {
            if (done())
                return true;
            Sleep20();
            Frame(20);
        }
        return done();
    }
    // The same frames, each once the capture's writer has written 20 ms more of audio: the game's clock keeps the
    // pace of the audio captured, which the writer mixes on its own clock, however a loaded machine delays either.
    // False also when the writer wrote nothing for a minute.
    template <class Done>
    bool RunUntilHeard(const CWaveCapture& capture, Done done, int maxMs = 3000)
    {
        size_t heard = capture.FramesWritten();
        for (int t = 0; t < maxMs; t += 20) {
            if (done())
                return true;
            if (!WaitHeard(capture, heard, 20))
                return false;
            Frame(20);
        }
        return done();
    }
    void Sleep20();
    // Waits until the capture holds ms more of audio than heard, which it then counts.
    bool WaitHeard(const CWaveCapture& capture, size_t& heard, int ms);
    float Gain(uint32_t id) const;

    CScratchFolder m_folder;
    double m_clock = 1000;
    core::CTimeManager m_time;
    std::unique_ptr<core::CAudioManager> m_audio;
};

} // namespace kx::test
