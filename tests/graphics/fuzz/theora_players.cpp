// Arbitrary bytes as a video file loaded through both Theora players (the bytes as the colour video, and as
// colour and alpha): loading, drawing due frames, seeking both ways, looping, pausing and a sound attached,
// on the recording device.

#include "graphics/video/OpaqueVideo.h"
#include "graphics/video/TranslucentVideo.h"
#include "tests/support/VideoFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The working directory stays as libFuzzer found it (it writes its finds by relative paths): the video file
// lies in a folder of its own, named by its full path. The environment is never destroyed; the folder goes at exit.
struct Environment {
    std::string file;
    kx::test::VideoEnvironment video;
    kx::test::RecordingVideoSound sound;
    Environment()
    {
        static const kx::test::CScratchFolder folder{kx::test::CScratchFolder::Stay, "kx_theora_players"};
        file = folder / "fuzz.ogv";
        kx::graphics::IVideoSound::Set(&sound);
    }
};

void Play(kx::graphics::CTheoraVideo& video, kx::graphics::CRenderer& renderer, bool loop)
{
    video.AttachSound("fuzz");
    video.CycleAfterEnd(loop);
    for (int i = 0; i < 12 && video.IsLoaded(); ++i) {
        video.Advance(i % 3 == 0 ? 90 : 40);
        video.Draw(renderer, 0, 0);
        if (i == 4)
            video.MoveToTime(video.GetDuration() / 2);
        if (i == 6)
            video.MoveToTime(0);
        if (i == 7)
            video.Pause();
        if (i == 9)
            video.Resume();
    }
    video.Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment* environment = new Environment;
    kx::test::VideoEnvironment::Write(environment->file, std::vector<uint8_t>(data, data + size));
    kx::graphics::CRenderer& renderer = environment->video.Renderer();
    environment->sound.calls.clear();
    {
        kx::graphics::COpaqueVideo video;
        if (video.LoadFromFile(environment->file))
            Play(video, renderer, size % 2 == 0);
    }
    {
        kx::graphics::CTranslucentVideo video;
        if (video.LoadFromFile(environment->file, environment->file))
            Play(video, renderer, size % 2 == 1);
    }
    return 0;
}
