#pragma once
// Process-wide objects made on first use. Each is destroyed at exit in the reverse order of its creation,
// interleaved with the other static objects, so a manager made while another one is being built outlives it.
// Reaching one after its destruction is a logic error ("Dead Reference Detected"), never a silent rebirth
// that would lose the state the first one held.

#include <cstdlib>

namespace kx::core {

[[noreturn]] void ThrowDeadReference();

template <class T>
class TSingleton {
public:
    // make returns a new T; it runs once, on the first use.
    template <class Make>
    static T& Instance(Make make)
    {
        if (!s_instance) {
            if (s_destroyed)
                ThrowDeadReference();
            T* created = make();
            s_instance = created;
            // Registered after the constructor returned: whatever it created is destroyed after it.
            std::atexit(&Destroy);
        }
        return *s_instance;
    }

    static T& Instance()
    {
        return Instance([] { return new T(); });
    }

    static bool IsAlive() { return s_instance != nullptr; }
    static bool IsDestroyed() { return s_destroyed; }

    // Runs at exit; a test may end the object earlier to see what a later use does.
    static void Destroy()
    {
        T* instance = s_instance;
        s_instance = nullptr;
        s_destroyed = true;
        delete instance;
    }

private:
    static inline T* s_instance = nullptr;
    static inline bool s_destroyed = false;
};

} // namespace kx::core
