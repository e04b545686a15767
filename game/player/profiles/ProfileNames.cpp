/*
 * Compares profile names without regard to letter case and checks the characters of names and
 * guids. The comparison walks two UTF-16 texts by code point and folds each differing pair through
 * one shared locale. That locale is built at first use; the two checks keep no state.
 */
#include "game/player/profiles/ProfileNames.h"

#include <cstring>
#include <cwctype>
#include <langinfo.h>
#include <locale.h>

namespace game {

namespace {

constexpr size_t MaxGuidLength = 64;

locale_t CaseLocale()
{
    // Built once, even when threads race here, and never freed, since later comparisons keep using
    // it.
    static const locale_t locale = [] {
        locale_t user = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
        if (user && std::strcmp(::nl_langinfo_l(CODESET, user), "UTF-8") == 0)
            return user;
        if (user)
            ::freelocale(user);
        locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return utf8 ? utf8 : ::newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

// The next code point of UTF-16 text; an unpaired surrogate stands for itself.
char32_t NextCodePoint(std::u16string_view text, size_t& i)
{
    const char32_t unit = text[i++];
    // The size test keeps a high surrogate at the end from reading past the text. The pair D83D
    // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000)
        return 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
    return unit;
}

} // namespace

bool ProfileNamesMatch(std::u16string_view a, std::u16string_view b)
{
    const locale_t locale = CaseLocale();
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const wint_t x = wint_t(NextCodePoint(a, i));
        const wint_t y = wint_t(NextCodePoint(b, j));
        if (x != y && ::towlower_l(x, locale) != ::towlower_l(y, locale))
            return false;
    }
    // Both must be used up, so "Ann" does not match "Anna".
    return i == a.size() && j == b.size();
}

bool IsValidProfileName(const std::u16string& name) { return name.find_first_not_of(u' ') != std::u16string::npos; }

bool IsSafeGuid(std::u16string_view guid)
{
    if (guid.empty() || guid.size() > MaxGuidLength)
        return false;
    for (char16_t c : guid) {
        const bool ok =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace game
