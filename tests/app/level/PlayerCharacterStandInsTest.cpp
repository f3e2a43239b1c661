// The level's player as the level flow makes it: a complex object with a critter of a species a
// script declared, made the player, steered by player 1's stick through its translator and its
// biped control, stopped by the level exit and removed again.
#include "app/level/PlayerCharacterStandIns.h"

#include "body/AnimNameTable.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/CombatControl.h"
#include "combat/CombatKind.h"
#include "combat/CombatTranslator.h"
#include "combat/ZUvoPadTranslator.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/Behavior.h"
#include "input/InputMapping.h"
#include "scene/PlayerPose.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

namespace {

// An input mapping whose stick stays wherever the test put it, so that a frame can be run without
// a real controller.
class HeldStick : public InputMapping {
public:
    void getMoveStick(Vec2& out) const override { out = stick; }
    Vec2 stick{0.0f, 0.0f};
};

// Global because the hook below is a free function and cannot reach into a fixture. Each set-up
// centres it again, or a test would start with the stick of the one before.
HeldStick g_stick;

InputMapping* playerOneStick(s32 slot)
{
    // Slot 0 is player 1; the other slots have no mapping and get null.
    return slot == 0 ? &g_stick : nullptr;
}

const f32 kSpot[3] = {1.5f, -5.0f, 0.0f};
const f32 kFacing[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Builds what a player needs, from the script state to the input hook, and takes it down again
// after each test, since the manager, the species and the player's record are shared.
class PlayerCharacter : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        // The order counts from here on: the command needs the script state, and the species
        // declared below needs the command. The control type and the maker are registered first
        // too, so that the species' controlType can be turned into a control.
        registerSpeciesCommand(g_luaState);
        combatStub::registerPlayerControl();
        ZUvoCritter::setControlMaker(createControl); // as the game's start-up does
        ASSERT_EQ(runScript(g_luaState, "cNewSpecies({ name = 'walker', controlType = 'PlayerBipedControl',"
                                        " walkSpeed = 2, runSpeed = 6 })"),
                  "");
        playerInputMappingHook = playerOneStick;
        g_stick.stick = {0.0f, 0.0f};
    }
    void TearDown() override
    {
        // Removing the player only queues its object. The flush deletes it while its species and
        // the script state still exist; both go further down.
        combatStub::removePlayer();
        GameObjectManager::instance().flushDeletes();
        // A fresh record also sets the removals counter back to 0, which a later test compares
        // with an exact number.
        combatStub::player() = combatStub::PlayerStub();
        playerInputMappingHook = nullptr;
        Species::deleteAll();
        Species::forgetTables();
        closeScriptState();
    }

    // Asks the object for its interface 6. The answer is an untyped pointer, and the cast is right
    // only because that number stands for the biped control. A null object or a refusal gives
    // null.
    static ZUvoBipedControl* bipedControlOf(ComplexObject* object)
    {
        void* control = nullptr;
        return object && object->queryInterface(6, control) ? static_cast<ZUvoBipedControl*>(control)
                                                            : nullptr;
    }
};

TEST_F(PlayerCharacter, ADeclaredSpeciesGivesAPlayerObjectWithABodyAtTheSpot)
{
    combatStub::createPlayer("walker", kSpot, kFacing);
    ComplexObject* object = combatStub::playerObject();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->getCritter(), nullptr);
    EXPECT_STREQ(object->getTypeName(), "walker");
    EXPECT_TRUE(object->isPlayerCharacter());
    GameObjectManager& manager = GameObjectManager::instance();
    EXPECT_EQ(manager.playerInSlot(0), object);
    EXPECT_EQ(manager.player.target(), object);

    const combatStub::PlayerStub& record = combatStub::player();
    EXPECT_TRUE(record.exists);
    EXPECT_EQ(record.species, "walker");
    EXPECT_EQ(record.position[0], 1.5f);
    EXPECT_EQ(record.position[1], -5.0f);
    Vec3 position;
    Quat orientation;
    // The pose is written only through the two references, so the result has to be true before
    // they are read.
    ASSERT_TRUE(combatStub::playerPose(position, orientation));
    EXPECT_EQ(position.y, -5.0f);

    // The control the species names is a biped control that walks and runs with the standard
    // animations, handed out as the object's biped control.
    ZUvoBipedControl* control = bipedControlOf(object);
    ASSERT_NE(control, nullptr);
    // The interface must hand out the very control that the critter uses; steering another
    // instance would not move the body.
    EXPECT_EQ(control, object->getCritter()->control);
    EXPECT_EQ(control->getWalkAnim(), AnimNameTable::kWalk);
    EXPECT_EQ(control->getRunAnim(), AnimNameTable::kRun);
    EXPECT_TRUE(control->isIdleAnim(control->getIdleAnim()));
}

