#include "script/commands/PlayerCommands.h"

#include "app/GameValues.h"
#include "app/level/PlayerCharacterStandIns.h"
#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatControl.h"
#include "combat/CombatKind.h"
#include "combat/CombatTarget.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/Quat.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "script/LevelScriptManager.h"
#include "script/commands/PickupCommands.h"
#include "script/commands/PlayerCommandStandIns.h"
#include "script/commands/ScriptCommands.h"
#include "tests/body/BodyFixtures.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/combat/TestCombatOwner.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/script/ScriptFixture.h"
#include "world/WorldObjectStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace combat = combatCharacterStub;

CombatControl* fightingControlOfObject(ComplexObject* object)
{
    void* answer = nullptr;
    if (!object || !object->queryInterface(kInterfaceCombatControl, answer) || !answer)
        return nullptr;
    return static_cast<CombatControl*>(static_cast<ZUvoCritterControl*>(answer));
}

// The level: two kinds of character, the "walker" player at the origin with a fighting control, a
// "maiden" (whose control is no fighting one) placed by the template "Sister" (not yet alive) and
// the marker "spot.7" at (4, 5, 6) turned a quarter about z.
constexpr const char* kLevel =
    "cNewSpecies({ name = 'walker', controlType = 'CombatControl', baseCollisionRadius = 0.5,"
    "              collisionAspectRatio = 2 }) "
    "cNewSpecies({ name = 'maiden', controlType = 'PlayerBipedControl' }) "
    "cnd_GObjTempl_Update({ goName = 'Sister', goType = 'maiden', goPos = {3, 0, 0} }) "
    "cnd_Marker_Update({ mkID = 7, mkType = 'spot', mkPos = {4, 5, 6},"
    "                    mkBasX = {0, 1, 0}, mkBasY = {-1, 0, 0}, mkBasZ = {0, 0, 1} })";

class PlayerCommandsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        installLevelObjects();
        registerLevelScriptFunctions(L);
        registerGameScriptCommands(L);
        registerSpeciesCommand(L);
        combatStub::registerPlayerControl();
        registerCombatControlType();
        ZUvoCritter::setControlMaker(createControl); // as the game's start-up does
        ASSERT_EQ(run(kLevel), "");
        combatStub::player() = combatStub::PlayerStub();
        playerStatsStub::stats() = PlayerStatsStub();
        combat::reset();
        effectBasicStub::spawned().clear();
        gameValues().playerControl = true;
        const f32 origin[3] = {0.0f, 0.0f, 0.0f};
        const f32 facing[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        combatStub::createPlayer("walker", origin, facing);
        walker = combatStub::playerObject();
        ASSERT_NE(walker, nullptr);
        fighting = fightingControlOfObject(walker);
        ASSERT_NE(fighting, nullptr);
        // The fighting character the control belongs to: the sleeping sister's data, so that it
        // may float.
        maidenData.name = "maiden";
        owner.object = walker;
        owner.player = true;
        owner.view.data = &maidenData;
        fighting->owner = &owner; // outlives the level's objects, which TearDown destroys
    }
    void TearDown() override
    {
        LevelObjects::instance().destroyAll();
        GameObjectManager::instance().destroyAll();
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
        combat::reset();
        combatStub::player() = combatStub::PlayerStub();
        playerStatsStub::stats() = PlayerStatsStub();
        effectBasicStub::spawned().clear();
        gameValues().playerControl = true;
        Species::deleteAll();
        Species::forgetTables();
        ScriptFixture::TearDown();
    }

    // The template "Sister" comes alive as a character of its kind.
    ComplexObject* spawnSister()
    {
        const f32 place[3] = {3.0f, 0.0f, 0.0f};
        const f32 facing[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        ComplexObject* sister = combatStub::createCharacter("maiden", place, facing);
        g_gameObjTemplMgr.findGameObjTempl("Sister")->spawned.set(sister);
        return sister;
    }

    static ZUvoBipedControl* bipedOf(ComplexObject* object)
    {
        return object->getCritter()->control->asBipedControl();
    }

    // The walker's control back in neutral: on the ground when its body is supported, else in the
    // air, with no custom move left.
    void expectNeutral(const char* what) const
    {
        EXPECT_EQ(fighting->getEffectiveState(), fighting->isSupported() ? CS_GROUND : CS_AIR) << what;
        EXPECT_EQ(fighting->customStateFn, nullptr) << what;
        EXPECT_EQ(fighting->customMove.kind, 0u) << what;
    }

    ComplexObject* walker = nullptr;
    CombatControl* fighting = nullptr;
    CharacterData maidenData;
    combattest::TestOwner owner;
};

