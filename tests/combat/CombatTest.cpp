// The fighting character's class and life: construction from a placement, set-up, the control
// modes, player switching, removal and destruction, and the character queries.
#include "combat/Combat.h"

#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatState.h"
#include "combat/CombatTranslator.h"
#include "combat/CombatWorld.h"
#include "core/DebugOption.h"
#include "core/RTTI.h"
#include "gameobject/Cameraman.h"
#include "tests/combat/CombatLifeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

namespace lifetest {
namespace {

using CharacterSetUp = LifeWorld;

// The factor 1.5 turns the data's 57 hit points into 85.5, a value that tells truncation from
// rounding.
f32 halfHealth()
{
    return 1.5f;
}

// An override of 0 means there is none and the data is scaled. A positive override replaces the
// product and is not scaled itself: 250 stays 250 although the factor is 1.5.
TEST_F(CharacterSetUp, HitPointsAreTheDataTimesTheHealthFactorUnlessOverridden)
{
    combatHost::characterRows().difficultyHealthScale = halfHealth;
    struct Case {
        f32 override;
        s32 expected;
    } cases[] = {
        {0.0f, 85}, // 57 x 1.5 = 85.5, truncated
        {250.0f, 250},
        {99.9f, 99}, // the override is truncated too
    };
    for (const Case& c : cases) {
        fw::GameObjectInitData record;
        record.typeId = Combat::kTypeId;
        Combat* object = Combat::of(Combat::create(&record));
        ASSERT_NE(object, nullptr);
        GameObjectManager::instance().adopt(object->gameObject());
        // The property has to be set before setupCharacter, because that call works out the hit
        // points.
        object->setPropFloat("hitpoint_override", c.override);
        ASSERT_EQ(Combat::setupCharacter("ctl_fighter", {0, 0, 0}, kQuatIdentity, object, nullptr), object);
        EXPECT_EQ(object->CombatTarget::maxHitPoints, c.expected) << c.override;
        EXPECT_EQ(object->CombatTarget::hitPoints, c.expected) << c.override;
    }
}

// Sets a character up from its name alone and checks what set-up fills in: groups, team, hit
// points, pouch, control and look bone. The control mode stays at none, since it is a placement or
// a later call that assigns a driver.
TEST_F(CharacterSetUp, AFactoryCharacterJoinsTheFightersGroupsOnItsSideWithItsData)
{
    Combat* goblin = character("ctl_fighter", {1.0f, 2.0f, 0.0f});
    ASSERT_NE(goblin, nullptr);
    EXPECT_TRUE(goblin->isSetUp);
    EXPECT_EQ(goblin->gameObject()->typeId, Combat::kTypeId);
    for (s32 group : {9, 12, 17, 8, 7})
        EXPECT_TRUE(inGroup(group, goblin)) << group;
    EXPECT_STREQ(goblin->characterName, "ctl_fighter");
    ASSERT_NE(goblin->characterData(), nullptr);
    EXPECT_EQ(goblin->CombatTarget::team, 1u) << "the data's alignment";
    EXPECT_EQ(goblin->AttackerObject::team, 1u);
    EXPECT_EQ(goblin->CombatTarget::hitPoints, 57);
    EXPECT_EQ(goblin->dustDamageCounter, 3.0f);
    EXPECT_TRUE(goblin->dustPouch.spillsDust);
    EXPECT_EQ(goblin->dustPouch.dustPickupRadius, 1.5f);
    // The control knows its character through the CombatOwner base, whose address can differ from
    // that of the whole object, hence the cast.
    EXPECT_EQ(goblin->control() ? goblin->control()->owner : nullptr, static_cast<CombatOwner*>(goblin));
    EXPECT_EQ(goblin->launcher, &Combat::launchProjectile);
    EXPECT_EQ(goblin->controlMode(), kControlModeNone) << "no placement: nobody drives it yet";
    EXPECT_NE(goblin->lookBone, nullptr) << "the body's head";
    EXPECT_FALSE(goblin->isHeroCharacter);

    Combat* second = character("ctl_fighter", {4.0f, 0.0f, 0.0f});
    ASSERT_NE(second, nullptr);
    // The difference is cut to 16 bits so that it is still 1 when the serial wraps, as from 65535
    // to 0.
    EXPECT_EQ(u16(second->serial - goblin->serial), 1u) << "one serial per set-up";
}

TEST_F(CharacterSetUp, ANameWithoutSpeciesMakesNothing)
{
    // Comparing the object count before and after shows that the failed call leaves no half-built
    // object with the manager.
    const std::size_t before = GameObjectManager::instance().objects().size();
    EXPECT_EQ(character("no_such_kind"), nullptr);
    EXPECT_EQ(GameObjectManager::instance().objects().size(), before);
}

// An empty name selects the hero brolk_troll on team 0. Unlike a character set up by name alone, a
// placed one is put under the AI at once and starts in CS_SPAWN.
TEST_F(CharacterSetUp, APlacementWithoutACharacterBuildsTheDefaultHeroUnderAI)
{
    Combat* placed = placedCharacter("");
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->characterName, "brolk_troll");
    EXPECT_TRUE(placed->isHeroCharacter);
    EXPECT_EQ(placed->CombatTarget::team, 0u);
    EXPECT_EQ(placed->controlMode(), kControlModeAI);
    // The count is asked first because indexing the map would insert an entry for a character that
    // has no brain log.
    ASSERT_EQ(brainLogs().count(placed), 1u);
    EXPECT_TRUE(brainLogs()[placed].active);
    ASSERT_NE(placed->control(), nullptr);
    EXPECT_EQ(placed->control()->state, CS_SPAWN) << "it fades in";
}

// The override in the template reaches the character in time for set-up, so 250 replaces the 57 of
// its data.
TEST_F(CharacterSetUp, ATemplateWithoutANamedSetStillGivesItsProperties)
{
    Combat* placed = templatedCharacter("{ character = 'ctl_fighter', hitpoint_override = 250 }");
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->characterName, "ctl_fighter");
    EXPECT_EQ(placed->CombatTarget::hitPoints, 250);
}

