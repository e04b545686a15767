#pragma once
// Entry points of the std area: the global table "std" with the C library's math functions and the
// classes std.string and std.wstring (the wide one holds UTF-16) with their iterator classes.

#include "bindings/Declarer.h"

#include <cstdint>

namespace kx::bindings {

// Declares and registers "std" on the state, which is already declaring (BindMisc opens the bracket).
void BindStd(lua::CLua& lua);
// std.string and std.wstring: each class with its four iterator classes, merged into the namespace given.
void DeclareStdString(NamespaceDeclaration& scope);
void DeclareStdWString(NamespaceDeclaration& scope);

// The C library functions as scripts see them on every platform.
int StdRand();
void StdSrand(int seed);
double StdAtof(const char* text);

// The iterator, const_iterator, reverse_iterator and const_reverse_iterator classes, in that order.
void DeclareStringIterators(NamespaceDeclaration& scope);
void DeclareWStringIterators(NamespaceDeclaration& scope);

} // namespace kx::bindings
