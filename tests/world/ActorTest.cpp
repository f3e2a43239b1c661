// The scripted actor over the control tests' floor and the "ctl_fighter" species: its set-up from
// a placement, a played animation that runs its script and falls back to the default animation,
// the one-shot actors the descents spawn, its sound script, head look and death script.
#include "world/characters/Actor.h"

#include "body/HeadLook.h"
#include "combat/IceDragonControl.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/ObjectMessage.h"
#include "physics/PhysicsFrame.h"
#include "tests/world/ActorFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using actortest::ActorWorld;
using controltest::kStep;

constexpr s32 kBpIdle = 18; // the species has no "idle" (1), so "bp_idle" is the default
constexpr s32 kWince = 67;  // a 0.5 s clip

TEST_F(ActorWorld, APlayedAnimationRunsItsScriptOnceThenTheDefaultLoopsAgain)
{
    Actor* actor = fighterActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->body(), nullptr);
    EXPECT_EQ(actor->defaultAnimId, kBpIdle);
    step(5);

    // The second argument is 0 to play once and 1 to loop. The last one names the script to run
    // when the animation is done.
    EXPECT_TRUE(actor->handleMessage(PlayAnimMessage("wince", 0, 0.25f, "wince_done")));
    EXPECT_TRUE(actor->isPlayingOtherAnim());
    step(24); // 0.4 s of the 0.5 s clip
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});
    EXPECT_TRUE(actor->isPlayingOtherAnim());

    // Brings the total to 36 frames, or 0.6 s, which is past the end of the 0.5 s clip.
    step(12);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"wince_done"});
    EXPECT_FALSE(actor->isPlayingOtherAnim());
    // The last play request has the loop flag, which the one-shot did not ask for, so the default
    // animation has taken over.
    EXPECT_TRUE(actor->body()->lastPlayFlags & PLAY_LOOP);
    // One more second of the looping default must not run the completion script again.
    step(60);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"wince_done"});
}

TEST_F(ActorWorld, ALoopingAnimationNeverRunsItsScriptAndAnUnknownOneIsNotHandled)
{
    Actor* actor = fighterActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(actor->handleMessage(PlayAnimMessage("wince", 1, 0.0f, "never")));
    EXPECT_EQ(actor->body()->lastPlayFlags, u32(PLAY_LOOP | PLAY_IMMEDIATE));
    // 90 frames are 1.5 s, three times the length of the clip, so the loop has come round without
    // counting as done.
    step(90);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});
    EXPECT_TRUE(actor->isPlayingOtherAnim());

    // The completion script is replaced before the name is looked up.
    EXPECT_FALSE(actor->handleMessage(PlayAnimMessage("no_such_clip", 0, 0.25f, "other")));
    EXPECT_STREQ(actor->onAnimDoneScript.c_str(), "other");
}

TEST_F(ActorWorld, AOneShotActorRunsItsScriptAndDeletesItselfWithoutGoingBackToTheDefault)
{
    Actor* actor = fighterActor();
    ASSERT_NE(actor, nullptr);
    // The id is kept because the actor deletes itself during the test. After that the pointer must
    // not be used, and alive() asks the manager by id.
    const s32 id = actor->objectId;
    actor->removeWhenAnimDone = 1;
    playObjectAnim(actor, kWince, false, 0.25f);
    EXPECT_EQ(actor->body()->lastPlayFlags, u32(PLAY_RESTART));
    // playObjectAnim() takes no script name, so the completion script is put into the field
    // directly.
    actor->onAnimDoneScript.assign("last_words");
    step(24);
    EXPECT_TRUE(alive(id));
    // The clip ends within these frames. The script runs and the actor goes in the same stretch,
    // so it never shows the looping default.
    step(12);
    EXPECT_FALSE(alive(id));
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"last_words"});
}

TEST_F(ActorWorld, TheDescentActorPlaysOnceAtItsSpeedFromItsPropertySet)
{
    // The set "actor_rope" comes from the fixture's tables: it uses the "ctl_fighter" body with
    // physics collision off. The last argument is the speed, so the 0.5 s clip takes 0.5 / 0.25 =
    // 2 s.
    fw::GameObjectBase* spawned = spawnDescentActor("actor_rope", nullptr, {1.0f, 2.0f, 3.0f}, kWince, 0.25f);
    Actor* actor = Actor::of(spawned);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->body(), nullptr);
    // "hasPhysicsCollision" false: no ground snap, and the body moves without collision.
    EXPECT_FLOAT_EQ(actor->body()->getPosition().z, 3.0f);
    EXPECT_TRUE(actor->body()->getPhysicsFrame()->characterCollisionOff);
    const s32 id = actor->objectId;
    step(100); // 1.67 s of the 2 s the clip takes at a quarter speed
    EXPECT_TRUE(alive(id));
    // Now 130 frames have run, about 2.17 s, so the clip is over and the actor has removed itself.
    step(30);
    EXPECT_FALSE(alive(id));
}

struct SnapCase {
    const char* resource; // "" for none
    f32 expectedZ;
};