TEST_F(CharacterSetUp, APlacementCharacterTakesTheProfilesCostumeBody)
{
    // The row answers null for a character without a costume. For ctl_fighter it names
    // brolk_troll, and the body, key and hit points then follow that name: 200 instead of 57.
    combatHost::characterRows().costumeBodyName = [](const char* name) -> const char* {
        return std::string(name) == "ctl_fighter" ? "brolk_troll" : nullptr;
    };
    Combat* placed = placedCharacter("ctl_fighter");
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->characterKey(), "brolk_troll");
    EXPECT_EQ(placed->CombatTarget::hitPoints, 200) << "the costume's data";
}

// The placement's own command wins unless it is absent or "default", in which case the default
// property is used. An unknown name such as "dance" is kept as text but gets command 0, the same
// id as having no command.
TEST_F(CharacterSetUp, ThePlacementChoosesTheSeePlayerCommand)
{
    struct Case {
        const char* value;     // null: the property is absent
        const char* statistic; // the "defaultSeePlayerAICommand" property; null: absent
        s32 commandId;
        const char* name;
    } cases[] = {
        {nullptr, nullptr, 0, ""},
        {"default", nullptr, 0, ""},
        {"flee", nullptr, 2, "flee"},
        {"projectileAttack", nullptr, 11, "projectileAttack"},
        {"dance", nullptr, 0, "dance"},
        {"default", "hitAndRun", 9, "hitAndRun"},
        {nullptr, "groupAttack", 10, "groupAttack"},
        {"standGround", "groupAttack", 6, "standGround"},
    };
    for (const Case& c : cases) {
        // A property is written only when the row has a value, because an absent property and the
        // text "default" are separate cases.
        Combat* placed = placedCharacter([&c](resbuild::AttributeBlockWriter& w) {
            w.addText("character", "ctl_fighter");
            if (c.value)
                w.addText("seePlayerAICommand", c.value);
            if (c.statistic)
                w.addText("defaultSeePlayerAICommand", c.statistic);
        });
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(brainLogs()[placed].seePlayerCommand, c.commandId) << (c.value ? c.value : "absent");
        EXPECT_STREQ(placed->seePlayerCommand, c.name);
    }
}

// Seeing the player at once sets both the sight and the hearing radius to 10000, and disabling
// cowardice sets its chance to 0. The second character has none of the flags and shows the
// untouched values.
TEST_F(CharacterSetUp, PlacementFlagsTuneTheAI)
{
    Combat* placed = placedCharacter([](resbuild::AttributeBlockWriter& w) {
        w.addText("character", "ctl_fighter");
        w.addBool("leapAtPlayer", true);
        w.addBool("seePlayerImmediately", true);
        w.addBool("disableCoward", true);
    });
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(brainLogs()[placed].leap);
    EXPECT_EQ(placed->aiStats.sightRadius.get(), 10000.0f);
    EXPECT_EQ(placed->aiStats.hearingRadius.get(), 10000.0f);
    EXPECT_EQ(placed->aiStats.cowardChance.get(), 0.0f);

    Combat* plain = placedCharacter("ctl_fighter");
    EXPECT_FALSE(brainLogs()[plain].leap);
    EXPECT_EQ(plain->aiStats.sightRadius.get(), 0.0f);

    // The properties come first and the see-everywhere switch last.
    Combat* tuned = placedCharacter([](resbuild::AttributeBlockWriter& w) {
        w.addText("character", "ctl_fighter");
        w.addFloat("sightRadius", 12.0f);
        w.addFloat("hearingRadius", 3.0f);
        w.addFloat("cowardChance", 60.0f);
    });
    EXPECT_EQ(tuned->aiStats.sightRadius.get(), 12.0f);
    EXPECT_EQ(tuned->aiStats.hearingRadius.get(), 3.0f);
    EXPECT_EQ(tuned->aiStats.cowardChance.get(), 60.0f);
}

TEST_F(CharacterSetUp, AnotherSpawnEffectIsABasicEffectAndADescentStartsTheCustomAnimation)
{
    std::vector<std::string> spawned;
    // The hooks below capture nothing, so they reach the local list through this static pointer.
    // It is assigned separately because a static initialiser would run once, and a repeated run of
    // the test would keep the address of a list that is gone.
    static std::vector<std::string>* log = nullptr;
    log = &spawned;
    combatWorld::hooks().spawnBasicEffect = [](const char* name, zym::Cell*, const Vec3&, const Quat&,
                                               f32 time, f32 fade, f32, u32, bool) {
        log->push_back(std::string(name) + " " + std::to_string(int(time)) + " " + std::to_string(int(fade)));
    };
    combatWorld::setSpawnActor(
        [](const char* entry, ZUvoCritter*, const Vec3&, s32 anim, f32) -> fw::GameObjectBase* {
            log->push_back(std::string(entry) + " " + std::to_string(anim));
            return nullptr;
        });
    character("ctl_fighter", {0, 0, 0}, "fx_puff");
    character("ctl_fighter", {3, 0, 0}, "rope_descent");
    // Both hooks are put back before the test returns, since the pointer they write through leads
    // to a local list.
    combatWorld::hooks() = combatWorld::Hooks{};
    combatWorld::setSpawnActor(nullptr);
    // The plain effect is logged with its time 3 and fade 1. The descent makes no basic effect but
    // asks for the actor "actor_rope" with animation 74.
    EXPECT_EQ(spawned, (std::vector<std::string>{"fx_puff 3 1", "actor_rope 74"}));
}

using ControlModes = LifeWorld;

