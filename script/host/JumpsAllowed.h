#pragma once
// Around a protected call made from inside a frame that a longjmp must not cross (script/host/NoJumpFrame.h): what runs
// inside fails as Lua always does, its longjmp landing in the protected call.

namespace kx::lua {

class CJumpsAllowed {
public:
    CJumpsAllowed();
    ~CJumpsAllowed();
    CJumpsAllowed(const CJumpsAllowed&) = delete;
    CJumpsAllowed& operator=(const CJumpsAllowed&) = delete;

private:
    int m_frames;
};

} // namespace kx::lua
