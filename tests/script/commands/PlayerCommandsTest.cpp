/*
 * Runs the player commands as Lua text against a small level with real characters and checks what
 * becomes of them. The player is looked up through Combat::findPlayerCombat(), so a test can hand
 * control to another character and see which body the next command acts on. The body left behind
 * is remembered in the global discardedBody(), which the switch and kill commands read and change.
 * Beside the fixture's tests, the last one checks ragdollLaunchVelocity() on its own, with no
 * level.
 */
#include "script/commands/PlayerCommands.h"

#include "app/GameValues.h"
#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "combat/CharacterCustomStates.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "control/ZUvoBipedControl.h"
#include "core/Quat.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "script/LevelScriptManager.h"
#include "script/commands/ScriptCommands.h"
#include "tests/body/BodyFixtures.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/script/ScriptFixture.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/BasicEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using commandfighters::CommandFighters;

// The level: a "scarecrow" kind whose control is no fighting one, the template "Sister" of the
// kind "maiden" (not yet alive) and the marker "spot.7" at (4, 5, 6) turned a quarter about z.
constexpr const char* kLevel =
    "cNewSpecies({ name = 'scarecrow', controlType = 'ZUvoBipedControl' }) "
    "cnd_GObjTempl_Update({ goName = 'Sister', goType = 'maiden', goPos = {3, 0, 0} }) "
    "cnd_Marker_Update({ mkID = 7, mkType = 'spot', mkPos = {4, 5, 6},"
    "                    mkBasX = {0, 1, 0}, mkBasY = {-1, 0, 0}, mkBasZ = {0, 0, 1} })";

// The player is a "walker" standing at the origin.
class PlayerCommandsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The order matters: level objects and commands have to be in place before kLevel calls
        // them, and the player is made only once the level stands.
        installLevelObjects();
        registerLevelScriptFunctions(L);
        registerGameScriptCommands(L);
        fighters.declare(L);
        ASSERT_EQ(run(kLevel), "");
        effecttest::useBasicEffects();
        // This flag is global and one of the commands clears it, so it is set before and after
        // each test.
        gameValues().playerControl = true;
        walker = CommandFighters::player("walker", {0.0f, 0.0f, 0.0f});
        ASSERT_NE(walker, nullptr);
        ASSERT_EQ(Combat::findPlayerCombat(), walker);
        // The fighting side of the character. It may be null for other kinds, as for the
        // scarecrow, but the walker must have one.
        fighting = walker->control();
        ASSERT_NE(fighting, nullptr);
    }
    void TearDown() override
    {
        // These managers are global and outlive the fixture; unless emptied, the template
        // \"Sister\" and the marker would carry over into the next test.
        LevelObjects::instance().destroyAll();
        GameObjectManager::instance().destroyAll();
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
        gameValues().playerControl = true;
        fighters.forget();
        ScriptFixture::TearDown();
    }

    // The template "Sister" comes alive as a character of its kind.
    static Combat* spawnSister()
    {
        Combat* sister = CommandFighters::character("maiden", {3.0f, 0.0f, 0.0f});
        // Links character and template by hand, as a spawn would. The lookup is not checked, so
        // kLevel must have run first.
        g_gameObjTemplMgr.findGameObjTempl("Sister")->spawned.set(sister->gameObject());
        return sister;
    }

    // The movement side, which holds the speed. It is a different object from the CombatControl,
    // which holds the fighting state.
    static ZUvoBipedControl* bipedOf(Combat* character)
    {
        return character->getCritter()->control->asBipedControl();
    }

    // The control back in neutral: on the ground when its body is supported, else in the air,
    // with no custom move left.
    static void expectNeutral(const CombatControl* control, const char* what)
    {
        // Neutral depends on the ground: the same expectation is CS_GROUND for a supported body
        // and CS_AIR for one just lifted by a teleport.
        EXPECT_EQ(control->getEffectiveState(), control->isSupported() ? CS_GROUND : CS_AIR) << what;
        EXPECT_EQ(control->customStateFn, nullptr) << what;
        EXPECT_EQ(control->customMove.kind, 0u) << what;
    }

    // The character is the player, driven by the pad, on the player's side; or it is not.
    static void expectPlayer(Combat* character, bool player, const char* what)
    {
        // Several fields describe who the player is, and a switch has to change them together; a
        // body with only some of them set would be half a player.
        EXPECT_EQ(character->controlMode(), player ? kControlModePlayer : kControlModeNone) << what;
        EXPECT_EQ(character->isActivePlayer, player) << what;
        EXPECT_EQ(character->isPlayerCharacter(), player) << what;
        // Both base classes have a team of their own, hence the qualified names. Each is expected
        // to be 0 before and after a switch.
        EXPECT_EQ(character->CombatTarget::team, 0u) << what;
        EXPECT_EQ(character->AttackerObject::team, 0u) << what;
    }

    CommandFighters fighters;
    Combat* walker = nullptr;
    // Belongs to the walker and keeps pointing at its control when the player changes, so tests
    // about another character fetch that one's control.
    CombatControl* fighting = nullptr;
};