// Mode none is a passing state: defaultControlModes turns it into AI mode. The test goes there
// twice, once from a fresh character and once after a spell as the player, to show that the same
// brain is woken again.
TEST_F(ControlModes, ACharacterInModeZeroIsHandedToTheAIByThePostUpdate)
{
    Combat* goblin = character("ctl_fighter");
    ASSERT_NE(goblin, nullptr);
    combat::defaultControlModes();
    EXPECT_EQ(goblin->controlMode(), kControlModeAI);
    EXPECT_TRUE(brainLogs()[goblin].active);
    EXPECT_EQ(brainLogs()[goblin].made, 1);

    Combat::becomePlayer(goblin, 0, false);
    EXPECT_FALSE(brainLogs()[goblin].active) << "the player's brain rests";
    // Giving up player control does not wake the brain by itself. The mode has to pass through
    // defaultControlModes before the AI is active again.
    goblin->setControlMode(kControlModeNone, false);
    combat::defaultControlModes();
    EXPECT_EQ(goblin->controlMode(), kControlModeAI);
    EXPECT_TRUE(brainLogs()[goblin].active);
    EXPECT_EQ(brainLogs()[goblin].made, 1) << "the brain is made once";
}

using PlayerSwitch = LifeWorld;

// Holds the last body handed to the setPlayerBody row, so a test can compare it with the player's
// body.
ZUvoCritter* publishedBody = nullptr;
void publishBody(ZUvoCritter* body)
{
    publishedBody = body;
}

// With no earlier player there is no pouch to inherit, so the special charge stays at 0.25. The
// fairy dust is still replaced by playerMeter: 5.0 becomes 7.0. Both team fields change to 0,
// because the character is attacker and target at once and the two bases keep a team of their own.
TEST_F(PlayerSwitch, TheFirstPlayerKeepsItsOwnPouchButTakesTheSavedMana)
{
    combatHost::characterRows().setPlayerBody = publishBody;
    Combat* hero = character("ctl_fighter");
    ASSERT_NE(hero, nullptr);
    hero->dustPouch = {5.0f, 0.25f, true, 1.5f};
    combatGlobals().playerMeter = 7.0f;
    Combat::becomePlayer(hero, 0, false);

    EXPECT_EQ(hero->controlMode(), kControlModePlayer);
    EXPECT_TRUE(hero->isActivePlayer);
    EXPECT_TRUE(hero->ComplexObject::isPlayerCharacter());
    EXPECT_EQ(hero->AttackerObject::team, 0u);
    EXPECT_EQ(hero->CombatTarget::team, 0u);
    EXPECT_EQ(combatGlobals().player.target(), hero->gameObject());
    EXPECT_EQ(GameObjectManager::instance().player.target(), hero->gameObject());
    EXPECT_EQ(publishedBody, static_cast<ZUvoCritter*>(hero->body()));
    EXPECT_EQ(hero->dustPouch.fairyDust, 7.0f);
    EXPECT_EQ(hero->dustPouch.specialCharge, 0.25f);
    EXPECT_EQ(Combat::findPlayerCombat(), hero);
    // A null character must leave the current player registered, which the check after it
    // confirms.
    Combat::becomePlayer(nullptr, 0, false);
    EXPECT_EQ(combatGlobals().player.target(), hero->gameObject()) << "null changes nothing";
}

TEST_F(PlayerSwitch, TheNextPlayerCarriesThePreviousPlayersMeters)
{
    Combat* first = character("ctl_fighter");
    Combat* second = character("ctl_fighter", {3, 0, 0});
    ASSERT_TRUE(first && second);
    Combat::becomePlayer(first, 0, false);
    // The two pouches differ in every field, so each value found in the second one shows where it
    // came from.
    first->dustPouch = {4.0f, 1.0f, false, 2.5f};
    combatGlobals().playerMeter = 4.0f;
    second->dustPouch = {9.0f, 0.0f, true, 1.5f};
    // The first character gives up player control before the switch and its meters are still
    // carried over, so the hand-over does not depend on its being under player control at that
    // moment.
    first->setControlMode(kControlModeNone, false);
    first->isActivePlayer = false;
    Combat::becomePlayer(second, 0, false);
    EXPECT_EQ(second->dustPouch.specialCharge, 1.0f);
    EXPECT_FALSE(second->dustPouch.spillsDust);
    EXPECT_EQ(second->dustPouch.dustPickupRadius, 2.5f);
    EXPECT_EQ(second->dustPouch.fairyDust, 4.0f) << "the saved mana";
    EXPECT_EQ(combatGlobals().player.target(), second->gameObject());

    // Again to the same character: nothing but the mode switch.
    combatGlobals().playerMeter = second->dustPouch.fairyDust;
    // A copy is taken because the pouch itself may be written by the call. Becoming the player a
    // second time must not reload or reset any meter.
    const DustPouch before = second->dustPouch;
    Combat::becomePlayer(second, 0, false);
    EXPECT_EQ(second->dustPouch.fairyDust, before.fairyDust);
    EXPECT_EQ(second->dustPouch.specialCharge, before.specialCharge);
    EXPECT_EQ(second->dustPouch.dustPickupRadius, before.dustPickupRadius);
}

// The player character is kept between questions; each change of player control, a departure
// included, still shows in the next answer: the first character made of those under player control.
TEST_F(PlayerSwitch, ThePlayerCombatFollowsEveryChangeOfPlayerControl)
{
    Combat* first = character("ctl_fighter");
    Combat* second = character("ctl_fighter", {3, 0, 0});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Combat::findPlayerCombat(), nullptr);
    Combat::becomePlayer(second, 0, false);
    EXPECT_EQ(Combat::findPlayerCombat(), second);
    EXPECT_EQ(Combat::findPlayerCombat(), second) << "asked again";
    // This does not take player control away from the second character. Both are now in player
    // mode, and the answer goes to the one made first, not to the one switched last.
    Combat::becomePlayer(first, 0, false);
    EXPECT_EQ(Combat::findPlayerCombat(), first) << "made first";
    // Leaving player mode has to drop the remembered answer, otherwise the first character would
    // still be returned although the AI drives it.
    first->setControlMode(kControlModeAI, false);
    EXPECT_EQ(Combat::findPlayerCombat(), second);
    first->setControlMode(kControlModePlayer, false);
    EXPECT_EQ(Combat::findPlayerCombat(), first);
    // Removal queues the delete and the flush carries it out. The remembered character is then
    // destroyed, so the next question must not return its old address.
    first->removeFromWorld();
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(Combat::findPlayerCombat(), second) << "the known one gone";
    second->setControlMode(kControlModeNone, false);
    EXPECT_EQ(Combat::findPlayerCombat(), nullptr);
}

