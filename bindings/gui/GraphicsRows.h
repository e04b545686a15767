#pragma once
// Rows that take a graphics object (colour, image) beside an overload of the same arity are declared only when
// the graphics area, declared before this one, has bound the object's class: matching an argument against a
// class no area has bound is a binding panic on every call of that name, the overload that fits included.

#include "script/Bind.h"

namespace kx::bindings {

template <class T>
bool IsBoundByGraphics()
{
    const kxbind::CHost* host = kxbind::CHost::GetDeclarationHost();
    return host && host->FindGenericClass(kxbind::i::ClassKey<T>());
}

} // namespace kx::bindings