// The pouch before the call, the call, and what is left in it.
struct DrainCase {
    f32 dust;
    const char* call;
    f32 left;
};

TEST_F(PlayerCommandsTest, DrainTakesFairyDustDownToNothing)
{
    // The rows cover the edges: 45 from 30 stops at 0, a negative amount adds (30 + 5 = 35), a
    // numeric string is converted, and a missing amount takes nothing.
    const DrainCase cases[] = {
        {30.0f, "cPlayer_Drain_FairyDust({amount = 10})", 20.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = 30})", 0.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = 45})", 0.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = -5})", 35.0f},
        {30.0f, "cPlayer_Drain_FairyDust({amount = '2.5'})", 27.5f},
        {30.0f, "cPlayer_Drain_FairyDust({})", 30.0f},
    };
    for (const DrainCase& c : cases) {
        walker->dustPouch.fairyDust = c.dust;
        ASSERT_EQ(run(c.call), "");
        EXPECT_FLOAT_EQ(walker->dustPouch.fairyDust, c.left) << c.call;
    }
    // With its control mode taken away the walker is no longer found as the player, so its pouch
    // has to keep the 30.
    walker->setControlMode(kControlModeNone, false);
    walker->dustPouch.fairyDust = 30.0f;
    ASSERT_EQ(run("cPlayer_Drain_FairyDust({amount = 10})"), "");
    EXPECT_EQ(walker->dustPouch.fairyDust, 30.0f) << "no player";
    // The command reads its fields from a table and fails with a Lua error when called with no
    // argument at all.
    EXPECT_NE(run("cPlayer_Drain_FairyDust()").find("attempt to index"), std::string::npos);
}

TEST_F(PlayerCommandsTest, TakingControlAwayStopsTheMoveAtOnceAndReturnsToNeutral)
{
    ZUvoBipedControl* control = bipedOf(walker);
    control->setMoveSpeed(1.0f, false);
    // A state other than neutral and a speed other than 0 are set first, so that both resets can
    // be seen.
    fighting->setState(CS_HIT, false);
    ASSERT_EQ(run("cPlayer_Control_Modify({allowControl = false})"), "");
    EXPECT_FALSE(gameValues().playerControl);
    EXPECT_EQ(control->speed, 0.0f);
    expectNeutral(fighting, "taking control away");

    // The same start for the opposite call: the speed is cleared again, but the hit state has to
    // survive.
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
    // The marker's height is 6, and the body's centre goes up by 0.5 x 2 = 1 to 7, which puts the
    // feet at the marker.
    EXPECT_FLOAT_EQ(at.z, 7.0f) << "raised by radius 0.5 x aspect 2";
    Vec3 forward;
    quatAxisY(forward, body->getOrientation());
    // Forward is the y axis, and the marker's y axis points along -x.
    EXPECT_NEAR(forward.x, -1.0f, 1e-5f) << "the marker's rotation";
    expectNeutral(fighting, "teleported");
    ASSERT_EQ(effecttest::liveBasicEffects().size(), 1u);
    const EffectBasic& effect = *effecttest::liveBasicEffects()[0];
    EXPECT_STREQ(effect.effectName.c_str(), "fx/poof");
    // The effect appears at the raised centre of the body, not at the marker's own height, and
    // keeps an unturned rotation.
    EXPECT_FLOAT_EQ(effect.position.z, 7.0f);
    EXPECT_EQ(effect.rotation.w, 1.0f);
    EXPECT_EQ(effect.scale, 1.0f);
    EXPECT_EQ(effect.life, 3.0f);
    // Its life is 3 seconds, so the countdown to the fade is 3 - 1 = 2.
    EXPECT_EQ(effect.fadeCountdown, 2.0f) << "a fade over the last second";

    // A marker that is not there, a name without an id, and no effect name.
    for (const char* call : {"cPlayer_Teleport({location = 'spot.8'})",
                             "cPlayer_Teleport({location = 'spot'})", "cPlayer_Teleport({})"}) {
        // None of the three calls raises an error, and the body stays where the first teleport
        // left it.
        ASSERT_EQ(run(call), "");
        EXPECT_FLOAT_EQ(body->getPosition().z, 7.0f) << call;
    }
    ASSERT_EQ(run("cPlayer_Teleport({location = 'spot.7'})"), "");
    EXPECT_EQ(effecttest::liveBasicEffects().size(), 1u) << "no effect without a name";
}