using Removal = LifeWorld;

// Runs the removal twice, with the death not yet handled and with it handled. In the first case
// deathState is cleared to 0, in the second CS_DEAD is left as it was.
TEST_F(Removal, RemovalLeavesTheGroupsAndQueuesTheDeleteClearingTheDeathStateOnlyOnce)
{
    for (bool handled : {false, true}) {
        Combat* goblin = character("ctl_fighter");
        ASSERT_NE(goblin, nullptr);
        ASSERT_NE(goblin->control(), nullptr);
        goblin->control()->deathState = CS_DEAD;
        goblin->deathHandled = handled;
        // The character can still be read after this call because its delete is only queued. It is
        // gone once the queue is flushed at the end of the pass, so nothing may use the pointer
        // after that.
        goblin->removeFromWorld();
        EXPECT_FALSE(goblin->isSetUp);
        for (s32 group : {7, 9, 12, 17, 8})
            EXPECT_FALSE(inGroup(group, goblin)) << group;
        EXPECT_TRUE(queuedForDelete(goblin->gameObject()));
        EXPECT_EQ(goblin->control()->deathState, handled ? CS_DEAD : 0) << "death handled: " << handled;
        GameObjectManager::instance().flushDeletes();
    }
}

// Three characters are deleted through the manager while still set up: a dead enemy, the dead
// player and a living one. The dead ones raise one counter each, and the living one raises
// neither.
TEST_F(Removal, DestroyingASetUpCharacterQueuesNoDeleteOfItselfAndCountsTheDefeat)
{
    static int enemies = 0;
    static int players = 0;
    static std::string named;
    // The counters are static so that the rows can reach them without a capture, and they keep
    // their values between runs, so they are cleared here.
    enemies = players = 0;
    combatHost::characterRows().countEnemyDefeated = [](const char* name) {
        ++enemies;
        named = name;
    };
    combatHost::characterRows().countPlayerDefeat = [] { ++players; };

    Combat* goblin = placedCharacter("ctl_fighter");
    Combat* hero = character("ctl_fighter", {3, 0, 0});
    Combat* alive = character("ctl_fighter", {6, 0, 0});
    ASSERT_TRUE(goblin && hero && alive);
    // This makes the hero's defeat count as the player's. Without it he would be one more defeated
    // enemy and the enemy count would be 2.
    Combat::becomePlayer(hero, 0, false);
    goblin->CombatTarget::hitPoints = 0;
    hero->CombatTarget::hitPoints = 0;
    GameObjectManager& manager = GameObjectManager::instance();
    manager.deleteObject(goblin->gameObject());
    manager.deleteObject(hero->gameObject());
    manager.deleteObject(alive->gameObject());
    manager.flushDeletes();
    // Destroying a character that is still set up also takes it out of the world, which normally
    // queues a delete. A queued entry here would refer to an object already destroyed.
    EXPECT_TRUE(manager.queuedDeletes().empty());
    EXPECT_EQ(enemies, 1);
    EXPECT_EQ(named, "ctl_fighter");
    EXPECT_EQ(players, 1);

    // An owner that deletes its character itself, outside the manager's deletes.
    fw::GameObjectInitData record;
    record.typeId = Combat::kTypeId;
    Combat* owned = Combat::of(Combat::create(&record));
    ASSERT_EQ(Combat::setupCharacter("ctl_fighter", {0, 0, 0}, kQuatIdentity, owned, nullptr), owned);
    fw::GameObjectBase* object = owned->gameObject();
    // The object is taken out of group 1 before the direct delete, so that the group keeps no
    // pointer to freed memory.
    manager.removeFromGroup(1, object);
    delete object;
    EXPECT_TRUE(manager.queuedDeletes().empty()) << "nothing left to delete twice";
}

using Queries = LifeWorld;