struct DrainCase {
    f32 dust;
    const char* call;
    f32 left;
};

TEST_F(PlayerCommandsTest, DrainTakesFairyDustDownToNothing)
{
    const DrainCase cases[] = {
        {30.0f, "cPlayer_Drain_FairyDust({amount = 10})", 20.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = 30})", 0.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = 45})", 0.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = -5})", 35.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = '2.5'})", 27.5f},
        {30.0f, "cPlayer_Drain_FairyDust({})", 30.0f},
    };
    for (const DrainCase& c : cases) {
        playerStatsStub::stats().fairyDust = c.dust;
        ASSERT_EQ(run(c.call), "");
        EXPECT_FLOAT_EQ(playerStatsStub::stats().fairyDust, c.left) << c.call;
    }
    combatStub::removePlayer();
    playerStatsStub::stats().fairyDust = 30.0f;
    ASSERT_EQ(run("cPlayer_Drain_FairyDust({amount = 10})"), "");
    EXPECT_EQ(playerStatsStub::stats().fairyDust, 30.0f) << "no player";
    EXPECT_NE(run("cPlayer_Drain_FairyDust()").find("attempt to index"), std::string::npos);
}

TEST_F(PlayerCommandsTest, TakingControlAwayStopsTheMoveAtOnceAndReturnsToNeutral)
{
    ZUvoBipedControl* control = bipedOf(walker);
    control->setMoveSpeed(1.0f, false);
    fighting->setState(CS_HIT, false);
    ASSERT_EQ(run("cPlayer_Control_Modify({allowControl = false})"), "");
    EXPECT_FALSE(gameValues().playerControl);
    EXPECT_EQ(control->speed, 0.0f);
    expectNeutral("taking control away");

    control->setMoveSpeed(1.0f, false);
    fighting->setState(CS_HIT, false);
    ASSERT_EQ(run("cPlayer_Control_Modify({})"), "");
    EXPECT_TRUE(gameValues().playerControl) << "allowControl defaults to true";
    EXPECT_EQ(control->speed, 0.0f) << "giving control back stops the move too";
    EXPECT_EQ(fighting->getEffectiveState(), CS_HIT) << "only taking control away";
}

TEST_F(PlayerCommandsTest, TeleportPlacesTheFeetOnTheMarkerAndSpawnsTheEffect)
{
    fighting->setState(CS_HIT, false);
    ASSERT_EQ(run("cPlayer_Teleport({location = 'spot.7', effect = 'fx/poof'})"), "");
    const ZUvoCritter* body = walker->getCritter();
    const Vec3 at = body->getPosition();
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 7.0f) << "raised by radius 0.5 x aspect 2";
    Vec3 forward;
    quatAxisY(forward, body->getOrientation());
    EXPECT_NEAR(forward.x, -1.0f, 1e-5f) << "the marker's rotation";
    expectNeutral("teleported");
    ASSERT_EQ(effectBasicStub::spawned().size(), 1u);
    const EffectSpawnStub& effect = effectBasicStub::spawned()[0];
    EXPECT_EQ(effect.name, "fx/poof");
    EXPECT_FLOAT_EQ(effect.position.z, 7.0f);
    EXPECT_EQ(effect.rotation.w, 1.0f);
    EXPECT_EQ(effect.scale, 1.0f);
    EXPECT_EQ(effect.lifetime, 3.0f);
    EXPECT_EQ(effect.fadeTime, 1.0f);

    // A marker that is not there, a name without an id, and no effect name.
    for (const char* call : {"cPlayer_Teleport({location = 'spot.8'})",
                             "cPlayer_Teleport({location = 'spot'})", "cPlayer_Teleport({})"}) {
        ASSERT_EQ(run(call), "");
        EXPECT_FLOAT_EQ(body->getPosition().z, 7.0f) << call;
    }
    ASSERT_EQ(run("cPlayer_Teleport({location = 'spot.7'})"), "");
    EXPECT_EQ(effectBasicStub::spawned().size(), 1u) << "no effect without a name";
}