TEST_F(PlayerCommandsTest, CharacterSwitchLeavesTheOldBodyDiscardedAndControlSwitchReturnsToIt)
{
    walker->dustPouch = {12.0f, 0.5f, true, 2.5f};
    walker->groundSurface = 2;           // running on dirt, raising dust
    // Kept equal to the 12 in the pouch, so pouch and copy agree when the switch happens.
    combatGlobals().playerMeter = 12.0f; // the per-frame copy of the player's fairy dust
    ASSERT_EQ(run("cPlayer_Character_Switch({switchCharacter = 'maiden'})"), "");
    Combat* maiden = Combat::findPlayerCombat();
    ASSERT_NE(maiden, nullptr);
    ASSERT_NE(maiden, walker);
    EXPECT_STREQ(maiden->characterName, "maiden");
    expectPlayer(maiden, true, "the new character");
    // Slot 0 has to follow as well, since it is a separate record of who the player is.
    EXPECT_EQ(GameObjectManager::instance().playerInSlot(0), maiden->gameObject());
    EXPECT_FLOAT_EQ(maiden->position().x, 0.0f) << "in the old player's place";
    EXPECT_EQ(maiden->dustPouch.fairyDust, 12.0f) << "the dust pouch goes over with the player";
    EXPECT_EQ(maiden->dustPouch.specialCharge, 0.5f);
    EXPECT_EQ(discardedBody().target(), walker->gameObject());
    expectPlayer(walker, false, "the discarded body");
    EXPECT_TRUE(walker->deathHandled) << "discarded";
    EXPECT_TRUE(walker->isSetUp) << "it stays in the world";
    EXPECT_EQ(walker->groundSurface, 0) << "its foot dust let go";

    // Without a name the command goes back to the discarded body. The two change roles, so the
    // maiden becomes the discarded one and a further call could return to her.
    ASSERT_EQ(run("cPlayer_Control_Switch({})"), "");
    EXPECT_EQ(Combat::findPlayerCombat(), walker) << "back to the discarded body";
    expectPlayer(walker, true, "back");
    expectPlayer(maiden, false, "left");
    EXPECT_EQ(discardedBody().target(), maiden->gameObject());
}

TEST_F(PlayerCommandsTest, ControlSwitchToATemplateCharacterOnlyWhenItIsAnotherLiveOne)
{
    // The template exists, but nothing is linked to it until spawnSister() is called.
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'Sister'})"), "");
    EXPECT_EQ(Combat::findPlayerCombat(), walker) << "the template has no live object";
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'Nobody'})"), "");
    ASSERT_EQ(run("cPlayer_Control_Switch({})"), "");
    EXPECT_EQ(Combat::findPlayerCombat(), walker) << "no template, no discarded body";

    Combat* sister = spawnSister();
    // Points the template at the walker, so the name now leads to the current player. That must
    // not count as a switch, or the player would be recorded as its own discarded body.
    g_gameObjTemplMgr.findGameObjTempl("Sister")->spawned.set(walker->gameObject());
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'sister'})"), "");
    expectPlayer(walker, true, "already the player");
    EXPECT_EQ(discardedBody().target(), nullptr);

    g_gameObjTemplMgr.findGameObjTempl("Sister")->spawned.set(sister->gameObject());
    // Three spellings of the name lead to the same template, as the lookup ignores case.
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'SISTER'})"), "");
    EXPECT_EQ(Combat::findPlayerCombat(), sister);
    expectPlayer(walker, false, "left for the sister");
    EXPECT_EQ(discardedBody().target(), walker->gameObject());

    // A discarded body is at hand here, the walker, yet without a current player the command does
    // not switch to it.
    sister->setControlMode(kControlModeNone, false);
    ASSERT_EQ(run("cPlayer_Control_Switch({})"), "");
    EXPECT_EQ(Combat::findPlayerCombat(), nullptr) << "no player: nothing";
}