// The rows show the filter bits at work: 0x1 admits AI characters, 0x2 the player, 0x4 the dead,
// 0x08 the player's side and 0x10 the other side. A filter of 0 admits nobody. The dead one stands
// nearest at 0.5, so it is returned as soon as 0x4 lets it in.
TEST_F(Queries, FindNearestCharacterFiltersByModeDeathAndSide)
{
    Combat* player = character("ctl_fighter", {1, 0, 0});
    Combat* enemy = character("ctl_fighter", {2, 0, 0});
    Combat* dead = character("ctl_fighter", {0.5f, 0, 0});
    ASSERT_TRUE(player && enemy && dead);
    Combat::becomePlayer(player, 0, false);
    enemy->setControlMode(kControlModeAI, false);
    dead->setControlMode(kControlModeAI, false);
    dead->CombatTarget::hitPoints = 0;

    const Vec3 origin = {0, 0, 0};
    struct Case {
        u32 filter;
        const Combat* excluded;
        Combat* expected;
    } cases[] = {
        {0x0, nullptr, nullptr},       {0x3 | 0x18, nullptr, player}, {0x1 | 0x18, nullptr, enemy},
        {0x2 | 0x18, nullptr, player}, {0x3 | 0x18, player, enemy},   {0x7 | 0x18, nullptr, dead},
        {0x3 | 0x08, nullptr, player}, {0x3 | 0x10, nullptr, enemy},  {0x3 | 0x18 | 0x20, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A squared distance is never negative, so -1 shows whether the call wrote a result.
        f32 distSq = -1.0f;
        EXPECT_EQ(Combat::findNearestCharacter(origin, c.filter, c.excluded, 10.0f, &distSq), c.expected)
            << std::hex << c.filter;
        if (c.expected)
            EXPECT_NEAR(distSq, vec3LengthSq(c.expected->position() - origin), 1e-3f);
        else
            EXPECT_EQ(distSq, -1.0f) << "untouched without a find";
    }
    // The living characters stand 1 and 2 away, beyond the radius of 0.5, and the dead one is
    // filtered out. The distance pointer may be null.
    EXPECT_EQ(Combat::findNearestCharacter(origin, 0x3 | 0x18, nullptr, 0.5f, nullptr), nullptr) << "radius";
}

// Characters take turns in the order they were made, and the ring closes after the last: a, b, c
// and then a again.
TEST_F(Queries, TheRingHandsEachCharacterItsTurnNewOnesLast)
{
    Combat* a = character("ctl_fighter", {0, 0, 0});
    Combat* b = character("ctl_fighter", {2, 0, 0});
    Combat* c = character("ctl_fighter", {4, 0, 0});
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(Combat::currentTurn(), a);
    Combat::advanceRing();
    EXPECT_EQ(Combat::currentTurn(), b);
    Combat::advanceRing();
    EXPECT_EQ(Combat::currentTurn(), c);
    Combat::advanceRing();
    EXPECT_EQ(Combat::currentTurn(), a);
    // This gives the turn to b, so the delete that follows hits the character whose turn it is.
    // The turn must move on to c and not stay with a destroyed object.
    Combat::advanceRing();
    GameObjectManager::instance().deleteObject(b->gameObject());
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(Combat::currentTurn(), c) << "the next link takes the removed one's turn";
    Combat::advanceRing();
    EXPECT_EQ(Combat::currentTurn(), a);
}

} // namespace
} // namespace lifetest

