/*
 * Checks that an object counted from within lives exactly as long as some intrusive_ptr holds it,
 * and that copying it does not copy the count.
 */
#include "core/lifetime/RefCountedObj.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the number of living instances in the test's own variable, which stays readable after the
// object is gone.
struct Tracked : kx::misc::CRefCountedObj {
    explicit Tracked(int* alive) : alive(alive) { ++*alive; }
    Tracked(const Tracked& other) : CRefCountedObj(other), alive(other.alive) { ++*alive; }
    ~Tracked() override { --*alive; }
    int* alive;
};

TEST(RefCountedObjTest, LastPointerDestroysTheObject)
{
    int alive = 0;
    {
        boost::intrusive_ptr<Tracked> a(new Tracked(&alive));
        EXPECT_EQ(a->GetRefCount(), 1u);
        boost::intrusive_ptr<Tracked> b = a;
        EXPECT_EQ(a->GetRefCount(), 2u);
        a.reset();
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(RefCountedObjTest, CopiesStartUnsharedAndMoreThan255HoldersAreFine)
{
    int alive = 0;
    boost::intrusive_ptr<Tracked> original(new Tracked(&alive));
    {
        // No pointer ever holds this one, so its count stays 0 and the scope destroys it.
        Tracked copy(*original);
        EXPECT_EQ(copy.GetRefCount(), 0u);
        EXPECT_EQ(original->GetRefCount(), 1u);
    }
    // An 8-bit count would wrap at 256 and free the object while it is still held.
    std::vector<boost::intrusive_ptr<Tracked>> holders(300, original);
    // The 300 copies plus the original pointer.
    EXPECT_EQ(original->GetRefCount(), 301u);
    holders.clear();
    EXPECT_EQ(alive, 1);
    original.reset();
    EXPECT_EQ(alive, 0);
}

} // namespace
