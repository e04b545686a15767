#pragma once
// Makes the audio interface of each kit clip that has a sound track.

#include "platform/VideoKit.h"

namespace kx::graphics {

class CKitAudioInterfaceFactory : public platform::IVideoAudioInterfaceFactory {
public:
    std::unique_ptr<platform::IVideoAudioInterface> Create(platform::IVideoClip& clip, int channels, int rate) override;
};

} // namespace kx::graphics
