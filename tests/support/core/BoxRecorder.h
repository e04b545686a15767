#pragma once
// The message boxes a test makes, recorded ("caption|text") instead of shown: boxes are let through for its life,
// and the run starts afresh (no box counts as shown before it).

#include "core/diag/MessageBox.h"

#include <string>
#include <vector>

namespace kx::test {

class CBoxRecorder {
public:
    CBoxRecorder() : m_suppressed(diag::IsSupressed())
    {
        Boxes().clear();
        diag::ForgetShownErrors();
        diag::SetMessageBoxHook(&Record);
        diag::Supress(false);
    }
    ~CBoxRecorder()
    {
        diag::SetMessageBoxHook(nullptr);
        diag::Supress(m_suppressed);
        diag::ForgetShownErrors();
    }
    CBoxRecorder(const CBoxRecorder&) = delete;
    CBoxRecorder& operator=(const CBoxRecorder&) = delete;

    const std::vector<std::string>& Shown() const { return Boxes(); }

private:
    static std::vector<std::string>& Boxes()
    {
        static std::vector<std::string> boxes;
        return boxes;
    }
    static bool Record(const char* caption, const char* text)
    {
        Boxes().push_back(std::string(caption) + "|" + text);
        return true;
    }

    bool m_suppressed;
};

} // namespace kx::test