namespace lifetest {
namespace {

using CharacterFrame = LifeWorld;

// Runs the update of one character through its game object base, without stepping the other
// objects or the world.
void frameOf(Combat& c, f32 dt)
{
    static_cast<fw::GameObjectBase&>(c).update(dt);
}

// The ramp moves by the frame time and stays between 0 and 0.2. Four pushed frames of 0.05 bring
// it to 0.2, a fifth changes nothing, and one frame without a push takes it back to 0.15.
TEST_F(CharacterFrame, ThePushRampRisesWhilePushedAndFallsAtTheSameRate)
{
    Combat* c = character("ctl_fighter");
    ASSERT_NE(c, nullptr);
    const f32 dt = 0.05f;
    for (int i = 0; i < 4; ++i) {
        // The flag has to be raised again before every frame, as the update consumes it.
        c->pushing = true;
        frameOf(*c, dt);
        EXPECT_FALSE(c->pushing) << "each frame clears the push";
    }
    EXPECT_NEAR(c->pushRamp(), 0.2f, 1e-6f);
    c->pushing = true;
    frameOf(*c, dt);
    EXPECT_EQ(c->pushRamp(), 0.2f) << "never above 0.2";
    frameOf(*c, dt);
    EXPECT_NEAR(c->pushRamp(), 0.15f, 1e-6f);
    // Three frames would do to fall from 0.15 to 0. The fourth shows that the ramp stops there,
    // and the limit makes the exact comparison possible.
    for (int i = 0; i < 4; ++i)
        frameOf(*c, dt);
    EXPECT_EQ(c->pushRamp(), 0.0f);
}

// Both characters are marked as out of the world, and the control mode decides what follows. The
// player loses all his hit points and gets his death call but stays set up. The AI character is
// taken out of its groups and queued for deletion with its 57 hit points intact.
TEST_F(CharacterFrame, LeavingTheWorldKillsThePlayerAndRemovesAnyOtherCharacter)
{
    Combat* hero = character("ctl_fighter");
    Combat* goblin = character("ctl_fighter", {3, 0, 0});
    ASSERT_TRUE(hero && goblin);
    Combat::becomePlayer(hero, 0, false);
    goblin->setControlMode(kControlModeAI, false);
    for (Combat* c : {hero, goblin})
        c->body()->getPhysicsFrame()->outOfWorld = true;

    frameOf(*hero, controltest::kStep);
    EXPECT_EQ(hero->CombatTarget::hitPoints, 0);
    EXPECT_TRUE(hero->deathHandled) << "its death call ran";
    EXPECT_TRUE(hero->isSetUp) << "the player stays in the world";
    EXPECT_FALSE(queuedForDelete(hero->gameObject()));

    frameOf(*goblin, controltest::kStep);
    EXPECT_EQ(goblin->CombatTarget::hitPoints, 57) << "not killed";
    EXPECT_FALSE(goblin->isSetUp);
    EXPECT_FALSE(inGroup(12, goblin));
    EXPECT_TRUE(queuedForDelete(goblin->gameObject()));
}

TEST_F(CharacterFrame, DustRegainsOnlyForCharactersThatSpillDust)
{
    CharacterData spiller;
    spiller.fairydustspew = 2.0f;
    spiller.damagethreshhold = 3.0f;
    spiller.threshholdregain = 10.0f;
    Combat* c = character("ctl_fighter");
    ASSERT_NE(c, nullptr);
    // Swapping the data record in place lets the test change the regain values between frames
    // without setting up another character.
    c->characterData_ = &spiller;
    c->dustDamageCounter = 1.0f;
    // The counter grows by threshholdregain times the frame time: 1.0 plus 10 x 0.1 is 2.0. The
    // next frame would add 5.0 and reach 7.0, but the counter is held at damagethreshhold, 3.0.
    frameOf(*c, 0.1f);
    EXPECT_FLOAT_EQ(c->dustDamageCounter, 2.0f);
    frameOf(*c, 0.5f);
    EXPECT_EQ(c->dustDamageCounter, 3.0f) << "limited to the threshold";
    // With fairydustspew at 0 the character spills no dust, and the counter stays at 1.0 although
    // the regain rate is still 10.
    spiller.fairydustspew = 0.0f;
    c->dustDamageCounter = 1.0f;
    frameOf(*c, 0.1f);
    EXPECT_EQ(c->dustDamageCounter, 1.0f);
}

using CharacterBehaviours = LifeWorld;

// Starts behaviours by number and reads them back with firstById. The ids in the table are
// answered by the character itself, and any it does not know go on to the complex object base.
TEST_F(CharacterBehaviours, TheCharacterMakesItsOwnBehavioursByIdAndPassesTheRestOn)
{
    Combat* c = character("ctl_fighter");
    ASSERT_NE(c, nullptr);
    struct Case {
        s32 id;
        const char* name;
    } cases[] = {
        {23, "CombatTranslator"}, {42, "CombatTranslator"},      {44, "CombatStepBehavior"},
        {59, "CombatLeverPull"},  {64, "CombatCharacterShrink"}, {60, "CombatChestOpen"},
    };
    for (const Case& k : cases) {
        c->ComplexObject::startById(k.id);
        BehaviorBase* made = c->ComplexObject::firstById(k.id);
        ASSERT_NE(made, nullptr) << k.id;
        // Ids 23 and 42 share one class, so these two are checked by type and the others by name.
        if (k.id == 23 || k.id == 42)
            EXPECT_NE(dynamic_cast<CombatTranslator*>(made), nullptr) << k.id;
        else
            EXPECT_STREQ(made->getName(), k.name) << k.id;
    }
    // Starting the shrink, id 64, also stores a reference to it in the character, which is checked
    // apart from the behaviour list.
    EXPECT_NE(c->shrinkBehavior.target(), nullptr);

    // 62 is the complex object's: a plain complex object makes the same.
    ComplexObject plain;
    plain.startById(62);
    c->ComplexObject::startById(62);
    const BehaviorBase* own = c->ComplexObject::firstById(62);
    const BehaviorBase* base = plain.firstById(62);
    // Both objects must agree on whether id 62 makes anything. The types can be compared only if
    // it does, since there is nothing to dereference otherwise.
    EXPECT_EQ(own != nullptr, base != nullptr);
    if (own && base)
        EXPECT_EQ(typeid(*own), typeid(*base));
}

// Requesting a state with the second argument true does not switch at once. The request waits for
// the control to be stepped, and that happens only while behaviour 44 runs, so the first update
// leaves the state alone.
TEST_F(CharacterBehaviours, TheControlDriverStepsTheFightingControl)
{
    Combat* c = character("ctl_fighter");
    ASSERT_NE(c, nullptr);
    CombatControl& control = *c->control();
    control.setState(CS_GROUND);
    control.setState(CS_HIT, true, 1); // acted on by the control's next step
    GameObjectManager::instance().updateAll(controltest::kStep);
    EXPECT_NE(control.state, CS_HIT) << "nothing steps the control yet";
    c->ComplexObject::startById(44);
    for (int i = 0; i < 2; ++i)
        GameObjectManager::instance().updateAll(controltest::kStep);
    EXPECT_EQ(control.state, CS_HIT);
}

// Here the whole pouch moves to the new character, fairy dust included, where becoming the player
// takes the dust from the saved meter. The new character is a separate object at the same
// position, and a name that cannot be set up gives null.
TEST_F(CharacterBehaviours, SwitchingCharacterHandsTheWholePouchToANewCharacterInPlace)
{
    Combat* hero = character("ctl_fighter", {2, 1, 0});
    ASSERT_NE(hero, nullptr);
    hero->dustPouch = {12.5f, 0.75f, false, 3.0f};
    Combat* next = hero->switchCharacter("brolk_troll");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, hero);
    EXPECT_STREQ(next->characterName, "brolk_troll");
    EXPECT_EQ(next->dustPouch.fairyDust, 12.5f);
    EXPECT_EQ(next->dustPouch.specialCharge, 0.75f);
    EXPECT_FALSE(next->dustPouch.spillsDust);
    EXPECT_EQ(next->dustPouch.dustPickupRadius, 3.0f);
    EXPECT_NEAR(next->position().x, hero->position().x, 1e-3f);
    EXPECT_NEAR(next->position().y, hero->position().y, 1e-3f);
    EXPECT_TRUE(hero->isSetUp) << "the caller removes the old one";
    EXPECT_EQ(hero->switchCharacter("no_such_kind"), nullptr);
}

// A troll linked to "brolk" with a full special meter: the attack press on the ground starts his
// special through the character's own ground action and empties the meter; with the meter short
// of full the press starts his combo as any fighter's.
constexpr const char* kBrolkTables = R"(
    combat_linked_chars = { { base = "brolk", list = { "brolk_troll" } } }
    combatattackdata_list = {
        { char = "brolk", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "brolk", name = "fart", atklvl = 2, damage = 1.0, hittype = { 10 } },
    }
    combodefs = { { name = "brolk_combo", characters = { "brolk" }, range = 2, strings = { "attack_1" } } }
    combat_special_moves = { brolk = { { part0 = { attack = "fart" } } } }
)";

TEST_F(CharacterBehaviours, TheBrolkSpecialSpendsAFullMeterOnTheAttackPress)
{
    // An empty string from runScript means the script ran without an error. The order of the next
    // calls matters: the tables must exist before the links are read, and the links must be known
    // before the data is loaded, because brolk_troll uses the rows listed under "brolk".
    ASSERT_EQ(runScript(g_luaState, kBrolkTables), "");
    readLinkedCharacters();
    loadCharacterCombatData("brolk_troll");
    // A fresh character is made for both meters, so the second pass starts without the state left
    // by the first.
    for (const f32 meter : {1.0f, 0.5f}) {
        SCOPED_TRACE(meter);
        Combat* brolk = character("brolk_troll");
        ASSERT_NE(brolk, nullptr);
        ASSERT_STREQ(brolk->baseCharacterKey(), "brolk");
        CombatControl& control = *brolk->control();
        control.setState(CS_GROUND);
        brolk->dustPouch.specialCharge = meter;
        // Asserted first, so that a refused press shows up here and not as a wrong state after
        // enterAttack.
        ASSERT_TRUE(control.canAcceptAttack(60));
        control.enterAttack(60);
        if (meter >= 1.0f) {
            EXPECT_EQ(control.state, CS_SPECIAL);
            // The meter is emptied as the special starts. The combo in the other branch costs
            // nothing and leaves the meter at 0.5.
            EXPECT_EQ(brolk->dustPouch.specialCharge, 0.0f);
        } else {
            EXPECT_EQ(control.state, CS_ATTACK) << "the combo";
            EXPECT_EQ(brolk->dustPouch.specialCharge, meter);
        }
    }
}