TEST_F(PlayerCharacter, TheStickSteersThePlayersControlUntilTheLevelExitStopsIt)
{
    combatStub::createPlayer("walker", kSpot, kFacing);
    ComplexObject* object = combatStub::playerObject();
    ZUvoBipedControl* control = bipedControlOf(object);
    ASSERT_NE(control, nullptr);

    // A frame of the object's behaviours runs its pad translator: forward at full length.
    g_stick.stick = {0.0f, 1.0f};
    object->updateFrame(1.0f / 60.0f);
    EXPECT_EQ(control->speed, 1.0f) << "the whole stick runs";
    EXPECT_NEAR(control->moveDirection.y, 1.0f, 1e-5f);

    // The stick is still held forward, but no frame runs afterwards, so the 0 comes from the call
    // itself and not from the translator.
    combatStub::stopPlayerMoving();
    EXPECT_EQ(control->speed, 0.0f);
}

// The pad translator follows the control: the fighting one on a fighting control.
TEST_F(PlayerCharacter, TheTranslatorFitsThePlayersControl)
{
    // Has to come before the player is made, as the brawler's species refers to this control by
    // its type name.
    registerCombatControlType();
    ASSERT_EQ(runScript(g_luaState, "cNewSpecies({ name = 'brawler', controlType = 'CombatControl' })"), "");
    struct Case {
        const char* species;
        const fw::RTTI& record;
    };
    const Case cases[] = {
        {"walker", ZUvoBipedTranslator::classRecord()},
        {"brawler", CombatTranslator::classRecord()},
    };
    // Each turn makes a new player over the last one, without removing it first, so the translator
    // is also replaced along with the object.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.species);
        combatStub::createPlayer(c.species, kSpot, kFacing);
        ComplexObject* object = combatStub::playerObject();
        ASSERT_NE(object, nullptr);
        // The cast is unchecked and relies on 23 being the id under which the translator is
        // registered. A missing behaviour stays null through the cast and is caught by the check
        // below.
        auto* translator = static_cast<zuvo::ZUvoGameObjectBehavior*>(object->firstById(23));
        ASSERT_NE(translator, nullptr);
        // Compares the addresses of the class records, so the class has to be exactly the expected
        // one; a derived translator would not pass for its base.
        EXPECT_EQ(&translator->getClassRecord(), &c.record);
    }
}

TEST_F(PlayerCharacter, RemovingThePlayerUnmakesItAndDeletesItsObject)
{
    combatStub::createPlayer("walker", kSpot, kFacing);
    ASSERT_NE(combatStub::playerObject(), nullptr);
    combatStub::removePlayer();
    EXPECT_EQ(combatStub::playerObject(), nullptr);
    EXPECT_FALSE(combatStub::player().exists);
    EXPECT_EQ(combatStub::player().removals, 1);
    GameObjectManager& manager = GameObjectManager::instance();
    // The slot is free at once, before the object is deleted. The manager's own player reference
    // is checked only after the flush.
    EXPECT_EQ(manager.playerInSlot(0), nullptr);
    manager.flushDeletes();
    EXPECT_EQ(manager.player.target(), nullptr) << "destroyed";
    Vec3 position;
    Quat orientation;
    EXPECT_FALSE(combatStub::playerPose(position, orientation));
    combatStub::stopPlayerMoving(); // no player: nothing to stop
}

TEST_F(PlayerCharacter, AnUndeclaredSpeciesLeavesOnlyTheRecord)
{
    // No script declared this name, so no object can be made. The record is filled all the same,
    // which means that its exists flag does not promise a player object; callers have to check
    // playerObject() as well.
    combatStub::createPlayer("nobody", kSpot, kFacing);
    EXPECT_TRUE(combatStub::player().exists);
    EXPECT_EQ(combatStub::playerObject(), nullptr);
    EXPECT_EQ(GameObjectManager::instance().playerInSlot(0), nullptr);
}

// A second player replaces the first: one object holds the player's slot at a time.
TEST_F(PlayerCharacter, MakingThePlayerAgainReplacesTheFirst)
{
    combatStub::createPlayer("walker", kSpot, kFacing);
    ComplexObject* first = combatStub::playerObject();
    const f32 elsewhere[3] = {-2.0f, 3.0f, 0.0f};
    combatStub::createPlayer("walker", elsewhere, kFacing);
    ComplexObject* second = combatStub::playerObject();
    ASSERT_NE(second, nullptr);
    // The first pointer is only compared and never followed, since its object has been removed by
    // now.
    EXPECT_NE(second, first);
    EXPECT_EQ(GameObjectManager::instance().playerInSlot(0), second);
    EXPECT_EQ(combatStub::player().position[0], -2.0f);
}

} // namespace
