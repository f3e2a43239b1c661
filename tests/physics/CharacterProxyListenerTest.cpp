/*
 * Walks characters through small physics levels and checks which contacts a proxy listener
 * records, which of them it ranks highest and when its touch hooks fire. A listener is attached to
 * a walker's frame, gathers contacts while the level ticks and is read after the tick. The level
 * has to exist before the walker, since a walker made without a world gets no proxy to listen to.
 * The tie test needs neither: it hands contacts straight to the listener.
 */
#include "physics/CharacterProxyListener.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Start height at which a walker already touches the floor on its first tick.
constexpr f32 kStanding = 0.75f;

// Counts the hooks a world object would fill in.
struct Toucher : RecordingProxyListener {
    using RecordingProxyListener::RecordingProxyListener;
    void onPhantomTouched(const phys::Phantom* phantom) override { phantoms.push_back(phantom); }
    void onBodyTouched(const phys::RigidBody& body) override { bodies.push_back(&body); }
    // One entry per hook call, so a hook fired again for the same object would show up as an extra
    // entry.
    std::vector<const phys::Phantom*> phantoms;
    std::vector<const phys::RigidBody*> bodies;
};

// A floor and a wall whose face is at x = 1, with a character walking into it.
resbuild::PhysicsPackfile roomDesc()
{
    resbuild::PhysicsPackfile recipe = PhysicsLevel::floorDesc();
    // The recipe's own systems are dropped so that the one added below holds floor and wall
    // together, with the floor still body 0.
    recipe.systems.clear();
    // Half a width of 0.5 about x = 1.5 puts the near face at 1.5 - 0.5 = 1.
    recipe.addBody("wall", recipe.addBox(0.5f, 10, 2), phys::MOTION_FIXED, 1.5f, 0, 2, 0);
    recipe.addSystemOfAll("room");
    return recipe;
}

void walk(PhysicsLevel& level, PhysicsFrame& frame, f32 speed, int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        // The displacement is given afresh before each tick, as speed times the length of one
        // step.
        frame.moveBy2D(speed * kTestStep, 0, kQuatIdentity);
        level.tick();
    }
}

TEST(RecordingProxyListener, RecordsFloorAndWallWithTheFloorHighest)
{
    PhysicsLevel level(roomDesc());
    TestWalker walker({0, 0, kStanding});
    Toucher listener(&walker.frame, true, true);
    listener.attach();
    ASSERT_TRUE(listener.attached);
    walk(level, walker.frame, 3, 40);
    // Two entries after 40 ticks: the list holds the last step's contacts, not a history of the
    // walk.
    ASSERT_EQ(listener.contacts.size(), 2u);
    ASSERT_GE(listener.highestIndex, 0);
    const ProxyContact& highest = listener.contacts[listener.highestIndex];
    EXPECT_NEAR(highest.normal.z, 1.0f, 1e-3f);
    EXPECT_EQ(highest.rigidBody(), level.system->rigidBodies()[0]);
    EXPECT_EQ(highest.kind, PROXY_CONTACT_BODY);
    EXPECT_EQ(highest.character(), nullptr);
    // Both surfaces were new to the proxy once: the floor at the start, the wall when reached.
    EXPECT_EQ(listener.bodies.size(), 2u);
    listener.detach();
    EXPECT_FALSE(listener.attached);
}

TEST(RecordingProxyListener, BoundBodiesArePlatformsAndCharactersAreCharacters)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    // The contact's platform() is expected to give this stored value back as a pointer; the test
    // compares it and does not follow it.
    setBodyProperty(*level.system->rigidBodies()[0], PROPERTY_SCENE_OBJECT, 0xB0A7);
    TestWalker walker({0, 0, kStanding});
    TestWalker other({0.95f, 0, kStanding});
    Toucher listener(&walker.frame, true, true);
    listener.attach();
    level.tick();
    bool platform = false, character = false;
    for (const ProxyContact& contact : listener.contacts) {
        platform |= contact.platform() == reinterpret_cast<const void*>(0xB0A7);
        character |= contact.character() == &other.character;
    }
    EXPECT_TRUE(platform);
    EXPECT_TRUE(character);
    EXPECT_EQ(listener.phantoms.size(), 1u); // the other character's phantom, new to the proxy
    listener.detach();
}

TEST(RecordingProxyListener, StepWithoutContactsLeavesNothing)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, 10});
    Toucher listener(&walker.frame, true, true);
    listener.attach();
    level.tick();
    EXPECT_TRUE(listener.contacts.empty());
    EXPECT_EQ(listener.highestIndex, -1);
    EXPECT_EQ(listener.highestNormalZ, -1.0f);
    listener.detach();
}

TEST(RecordingProxyListener, WithRecordingOffItStillClearsEachStep)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, kStanding});
    Toucher listener(&walker.frame, false, false);
    // Planted by hand: without it the list would be empty even if no step cleared it.
    listener.contacts.push_back({nullptr, PROXY_CONTACT_BODY, {}, {}});
    listener.attach();
    level.tick(3);
    EXPECT_TRUE(listener.contacts.empty());
    EXPECT_TRUE(listener.bodies.empty()); // no new-contact hooks either
    listener.detach();
}

TEST(RecordingProxyListener, TiesKeepTheEarlierContact)
{
    // No frame is needed, as this listener is never attached.
    Toucher listener(nullptr, true, true);
    phys::Shape* shape = phys::Shape::createSphere(1);
    phys::RigidBodyInfo info;
    info.shape = shape;
    phys::RigidBody* body = phys::RigidBody::create(info);
    shape->removeReference();
    listener.addBodyContact(*body, {}, {0, 0, 0.5f, 0});
    listener.addBodyContact(*body, {}, {0, 0, 0.5f, 0});
    EXPECT_EQ(listener.highestIndex, 0);
    // 0.6 beats the 0.5 held by index 0. Its index is 2 because the tied contact was still added,
    // as index 1.
    listener.addBodyContact(*body, {}, {0, 0, 0.6f, 0});
    EXPECT_EQ(listener.highestIndex, 2);
    body->removeReference();
}

TEST(CharacterProxyListener, AttachWithoutAProxyDoesNothing)
{
    TestWalker walker({0, 0, 1}); // no world, so no proxy
    CharacterProxyListener listener(&walker.frame, true, true);
    listener.attach();
    EXPECT_FALSE(listener.attached);
}

} // namespace