TEST_F(PlayerCommandsTest, KillDiscardedBodyRemovesItUnlessItIsThePlayer)
{
    ASSERT_EQ(run("cPlayer_Kill_Discarded_Body({})"), "") << "none: nothing";
    ASSERT_EQ(run("cPlayer_Character_Switch({switchCharacter = 'maiden'})"), "");
    Combat* maiden = Combat::findPlayerCombat();
    // Called without a table, which is allowed here, unlike in the drain command.
    ASSERT_EQ(run("cPlayer_Kill_Discarded_Body()"), "") << "reads no parameter";
    EXPECT_EQ(discardedBody().target(), nullptr);
    EXPECT_FALSE(walker->isSetUp) << "out of the world";
    // The body is out of the world but only marked for deletion, so the walker can still be read.
    // After flushDeletes() the pointer must not be used.
    EXPECT_TRUE(walker->pendingDelete);
    GameObjectManager::instance().flushDeletes();

    // Puts the player into the discarded slot by hand; the command then refuses, and the slot
    // keeps its target.
    discardedBody().set(maiden->gameObject());
    ASSERT_EQ(run("cPlayer_Kill_Discarded_Body()"), "");
    EXPECT_EQ(discardedBody().target(), maiden->gameObject()) << "the player stays";
    EXPECT_TRUE(maiden->isSetUp);
}

// A switch that cannot build the new character has to leave no trace: the walker is still the
// player, not discarded, and no body is recorded.
TEST_F(PlayerCommandsTest, CharacterSwitchToAnUnknownKindKeepsThePlayer)
{
    for (const char* call :
         {"cPlayer_Character_Switch({switchCharacter = 'dragon'})", "cPlayer_Character_Switch({})"}) {
        ASSERT_EQ(run(call), "");
        EXPECT_EQ(Combat::findPlayerCombat(), walker) << call;
        expectPlayer(walker, true, call);
        EXPECT_FALSE(walker->deathHandled) << call;
        EXPECT_EQ(discardedBody().target(), nullptr) << call;
    }
}

TEST_F(PlayerCommandsTest, FloatingAsleepStartsAndEndsOnlyItsOwnState)
{
    Combat* sister = spawnSister();
    // The float belongs to the maiden, so she has to be the player before the command is tried.
    ASSERT_EQ(run("cPlayer_Control_Switch({combatName = 'Sister'})"), "");
    ASSERT_EQ(Combat::findPlayerCombat(), sister);
    CombatControl* control = sister->control();
    // A state that is not the float, so that ending a float which never began can be seen to
    // change nothing.
    control->setState(CS_HIT, false);
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = false})"), "");
    EXPECT_EQ(control->getEffectiveState(), CS_HIT) << "not floating: nothing";

    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = true})"), "");
    EXPECT_EQ(control->getEffectiveState(), CS_CUSTOMSTATE);
    EXPECT_EQ(control->customStateFn, customStateFloatAsleep);
    EXPECT_EQ(control->customMove.kind, 4u);
    EXPECT_EQ(control->customMove.firstFrame, 1);
    // A missing doFloat counts as false and ends the float.
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({})"), "");
    expectNeutral(control, "the float ended");

    // Another custom move is left alone by the ending.
    control->installCustomMove(guardStateMiniBoss, 3, false);
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = false})"), "");
    EXPECT_EQ(control->customStateFn, guardStateMiniBoss);
    // Clears the other move, so that the null check below speaks about the dead player and not
    // about what was left over.
    control->endMove(0);

    sister->hitPoints = 0;
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = 1})"), "");
    EXPECT_EQ(control->customStateFn, nullptr) << "a dead player does not float";
}

