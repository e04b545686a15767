#include "tests/sound/SoundTestBase.h"

#include "core/diag/MessageBox.h"
#include "sound/openal/OpenALChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace kx::test {

core::SoundDeclaration MakeDeclaration(const SoundDecl& d)
{
    core::SoundDeclaration r{};
    r.file = d.file;
    r.id = d.id;
    r.groupTemplate = d.group;
    r.volume = d.volume;
    r.priority = d.priority;
    r.repeat = d.repeat;
    r.maxConcurrent = d.maxConcurrent;
    r.concurrentDelay = d.delay;
    r.speed = 1;
    return r;
}

CSoundTest::CSoundTest() : m_folder(CScratchFolder::Enter, "kx_sound"), m_time([this] { return m_clock; })
{
    // The null output plays in real time without a sound card; a test that wants another sets its own.
    setenv("ALSOFT_DRIVERS", "null", 0);
    diag::Supress(true);
    diag::ForgetShownErrors(); // each test is a run of its own: a box an earlier one showed is shown again
    WriteBytes(m_folder.Path() / "short.ogg", MakeOgg(OggShape{2, 44100, 0.1}));
    WriteBytes(m_folder.Path() / "long.ogg", MakeOgg(OggShape{2, 44100, 3.0}));
    WriteBytes(m_folder.Path() / "mono.ogg", MakeOgg(OggShape{1, 22050, 0.5}));
    // An Ogg page's letters and nothing a decoder takes after them; a picture, which is not Ogg at all.
    std::vector<uint8_t> junk(3000, 7);
    std::copy_n("OggS", 4, junk.begin());
    WriteBytes(m_folder.Path() / "junk.ogg", junk);
    WriteBytes(m_folder.Path() / "picture.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13});
    m_time.Update();
    m_audio = std::make_unique<core::CAudioManager>(m_time);
}

CSoundTest::~CSoundTest() { m_audio.reset(); }

void CSoundTest::Declare(const std::vector<SoundDecl>& declarations)
{
    std::vector<core::SoundDeclaration> records;
    for (const SoundDecl& d : declarations)
        records.push_back(MakeDeclaration(d));
    m_audio->LoadSounds(records);
}

void CSoundTest::Frame(double ms)
{
    m_clock += ms;
    m_time.Update();
    m_audio->Update();
}

void CSoundTest::Sleep20() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

bool CSoundTest::WaitHeard(const CWaveCapture& capture, size_t& heard, int ms)
{
    // A minute without a frame written is a writer that stopped, not a slow machine.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        unsigned rate = 0;
        const size_t written = capture.FramesWritten(&rate);
        const size_t wanted = heard + size_t(rate) * size_t(ms) / 1000;
        if (rate && written >= wanted) {
            heard = wanted;
            return true;
        }
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

float CSoundTest::Gain(uint32_t id) const
{
    const sound::CSound* sound = m_audio->GetSound(id);
    return sound && sound->GetChannel() ? sound->GetChannel()->GetGain() : -1.0f;
}

} // namespace kx::test
