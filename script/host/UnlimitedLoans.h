#pragma once
// Lifts the limit of the pool's loans (script/host/NoJumpFrame.h) for a frame whose size is not a script's doing: the
// publication of the interface.

namespace kx::lua {

class CUnlimitedLoans {
public:
    CUnlimitedLoans();
    ~CUnlimitedLoans();
    CUnlimitedLoans(const CUnlimitedLoans&) = delete;
    CUnlimitedLoans& operator=(const CUnlimitedLoans&) = delete;

private:
    bool m_before;
};

} // namespace kx::lua