TEST_F(PlayerCommandsTest, OnlyTheSleepingSisterFloatsAndOnlyAFightingControlListens)
{
    ASSERT_EQ(run("cCharacterAction_SleepingMaiden_Float({doFloat = true})"), "");
    EXPECT_EQ(fighting->customStateFn, nullptr) << "other characters have no float";

    // A scarecrow as the player: its control is no fighting one, and every command leaves it be.
    ASSERT_EQ(run("cPlayer_Character_Switch({switchCharacter = 'scarecrow'})"), "");
    Combat* scarecrow = Combat::findPlayerCombat();
    ASSERT_NE(scarecrow, nullptr);
    ASSERT_NE(scarecrow, walker);
    // control() is null for this kind, so each command below has to do without a fighting control
    // and still report no error.
    ASSERT_EQ(scarecrow->control(), nullptr);
    for (const char* call :
         {"cCharacterAction_SleepingMaiden_Float({doFloat = true})",
          "cCharacterAction_SleepingMaiden_Float({})", "cPlayer_Control_Modify({allowControl = false})",
          "cPlayer_Teleport({location = 'spot.7'})"})
        EXPECT_EQ(run(call), "") << call;
    EXPECT_FLOAT_EQ(scarecrow->getCritter()->getPosition().x, 4.0f) << "the teleport itself still happens";
}

struct VisibilityCase {
    f32 from;
    f32 to;
    bool started; // the default effect restarts
};

// The restart hangs on the old alpha being 0 and the new one being above it: 0 to 0.25 restarts, 1
// to 0.5 and 0 to 0 do not.
TEST_F(PlayerCommandsTest, VisibilityRestartsTheDefaultEffectOnlyComingBackFromZero)
{
    Critter* body = walker->body();
    const VisibilityCase cases[] = {
        {1.0f, 0.5f, false}, {0.0f, 1.0f, true},  {0.0f, 0.25f, true},
        {0.0f, 0.0f, false}, {1.0f, 0.0f, false},
    };
    for (const VisibilityCase& c : cases) {
        body->alpha = c.from;
        // Set to 0 before the call, so any other value afterwards means that the effect was
        // started again.
        body->effectSettleFrames = 0;
        const std::string call = "cCharacter_Visibility_Modify({visibility = " + std::to_string(c.to) + "})";
        ASSERT_EQ(run(call.c_str()), "");
        // The exact comparison holds because 0, 0.25, 0.5 and 1 survive the trip through decimal
        // text unchanged; the 0.3 further down needs the tolerant one.
        EXPECT_EQ(body->alpha, c.to) << call;
        EXPECT_EQ(body->effectSettleFrames != 0, c.started) << c.from << " to " << c.to;
    }
    // The last case left the alpha at 0, so reading 1 here can only come from the default.
    ASSERT_EQ(run("cCharacter_Visibility_Modify({})"), "");
    EXPECT_EQ(body->alpha, 1.0f) << "visibility defaults to 1";

    Combat* sister = spawnSister();
    ASSERT_EQ(run("cCharacter_Visibility_Modify({character = 'Sister', visibility = 0.3})"), "");
    EXPECT_FLOAT_EQ(sister->getCritter()->alpha, 0.3f);
    EXPECT_EQ(body->alpha, 1.0f);
    // Asks for 0 while the player stands at 1, so falling back to the player would show.
    ASSERT_EQ(run("cCharacter_Visibility_Modify({character = 'Nobody', visibility = 0})"), "");
    EXPECT_EQ(body->alpha, 1.0f) << "a missing template is not the player";
}

TEST_F(PlayerCommandsTest, ForceDeathEmptiesHitPointsAndKills)
{
    ASSERT_EQ(run("cPlayer_Force_Death()"), "");
    EXPECT_EQ(walker->hitPoints, 0);
    EXPECT_EQ(fighting->getEffectiveState(), CS_DEAD) << "the death ran without a hit";
    // The command runs the death itself, as no hit is there to bring it about.
    EXPECT_TRUE(walker->deathHandled);

    struct {
        s32 maxHitPoints;
        s32 hitPoints;
    } const cases[] = {{100, 0}, {0, 0}, {-5, -5}};
    for (const auto& c : cases) {
        walker->maxHitPoints = c.maxHitPoints;
        // Filled up again each time, so the 0 of the case before cannot pass for a result.
        walker->hitPoints = 40;
        ASSERT_EQ(run("cPlayer_Force_Death()"), "");
        EXPECT_EQ(walker->hitPoints, c.hitPoints) << c.maxHitPoints;
        EXPECT_TRUE(walker->CombatTarget::isDead()) << c.maxHitPoints;
    }
}

