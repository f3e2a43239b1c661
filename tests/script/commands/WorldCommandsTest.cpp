/*
 * Runs the world script commands from Lua and checks what they change in game objects, gravity,
 * the camera fade, the HUD, quest records and sound. Most tests share a fixture with a two-cell
 * level and a fresh script state. A test enters a template by script, puts a live object in the
 * template's spawned handle, runs a command that names the template, and reads the object's
 * fields. The object manager destroys the adopted objects, and the process-wide HUD, level flow
 * and statistics are cleared both before and after each of these tests. Tables of cases feed the
 * parameterised tests, while the sound test has an audio fixture of its own.
 */
#include "script/commands/WorldCommands.h"

#include "app/GameApplication.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "audio/SoundVoices.h"
#include "body/Critter.h"
#include "combat/CombatKind.h"
#include "core/Log.h"
#include "core/Quat.h"
#include "core/Scheduler.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "platform/os/Os.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/ZUvoBeh_Timer.h"
#include "script/commands/PickupCommands.h"
#include "script/commands/ScriptCommands.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/script/ScriptFixture.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/PropSets.h"
#include "ui/hud/Hud.h"
#include "world/WorldHud.h"
#include "world/characters/EnemyCart.h"
#include "world/pickups/GOBPickupCoin.h"
#include "world/smashables/GOBSmash_Cannon.h"
#include "world/smashables/GOBSmashable.h"
#include "world/triggers/GOBTriggerPlayerRegions.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The HUD's level title, help line and puzzle counter as a new level has them.
void clearHudNotices()
{
    Hud& hud = Hud::instance();
    hud.showLevelTitle(nullptr, nullptr);
    // The timer is zeroed after the title call, so nothing that call leaves in it carries over;
    // the title command, for one, ends with 0.001 here.
    hud.titleTimer = 0.0f;
    hud.setHelpString(nullptr);
    hud.setPuzzlePickupCounter(false, false, 0, nullptr, nullptr, nullptr, nullptr);
}

// An object standing at (4, 5, 6), turned half about z, in the cell the test gives; it answers
// the kind the test gives (none by default) and can start behaviours.
class StandingObject : public GameObject {
public:
    // The place is given twice, as a location here and through the getters below. The two must
    // agree, so that a command gets the same answer whichever it asks.
    StandingObject() { setLocation(new ZUvoLocation({4.0f, 5.0f, 6.0f}, kQuat180Z, nullptr)); }
    const char* getTypeName() const override { return "standing"; }
    void getPosition(Vec3& out) const override { out = {4.0f, 5.0f, 6.0f}; }
    Quat getOrientation() const override { return kQuat180Z; }
    zym::Cell* getCell() const override { return cell; }
    // hasKind has to decide first: kind holds Actor from the start, so without the flag a plain
    // prop would answer as an actor.
    void* asKind(GameObjectKind asked) override { return hasKind && asked == kind ? this : nullptr; }

    // Half a turn about z is sin 90 = 1 in z and cos 90 = 0 in w. The coin test reads that 1 back
    // to tell that a coin took its turn from the object.
    static constexpr Quat kQuat180Z = {0.0f, 0.0f, 1.0f, 0.0f};
    // Borrowed from the fixture's cell table; null means the object stands in no cell.
    zym::Cell* cell = nullptr;
    bool hasKind = false;
    GameObjectKind kind = GameObjectKind::Actor;
};

// A level with the cells "yard" and "hall", filled by the level script functions; the commands on
// a fresh script state with a game application, and every stand-in they reach cleared.
// The coins the commands make, counted as the factory makes them.
size_t coinsMade = 0;
// Creations are counted apart from the live list, because new coins push out old ones there: after
// two throws of 20 this count reads 40 while the list holds 20.
fw::GameObjectBase* countCoin(const fw::GameObjectInitData* record)
{
    ++coinsMade;
    return GOBPickupCoin::create(record);
}

