#pragma once
// A registration made while the program's static objects are built, before main: a widget or effect kind
// registered this way is known to the first window the program loads, before any setting is read.
// A static library drops an object file nothing refers to, so the area that holds a registration also offers
// a function the program refers to.

namespace kx::core {

class CStaticRegistration {
public:
    explicit CStaticRegistration(void (*registration)()) { registration(); }
};

} // namespace kx::core