TEST_F(PlayerCommandsTest, CharacterSwitchLeavesTheOldBodyDiscardedAndControlSwitchReturnsToIt)
{
    playerStatsStub::stats().fairyDust = 12.0f;
    ASSERT_EQ(run("cPlayer_Character_Switch({switchCharacter = 'maiden'})"), "");
    ComplexObject* maiden = combatStub::playerObject();
    ASSERT_NE(maiden, nullptr);
    ASSERT_NE(maiden, walker);
    EXPECT_STREQ(maiden->getTypeName(), "maiden");
    EXPECT_TRUE(maiden->isPlayerCharacter());
    EXPECT_EQ(GameObjectManager::instance().playerInSlot(0), maiden);
    EXPECT_EQ(combat::discardedBody().target(), walker);
    EXPECT_EQ(combat::character(*walker).discarded, 1);
    EXPECT_EQ(combat::character(*walker).attachedReleases, 1);
    EXPECT_EQ(playerStatsStub::stats().fairyDust, 12.0f) << "the stats go over with the player";

    ASSERT_EQ(run("cPlayer_Control_Switch({})"), "");
    EXPECT_EQ(combatStub::playerObject(), walker) << "back to the discarded body";
    EXPECT_TRUE(walker->isPlayerCharacter());
    EXPECT_EQ(combat::character(*walker).controlMode, combat::kControlModePlayer);
    const combat::CombatCharacterStub& left = combat::character(*maiden);
    EXPECT_EQ(left.controlMode, combat::kControlModeNone);
    EXPECT_EQ(left.playerState, 0);
    EXPECT_EQ(left.playerReferencesCleared, 1);
    EXPECT_FALSE(maiden->isPlayerCharacter()) << "UnMakePlayer ran on it";
    EXPECT_EQ(combat::discardedBody().target(), maiden);
}

TEST_F(PlayerCommandsTest, ControlSwitchToATemplateCharacterOnlyWhenItIsAnotherLiveOne)
{
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'Sister'})"), "");
    EXPECT_EQ(combatStub::playerObject(), walker) << "the template has no live object";
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'Nobody'})"), "");
    ASSERT_EQ(run("cPlayer_Control_Switch({})"), "");
    EXPECT_EQ(combatStub::playerObject(), walker) << "no template, no discarded body";

    ComplexObject* sister = spawnSister();
    g_gameObjTemplMgr.findGameObjTempl("Sister")->spawned.set(walker);
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'sister'})"), "");
    EXPECT_EQ(combatStub::playerObject(), walker) << "already the player";
    EXPECT_EQ(combat::character(*walker).playerReferencesCleared, 0);

    g_gameObjTemplMgr.findGameObjTempl("Sister")->spawned.set(sister);
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'SISTER'})"), "");
    EXPECT_EQ(combatStub::playerObject(), sister);
    EXPECT_EQ(combat::discardedBody().target(), walker);

    combatStub::setPlayerObject(nullptr);
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'Sister'})"), "");
    EXPECT_EQ(combatStub::playerObject(), nullptr) << "no player: nothing";
}

TEST_F(PlayerCommandsTest, KillDiscardedBodyLetsGoOfItUnlessItIsThePlayer)
{
    ASSERT_EQ(run("cPlayer_Kill_Discarded_Body({})"), "") << "none: nothing";
    ASSERT_EQ(run("cPlayer_Character_Switch({switchCharacter = 'maiden'})"), "");
    ASSERT_EQ(run("cPlayer_Kill_Discarded_Body()"), "") << "reads no parameter";
    EXPECT_EQ(combat::discardedBody().target(), nullptr);
    EXPECT_EQ(combat::character(*walker).attachedReleases, 2);

    combat::discardedBody().set(combatStub::playerObject());
    ASSERT_EQ(run("cPlayer_Kill_Discarded_Body()"), "");
    EXPECT_EQ(combat::discardedBody().target(), combatStub::playerObject()) << "the player stays";
}