// The fixture owns the scheduler, the cells and the world, but process-wide state holds their
// addresses while a test runs. Whatever SetUp hooks up, TearDown has to unhook before these
// members die.
class WorldCommandsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // A tick lasts a thirtieth of a second, so tick(15) is half a second of script time.
        scheduler.secondsPerTick = 1.0f / 30.0f;
        scheduler.tickRate = 30.0f;
        answerScriptSchedulers(scheduler, true);
        game = std::make_unique<GameApplication>();
        scenetest::ensureScratchArea();
        // The cell table is filled before the world points at it and becomes the game instance, so
        // commands can look up "yard" and "hall" by name from the start.
        cells.init(level.definition(), 0);
        world.cellTable = &cells;
        fw::setGameInstance(&world);
        installLevelObjects();
        scriptStateRegistrars().levelScriptCommands = registerLevelScriptCommands;
        registerLevelScriptFunctions(L);
        registerPickupCommands(L);
        registerGameScriptCommands(L);
        // run returns the error text of the script, so an empty string means success. The tests
        // rely on this throughout.
        ASSERT_EQ(run(kLevelVariableScripts), "");
        prepareBehaviorPools();
        LevelFlow::instance().reset();
        LevelStats::instance() = LevelStats();
        clearHudNotices();
        // The counting creator takes the place of the real one in a registry that outlives the
        // fixture; TearDown registers the real one again.
        GameObjectFactory::registerType(GOBPickupCoin::kTypeId, countCoin);
        coinsMade = 0;
        fighters.declare(L);
    }
    void TearDown() override
    {
        // What could still call into objects goes first: timers, scheduled work and script tasks.
        // Then the objects are destroyed, and only after that are the bodies they released purged,
        // while the world is still the game instance.
        destroyAllTimers();
        scheduler.clear();
        cancelAllScriptTasks();
        LevelObjects::instance().destroyAll();
        GameObjectManager::instance().destroyAll();
        world.purgeDeadObjects(); // the bodies the objects released
        destroyBehaviorInstances();
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
        setLevelScriptData(nullptr);
        clearHudNotices();
        GameObjectFactory::registerType(GOBPickupCoin::kTypeId, GOBPickupCoin::create);
        LevelFlow::instance().reset();
        LevelStats::instance() = LevelStats();
        // The world is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        fw::setGameInstance(nullptr);
        game.reset();
        scriptStateRegistrars() = ScriptStateRegistrars{};
        scriptHost() = ScriptHost{};
        fighters.forget();
        ScriptFixture::TearDown();
    }

    // A template entered through the level script whose live object is a walker standing there.
    Combat& liveCharacter(const char* name, const Vec3& at)
    {
        // Entering a template by script does not give it the test's object; the spawned handle is
        // set by hand below. The name is pasted between single quotes, so it must not contain one.
        const std::string entry =
            std::string("cnd_GObjTempl_Update({goName = '") + name + "', t = 'walker'})";
        // EXPECT and not ASSERT, because ASSERT returns without a value and compiles only in a
        // function returning void.
        EXPECT_EQ(run(entry.c_str()), "");
        Combat* character = commandfighters::CommandFighters::character("walker", at);
        g_gameObjTemplMgr.findGameObjTempl(name)->spawned.set(character->gameObject());
        return *character;
    }

    commandfighters::CommandFighters fighters;

    // Steps one tick at a time instead of jumping ahead, so work due at different ticks runs in
    // its own tick and in order.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    // A template entered through the level script whose live object is a cannon of no property
    // set, never read (its timers are the test's).
    GOBSmash_Cannon& liveCannon(const char* name)
    {
        const std::string entry =
            std::string("cnd_GObjTempl_Update({goName = '") + name + "', t = 'smash_cannon'})";
        EXPECT_EQ(run(entry.c_str()), "");
        // The record carries the type alone. With no properties read, fireTimer is whatever the
        // test writes and no tuning from a set gets in the way.
        fw::GameObjectInitData record;
        record.typeId = GOBSmash_Cannon::kTypeId;
        auto* cannon = static_cast<GOBSmash_Cannon*>(GOBSmash_Cannon::create(&record));
        GameObjectManager::instance().adopt(cannon);
        g_gameObjTemplMgr.findGameObjTempl(name)->spawned.set(cannon);
        return *cannon;
    }

    // A template entered through the level script, with a live object of the test's.
    StandingObject& liveObject(const char* name)
    {
        const std::string entry = std::string("cnd_GObjTempl_Update({goName = '") + name + "', t = 'prop'})";
        EXPECT_EQ(run(entry.c_str()), "");
        auto* object = new StandingObject;
        GameObjectManager::instance().adopt(object); // the manager destroys it
        g_gameObjTemplMgr.findGameObjTempl(name)->spawned.set(object);
        return *object;
    }

    // The script callbacks leave their names in the Lua table "ran", so the joined text shows
    // which ran, how often and in what order. Empty text means that none did.
    std::string ran() { return scriptValue(L, "table.concat(ran, ' ')"); }

    Scheduler scheduler;
    std::unique_ptr<GameApplication> game;
    // Owned here and lent to the shoe object as a raw pointer. It outlives the borrower, since
    // TearDown destroys the objects before any member goes.
    std::unique_ptr<ZUvoGameObjectGenProps> shoeProps =
        makePropSet("shoe_props", "", {{"puzzleItemType", "item_shoe"}});
    // Members are destroyed in reverse order, so the world goes before the cells it points at, and
    // the cells before the level whose definition filled them. Keep this order.
    scenetest::LevelBlock level{{scenetest::namedCell("yard"), scenetest::namedCell("hall")}, {}};
    zym::World cells;
    fw::World world;
};

// --- Object tuning ------------------------------------------------------------------------------

// A cart's tuning as the command leaves it.
struct CartTuning {
    f32 distAheadOfPlayer;
    f32 maxThrowDst;
    f32 throwPeriod;
    f32 accelScaler;
    bool forceThrow;
    bool forceTaunt;
};

// Each case lists the whole tuning and not just the changed field, so a command that also touches
// a field it was not given fails.
struct CartCase {
    const char* what;
    const char* arguments;
    CartTuning expected; // from {5, 6, 7, 8, throw false, taunt true}
};

// For the numbers -1 means "leave as it is", while 0 is a value like any other: throwPeriod = 0
// turns 7 into 0, but throwPeriod = -1 keeps 7. The flags can be raised and not lowered:
// forceTaunt starts true and is still true after forceTaunt = false.
const CartCase kCartCases[] = {
    {"defaults change nothing", "", {5, 6, 7, 8, false, true}},
    {"zero replaces", "throwPeriod = 0", {5, 6, 0, 8, false, true}},
    {"minus one leaves", "throwPeriod = -1, accelScaler = 2.5", {5, 6, 7, 2.5f, false, true}},
    {"every number",
     "distAheadOfPlayer = 1, maxThrowDst = 2, throwPeriod = 3, accelScaler = 4",
     {1, 2, 3, 4, false, true}},
    {"true requests", "forceThrow = true", {5, 6, 7, 8, true, true}},
    {"false leaves a request", "forceThrow = false, forceTaunt = false", {5, 6, 7, 8, false, true}},
};

class EnemyCartCommand : public WorldCommandsTest, public testing::WithParamInterface<CartCase> {};

