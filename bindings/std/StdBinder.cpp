// The global table "std": the C library's math functions, its random generator and atof, and the
// standard string classes.

#include "bindings/std/StdBinder.h"

#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kx::bindings {

namespace {

// The generator scripts have always had: one sequence for the whole program, starting at 1.
uint32_t g_randState = 1;

double Abs(double x) { return std::fabs(x); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

// StdAtof has already found a plain decimal number here, so strtod (in the current locale, as that
// scan) cannot read hexadecimal, infinity or NaN into it; it only needs the exponent letter it knows.
double ParseDecimalPrefix(const char* begin, const char* end)
{
    std::string text(begin, end);
    for (char& c : text)
        if (c == 'd' || c == 'D')
            c = 'e';
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

int StdRand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void StdSrand(int seed) { g_randState = static_cast<uint32_t>(seed); }

double StdAtof(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* const begin = p;
    if (*p == '+' || *p == '-')
        ++p;
    const char* const lconvPoint = std::localeconv()->decimal_point;
    const char point = lconvPoint && *lconvPoint ? *lconvPoint : '.';
    const char* mantissa = p;
    p = SkipDigits(p);
    bool digits = p != mantissa;
    if (*p == point) {
        const char* fraction = p + 1;
        const char* after = SkipDigits(fraction);
        if (digits || after != fraction) {
            digits = true;
            p = after;
        }
    }
    if (!digits)
        return 0;
    // An exponent counts only when digits follow its letter and sign.
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q))
            p = SkipDigits(q);
    }
    return ParseDecimalPrefix(begin, p);
}

void BindStd(lua::CLua& lua)
{
    using kxbind::i::DeclareFunction;
    struct MathRow {
        const char* name;
        double (*fn)(double);
    };
    NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("std");
    DeclareStdString(*ns);
    DeclareStdWString(*ns);
    const MathRow unary[] = {
        {"abs", &Abs},
        {"acos", &::acos},
        {"asin", &::asin},
        {"atan", &::atan},
    };
    for (const MathRow& row : unary)
        ns->AddFunction(DeclareFunction(row.name, row.fn));
    ns->AddFunction(DeclareFunction("atan2", Overload<double, double>(&::atan2)))
        .AddFunction(DeclareFunction("atof", &StdAtof));
    const MathRow more[] = {
        {"ceil", &::ceil},   {"cos", &::cos},   {"sin", &::sin},     {"tan", &::tan},
        {"cosh", &::cosh},   {"sinh", &::sinh}, {"tanh", &::tanh},   {"exp", &::exp},
        {"floor", &::floor}, {"log", &::log},   {"log10", &::log10},
    };
    for (const MathRow& row : more)
        ns->AddFunction(DeclareFunction(row.name, row.fn));
    ns->AddFunction(DeclareFunction("pow", Overload<double, double>(&::pow)))
        .AddFunction(DeclareFunction("rand", &StdRand))
        .AddFunction(DeclareFunction("srand", &StdSrand))
        .AddFunction(DeclareFunction("sqrt", Overload<double>(&::sqrt)));
    lua.RegisterNamespace(ns);
}

} // namespace kx::bindings
