// The device-object holder: every reference it takes is given back exactly once.
#include "platform/DeviceRef.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Counted {
    int refs = 1;
    int releases = 0;
    unsigned AddRef() { return unsigned(++refs); }
    unsigned Release()
    {
        ++releases;
        return unsigned(--refs);
    }
};

using kx::platform::DeviceRef;

TEST(DeviceRef, CopiesMovesAndOutParametersBalanceTheirReferences)
{
    Counted a, b;
    {
        DeviceRef<Counted> first(&a); // adopts the creator's reference
        DeviceRef<Counted> copy = first;
        EXPECT_EQ(a.refs, 2);
        DeviceRef<Counted> moved = std::move(copy);
        EXPECT_EQ(a.refs, 2);
        EXPECT_FALSE(copy);
        Counted** slot = moved.Put(); // lets go of a before the new object arrives
        EXPECT_EQ(a.refs, 1);
        *slot = &b;
        EXPECT_EQ(moved.Get(), &b);
        DeviceRef<Counted> shared = DeviceRef<Counted>::Share(&b);
        EXPECT_EQ(b.refs, 2);
        first = shared;
        EXPECT_EQ(a.refs, 0);
        EXPECT_EQ(b.refs, 3);
    }
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 0);
    EXPECT_EQ(a.releases, 2);
    EXPECT_EQ(b.releases, 3);
}

} // namespace
