#include "app/GameHostHooks.h"

#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class Critter : public GameObject {
public:
    const char* getTypeName() const override { return "critter"; }
};

} // namespace

TEST(GameHostHooks, PhysicsFindsThePlacedObjectOwningASceneObject)
{
    installGameHostHooks();
    GameObjectManager& manager = GameObjectManager::instance();
    auto* placed = new Critter;
    auto* plain = new objecttest::PlainObject;
    manager.adopt(placed);
    manager.adopt(plain);
    // Scene objects are only compared by address here.
    constexpr u64 kCritter = 0x1234567890;
    constexpr u64 kOther = 0x3434567890;
    const auto thingAt = [](u64 address) {
        return reinterpret_cast<const zym::Thing*>(std::uintptr_t(address));
    };
    manager.setThingOwner(thingAt(kCritter), placed);
    manager.setThingOwner(thingAt(kOther), plain);

    EXPECT_EQ(PhysicsWorld::sceneObjectOwner(kCritter), placed);
    EXPECT_EQ(PhysicsWorld::sceneObjectOwner(kOther), nullptr) << "not a placed game object";
    EXPECT_EQ(PhysicsWorld::sceneObjectOwner(kCritter & 0xFFFFFFFFu), nullptr) << "the full address counts";

    manager.removeThingOwner(thingAt(kCritter));
    manager.removeThingOwner(thingAt(kOther));
    manager.destroyAll();
    clearGameHostHooks();
}