TEST_P(EnemyCartCommand, SetsWhatIsGiven)
{
    // A cart of no property set and no body, the template's live object.
    ASSERT_EQ(run("cnd_GObjTempl_Update({goName = 'Cart01', t = 'enemy_cart'})"), "");
    fw::GameObjectInitData record;
    record.typeId = EnemyCart::kTypeId;
    EnemyCart* cart = EnemyCart::of(EnemyCart::create(&record));
    ASSERT_NE(cart, nullptr);
    GameObjectManager::instance().adopt(cart);
    g_gameObjTemplMgr.findGameObjTempl("Cart01")->spawned.set(cart);
    // The four numbers differ from each other and from the values in the cases, so one written to
    // the wrong field shows up.
    cart->distAheadOfPlayer = 5;
    cart->maxThrowDst = 6;
    cart->throwPeriod = 7;
    cart->accelScaler = 8;
    cart->forceThrow = false;
    cart->forceTaunt = true;

    // The template was entered as "Cart01" and is named "cart01" here, so the lookup has to ignore
    // case. Empty arguments leave a trailing comma in the table, which Lua allows.
    const std::string call =
        std::string("cObject_SetProp_Enemy_Cart({object = 'cart01', ") + GetParam().arguments + "})";
    ASSERT_EQ(run(call.c_str()), "");
    const CartTuning& expected = GetParam().expected;
    EXPECT_EQ(cart->distAheadOfPlayer, expected.distAheadOfPlayer);
    EXPECT_EQ(cart->maxThrowDst, expected.maxThrowDst);
    EXPECT_EQ(cart->throwPeriod, expected.throwPeriod);
    EXPECT_EQ(cart->accelScaler, expected.accelScaler);
    EXPECT_EQ(cart->forceThrow, expected.forceThrow);
    EXPECT_EQ(cart->forceTaunt, expected.forceTaunt);
}

INSTANTIATE_TEST_SUITE_P(Arguments, EnemyCartCommand, testing::ValuesIn(kCartCases), caseName<CartCase>);

struct CannonCase {
    const char* what;
    f32 clockBefore;
    const char* arguments;
    f32 clockAfter;
};

const CannonCase kCannonCases[] = {
    {"auto fire on leaves a running clock", 0.5f, "", 0.5f},
    {"auto fire on restarts a stopped one", -1000000.0f, "", GOBSmash_Cannon::kAutoFireRestart},
    {"auto fire on keeps a timer at zero", 0.0f, "", 0.0f},
    {"force fire", 0.5f, "forceFire = true", GOBSmash_Cannon::kFireNow},
    {"force fire with auto fire off does not fire", 0.5f, "forceFire = true, enableAutoFire = false",
     GOBSmash_Cannon::kAutoFireOff},
    {"auto fire off", 3.0f, "enableAutoFire = false", GOBSmash_Cannon::kAutoFireOff},
};

class EnemyCannonCommand : public WorldCommandsTest, public testing::WithParamInterface<CannonCase> {};

TEST_P(EnemyCannonCommand, SetsTheFireTimer)
{
    GOBSmash_Cannon& cannon = liveCannon("cannon");
    // Written straight into the object, so the starting clock does not depend on ticks or on how
    // the cannon was made.
    cannon.fireTimer = GetParam().clockBefore;
    const std::string call =
        std::string("cObject_SetProp_Enemy_Cannon({object = 'cannon', ") + GetParam().arguments + "})";
    ASSERT_EQ(run(call.c_str()), "");
    EXPECT_EQ(cannon.fireTimer, GetParam().clockAfter);
}

INSTANTIATE_TEST_SUITE_P(Arguments, EnemyCannonCommand, testing::ValuesIn(kCannonCases),
                         caseName<CannonCase>);

// A name without a live object, an empty name and an object of another kind are passed over
// without a script error. The cannon's clock staying at 0.5 shows that none of these calls falls
// back on some other cannon.
TEST_F(WorldCommandsTest, TuningNeedsALiveObjectOfTheKind)
{
    Combat& prince = liveCharacter("prince", {0.0f, 0.0f, 0.0f});
    GOBSmash_Cannon& cannon = liveCannon("cannon");
    cannon.fireTimer = 0.5f;
    run("cnd_GObjTempl_Update({goName = 'unspawned'})");
    ASSERT_EQ(run("cObject_SetProp_Enemy_Cannon({object = 'prince', forceFire = true}) "
                  "cObject_SetProp_Enemy_Cannon({object = 'unspawned', forceFire = true}) "
                  "cObject_SetProp_Enemy_Cannon({object = '', forceFire = true}) "
                  "cObject_SetProp_Enemy_Cart({object = 'prince', forceThrow = true})"),
              "");
    EXPECT_EQ(cannon.fireTimer, 0.5f);

    liveObject("statue");
    ASSERT_EQ(run("cObject_SetProp_Enemy_PrinceAldric({object = 'statue'})"), "") << "no fighter: nothing";
    ASSERT_EQ(run("cObject_SetProp_Enemy_PrinceAldric({object = 'prince'})"), "");
    // Here the flag is written on each call, unlike the cart's requests: leaving vulnerable out
    // gives 1, and vulnerable = true brings it back to 0. The qualified name picks the member of
    // the CombatTarget base.
    EXPECT_EQ(prince.CombatTarget::flag, 1) << "the default makes it invulnerable";
    ASSERT_EQ(run("cObject_SetProp_Enemy_PrinceAldric({object = 'prince', vulnerable = true})"), "");
    EXPECT_EQ(prince.CombatTarget::flag, 0);
    EXPECT_NE(run("cObject_SetProp_Enemy_PrinceAldric()"), "") << "no table: the indexing error";
}