TEST_F(PlayerCommandsTest, RagdollWithoutARagdollChangesNothing)
{
    ASSERT_EQ(run("cPlayer_Ragdoll_Set({ragdollOn = true, ragdollTime = 2})"), "");
    // The walker as the fixture makes it has no ragdoll, so the time of 2 must not be stored.
    EXPECT_EQ(walker->ragdollTimer_, 0.0f);
}

// The player's body gets a ragdoll of three boxes; the player stands at (5, 0, 0) facing -x.
TEST_F(PlayerCommandsTest, RagdollLaunchesEveryBodyInThePlayersFrameAndSwitchesOff)
{
    // The physics level comes first, since the ragdoll's bodies are made in it.
    PhysicsLevel level(PhysicsLevel::floorDesc());
    bodytest::Block block(resbuild::writeBody(ragdolltest::chain({"hips", "chest", "head"})));
    ZUvoCritter* body = walker->getCritter();
    ASSERT_TRUE(body->create(0, &block.body(), -1, nullptr));
    Ragdoll* ragdoll = body->getPhysicsObject();
    ASSERT_NE(ragdoll, nullptr);
    // A quaternion takes half the angle: a quarter turn of 90 degrees needs the sine and cosine of
    // 45, that is pi / 4.
    const f32 half = 3.14159265f / 4.0f;
    body->placeInCell({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, std::sin(half), std::cos(half)}, nullptr);

    ASSERT_EQ(run("cPlayer_Ragdoll_Set({ragdollOn = true, ragdollTime = 2, ragdollRightVelocity = 1,"
                  " ragdollForwardVelocity = 2, ragdollUpwardVelocity = 3})"),
              "");
    EXPECT_EQ(walker->ragdollTimer_, 2.0f);
    ASSERT_EQ(ragdoll->currentState(), RAGDOLL_ACTIVE) << "the character's ragdoll started";
    for (int bone = 0; bone < 3; ++bone) {
        // The launch is given in the player's frame. Turned a quarter about z, right 1 points
        // along +y and forward 2 along -x, while up 3 stays: (-2, 1, 3), the same for each bone.
        const phys::Vec3 v = ragdoll->bodyOfBone(bone)->linearVelocity();
        EXPECT_NEAR(v.x, -2.0f, 1e-4f) << bone;
        EXPECT_NEAR(v.y, 1.0f, 1e-4f) << bone;
        EXPECT_NEAR(v.z, 3.0f, 1e-4f) << bone;
    }

    // An active ragdoll is not started again, so the timer keeps 2 and does not become 5.
    ASSERT_EQ(run("cPlayer_Ragdoll_Set({ragdollOn = true, ragdollTime = 5})"), "");
    EXPECT_EQ(walker->ragdollTimer_, 2.0f) << "already active";
    // A missing ragdollOn counts as false and switches the ragdoll off.
    ASSERT_EQ(run("cPlayer_Ragdoll_Set({})"), "");
    EXPECT_EQ(ragdoll->currentState(), RAGDOLL_OFF);
    // The physics level and the block are locals that end with this test, while the walker lives
    // on until TearDown(), so its body has to be taken out first.
    body->remove(0);
}

struct LaunchCase {
    f32 yawDegrees; // about z; 0 faces +y
    Vec3 expected;  // for right 1, forward 2, up 3
};

TEST(RagdollLaunchVelocity, FollowsThePlayersFacing)
{
    // The speeds 1, 2 and 3 differ, so a swapped axis or a wrong sign shows. At 180 degrees right
    // and forward both change sign, and up is the same in each row.
    const LaunchCase cases[] = {
        {0.0f, {1.0f, 2.0f, 3.0f}},
        {90.0f, {-2.0f, 1.0f, 3.0f}},
        {180.0f, {-1.0f, -2.0f, 3.0f}},
    };
    for (const LaunchCase& c : cases) {
        // Dividing by 360 instead of 180 halves the angle while turning it into radians: 90
        // degrees become pi / 4.
        const f32 half = c.yawDegrees * 3.14159265f / 360.0f;
        const Quat facing = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        const Vec3 v = ragdollLaunchVelocity(facing, 1.0f, 2.0f, 3.0f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.yawDegrees;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.yawDegrees;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.yawDegrees;
    }
}

} // namespace