// A fairy move costing 3: the mana press starts it with the dust untouched, and the dust pays the
// cost once, when the move's attack first reaches its active window.
constexpr const char* kFairyMoveTables = R"(
    combatattackdata_list = {
        { char = "ctl_fighter", name = "attack_3", atklvl = 2, damage = 2.0, hittype = { 36 } },
    }
    combat_special_moves = { ctl_fighter = { { part0 = { attack = "attack_3", cost = 3 } } } }
)";

// Separates starting a fairy move from paying for it. The dust stays at 5.0 when the press is
// accepted, drops by the cost of 3 to 2.0 when the attack becomes active, and is not charged again
// in the frames after that.
TEST_F(CharacterBehaviours, AFairyMovePaysItsCostOnceItsAttackIsActive)
{
    ASSERT_EQ(runScript(g_luaState, kFairyMoveTables), "");
    loadCharacterCombatData("ctl_fighter");
    Combat* fighter = character("ctl_fighter");
    ASSERT_NE(fighter, nullptr);
    // If the move had not been read from the tables the mana press would have nothing to start, so
    // the test stops here.
    ASSERT_EQ(fighter->moveSet.manaMoves.size(), 1u);
    fighter->dustPouch.fairyDust = 5.0f;
    fighter->ComplexObject::startById(44); // the control driver
    // A frame consists of the objects' update followed by the world's own step. The driver started
    // above runs in the update, so the control advances too.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            GameObjectManager::instance().updateAll(controltest::kStep);
            frame();
        }
    };
    step(3);
    CombatControl& control = *fighter->control();
    // The button is down just for the call to enterMana and is released right after it, so later
    // frames do not see a second press.
    InputManager::instance()->pad(0).value[6] = 1.0f; // the mana button
    control.enterMana(60);
    InputManager::instance()->pad(0).value[6] = 0.0f;
    ASSERT_EQ(control.state, CS_MANA);
    EXPECT_EQ(fighter->dustPouch.fairyDust, 5.0f) << "nothing paid before the active window";
    // Waits frame by frame for the attack's active window. The limit of 60 frames turns a move
    // that never becomes active into a failed assertion instead of an endless loop.
    for (int i = 0; i < 60 && !fighter->activated; ++i)
        step(1);
    ASSERT_NE(fighter->activated, 0);
    EXPECT_FLOAT_EQ(fighter->dustPouch.fairyDust, 2.0f);
    step(10);
    EXPECT_FLOAT_EQ(fighter->dustPouch.fairyDust, 2.0f) << "paid once";
}

// With "1combat/frustrum data" on, a character's update queues its position and axes and its
// ground state the outline of its attack wedge; the render pass takes them once. Off, nothing.
TEST_F(CharacterBehaviours, TheFrustrumDataOptionQueuesTheAxesAndTheWedge)
{
    Combat* c = character("ctl_fighter", {1, 2, controltest::kStanding});
    ASSERT_NE(c, nullptr);
    c->ComplexObject::startById(44); // the control driver
    // Empties the queue, so that lines left over from earlier work are not counted in the first
    // pass.
    takeCombatDebugLines();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(setDebugOptionValue("1combat/frustrum data", on ? 1 : 0));
        c->control()->setState(CS_GROUND);
        frame(); // the world's step, so that the floor answers rays
        // Taken again because the option is already on and the world's step may have queued lines.
        // What remains is the output of the single update that follows.
        takeCombatDebugLines();
        GameObjectManager::instance().updateAll(controltest::kStep);
        const std::vector<CombatDebugLine> lines = takeCombatDebugLines();
        if (!on) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // Three axes of length 1 from the position, a line down to the floor under it and the
        // wedge's four sides, two of them from its near corners.
        ASSERT_EQ(lines.size(), 8u);
        const Vec3 at = c->body()->getPosition();
        const AttackWedge& wedge = c->AttackerObject::wedge;
        int axes = 0, down = 0, fromLeft = 0, fromRight = 0;
        for (const CombatDebugLine& line : lines) {
            // An axis starts at the body's position and has length 1. The lengths are compared
            // with a tolerance because they come from floating-point square roots.
            if (vec3Length(line.from - at) < 1e-4f && std::fabs(vec3Length(line.to - at) - 1.0f) < 1e-4f)
                ++axes;
            if (vec3Length(line.from - at) < 1e-4f && line.to.x == at.x && line.to.y == at.y && line.to.z < at.z)
                ++down;
            // A comparison adds 1 or 0. The left corner starts two lines and the right corner one,
            // so the fourth side of the wedge starts at neither of them.
            fromLeft += vec3Length(line.from - (at + wedge.leftOffset)) < 1e-4f;
            fromRight += vec3Length(line.from - (at + wedge.rightOffset)) < 1e-4f;
        }
        EXPECT_EQ(axes, 3);
        EXPECT_EQ(down, 1) << "to the floor";
        EXPECT_EQ(fromLeft, 2) << "a side and the near edge";
        EXPECT_EQ(fromRight, 1);
        EXPECT_TRUE(takeCombatDebugLines().empty()) << "taken once";
    }
}