// --- Cells and regions --------------------------------------------------------------------------

TEST_F(WorldCommandsTest, SetCellMovesThePlayerWhenNoTargetIsNamed)
{
    Combat* player = commandfighters::CommandFighters::player("walker", {1.0f, 2.0f, 3.0f});
    ZUvoCritter* body = player ? player->getCritter() : nullptr;
    ASSERT_NE(body, nullptr);
    zym::Cell* hall = cells.findCellByName("hall");
    ASSERT_NE(hall, nullptr);

    // The two calls that must do nothing come first. Once the body is in the hall, a wrong move
    // there could not be told from the right one.
    ASSERT_EQ(
        run("cObject_Set_Cell({cell = 'nowhere'}) cObject_Set_Cell({target = 'nobody', cell = 'hall'})"), "");
    EXPECT_NE(body->currentCell, hall) << "a missing cell or target moves nothing";
    ASSERT_EQ(run("cObject_Set_Cell({cell = 'hall'})"), "");
    EXPECT_EQ(body->currentCell, hall);
    // Only the cell changes; the body keeps its coordinates, even though they were chosen without
    // regard to the hall.
    EXPECT_EQ(body->position.x, 1.0f);
    EXPECT_EQ(body->position.z, 3.0f);
}

TEST_F(WorldCommandsTest, RegionTeleportTakesTheMarkersPlaceAndTurn)
{
    // The template "retry" spawned a retry region (no placement: it senses nothing).
    fw::GameObjectInitData record;
    record.typeId = GOBTriggerPlayerRetry::kTypeId;
    auto* made = static_cast<GOBTriggerPlayerRetry*>(GOBTriggerPlayerRetry::create(&record));
    GameObjectManager::instance().adopt(made);
    ASSERT_EQ(run("cnd_GObjTempl_Update({goName = 'retry', t = 'prop'})"), "");
    g_gameObjTemplMgr.findGameObjTempl("retry")->spawned.set(made);
    const GOBTriggerPlayerRetry& region = *made;
    liveObject("other");
    // Marker 4 at (1, 2, 3), turned a quarter about z: its x axis is the world's y.
    ASSERT_EQ(run("cnd_Marker_Update({mkID = 4, mkPos = {1, 2, 3}, mkBasX = {0, 1, 0}, mkBasY = {-1, 0, 0}, "
                  "mkBasZ = {0, 0, 1}})"),
              "");
    // The number after the dot picks the marker. "spot.5" names one never entered, "spot" has no
    // number, and "other" is not a retry region. All three must leave the flag false, which is why
    // they run before the valid call.
    ASSERT_EQ(run("cRegion_Teleport_NewLoc({region = 'retry', location = 'spot.5'}) "
                  "cRegion_Teleport_NewLoc({region = 'retry', location = 'spot'}) "
                  "cRegion_Teleport_NewLoc({region = 'other', location = 'spot.4'})"),
              "");
    EXPECT_FALSE(region.hasRetryLocation);
    ASSERT_EQ(run("cRegion_Teleport_NewLoc({region = 'retry', location = 'spot.4'})"), "");
    EXPECT_TRUE(region.hasRetryLocation);
    EXPECT_EQ(region.retryPosition.y, 2.0f);
    // A quarter turn about z has sin 45 in z and cos 45 in w, both about 0.7071. A quaternion and
    // its negative are the same turn, so the signs are dropped before comparing.
    EXPECT_NEAR(std::fabs(region.retryRotation.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(region.retryRotation.w), std::sqrt(0.5f), 1e-5f);
}

// --- Gravity ------------------------------------------------------------------------------------

TEST_F(WorldCommandsTest, PendulumGravityKeepsTheFirstSwingUntilStopped)
{
    // The second call comes while a swing is active and is ignored as a whole: the period stays 2
    // and the angle 90 degrees, stored as 1.5708 radians. An axis rotation of 90 degrees turns the
    // axis from x to y, hence (0, 1).
    ASSERT_EQ(run("cEnable_Pendulum_Gravity({swingTime = 2, swingAngle = 90, swingAxisRotation = 90}) "
                  "cEnable_Pendulum_Gravity({swingTime = 5, swingAngle = 10})"),
              "");
    EXPECT_TRUE(game->pendulumActive);
    EXPECT_EQ(game->pendulumPeriod, 2.0f);
    EXPECT_NEAR(game->pendulumAmplitude, 1.5707963f, 1e-6f);
    EXPECT_NEAR(game->pendulumAxis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(game->pendulumAxis.y, 1.0f, 1e-6f);

    // Stands for a swing under way. Disabling with finishCurrentSwing clears the active flag and
    // leaves the time alone, while a plain disable also sets the time to 0.
    game->pendulumTime = 0.7f;
    ASSERT_EQ(run("cDisable_Pendulum_Gravity({finishCurrentSwing = true})"), "");
    EXPECT_FALSE(game->pendulumActive);
    EXPECT_EQ(game->pendulumTime, 0.7f) << "the swing ends by itself";
    // The enable is accepted although the time still reads 0.7, so it is the active flag that
    // blocks a new swing and not an unfinished one.
    ASSERT_EQ(run("cEnable_Pendulum_Gravity({}) cDisable_Pendulum_Gravity({})"), "");
    EXPECT_EQ(game->pendulumTime, 0.0f);
    EXPECT_EQ(game->pendulumPeriod, 1.0f) << "enabled again with the defaults";
}

// --- Clearing the level -------------------------------------------------------------------------

TEST_F(WorldCommandsTest, KillTimersDuringACameraFadeRunsNeitherCallback)
{
    LevelFlow& flow = LevelFlow::instance();
    ASSERT_EQ(run("LuaCommand_TimerAssign({value = 1, scriptToCall = 'onTimer'}) "
                  "cCamera_Fade({time_FadeOut = 0.5, time_FadeIn = 0.5, onFadedOut = 'onOut', "
                  "onFadedBackIn = 'onIn'})"),
              "");
    // A quarter second into a fade-out of half a second: the fade is running and onFadedOut is
    // still to come when the timers are killed.
    flow.update(0.25f);
    ASSERT_EQ(timerList().size(), 1u);
    ASSERT_EQ(run("cKillTimers()"), "");
    EXPECT_TRUE(timerList().empty());
    // Eight rounds give the flow 2 seconds, past the 1 second of both fades, and the scheduler 120
    // ticks, or 4 seconds. A callback that survived would have run by then.
    for (int i = 0; i < 8; ++i) {
        flow.update(0.25f);
        tick(15);
    }
    EXPECT_EQ(ran(), "");
}

TEST_F(WorldCommandsTest, KillScriptsStopsDialogueAndCallbacksOfActorsAndCombatOnly)
{
    StandingObject& actor = liveObject("actor");
    // The actor keeps the default kind and the fighter gets another. The prop leaves hasKind
    // false, so it answers to no kind and must come through untouched.
    actor.hasKind = true;
    StandingObject& fighter = liveObject("fighter");
    fighter.hasKind = true;
    fighter.kind = GameObjectKind::Combat;
    StandingObject& prop = liveObject("prop");
    PlayDialogMessage dialog;
    setMessageText(dialog.soundRes, "dialog/line01");
    setMessageText(dialog.onDone, "onSpoken");
    PlayAnimMessage anim;
    setMessageText(anim.animName, "wave");
    for (StandingObject* object : {&actor, &fighter, &prop}) {
        // Both messages go to all three objects, and the counts are checked before the command
        // runs; without that, finding zero of ids 16 and 55 afterwards would prove nothing.
        object->handleMessage(dialog);
        object->handleMessage(anim);
        ASSERT_EQ(object->countById(16), 1);
        ASSERT_EQ(object->countById(55), 1);
    }
    ASSERT_EQ(run("cKillScripts({})"), "");
    for (StandingObject* object : {&actor, &fighter}) {
        EXPECT_EQ(object->countById(16), 0) << object->getTypeName();
        EXPECT_EQ(object->countById(55), 0);
        EXPECT_EQ(object->countById(17), 1) << "other behaviours go on";
    }
    EXPECT_EQ(prop.countById(16), 1) << "neither an actor nor a combat character";
    EXPECT_EQ(prop.countById(55), 1);
}

// A camera at the origin standing in the cell the test gives.
class StillCamera : public CameraObject {
public:
    zym::Cell* currentCell() const override { return cell; }
    zym::Cell* cell = nullptr;
};

TEST_F(WorldCommandsTest, KillObjectsFarAwayKillsUnseenObjectsOfTheTypeBeyondTheDistance)
{
    // The player's body is in the camera's cell: seen while no view plane leaves it out.
    Combat* player = commandfighters::CommandFighters::player("walker", {30.0f, 0.0f, 0.0f});
    ASSERT_NE(player, nullptr);
    // No target is named, so this moves the player, and with it the body that "far_seen" will use,
    // into the camera's cell.
    ASSERT_EQ(run("cObject_Set_Cell({cell = 'yard'})"), "");
    // A set named "troll_big" with "troll" as its parent. Through it "far_child" falls under
    // objType 'troll' although its own type reads differently.
    const auto bigTroll = makePropSet("troll_big", "troll", {}, true);

    StillCamera camera;
    camera.cell = cells.findCellByName("yard");
    CameraStack stack;
    stack.push(&camera);
    world.cameraStack = &stack;
    // A zeroed set has no planes, so nothing in the camera's cell is left out of view.
    gfx::PlaneSet everything{};
    gfx::setWorldPlanes(everything);

    // Distance is taken from the template's goPos and not from the live object. Each
    // StandingObject reports (4, 5, 6), about 8.8 from the camera and so beyond 5, yet "near" with
    // goPos (3, 0, 0) survives the first command. Type names match without regard to case, and an
    // empty type matches nothing.
    const struct {
        const char* name;
        const char* type;
        const char* position;
        bool killed;
    } rows[] = {
        {"at_camera", "troll", "{0, 0, 0}", false},   {"near", "troll", "{3, 0, 0}", false},
        {"far", "TROLL", "{30, 0, 0}", true},         {"far_child", "troll_big", "{0, 40, 0}", true},
        {"far_other", "knight", "{30, 0, 0}", false}, {"far_kept", "troll", "{0, 0, 30}", false},
        {"far_untyped", "", "{30, 0, 0}", false},     {"far_seen", "troll", "{30, 0, 0}", false},
        {"far_prop", "troll", "{30, 0, 0}", true},
    };
    for (const auto& row : rows) {
        const std::string entry = std::string("cnd_GObjTempl_Update({goName = '") + row.name + "', t = '" +
                                  row.type + "', goPos = " + row.position + "})";
        ASSERT_EQ(run(entry.c_str()), "");
        if (std::strcmp(row.name, "far_seen") == 0) {
            // The player's object already has an owner, so it is only linked to the template and
            // the loop moves on before anything is adopted.
            g_gameObjTemplMgr.findGameObjTempl(row.name)->spawned.set(player->gameObject());
            continue;
        }
        // The two breakable props: "far_kept" ignores the cull, "far_prop" does not.
        if (std::strncmp(row.name, "far_", 4) == 0 &&
            (std::strcmp(row.name + 4, "kept") == 0 || std::strcmp(row.name + 4, "prop") == 0)) {
            const fw::GameObjectInitData unplaced;
            GOBSmashable* prop = GOBSmashable::of(GOBSmashable::create(&unplaced));
            GameObjectManager::instance().adopt(prop);
            prop->readProperties({4.0f, 5.0f, 6.0f}, kQuatIdentity, {1.0f, 1.0f, 1.0f}, nullptr);
            // Set after readProperties, so that nothing the read does can overwrite it.
            prop->ignoreKillCullCmd = std::strcmp(row.name, "far_kept") == 0;
            g_gameObjTemplMgr.findGameObjTempl(row.name)->spawned.set(prop);
            continue;
        }
        auto* object = new StandingObject;
        GameObjectManager::instance().adopt(object);
        g_gameObjTemplMgr.findGameObjTempl(row.name)->spawned.set(object);
    }

    // The second call names no type and must kill nothing. With a distance of 0, "near",
    // "far_other" and "far_untyped" would all be far enough, so their survival shows that a
    // missing type does not mean every type.
    ASSERT_EQ(run("cKillObjects_FarAway({objType = 'troll', minDistance = 5}) "
                  "cKillObjects_FarAway({minDistance = 0})"),
              "");
    for (const auto& row : rows)
        EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl(row.name)->getSpawned_GameObject() == nullptr,
                  row.killed)
            << row.name;

    // A view plane that leaves the body out: the body is no longer seen.
    gfx::PlaneSet facingAway{};
    // The one plane keeps points where -x - 100 is not negative. For the body at x = 30 that gives
    // -130, so it is out of view although it still shares the camera's cell.
    facingAway.count = 1;
    facingAway.planes[0][0] = -1.0f; // inside: x <= -100
    facingAway.planes[0][3] = -100.0f;
    gfx::setWorldPlanes(facingAway);
    // With minDistance left out it counts as 0 and the distance must be greater: "near" at 3 goes,
    // "at_camera" at 0 stays.
    ASSERT_EQ(run("cKillObjects_FarAway({objType = 'troll'})"), "");
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("far_seen")->getSpawned_GameObject(), nullptr);
    EXPECT_NE(g_gameObjTemplMgr.findGameObjTempl("at_camera")->getSpawned_GameObject(), nullptr)
        << "minDistance 0 spares an object exactly at the camera";
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("near")->getSpawned_GameObject(), nullptr);

    gfx::setWorldPlanes(everything);
    // The stack and the camera are locals of this test, so the world must let go of them here. The
    // view planes and the named sets are shared too, and TearDown does not put them back.
    world.cameraStack = nullptr;
    ZUvoGameObjectGenProps::clearNamedSets();
}