TEST_F(PlayerCommandsTest, CharacterSwitchToAnUnknownKindKeepsThePlayer)
{
    for (const char* call :
         {"cPlayer_Character_Switch({switchCharacter = 'dragon'})", "cPlayer_Character_Switch({})"}) {
        ASSERT_EQ(run(call), "");
        EXPECT_EQ(combatStub::playerObject(), walker) << call;
        EXPECT_EQ(combat::character(*walker).discarded, 0) << call;
    }
}

TEST_F(PlayerCommandsTest, FloatingAsleepStartsAndEndsOnlyItsOwnState)
{
    fighting->setState(CS_HIT, false);
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = false})"), "");
    EXPECT_EQ(fighting->getEffectiveState(), CS_HIT) << "not floating: nothing";

    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = true})"), "");
    EXPECT_EQ(fighting->getEffectiveState(), CS_CUSTOMSTATE);
    EXPECT_EQ(fighting->customStateFn, customStateFloatAsleep);
    EXPECT_EQ(fighting->customMove.kind, 4u);
    EXPECT_EQ(fighting->customMove.firstFrame, 1);
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({})"), "");
    expectNeutral("the float ended");

    // Another custom move is left alone by the ending.
    fighting->installCustomMove(guardStateMiniBoss, 3, false);
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = false})"), "");
    EXPECT_EQ(fighting->customStateFn, guardStateMiniBoss);
    fighting->endMove(0);

    combatStub::player().dead = true;
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = 1})"), "");
    EXPECT_EQ(fighting->customStateFn, nullptr) << "a dead player does not float";
}

TEST_F(PlayerCommandsTest, OnlyTheSleepingSisterFloatsAndOnlyAFightingControlListens)
{
    maidenData.name = "walker";
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = true})"), "");
    EXPECT_EQ(fighting->customStateFn, nullptr) << "other characters have no float";

    // The sister as the player: her control is no fighting one, and every command leaves it be.
    ASSERT_EQ(run("cPlayer_Character_Switch({switchCharacter = 'maiden'})"), "");
    ComplexObject* maiden = combatStub::playerObject();
    ASSERT_NE(maiden, walker);
    ASSERT_EQ(fightingControlOfObject(maiden), nullptr);
    for (const char* call :
         {"cCharacterAction_SleepingMaiden_Float({doFloat = true})",
          "cCharacterAction_SleepingMaiden_Float({})", "cPlayer_Control_Modify({allowControl = false})",
          "cPlayer_Teleport({location = 'spot.7'})"})
        EXPECT_EQ(run(call), "") << call;
    EXPECT_FLOAT_EQ(maiden->getCritter()->getPosition().x, 4.0f) << "the teleport itself still happens";
}

struct VisibilityCase {
    f32 from;
    f32 to;
    bool started; // the default effect restarts
};

TEST_F(PlayerCommandsTest, VisibilityRestartsTheDefaultEffectOnlyComingBackFromZero)
{
    auto* body = static_cast<Critter*>(walker->getCritter());
    const VisibilityCase cases[] = {
        {1.0f, 0.5f, false}, {0.0f, 1.0f, true},  {0.0f, 0.25f, true},
        {0.0f, 0.0f, false}, {1.0f, 0.0f, false},
    };
    for (const VisibilityCase& c : cases) {
        body->alpha = c.from;
        body->effectSettleFrames = 0;
        const std::string call = "cCharacter_Visibility_Modify({visibility = " + std::to_string(c.to) + "})";
        ASSERT_EQ(run(call.c_str()), "");
        EXPECT_EQ(body->alpha, c.to) << call;
        EXPECT_EQ(body->effectSettleFrames != 0, c.started) << c.from << " to " << c.to;
    }
    ASSERT_EQ(run("cCharacter_Visibility_Modify({})"), "");
    EXPECT_EQ(body->alpha, 1.0f) << "visibility defaults to 1";

    ComplexObject* sister = spawnSister();
    ASSERT_EQ(run("cCharacter_Visibility_Modify({character = 'Sister', visibility = 0.3})"), "");
    EXPECT_FLOAT_EQ(sister->getCritter()->alpha, 0.3f);
    EXPECT_EQ(body->alpha, 1.0f);
    ASSERT_EQ(run("cCharacter_Visibility_Modify({character = 'Nobody', visibility = 0})"), "");
    EXPECT_EQ(body->alpha, 1.0f) << "a missing template is not the player";
}