// The character remembers up to six attackers. The first is refused on a second try without using
// another slot, attackers 1 to 5 fill the rest, and the seventh finds no room. Clearing frees the
// slots for known and new attackers alike.
TEST_F(CharacterBehaviours, AContactAttackerHitsOnceUntilTheSlotsAreCleared)
{
    Combat* c = character("ctl_fighter");
    ASSERT_NE(c, nullptr);
    AttackerObject attackers[7];
    EXPECT_TRUE(c->registerContactAttacker(&attackers[0]));
    EXPECT_FALSE(c->registerContactAttacker(&attackers[0])) << "already hit";
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(c->registerContactAttacker(&attackers[i])) << i;
    EXPECT_FALSE(c->registerContactAttacker(&attackers[6])) << "no slot free";
    c->clearContactAttackers();
    EXPECT_TRUE(c->registerContactAttacker(&attackers[0]));
    EXPECT_TRUE(c->registerContactAttacker(&attackers[6]));
}

TEST_F(CharacterBehaviours, SuperArmourNeedsALivingCharacterWithTheAttribute)
{
    CharacterData armoured;
    // Super armour is read from bit 6 of the attributes. The character's normal data does not have
    // it set, as the check before the swap shows.
    armoured.attributes = 1u << 6;
    Combat* c = character("ctl_fighter");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->hasSuperArmour());
    c->characterData_ = &armoured;
    EXPECT_TRUE(c->hasSuperArmour());
    c->CombatTarget::hitPoints = 0;
    EXPECT_FALSE(c->hasSuperArmour()) << "not once dead";
}

// Asks the character for its interfaces by number and for its aim transform. Interface 7 is
// unknown to getInterface, which then answers false.
TEST_F(CharacterBehaviours, TheCharacterAnswersItsAimPointAndItsControl)
{
    Combat* c = character("ctl_fighter");
    ASSERT_NE(c, nullptr);
    void* out = nullptr;
    ASSERT_TRUE(c->queryInterface(4, out));
    // The result travels as a void pointer, which carries no type, so it must hold the address of
    // exactly the base the caller will cast it back to. The static casts here produce that
    // address.
    EXPECT_EQ(out, static_cast<AimTarget*>(c));
    ASSERT_TRUE(c->queryInterface(6, out));
    EXPECT_EQ(out, static_cast<ZUvoBipedControl*>(c->control()));
    ASSERT_TRUE(c->getInterface(0, out));
    EXPECT_EQ(out, c->gameObject());
    EXPECT_FALSE(c->getInterface(7, out));

    c->aimOffset = {0.0f, 0.0f, 1.0f};
    // The transform is seven floats: the position in the first three and a rotation quaternion in
    // the last four, whose squares must add up to 1.
    f32 aim[7];
    c->getAimTransform(aim);
    // The aim offset is added to the character's position, so an offset of 1 upwards raises the
    // aim height by 1.
    EXPECT_NEAR(aim[2], c->position().z + 1.0f, 1e-5f);
    EXPECT_NEAR(aim[6] * aim[6] + aim[3] * aim[3] + aim[4] * aim[4] + aim[5] * aim[5], 1.0f, 1e-4f);
    EXPECT_NEAR(c->distSqToStoredPoint(), 0.0f, 1e-4f);
}

} // namespace
} // namespace lifetest

namespace lifetest {
namespace {

using CharacterRegistration = LifeWorld;

// Creates a character through the general factory from a record that holds just the type id. The
// result has its class record and ancestry but no control mode and no groups, because those come
// with set-up and not with construction.
TEST_F(CharacterRegistration, TypeFifteenMakesAFightingCharacterOfItsOwnRecord)
{
    fw::GameObjectInitData record;
    record.typeId = Combat::kTypeId;
    fw::GameObjectBase* object =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
    Combat* made = Combat::of(object);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "Combat");
    const fw::RTTI& own = made->getClassRecord();
    EXPECT_STREQ(own.name, "GOBCombat");
    // The class record is followed up through its parents, so the character counts both as a
    // ComplexObject and as a GameObject.
    EXPECT_TRUE(fw::RTTI::isKindOf(&own, nullptr, nullptr, "ComplexObject", false));
    EXPECT_TRUE(fw::RTTI::isKindOf(&own, nullptr, nullptr, "GameObject", false));
    EXPECT_FALSE(made->isSetUp) << "no placement: nothing set up";
    EXPECT_EQ(made->controlMode(), kControlModeNone);
    EXPECT_FALSE(inGroup(12, made));
}

} // namespace
} // namespace lifetest

namespace lifetest {
namespace {

// The cameraman row below captures nothing, so it finds the test's cameraman through this
// variable.
Cameraman* testCameraman = nullptr;

using PlayerCamera = LifeWorld;

// Whichever character enters player mode last becomes the cameraman's target, for either value of
// the second argument. A character that goes to AI mode leaves the target alone.
TEST_F(PlayerCamera, ThePlayerModePointsTheCameramanAtTheCharacter)
{
    Cameraman cameraman;
    testCameraman = &cameraman;
    combatHost::characterRows().cameraman = [] { return testCameraman; };
    Combat* hero = character("ctl_fighter");
    Combat* other = character("ctl_fighter", {3, 0, 0});
    ASSERT_TRUE(hero && other);

    hero->setControlMode(kControlModePlayer, true);
    EXPECT_EQ(cameraman.getTarget(), hero->gameObject());
    other->setControlMode(kControlModePlayer, false);
    EXPECT_EQ(cameraman.getTarget(), other->gameObject());
    hero->setControlMode(kControlModeAI, false);
    EXPECT_EQ(cameraman.getTarget(), other->gameObject()) << "only the player mode points it";
    // The cameraman is local to this test, so the row and the pointer are cleared before it goes
    // out of scope, and later mode changes cannot reach it.
    combatHost::characterRows().cameraman = nullptr;
    testCameraman = nullptr;
}

} // namespace
} // namespace lifetest