// The loopback sound system with the game commands on a script state of their own.
class SoundStopAllTest : public LoopbackAudioTest {
protected:
    void SetUp() override
    {
        LoopbackAudioTest::SetUp();
        createScriptState();
        registerGameScriptCommands(g_luaState);
    }
    void TearDown() override
    {
        // Undone in reverse: the script state closes while the sound system its commands use is
        // still up.
        closeScriptState();
        LoopbackAudioTest::TearDown();
    }
};

TEST_F(SoundStopAllTest, StopsEveryVoiceAndKeepsThemForTheirOwners)
{
    SoundVoice* looping = SoundVoices::start(nullptr, tone(2.0f), kVoiceFlagLooping);
    SoundVoice* plain = SoundVoices::start(nullptr, tone(2.0f), 0);
    ASSERT_TRUE(looping && plain);
    looping->playNow();
    plain->playNow();
    // Proves that the voices can be heard first; otherwise the silence measured after the command
    // would mean nothing.
    EXPECT_GT(ticks(6).total(), 0.2);
    ASSERT_EQ(runScript(g_luaState, "cSound_Stop_All()"), "");
    EXPECT_FALSE(looping->isPlaying());
    EXPECT_FALSE(plain->isPlaying());
    // These ticks run without being measured, so sound already on its way out does not count
    // against the limit.
    ticks(2);
    EXPECT_LT(ticks(4).total(), 1e-4);
    looping->release(); // not released by the command: their owners still hold them
    plain->release();
}

