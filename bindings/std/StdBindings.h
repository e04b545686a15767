#pragma once
// Entry points of the std area: the global table "std" with the C library's math functions and the
// classes std.string and std.wstring (the wide one holds UTF-16) with their iterator classes.

#include "script/Declarations.h"

#include <cstdint>

namespace kxbind {
class CHost;
}

namespace kx::lua {

// Declares and registers "std" on the host, which is already the declaring host (BindMisc opens the
// bracket). Returns true.
bool BindStd(kxbind::CHost& host);
// A nameless declaration holding the class and then its four iterator classes, merged into "std" by BindStd.
kxbind::i::NamespaceDeclaration* BindStdString(const char* name);
kxbind::i::NamespaceDeclaration* BindStdWString(const char* name);

// The C library functions as scripts see them on every platform.
int StdRand();
void StdSrand(int seed);
double StdAtof(const char* text);

} // namespace kx::lua

namespace kxbind::i {

// The iterator, const_iterator, reverse_iterator and const_reverse_iterator classes, in that order.
void DeclareStringIterators(NamespaceDeclaration& ns);
void DeclareWStringIterators(NamespaceDeclaration& ns);

} // namespace kxbind::i