// Placed 2 above the floor: the ground ray puts the actor 1 above the ground, except "dragon".
const SnapCase kSnapCases[] = {
    {"ctl_fighter", 1.0f},
    {"", 1.0f}, // "peasant_1"
    {"dragon", 2.0f},
};

// Runs the same placement once for each resource in the table, on the fixture's floor and species.
class ActorSnap : public ActorWorld, public testing::WithParamInterface<SnapCase> {};

TEST_P(ActorSnap, StandsOneAboveTheGroundUnlessItIsTheDragon)
{
    const SnapCase& c = GetParam();
    // For the empty case the attribute is left out of the definition altogether, so the actor has
    // to fall back to "peasant_1" by itself. The expected species below is chosen by the same
    // rule.
    Actor* actor = placedActor(
        [&c](resbuild::AttributeBlockWriter& w) {
            if (*c.resource)
                w.addText("resourceName", c.resource);
        },
        {0.5f, 0.5f, 2.0f});
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->body(), nullptr);
    EXPECT_EQ(actor->body()->species, Species::find(*c.resource ? c.resource : "peasant_1"));
    EXPECT_NEAR(actor->body()->getPosition().z, c.expectedZ, 1e-4f);
    // Set-up has to enter the actor in each group its class lists. The group number is printed if
    // one is missing.
    for (s32 group : Actor::kGroups)
        EXPECT_TRUE(inGroup(group, actor)) << group;
}

INSTANTIATE_TEST_SUITE_P(Resources, ActorSnap, testing::ValuesIn(kSnapCases));

TEST_F(ActorWorld, SpawnAtWithAnEmptyDefinitionMakesAPeasantAndARecordWithoutOneSetsNothingUp)
{
    // Spawned at height 3 and snapped to 1 above the floor, as a placed actor is. A texture
    // variant of -2 is what an actor has when no override is given.
    Actor* peasant = Actor::spawnAt({0.0f, 0.0f, 3.0f}, kQuatIdentity, "");
    ASSERT_NE(peasant, nullptr);
    ASSERT_NE(peasant->body(), nullptr);
    EXPECT_EQ(peasant->body()->species, Species::find("peasant_1"));
    EXPECT_NEAR(peasant->body()->getPosition().z, 1.0f, 1e-4f);
    EXPECT_EQ(peasant->body()->textureVariant, -2);

    // The record has a type but no definition. The object is still created and recognised as an
    // actor, but it gets no body and joins no group, so code that handles actors must expect
    // body() to be null.
    fw::GameObjectInitData record;
    record.typeId = Actor::kTypeId;
    fw::GameObjectBase* bare = Actor::create(&record);
    // create() is called directly here, not through the factory, so the object has to be handed to
    // the manager, which destroys it in TearDown.
    GameObjectManager::instance().adopt(bare);
    ASSERT_NE(Actor::of(bare), nullptr);
    EXPECT_EQ(Actor::of(bare)->body(), nullptr);
    EXPECT_FALSE(inGroup(17, bare));
}

TEST_F(ActorWorld, TextureOverridesOutOfRangeSaturateAndNotANumberMeansNone)
{
    // 3.7 loses its fraction and gives 3. Values beyond the 32-bit range stop at its ends, and NaN
    // gives -2, the value for no override. A plain cast from float to integer is undefined for the
    // last three, so the range has to be checked before converting. The lowest value is written as
    // a subtraction because 0x80000000 would be an unsigned literal.
    const struct {
        f32 value;
        s32 expected;
    } cases[] = {{3.7f, 3}, {1e20f, 0x7FFFFFFF}, {-1e20f, s32(-0x7FFFFFFF - 1)}, {std::nanf(""), -2}};
    for (const auto& c : cases) {
        Actor* actor = placedActor([&c](resbuild::AttributeBlockWriter& w) {
            w.addText("resourceName", "ctl_fighter");
            w.addFloat("texOverride", c.value);
        });
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->body()->textureVariant, c.expected) << c.value;
    }
}

TEST_F(ActorWorld, TheSoundScriptIsTheDeepestTablesScriptAlongThePath)
{
    // The table is walked by species name and then by animation name. "wince" has its own entry
    // under "ctl_fighter", so its script is chosen over the one a level higher.
    ASSERT_EQ(runScript(g_luaState, "function winceSound() end function anySound() end "
                                    "anim_sound_effects = { ctl_fighter = { script = anySound, "
                                    "wince = { script = winceSound } } }"),
              "");
    Actor* actor = fighterActor();
    ASSERT_NE(actor, nullptr);
    // The two functions are held as references so they can be compared by identity with the one
    // the body carries. They are not called by this test.
    lua_getglobal(g_luaState, "winceSound");
    const LuaRef wince = LuaRef::fromTop(g_luaState);
    lua_getglobal(g_luaState, "anySound");
    const LuaRef any = LuaRef::fromTop(g_luaState);
    ASSERT_TRUE(actor->handleMessage(PlayAnimMessage("wince", 0, 0.25f, "")));
    EXPECT_TRUE(actor->body()->animScript == wince);
    ASSERT_TRUE(actor->handleMessage(PlayAnimMessage("bp_block", 0, 0.25f, "")));
    EXPECT_TRUE(actor->body()->animScript == any); // no "bp_block" table: the species' own script
}