// --- Coins --------------------------------------------------------------------------------------

struct CoinCase {
    const char* what;
    const char* arguments;
    size_t coins;
    Vec3 start;    // before the lift
    bool hallCell; // else no cell
    u32 value;
};

// The object "chest" stands at (4, 5, 6) in "yard"; marker 7 at (1, 2, 3) names "hall".
const CoinCase kCoinCases[] = {
    {"truncated count", "object = 'chest', numCoins = 2.9", 2, {4, 5, 6}, false, kCoinValue},
    {"object as a number is ignored", "object = 5, numCoins = 1", 1, {0, 0, 0}, false, kCoinValue},
    {"marker overrides the object",
     "object = 'chest', marker = 'm.7', numCoins = 1, superCoins = true",
     1,
     {1, 2, 3},
     true,
     kSuperCoinValue},
    {"no count", "object = 'chest'", 0, {0, 0, 0}, false, kCoinValue},
};

// The cases fix how the start is chosen: a marker beats the object for both place and cell, and
// with neither usable the coins start at the origin in no cell. The count is cut to a whole
// number, 2.9 giving 2, and a missing count gives none.
class SpawnCoinsCommand : public WorldCommandsTest, public testing::WithParamInterface<CoinCase> {};

TEST_P(SpawnCoinsCommand, ThrowsCoinsUpFromTheStart)
{
    StandingObject& chest = liveObject("chest");
    chest.cell = cells.findCellByName("yard");
    ASSERT_EQ(run("cnd_Marker_Update({mkID = 7, mkPos = {1, 2, 3}, mkProps = {cell = 'hall'}})"), "");
    // The test draws the numbers itself, then seeds again with the same value so that the command
    // gets the same sequence. The command must draw exactly three per coin, in the order x, y, z,
    // or later coins no longer match. Each draw is scaled to 0..2, so x and y speeds run from -1
    // to 1 and z from 2 to 4.
    os::crtSrand(11);
    std::vector<f32> draws;
    for (size_t i = 0; i < 3 * GetParam().coins; ++i)
        draws.push_back(f32(os::crtRand()) * (2.0f / 32767.0f));
    os::crtSrand(11);
    const std::string call = std::string("cSpawn_Coins({") + GetParam().arguments + "})";
    ASSERT_EQ(run(call.c_str()), "");

    const auto& spawned = GOBPickupCoin::liveCoins();
    ASSERT_EQ(spawned.size(), GetParam().coins);
    // Only the chest has x = 4, so the start alone tells where the coins came from. Coins from the
    // chest share its cell and half turn; those from the marker or the origin have 0 in the turn's
    // z.
    const bool fromObject = GetParam().start.x == 4.0f;
    for (size_t i = 0; i < spawned.size(); ++i) {
        const GOBPickupCoin& coin = *spawned[i];
        EXPECT_EQ(coin.mover.position.x, GetParam().start.x);
        EXPECT_EQ(coin.mover.position.z, GetParam().start.z + 0.5f);
        EXPECT_EQ(coin.mover.velocity.x, draws[3 * i] - 1.0f);
        EXPECT_EQ(coin.mover.velocity.y, draws[3 * i + 1] - 1.0f);
        EXPECT_EQ(coin.mover.velocity.z, draws[3 * i + 2] + 2.0f);
        EXPECT_EQ(coin.cell, GetParam().hallCell ? cells.findCellByName("hall")
                             : fromObject        ? chest.cell
                                                 : nullptr);
        EXPECT_EQ(coin.mover.orientation.z, fromObject ? 1.0f : 0.0f);
        EXPECT_EQ(coin.value, GetParam().value);
        EXPECT_STREQ(coin.effect.effectName,
                     GetParam().value == kSuperCoinValue ? kSuperCoinEffect : kCoinEffect);
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, SpawnCoinsCommand, testing::ValuesIn(kCoinCases), caseName<CoinCase>);

// Counts no level could mean: as many coins as can exist at once at most, none for a count below 1
// or not a number, and one line in the log for the first count above the cap, none after it.
struct HugeCountCase {
    const char* what;
    const char* numCoins; // a script expression
    size_t coins;
    bool warns;
};

// The fraction goes before the cap is applied: 20.5 counts as 20 and gives no warning, 21 does.
// The large rows lie around the edge of a signed 32-bit integer, past which C++ defines no result
// for the conversion; 2^31 - 1 fits as a double but rounds up to 2^31 as a 32-bit float.
const HugeCountCase kHugeCountCases[] = {
    {"1e38", "1e38", kLiveCoinCapacity, true},
    {"2 to the 31", "2^31", kLiveCoinCapacity, true},
    {"2 to the 31 less 1", "2^31 - 1", kLiveCoinCapacity, true},
    {"infinity", "math.huge", kLiveCoinCapacity, true},
    {"one above the cap", "21", kLiveCoinCapacity, true},
    {"a fraction above the cap", "20.5", kLiveCoinCapacity, false},
    {"the cap", "20", kLiveCoinCapacity, false},
    {"minus one", "-1", 0, false},
    {"minus 1e38", "-1e38", 0, false},
    {"minus infinity", "-math.huge", 0, false},
    {"not a number", "0/0", 0, false},
};

// Lets a log hook without captures reach the string of the running test; null outside of it.
std::string* coinLog = nullptr;

class HugeCoinCount : public WorldCommandsTest, public testing::WithParamInterface<HugeCountCase> {};

TEST_P(HugeCoinCount, IsCappedAtTheLiveCoinsAndWarnedOnce)
{
    liveObject("chest");
    std::string logged;
    coinLog = &logged;
    setLogHook([](const char* text) { *coinLog += text; });
    const std::string call =
        std::string("cSpawn_Coins({object = 'chest', numCoins = ") + GetParam().numCoins + "})";
    const std::string first = run(call.c_str());
    // Read between the two runs, so the first throw can be checked on its own.
    const size_t firstCoins = coinsMade;
    const std::string again = run(call.c_str());
    // The hook goes before the first ASSERT, which may leave the function early and would leave
    // the hook writing to a string that no longer exists.
    setLogHook(nullptr);
    coinLog = nullptr;

    ASSERT_EQ(first, "");
    ASSERT_EQ(again, "");
    EXPECT_EQ(firstCoins, GetParam().coins);
    EXPECT_EQ(coinsMade, 2 * GetParam().coins);
    EXPECT_EQ(GOBPickupCoin::liveCoins().size(), GetParam().coins)
        << "the second throw's coins evict the first's";
    const std::string warning = "cSpawn_Coins: numCoins = ";
    const size_t at = logged.find(warning);
    if (!GetParam().warns) {
        EXPECT_EQ(at, std::string::npos) << logged;
        return;
    }
    ASSERT_NE(at, std::string::npos) << logged;
    EXPECT_NE(logged.find("more than the 20 that can exist; taken as 20", at), std::string::npos) << logged;
    // Looks on from just past the first hit, so a second warning from the repeated call would be
    // found. Several rows each expect a warning, so "once" must start anew with each set-up.
    EXPECT_EQ(logged.find(warning, at + 1), std::string::npos) << "told once: " << logged;
}

INSTANTIATE_TEST_SUITE_P(Counts, HugeCoinCount, testing::ValuesIn(kHugeCountCases), caseName<HugeCountCase>);

// --- HUD and quests -----------------------------------------------------------------------------

TEST_F(WorldCommandsTest, HudKeysAreCutToTheirCapacity)
{
    // Titles keep 15 characters and help keys 23: "TITLE_FOREST_LONG_NAME" ends after "LO" and the
    // help key after "OVE", while the 9 of "LOC_GLADE" fit whole.
    ASSERT_EQ(run("cHUD_Display_LevelTitle({locTitle = 'TITLE_FOREST_LONG_NAME', locLocation = 'LOC_GLADE'}) "
                  "cHUD_Display_HelpString({locKey = 'HELP_JUMP_AND_GLIDE_OVER_THE_GAP'})"),
              "");
    const Hud& hud = Hud::instance();
    EXPECT_STREQ(hud.titleKey.c_str(), "TITLE_FOREST_LO");
    EXPECT_STREQ(hud.locationKey.c_str(), "LOC_GLADE");
    EXPECT_EQ(hud.titleTimer, 0.001f);
    EXPECT_STREQ(hud.helpKey.c_str(), "HELP_JUMP_AND_GLIDE_OVE");
    // An empty table is how a script takes the help line away.
    ASSERT_EQ(run("cHUD_Display_HelpString({})"), "");
    EXPECT_STREQ(hud.helpKey.c_str(), "");
}

TEST_F(WorldCommandsTest, PuzzleCounterRunsOnReachedTargetOnlyOnTheTargetCount)
{
    liveObject("shoe").props = shoeProps.get(); // not the object's own
    Hud& hud = Hud::instance();
    // A leftover count, there to show that starting a counter sets it back to 0.
    hud.pickupCount = 5;
    ASSERT_EQ(run("cGame_Puzzle_Pickups({active = true, targetCount = 3.7, type = 'item_shoe', "
                  "variable = 'shoes', onChange = 'onShoe', onReachedTarget = 'onAllShoes'})"),
              "");
    EXPECT_EQ(hud.pickupCount, 0u);
    EXPECT_EQ(hud.pickupTarget, 3u);
    EXPECT_EQ(hud.pickupIcon, worldHud::kPuzzleIconShoe);
    // Four pickups against a target of 3 (3.7 cut down). onAllShoes runs after the third onShoe
    // and not again on the fourth, though the fourth still counts and runs onShoe. The callbacks
    // are read only after a few ticks.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(run("cPickup_PuzzleItem('shoe')"), "");
    tick(5);
    EXPECT_EQ(ran(), "onShoe onShoe onShoe onAllShoes onShoe");
    EXPECT_EQ(scriptValue(L, "vars.shoes"), "4");
}

TEST_F(WorldCommandsTest, PuzzleIconComesFromTheTypeOnlyWhenActiveAndTheTargetIsNeverNegative)
{
    const struct {
        const char* arguments;
        s32 icon;
    } cases[] = {
        {"active = true, type = 'item_key'", worldHud::kPuzzleIconKey},
        {"active = true, type = 'ITEM_HORSESHOE'", worldHud::kPuzzleIconHorseshoe},
        {"active = true, type = 'item_coin'", worldHud::kPuzzleIconCoin},
        {"active = false, type = 'item_shoe'", kHudNoPickupIcon},
        {"active = true, type = 'item_gem'", kHudNoPickupIcon},
        {"active = true, targetCount = -2, type = 'item_key'", worldHud::kPuzzleIconKey},
    };
    // All rows share one HUD that is not cleared in between, so an inactive counter or an unknown
    // type must take away the icon the earlier rows left.
    for (const auto& row : cases) {
        const std::string call = std::string("cGame_Puzzle_Pickups({") + row.arguments + "})";
        ASSERT_EQ(run(call.c_str()), "");
        EXPECT_EQ(Hud::instance().pickupIcon, row.icon) << row.arguments;
        // The target is compared as unsigned: a -2 stored as it came would read 4294967294, far
        // above the limit of 1.
        EXPECT_LE(Hud::instance().pickupTarget, 1u) << "a negative target is none: " << row.arguments;
    }
}

TEST_F(WorldCommandsTest, QuestSetDoneCompletesOnlyAQuestRecord)
{
    LevelStats& stats = LevelStats::instance();
    stats.entries[2].id = ACHIEVEMENT_CUSTOM;
    stats.entries[3].id = ACHIEVEMENT_EXPLORER;
    stats.entries[4].id = ACHIEVEMENT_CUSTOM;
    // None of these may complete anything: entry 3 is not a custom record, entry 5 was given no
    // custom id, -1 is out of range, and the last call has no index at all. The loop below covers
    // the whole table, so a hit on a neighbour would show.
    ASSERT_EQ(run("cGame_Quest_SetDone({questIndex = 3}) cGame_Quest_SetDone({questIndex = 5}) "
                  "cGame_Quest_SetDone({questIndex = -1}) cGame_Quest_SetDone({})"),
              "");
    for (const AchievementEntry& entry : stats.entries)
        EXPECT_EQ(entry.achieved, 0);
    // The index is cut and not rounded, so 2.9 means entry 2. Entry 4 is custom too and stays
    // open, which shows that only the named quest is completed.
    ASSERT_EQ(run("cGame_Quest_SetDone({questIndex = 2.9})"), "");
    EXPECT_EQ(stats.entries[2].achieved, 1);
    EXPECT_EQ(stats.entries[4].achieved, 0);
}

} // namespace
