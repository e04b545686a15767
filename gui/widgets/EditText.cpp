#include "gui/widgets/EditText.h"

#include <algorithm>
#include <locale>
#include <stdexcept>

namespace kx::gui {

namespace {

// The user's own locale decides what counts as a letter or a punctuation mark; without one, the UTF-8 form
// of the C locale still knows the letters beyond ASCII.
const std::ctype<wchar_t>& UserCtype()
{
    static const std::locale locale = [] {
        for (const char* name : {"", "C.UTF-8"}) {
            try {
                std::locale candidate(name);
                if (candidate.name() != "C" && candidate.name() != "POSIX")
                    return candidate;
            } catch (const std::runtime_error&) {
            }
        }
        return std::locale::classic();
    }();
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

bool IsAlnum(char16_t c) { return UserCtype().is(std::ctype_base::alnum, wchar_t(c)); }
bool IsPunct(char16_t c) { return UserCtype().is(std::ctype_base::punct, wchar_t(c)); }

} // namespace

namespace edit_text {

bool IsTypable(char16_t c) { return IsAlnum(c) || c == u' ' || c == LineBreak; }

bool IsWordStop(char16_t c) { return c == u' ' || IsPunct(c); }

int WordStartBefore(const std::u16string& text, int caret)
{
    int from = caret - 1;
    while (from >= 0 && !IsWordStop(text[size_t(from)]))
        --from;
    return std::max(from, 0);
}

int WordEndAfter(const std::u16string& text, int caret)
{
    const int length = int(text.size());
    int to = caret + 1;
    while (to < length && !IsWordStop(text[size_t(to)]))
        ++to;
    return to;
}

int LineStart(const std::u16string& text, int at)
{
    while (at > 0 && text[size_t(at - 1)] != LineBreak)
        --at;
    return at;
}

int LineEnd(const std::u16string& text, int at)
{
    const int length = int(text.size());
    while (at < length && text[size_t(at)] != LineBreak)
        ++at;
    return at;
}

} // namespace edit_text

} // namespace kx::gui
