/*
 * Casts rays into a small scene and checks which objects the mask and the ignore list let through,
 * and what the hit record holds afterwards. RayScene puts a crate bound to a scene object and a
 * character on a floor, and registers ownerOf so that a body's scene object leads to its game
 * object. Most rays fall from z = 5 to z = -5, so the height of the hit tells which object stopped
 * them.
 */
#include "physics/RayCastCollector.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for game objects: only their addresses matter.
char crateOwnerObject, walkerObject;
const GameObject* crateOwner()
{
    return reinterpret_cast<const GameObject*>(&crateOwnerObject);
}
const GameObject* walkerOwner()
{
    return reinterpret_cast<const GameObject*>(&walkerObject);
}

constexpr u64 kCrateSceneObject = 0xC0FFEE;

// Only the crate's value has an owner. The floor carries no such property, which makes it the
// unbound body of the mask cases.
const GameObject* ownerOf(u64 sceneObject)
{
    return sceneObject == kCrateSceneObject ? crateOwner() : nullptr;
}

// A floor, a crate standing on it at x = 5 bound to a scene object, and a character at the origin.
struct RayScene {
    RayScene() : level(recipe()), walker({0, 0, 1.0f})
    {
        PhysicsWorld::setSceneObjectOwner(ownerOf);
        crate = level.system->rigidBodies()[1];
        setBodyProperty(*crate, PROPERTY_SCENE_OBJECT, kCrateSceneObject);
        walker.character.gameObject = walkerOwner();
    }
    // The lookup is static and would outlive the scene, so it is taken out again for the tests
    // that follow.
    ~RayScene() { PhysicsWorld::setSceneObjectOwner(nullptr); }

    static resbuild::PhysicsPackfile recipe()
    {
        resbuild::PhysicsPackfile s = PhysicsLevel::floorDesc();
        s.systems.clear();
        // Half sizes of 0.5 around z = 0.5 stand the crate on the floor with its top at z = 1, the
        // height expected of a hit at x = 5.
        s.addBody("crate", s.addBox(0.5f, 0.5f, 0.5f), phys::MOTION_FIXED, 5, 0, 0.5f, 0);
        s.addSystemOfAll("level");
        return s;
    }

    // A ray straight down through x.
    bool down(f32 x, u32 mask, RayHit& hit, const std::vector<const GameObject*>* ignore = nullptr) const
    {
        return level.world->castRay({x, 0, 5}, {x, 0, -5}, mask, ignore, hit);
    }

    // Must stay declared before walker. The level's constructor installs the current physics world
    // on which the walker's frame is initialised, and the reverse order of destruction removes the
    // walker while that world still exists.
    PhysicsLevel level;
    TestWalker walker;
    phys::RigidBody* crate = nullptr;
};

struct MaskCase {
    const char* name;
    f32 x;
    u32 mask;
    bool hits;
    // Compared only when hits is true; the rows that miss hold a placeholder 0.
    f32 z; // of the hit
};

// The character's phantom reaches from z = 0.3 to z = 1.7 at the origin.
const MaskCase kMaskCases[] = {
    {"mask 0 hits nothing", 0, 0, false, 0},
    {"0x2010 passes the character to the floor", 0, 0x2010, true, 0},
    {"0x10 stops at the character", 0, 0x10, true, 1.7f},
    {"0x8000 is 0x10", 0, 0x8000, true, 1.7f},
    {"0xA000 is still no phantoms", 0, 0xA000, true, 0},
    {"0x4000 alone misses the unbound floor", 0, 0x4000, false, 0},
    {"0x4000 alone hits the bound crate", 5, 0x4000, true, 1.0f},
};

class PhysicsRayMask : public testing::TestWithParam<MaskCase> {};

TEST_P(PhysicsRayMask, AdmitsWhatTheMaskSays)
{
    RayScene scene;
    RayHit hit{};
    const bool found = scene.down(GetParam().x, GetParam().mask, hit);
    ASSERT_EQ(found, GetParam().hits) << GetParam().name;
    if (found) {
        EXPECT_NEAR(hit.point.z, GetParam().z, 0.02f) << GetParam().name;
        EXPECT_NEAR(hit.normal.z, 1.0f, 1e-3f) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsRayMask, testing::ValuesIn(kMaskCases));

TEST(PhysicsRay, IgnoreListPassesOverTheCastersBodiesAndPhantom)
{
    RayScene scene;
    const std::vector<const GameObject*> ignoreCrate = {crateOwner()};
    RayHit hit{};
    ASSERT_TRUE(scene.down(5, 0x10, hit, &ignoreCrate));
    EXPECT_EQ(hit.collidable, scene.level.system->rigidBodies()[0]); // the floor under the crate
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);

    // The phantom is recognised through the gameObject that RayScene gave the character. With it
    // passed over, the ray goes on from 1.7 to the floor at 0.
    const std::vector<const GameObject*> ignoreWalker = {walkerOwner()};
    ASSERT_TRUE(scene.down(0, 0x10, hit, &ignoreWalker));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);

    // The list may name the character itself.
    const std::vector<const GameObject*> ignoreCharacter = {
        reinterpret_cast<const GameObject*>(static_cast<PhysicsCharacter*>(&scene.walker.character))};
    ASSERT_TRUE(scene.down(0, 0x10, hit, &ignoreCharacter));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
}

TEST(PhysicsRay, MissLeavesTheHitUntouched)
{
    RayScene scene;
    // The sevens are a mark that a miss must leave alone. The first ray has no length, and the
    // second runs level at z = 30, far above everything in the scene.
    RayHit hit{{7, 7, 7}, {7, 7, 7}, nullptr};
    EXPECT_FALSE(scene.level.world->castRay({0, 0, 3}, {0, 0, 3}, 0x10, nullptr, hit)); // from == to
    EXPECT_FALSE(scene.level.world->castRay({0, 0, 30}, {1, 0, 30}, 0x10, nullptr, hit));
    EXPECT_EQ(hit.point.x, 7.0f);
}

TEST(PhysicsRay, NoWorldNoHit)
{
    std::unique_ptr<PhysicsWorld> world(new PhysicsWorld);
    RayHit hit{};
    EXPECT_FALSE(world->castRay({0, 0, 1}, {0, 0, -1}, 0x10, nullptr, hit));
}

} // namespace