TEST_F(PlayerCommandsTest, ForceDeathEmptiesHealthAndKills)
{
    struct {
        f32 maxHealth;
        f32 health;
    } const cases[] = {{100.0f, 0.0f}, {0.0f, 0.0f}, {-5.0f, -5.0f}};
    for (const auto& c : cases) {
        playerStatsStub::stats().maxHealth = c.maxHealth;
        playerStatsStub::stats().health = 40.0f;
        combatStub::player().dead = false;
        ASSERT_EQ(run("cPlayer_Force_Death()"), "");
        EXPECT_EQ(playerStatsStub::stats().health, c.health) << c.maxHealth;
        EXPECT_TRUE(combatStub::player().dead);
    }
}

TEST_F(PlayerCommandsTest, RagdollWithoutARagdollChangesNothing)
{
    ASSERT_EQ(run("cPlayer_Ragdoll_Set({ragdollOn = true, ragdollTime = 2})"), "");
    EXPECT_EQ(combat::character(*walker).ragdollTime, -1.0f);
}

// The player's body gets a ragdoll of three boxes; the player stands at (5, 0, 0) facing -x.
TEST_F(PlayerCommandsTest, RagdollLaunchesEveryBodyInThePlayersFrameAndSwitchesOff)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    bodytest::Block block(resbuild::writeBody(ragdolltest::chain({"hips", "chest", "head"})));
    ZUvoCritter* body = walker->getCritter();
    ASSERT_TRUE(body->create(0, &block.body(), -1, nullptr));
    Ragdoll* ragdoll = body->getPhysicsObject();
    ASSERT_NE(ragdoll, nullptr);
    const f32 half = 3.14159265f / 4.0f;
    body->placeInCell({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, std::sin(half), std::cos(half)}, nullptr);

    ASSERT_EQ(run("cPlayer_Ragdoll_Set({ragdollOn = true, ragdollTime = 2, ragdollRightVelocity = 1,"
                  " ragdollForwardVelocity = 2, ragdollUpwardVelocity = 3})"),
              "");
    EXPECT_EQ(combat::character(*walker).ragdollTime, 2.0f);
    for (int bone = 0; bone < 3; ++bone) {
        const phys::Vec3 v = ragdoll->bodyOfBone(bone)->linearVelocity();
        EXPECT_NEAR(v.x, -2.0f, 1e-4f) << bone;
        EXPECT_NEAR(v.y, 1.0f, 1e-4f) << bone;
        EXPECT_NEAR(v.z, 3.0f, 1e-4f) << bone;
    }

    ragdoll->activate(nullptr);
    ASSERT_EQ(ragdoll->currentState(), RAGDOLL_ACTIVE);
    combat::character(*walker).ragdollTime = -1.0f;
    ASSERT_EQ(run("cPlayer_Ragdoll_Set({ragdollOn = true, ragdollTime = 5})"), "");
    EXPECT_EQ(combat::character(*walker).ragdollTime, -1.0f) << "already active";
    ASSERT_EQ(run("cPlayer_Ragdoll_Set({})"), "");
    EXPECT_EQ(ragdoll->currentState(), RAGDOLL_OFF);
    body->remove(0);
}

struct LaunchCase {
    f32 yawDegrees; // about z; 0 faces +y
    Vec3 expected;  // for right 1, forward 2, up 3
};

TEST(RagdollLaunchVelocity, FollowsThePlayersFacing)
{
    const LaunchCase cases[] = {
        {0.0f, {1.0f, 2.0f, 3.0f}},
        {90.0f, {-2.0f, 1.0f, 3.0f}},
        {180.0f, {-1.0f, -2.0f, 3.0f}},
    };
    for (const LaunchCase& c : cases) {
        const f32 half = c.yawDegrees * 3.14159265f / 360.0f;
        const Quat facing = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        const Vec3 v = ragdollLaunchVelocity(facing, 1.0f, 2.0f, 3.0f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.yawDegrees;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.yawDegrees;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.yawDegrees;
    }
}

} // namespace
