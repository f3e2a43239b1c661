#include "physics/OverlapVolume.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Three crates in a row at x = 0, 2 and 4 on the floor.
struct Crates {
    Crates() : level(recipe()) {}
    static resbuild::PhysicsPackfile recipe()
    {
        resbuild::PhysicsPackfile s = PhysicsLevel::floorDesc();
        s.systems.clear();
        const std::uint32_t box = s.addBox(0.5f, 0.5f, 0.5f);
        for (int i = 0; i < 3; ++i)
            s.addBody("crate", box, phys::MOTION_FIXED, f32(2 * i), 0, 0.5f, 0);
        s.addSystemOfAll("crates");
        return s;
    }
    const phys::Collidable* crate(int i) const { return level.system->rigidBodies()[1 + i]; }
    PhysicsLevel level;
};

struct ListHolder {
    ListHolder() : list(createBodyList()) {}
    ~ListHolder() { releaseBodyList(list); }
    BodyList* list;
};

TEST(OverlapVolume, SphereAtOnePointFindsWhatItTouches)
{
    Crates crates;
    ListHolder held;
    EXPECT_TRUE(overlapSphereOrCapsule({0, 0, 2}, {0, 0, 2}, 1.2f, held.list));
    ASSERT_EQ(held.list->count, 1u); // the crate below, not the floor 2 m down
    EXPECT_EQ(held.list->bodies[0], crates.crate(0));
}

TEST(OverlapVolume, CapsuleSweepsTheSegmentAndListsEachBodyOnce)
{
    Crates crates;
    ListHolder held;
    // Along the row from the first crate to the third, just above the floor.
    EXPECT_TRUE(overlapSphereOrCapsule({0, 0, 1.2f}, {4, 0, 1.2f}, 0.3f, held.list));
    EXPECT_EQ(held.list->count, 3u);
    // Again: nothing new, so the call answers false and the list keeps its three.
    EXPECT_FALSE(overlapSphereOrCapsule({0, 0, 1.2f}, {4, 0, 1.2f}, 0.3f, held.list));
    EXPECT_EQ(held.list->count, 3u);
    // One coordinate apart is already a capsule: it reaches the second crate as well.
    ListHolder short_;
    EXPECT_TRUE(overlapSphereOrCapsule({0, 0, 1.2f}, {2, 0, 1.2f}, 0.3f, short_.list));
    EXPECT_EQ(short_.list->count, 2u);
}

TEST(OverlapVolume, NothingToFindWithoutAWorldOrARadius)
{
    ListHolder held;
    EXPECT_FALSE(overlapSphereOrCapsule({0, 0, 0}, {0, 0, 0}, 1, held.list));
    Crates crates;
    EXPECT_FALSE(overlapSphereOrCapsule({0, 0, 1}, {0, 0, 1}, 0, held.list));
    EXPECT_EQ(held.list->count, 0u);
}

TEST(OverlapVolume, ListsAreRegisteredUntilReleased)
{
    const int before = liveBodyListCount();
    BodyList* a = createBodyList();
    BodyList* b = createBodyList();
    EXPECT_EQ(liveBodyListCount(), before + 2);
    releaseBodyList(a);
    releaseBodyList(nullptr);
    EXPECT_EQ(liveBodyListCount(), before + 1);
    releaseBodyList(b);
    EXPECT_EQ(liveBodyListCount(), before);
}

TEST(OverlapVolume, ReleasingAllFreesEveryListsStorage)
{
    Crates crates;
    BodyList* list = createBodyList();
    overlapSphereOrCapsule({0, 0, 1.2f}, {4, 0, 1.2f}, 0.3f, list);
    releaseAllBodyLists();
    EXPECT_EQ(liveBodyListCount(), 0);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->bodies, nullptr);
    releaseBodyList(list); // the list itself, unlinked already
}

} // namespace
