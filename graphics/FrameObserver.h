#pragma once
// Called at the start and end of every drawn frame (the particle fill-rate statistics).

namespace kx::graphics {

class IFrameObserver {
public:
    virtual void FrameBegin() = 0;
    virtual void FrameEnd() = 0;

protected:
    ~IFrameObserver() = default;
};

} // namespace kx::graphics
