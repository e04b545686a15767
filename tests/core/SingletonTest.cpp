#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

struct Counter {
    int value = 0;
};

TEST(Singleton, MadeOnceOnFirstUseAndAUseAfterItsEndIsADeadReference)
{
    using Holder = kx::core::TSingleton<Counter>;
    EXPECT_FALSE(Holder::IsAlive());
    int made = 0;
    auto make = [&made] {
        ++made;
        return new Counter();
    };
    Holder::Instance(make).value = 7;
    EXPECT_EQ(Holder::Instance(make).value, 7);
    EXPECT_EQ(made, 1);

    Holder::Destroy();
    EXPECT_TRUE(Holder::IsDestroyed());
    try {
        Holder::Instance(make);
        FAIL() << "a destroyed singleton was made again";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), "Dead Reference Detected");
    }
    EXPECT_EQ(made, 1);
}

// Each reports its end on the standard error, which the death test reads.
struct Inner {
    ~Inner() { std::fputs("inner ended\n", stderr); }
};
struct Outer {
    // Made first, but its constructor makes Inner: Inner is complete first and must outlive Outer.
    Outer() { kx::core::TSingleton<Inner>::Instance(); }
    ~Outer() { std::fputs("outer ended\n", stderr); }
};
struct Late {
    ~Late() { std::fputs("late ended\n", stderr); }
};
struct UsesEndedInner {
    ~UsesEndedInner()
    {
        try {
            kx::core::TSingleton<Inner>::Instance();
        } catch (const std::logic_error& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    }
};

TEST(SingletonDeathTest, DestroyedAtExitInTheReverseOrderOfCreation)
{
    EXPECT_EXIT(
        {
            kx::core::TSingleton<Outer>::Instance();
            kx::core::TSingleton<Late>::Instance();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "late ended\nouter ended\ninner ended\n");
    // Made before Inner, so it ends after it and finds it gone.
    EXPECT_EXIT(
        {
            kx::core::TSingleton<UsesEndedInner>::Instance();
            kx::core::TSingleton<Inner>::Instance();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "inner ended\nDead Reference Detected\n");
}

} // namespace