TEST_F(ActorWorld, TheFirstLookMakesTheHeadLookAndSwitchingOffHoldsUntilTheNextLook)
{
    Actor* actor = fighterActor();
    Actor* other = fighterActor({3.0f, 0.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    // The head look is created on demand, so it is null until a look message arrives and callers
    // have to check for that.
    EXPECT_EQ(actor->headLook, nullptr);
    HeadLookMessage look;
    look.targetObject = other;
    EXPECT_TRUE(actor->handleMessage(look));
    ASSERT_NE(actor->headLook, nullptr);
    EXPECT_FLOAT_EQ(actor->headLook->settings.lookDistance, 20.0f);
    // Switching off clears the enabled flag but keeps the object. The next look turns the same
    // object on again, which the saved pointer confirms.
    actor->switchHeadLookOff();
    EXPECT_FALSE(actor->headLook->enabled);
    HeadLook* held = actor->headLook.get();
    EXPECT_TRUE(actor->handleMessage(look));
    EXPECT_EQ(actor->headLook.get(), held);
    EXPECT_TRUE(actor->headLook->enabled);
}

TEST_F(ActorWorld, TheTargetPointRisesByPartOfTheBodysHeight)
{
    Actor* actor = fighterActor();
    ASSERT_NE(actor, nullptr);
    void* face = nullptr;
    // The interface comes back as a void pointer, so the cast below is valid only if the actor
    // stored it as exactly an AimTarget pointer.
    ASSERT_TRUE(actor->queryInterface(Actor::kInterfaceTargetPoint, face));
    f32 out[7];
    static_cast<AimTarget*>(face)->getAimTransform(out);
    const Aabb& bounds = actor->body()->bounds;
    // out[2] is the height of the point. A body 2 units tall, for example, would be aimed at 0.45
    // * 2 = 0.9 above its position.
    EXPECT_NEAR(out[2], actor->body()->getPosition().z + 0.45f * (bounds.max.z - bounds.min.z), 1e-4f);
}

TEST_F(ActorWorld, DestructionRunsTheDeathScriptAndLeavesTheGroups)
{
    Actor* actor = placedActor([](resbuild::AttributeBlockWriter& w) {
        w.addText("resourceName", "ctl_fighter");
        w.addText("onDeath", "actor_gone");
    });
    ASSERT_NE(actor, nullptr);
    // Deletion takes two steps: the object is queued first and destroyed by the flush. The death
    // script is checked after both.
    GameObjectManager::instance().deleteObject(actor);
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"actor_gone"});
    // The actor is gone by now. The pointer is only compared with the group's members and never
    // followed.
    EXPECT_FALSE(inGroup(8, actor));
}

} // namespace

namespace actortest {
namespace {

TEST_F(ActorWorld, AnActorWhoseBodyMakesTheIceDragonBecomesTheDragonsOwner)
{
    // The control type is registered before the actor is placed, because the species names it in
    // "controlType" and the body creates its control from that name.
    registerIceDragonControlType();
    ASSERT_EQ(runScript(g_luaState, R"(
        icedragon = {}
        for k, v in pairs(ctl_fighter) do icedragon[k] = v end
        icedragon.name = "icedragon"
        icedragon.controlType = "IceDragonControl"
        cNewSpecies(icedragon)
    )"),
              "");
    Actor* actor =
        placedActor([](resbuild::AttributeBlockWriter& w) { w.addText("resourceName", "icedragon"); });
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->body(), nullptr);
    IceDragonControl* dragon = IceDragonControl::current;
    ASSERT_NE(dragon, nullptr);
    // The cast to the base type makes both pointers the same type, so this checks that the current
    // dragon is the very control this body made.
    EXPECT_EQ(static_cast<ZUvoCritterControl*>(dragon), actor->body()->control);
    EXPECT_EQ(dragon->ownerObject(), actor);
    EXPECT_NE(dragon->attackMarker, nullptr) << "found once the owner is set";
    ASSERT_NE(actor->body()->getPhysicsFrame(), nullptr);
    // As the dragon's owner, the actor's body has character collision off and a radius of 0.
    EXPECT_TRUE(actor->body()->getPhysicsFrame()->characterCollisionOff);
    EXPECT_EQ(actor->body()->getRadius(), 0.0f);

    // A plain actor's body makes no dragon and nothing is owned.
    Actor* plain = fighterActor({3.0f, 0.0f, 0.0f});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(IceDragonControl::current, dragon);
    // Destroyed here and not left to TearDown, so the test can see that the current dragon pointer
    // is cleared along with its body.
    GameObjectManager::instance().destroyAll();
    EXPECT_EQ(IceDragonControl::current, nullptr);
}

} // namespace
} // namespace actortest
