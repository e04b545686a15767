/*
 * Makes a new CKitAudioInterface for each call; it keeps a reference to the clip, so the clip must
 * outlive it.
 */
#include "graphics/video/KitAudioInterfaceFactory.h"

#include "graphics/video/KitAudioInterface.h"

namespace kx::graphics {

std::unique_ptr<platform::IVideoAudioInterface> CKitAudioInterfaceFactory::Create(platform::IVideoClip& clip,
                                                                                  int channels, int rate)
{
    return std::make_unique<CKitAudioInterface>(clip, channels, rate);
}

} // namespace kx::graphics
