// kx.diag.message as scripts use it: boxes reach the platform's box unless suppressed.

#include "bindings/diag/DiagBinder.h"
#include "core/diag/MessageBox.h"
#include "script/lua/Lua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shows boxes from a script while RecordBox stands in for the platform's box, then compares what
// reached it. The list is global because the hook is a plain function pointer.
std::vector<std::string> g_boxes;

bool RecordBox(const char* caption, const char* text)
{
    g_boxes.push_back(std::string(caption) + "|" + text);
    return true;
}

TEST(DiagBindingTest, SupressSilencesTheBoxesScriptsShow)
{
    // The script changes the process-wide flag, so its old value is put back.
    const bool wasSuppressed = kx::diag::IsSupressed();
    kx::diag::SetMessageBoxHook(&RecordBox);
    g_boxes.clear();
    {
        kx::lua::CLua lua("diag", false);
        kx::bindings::BindDiag(lua);
        EXPECT_TRUE(lua.Run("kx.diag.message.Supress(false)"
                            " kx.diag.message.ShowA('text')"
                            " kx.diag.message.ShowW('caption', 'wide')"
                            " kx.diag.message.Supress(true)"
                            " kx.diag.message.ShowA('hidden', 'silent')"
                            " kx.diag.message.ShowW('silent too')"));
    }
    kx::diag::SetMessageBoxHook(nullptr);
    kx::diag::Supress(wasSuppressed);
    // A single argument is the text, under the caption "Message"; the two calls after
    // Supress(true) leave no entry.
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Message|text", "caption|wide"}));
}

} // namespace
