/*
 * Drives the game object functions from Lua and checks what reaches the engine. The fixture puts
 * its own scheduler, factory entry, level graph and camera stack in place, with recording objects
 * that turn each started behaviour into a line of text. Calls that return at once go through run;
 * scripts that have to sleep are started with spawn and moved on by tick, since a wait needs a
 * script thread on the scheduler. Three case tables cover argument conversion, raised errors and
 * warnings, and the tests after them follow single features. Much of the setup is global, so
 * TearDown has to put it back.
 */
#include "script/commands/GameObjectScriptApi.h"

#include "app/ScreenFader.h"
#include "app/World.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectGenerator.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CameraStack.h"
#include "scene/NodeScript.h"
#include "scene/nodes/SoundFxNodes.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/commands/ScriptUtilityFunctions.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/Queries.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Has to be the number that the registered type name "combat" resolves to: scripts and the
// generator ask by name, while makeListener is registered under this number.
constexpr s32 kCombatType = 15; // "combat"

// The values of a behaviour command as text: b1, f2.5, s:text, v(1,2,3), q(1,2,3,4), n:name,
// table, function, p (a pointer word), separated by spaces.
std::string describe(BehaviorCommand& command)
{
    std::string text;
    for (const BehaviorParamValue* value : command.values) {
        // A longer string value is cut to 127 characters by snprintf instead of running over.
        char word[128];
        f32 v[4];
        switch (value->getTag()) {
        case kParamBool:
            std::snprintf(word, sizeof word, "b%d", value->getBool() ? 1 : 0);
            break;
        case kParamFloat:
            std::snprintf(word, sizeof word, "f%g", double(value->getFloat()));
            break;
        case kParamString:
            std::snprintf(word, sizeof word, "s:%s", value->getString());
            break;
        case kParamVector:
            value->getVector(v);
            std::snprintf(word, sizeof word, "v(%g,%g,%g)", double(v[0]), double(v[1]), double(v[2]));
            break;
        case kParamVector4:
            value->getVector4(v);
            std::snprintf(word, sizeof word, "q(%g,%g,%g,%g)", double(v[0]), double(v[1]), double(v[2]),
                          double(v[3]));
            break;
        case kParamNode:
            std::snprintf(word, sizeof word, "n:%s", value->getNode()->getName());
            break;
        case kParamTable:
            std::snprintf(word, sizeof word, "table");
            break;
        case kParamFunction:
            std::snprintf(word, sizeof word, "function");
            break;
        default:
            // A tag without a case of its own is printed as its number; the last value of a warp
            // shows up this way, as tag6.
            std::snprintf(word, sizeof word, "tag%d", value->getTag());
            break;
        }
        // The space goes in front of each word but the first, so a command without values gives ""
        // and its line in started ends right after the colon, as in "8: ".
        text += (text.empty() ? "" : " ") + std::string(word);
    }
    return text;
}

// An object that writes down every behaviour started on it ("id: values") and runs a counting
// behaviour for it.
class Listener : public objecttest::PlainObject {
public:
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        started.push_back(std::to_string(command.id) + ": " + describe(command));
        // Only the newest behaviour is kept here. Tests pass it to remove to end it, which is how
        // a waiting script is woken.
        last = new objecttest::Counting(command);
        behavior = last;
        return true;
    }
    void getPosition(Vec3& out) const override { out = at; }

    std::vector<std::string> started;
    objecttest::Counting* last = nullptr;
    Vec3 at{0, 0, 0};
    std::map<std::string, std::string> parameters; // the creation record's, for made objects
    std::vector<std::string> parameterOrder;
    // The position from the creation record, kept apart from at, which getPosition reports: an
    // object made at the gate has (1, 2, 3) here and still reports (0, 0, 0).
    Vec3 madeAt{0, 0, 0};
};

// A camera-man that writes down the commands sent to it.
class RecordingCameraman : public Cameraman {
public:
    // Does not hand the command on to Cameraman, so no real camera move starts and the test sees
    // the bare command.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        started.push_back(std::to_string(command.id) + ": " + describe(command));
        behavior = new objecttest::Counting(command);
        return true;
    }
    std::vector<std::string> started;
};

// A global because makeListener is registered as a free function and has no fixture to ask. SetUp
// switches it off again for each test.
bool g_factoryMakesNothing = false;

// The creator registered for "combat". It copies the names, parameters and position out of the
// record, so a test can read them after the call. It does not adopt the object; that is left to
// the caller.
fw::GameObjectBase* makeListener(const fw::GameObjectInitData* record)
{
    if (g_factoryMakesNothing)
        return nullptr;
    auto* made = new Listener;
    made->parameterOrder = record->parameterNames;
    made->parameters = record->parameters;
    made->madeAt = record->position;
    return made;
}

resbuild::NodeGraphDescription level()
{
    resbuild::NodeGraphDescription description;
    description.nodes = {
        graphNode("locator", "gate",
                  {{"localPositionX", 1.0f}, {"localPositionY", 2.0f}, {"localPositionZ", 3.0f}}),
        graphNode("locator", "tower", {{"localPositionX", 1.0f}, {"localPositionY", 12.0f}}),
        graphNode("timer", "clock"),
        graphNode("gameObjectGenerator", "spawner"),
        graphNode("sndfx", "speaker"),
    };
    // Index 3 is the spawner, by its place in the list above. A node inserted before it would move
    // the type onto the wrong node.
    description.nodes[3].objectType = "combat";
    description.nodes[3].behaviors = "";
    return description;
}

// The scheduler hooks are lambdas without a capture, so they reach the fixture's scheduler through
// this global. A test can set it to null to take the scheduler away.
Scheduler* g_scheduler = nullptr;

// A level with locators "gate" (1, 2, 3) and "tower" (1, 12, 0), the timer "clock", the
// generator "spawner" (type "combat") and the sound node "speaker"; object "hero" in player slot 0;
// schedulers at 30 ticks a second.
class GameObjectScripts : public ScriptFixture {
protected:
    void SetUp() override
    {
        registerGameObjectTypeNames();
        registerBehaviorNames();
        // Copied before the test's creator goes in; TearDown assigns the copy back, so later tests
        // do not get listeners for type 15.
        savedFactory = GameObjectFactory::registry();
        GameObjectFactory::registerType(kCombatType, makeListener);
        g_factoryMakesNothing = false;
        // The three values describe the same rate. The expected tick counts rest on it, such as
        // 0.5 s giving 15 ticks.
        scheduler.secondsPerTick = 1.0f / 30.0f;
        scheduler.tickRate = 30.0f;
        scheduler.scaledTickRate = 30.0f;
        g_scheduler = &scheduler;
        gameScheduler = &scheduler;
        scriptHost().gameScheduler = [] { return g_scheduler; };
        scriptHost().applicationScheduler = [] { return g_scheduler; };
        // Nothing further down registers these functions on L, so the registrars have to be in
        // place before the base SetUp makes the script state.
        scriptStateRegistrars().gameObjectInterface = registerGameObjectScriptApi;
        scriptStateRegistrars().nodeBinding = registerNodeScriptBinding;
        ScriptFixture::SetUp();

        graph = std::make_unique<BuiltGraph>(level()); // evaluated by nobody: the tests set its values
        ASSERT_TRUE(graph->built);
        // Calls that give only a node's name, such as warpGameObject(hero, 'gate'), have no other
        // graph to look in.
        scene.levelGraph = &graph->graph;
        scene.cameraStack = &cameras;
        hero = adopt();
        // Only slot 0 is claimed; the warning cases count on slot 2 being free.
        GameObjectManager::instance().claimPlayerSlot(0, hero);
        // Scripts know an object by its id, so the global hero is a plain number, while gate and
        // clock are node values.
        setNumber("hero", hero->objectId);
        NodeLuaBinding::pushNode(L, (*graph)["gate"]);
        lua_setglobal(L, "gate");
        NodeLuaBinding::pushNode(L, (*graph)["clock"]);
        lua_setglobal(L, "clock");
    }
    void TearDown() override
    {
        // Script threads go first: they sleep on the scheduler, may be waiting for a behaviour of
        // an object and run on the script state, all of which are taken down below.
        cancelAllScriptTasks();
        scheduler.clear();
        GameObjectManager::instance().destroyAll();
        graph.reset();
        ScriptFixture::TearDown();
        scriptStateRegistrars() = ScriptStateRegistrars{};
        scriptHost() = ScriptHost{};
        gameScheduler = nullptr;
        // Takes makeListener out again along with whatever else the test registered.
        GameObjectFactory::registry() = savedFactory;
    }

    Listener* adopt()
    {
        // The manager owns the object from adopt on, and callers read its objectId only
        // afterwards. The returned pointer is good until the manager deletes the object.
        auto* object = new Listener;
        GameObjectManager::instance().adopt(object);
        return object;
    }
    void setNumber(const char* name, double value)
    {
        lua_pushnumber(L, value);
        lua_setglobal(L, name);
    }
    void tick(int count = 1)
    {
        // run takes the tick to reach, not a number of steps, hence currentTick + 1. Going one
        // tick at a time gives sleeping scripts a turn on each tick instead of one turn for the
        // whole stretch.
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }
    // Runs the code as a level script, started as the engine starts one: a thread of the level
    // script manager on the scheduler, first resumed by the next tick.
    void spawn(const char* code)
    {
        // The code becomes the body of the global function threadBody, and the manager's entry
        // function is defined to call a global by its name; that is how the name passed to
        // runLevelScript leads to the code. Nothing of it has run when spawn returns.
        ASSERT_EQ(run((std::string("function threadBody() ") + code +
                       " end function game_level_scriptManager_runScript(name) _G[name]() end")
                          .c_str()),
                  "");
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // without a thread.
        ASSERT_TRUE(runLevelScript(L, "threadBody"));
    }

    Scheduler scheduler;
    scenetest::SceneContextScope scene;
    CameraStack cameras;
    std::unique_ptr<BuiltGraph> graph;
    Listener* hero = nullptr;
    std::map<s32, GameObjectFactory::CreateFunction> savedFactory;
};

// --- tellGameObject -----------------------------------------------------------------------------

struct TellCase {
    // Used for the test's name, so it holds just letters, digits and underscores, as gtest demands
    // of parameter names.
    const char* what;
    const char* arguments; // after the id and the behaviour
    const char* values;    // what the started command carries
};

// A table with three numbers in its list part becomes a vector; with four or more, the first four
// become a quaternion. A string among them, or a table of named keys alone, keeps it a table,
// while a named key next to three numbers is dropped. A nil is skipped without leaving a gap: of
// the five scalars four arrive. The text '7' is not turned into a number.
const TellCase kTellCases[] = {
    {"three_numbers_make_a_vector", "{1, 2, 3}", "v(1,2,3)"},
    {"four_numbers_make_a_quaternion", "{1, 2, 3, 4}", "q(1,2,3,4)"},
    {"five_numbers_keep_the_first_four", "{1, 2, 3, 4, 5}", "q(1,2,3,4)"},
    {"a_string_at_key_2_keeps_the_table", "{1, 'two', 3}", "table"},
    {"a_named_key_keeps_the_table", "{speed = 3}", "table"},
    {"three_numbers_and_a_named_key", "{1, 2, 3, speed = 4}", "v(1,2,3)"},
    {"scalars_in_order", "true, 2.5, 'run', nil, false", "b1 f2.5 s:run b0"},
    {"a_numeric_string_stays_a_string", "'7'", "s:7"},
    {"wait_is_no_parameter", "'fast', 'wait'", "s:fast"},
    {"a_vector_value", "makeVector(4, 5, 6)", "v(4,5,6)"},
    {"a_node_and_a_function", "clock, print", "n:clock function"},
    {"nothing_more", "", ""},
};

class TellConversions : public GameObjectScripts, public testing::WithParamInterface<TellCase> {};

TEST_P(TellConversions, EachArgumentBecomesOneParameter)
{
    const TellCase& c = GetParam();
    // Outside a script thread a "wait" cannot suspend: only the conversions are looked at.
    const std::string code =
        std::string("tellGameObject(hero, 'WarpTo'") + (*c.arguments ? ", " : "") + c.arguments + ")";
    run(code.c_str());
    ASSERT_EQ(hero->started.size(), 1u);
    // 10 is the number behind 'WarpTo'. With no arguments the line is just "10: ", as no values
    // follow.
    EXPECT_EQ(hero->started[0], std::string("10: ") + c.values);
}

INSTANTIATE_TEST_SUITE_P(Table, TellConversions, testing::ValuesIn(kTellCases), caseName<TellCase>);

TEST_F(GameObjectScripts, TellWithWaitSuspendsTheScriptUntilTheBehaviourEnds)
{
    spawn("tellGameObject(hero, 'StartAI', 'wait') done = true");
    // The first tick starts the thread, which starts the behaviour and goes to sleep; the other
    // two show that it stays asleep.
    tick(3);
    ASSERT_EQ(hero->started.size(), 1u);
    EXPECT_EQ(hero->started[0], "8: ");
    EXPECT_EQ(global("done"), "nil") << "the behaviour still runs";
    // Ends the behaviour from outside. The script does not run inside this call: it is the
    // scheduler that resumes it, hence the ticks that follow.
    hero->remove(hero->last);
    tick(4);
    EXPECT_EQ(global("done"), "true");
    tick(2);
    EXPECT_EQ(CompletionWatcher::liveCount(), 0) << "the watcher goes the tick after";
}

// The level scripts' table form of a start takes the same handle: with wait = true its script
// sleeps until the behaviour has ended.
TEST_F(GameObjectScripts, TemplateStartWithWaitSuspendsTheScriptUntilTheBehaviourEnds)
{
    // Brings executeBehaviorFromTemplate, on top of what the fixture registers.
    registerScriptUtilityFunctions(L);
    GameObjTempl templ;
    templ.init("hero", "actor", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
    // The call names its actor by template; this link leads from the template "hero" to the live
    // object.
    templ.spawned.set(hero);
    spawn("executeBehaviorFromTemplate{behavior = 'StartAI', actor = 'hero', wait = true} done = true");
    tick(3);
    ASSERT_EQ(hero->started.size(), 1u);
    EXPECT_EQ(global("done"), "nil") << "the behaviour still runs";
    hero->remove(hero->last);
    tick(4);
    EXPECT_EQ(global("done"), "true");
    // The template is a local that scripts find by name, so the template manager has to let go of
    // it before the test returns. Scripts that might still look it up are ended first.
    cancelAllScriptTasks();
    g_gameObjTemplMgr.reset();
}

// The point walkers by their registered names: the table reaches the behaviour whole.
TEST_F(GameObjectScripts, TemplateStartsReachThePointWalkersByName)
{
    registerScriptUtilityFunctions(L);
    GameObjTempl templ;
    templ.init("hero", "actor", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
    templ.spawned.set(hero);
    spawn("executeBehaviorFromTemplate{behavior = 'NavToPoint', actor = 'hero', targetVector = {1, 2, 3}}\n"
          "executeBehaviorFromTemplate{behavior = 'MoveToDestination', actor = 'hero', speed = 2}");
    tick(2);
    // 14 is NavToPoint and 12 MoveToDestination. Each gets one value, the whole table: the {1, 2,
    // 3} inside it is not turned into a vector, as a bare one is for tellGameObject. Without wait
    // neither start holds up the next.
    EXPECT_EQ(hero->started, (std::vector<std::string>{"14: table", "12: table"}));
    cancelAllScriptTasks();
    g_gameObjTemplMgr.reset();
}

TEST_F(GameObjectScripts, TellWithoutWaitReturnsAHandleThatFinishesWithTheBehaviour)
{
    // The handle is stored in a global, so the test can read its finished field from outside the
    // thread. Without 'wait' the call returns at once and after is set in the same turn.
    spawn("h = tellGameObject(hero, 'StartAI') after = true");
    tick(2);
    EXPECT_EQ(global("after"), "true");
    EXPECT_EQ(scriptValue(L, "h.finished"), "false");
    hero->remove(hero->last);
    tick(4);
    EXPECT_EQ(scriptValue(L, "h.finished"), "true");
}

// --- Raised errors and warnings -----------------------------------------------------------------

struct ErrorCase {
    const char* what;
    const char* call;
    const char* message; // part of the raised error
};

// A wrong kind of argument ends the script, while an id that finds nobody is only a warning in the
// next table; detachEffect(12345, 1) differs and raises an error for an unknown id. The last row
// holds that a name goes into the message as data and not as a format, so '%s%d' comes out
// unchanged.
const ErrorCase kErrorCases[] = {
    {"getPlayer_refuses_a_numeric_string", "getPlayer('0')", "number expected, got string"},
    {"findGameObject_refuses_a_number", "findGameObject(3)", "string expected, got number"},
    {"findGameObject_index_must_be_a_number", "findGameObject('spawner', '1')",
     "number expected, got string"},
    {"tell_needs_an_id", "tellGameObject('x', 'WarpTo')", "tellGameObject: first arg must be GameObject id"},
    {"tell_needs_a_behaviour", "tellGameObject(hero, {})", "tellGameObject: second arg must be behavior"},
    {"tell_needs_a_name", "tellGameObject(hero, '')",
     "tellGameObject: you need to tell the GameObject to do *something*!"},
    {"ask_needs_a_question", "askGameObjectBool(hero, '')",
     "askGameObjectBool: you need to ask the GameObject *something*!"},
    {"kill_needs_a_name", "killBehavior(hero, '')",
     "killBehavior: you need to give a behavior name to kill!"},
    {"make_needs_a_name", "makeGameObject(gate)",
     "MakeGameObject: Invalid Game Object Name - name must be a string."},
    {"make_needs_a_locator", "makeGameObject('combat')", "MakeGameObject: No locator node specified!"},
    {"make_refuses_a_node_that_is_no_locator", "makeGameObject('combat', clock)",
     "MakeGameObject: Invalid locator node: clock!"},
    {"delete_needs_an_id", "deleteGameObject({})", "deleteGameObject requires a GameObject id"},
    {"warp_needs_a_locator", "warpGameObject(hero, 'clock')",
     "locator does not exist or node is not a locator"},
    {"attach_needs_a_body", "attachToGameObject(hero, 'fx')", "doesn't have an active critter to attach to"},
    {"detach_needs_an_object", "detachEffect(12345, 1)", "detachFrom: GameObject does not exist"},
    {"stop_needs_an_effect_id", "stopEffect(hero, 'x')",
     "detachFromGameObject: second arg must be effect id"},
    {"camera_target_of_no_kind", "pointCamera(nil, {}, 'tower')",
     "point_camera: second arg must be a character ID or locator"},
    {"camera_locator_missing", "pointCamera(nil, 'gate', 'nowhere')",
     "point_camera: can't find node nowhere"},
    {"camera_needs_a_cameraman", "pointCamera(nil, 'gate', 'tower')", "Could not find cameraman"},
    {"talk_needs_the_lip_sync_flag", "talkGameObject(hero, 'line')",
     "talkGameObject: third arg must be bool (enable lipsync true/false )"},
    {"stop_talking_needs_a_node", "stopTalking(nil, hero, 'nothing')",
     "stop_talking: could not find sound effect node nothing"},
    {"a_name_with_a_percent_is_shown_as_it_is", "stopTalking(nil, hero, '%s%d')",
     "could not find sound effect node %s%d"},
};

class RaisedErrors : public GameObjectScripts, public testing::WithParamInterface<ErrorCase> {};

TEST_P(RaisedErrors, EndTheCallingScriptWithTheMessage)
{
    const ErrorCase& c = GetParam();
    // The assignment follows the call in the same chunk, so reached staying nil proves that the
    // call ended the script and did not just report something.
    const std::string error = run((std::string(c.call) + " reached = true").c_str());
    // Searched for and not compared, as the raised text can hold more, such as the chunk and line
    // Lua puts in front.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(global("reached"), "nil");
    EXPECT_TRUE(hero->started.empty()) << "nothing of the call has happened";
}

INSTANTIATE_TEST_SUITE_P(Table, RaisedErrors, testing::ValuesIn(kErrorCases), caseName<ErrorCase>);

struct WarningCase {
    const char* what;
    const char* call;
    // The whole text, compared exactly. The final newline is part of it and differs by function:
    // getPlayer writes one, yieldSeconds does not.
    const char* warning;
};

// Slots run from 0 to 3. Slot 2 is valid but unclaimed, 4 and -1 lie outside, and all three give
// the same warning. For generators the wording tells the cases apart: an unknown name finds no
// generator, index 0 with nothing made yet is named in the text, and index -1 is left out of it.
const WarningCase kWarningCases[] = {
    {"slot_without_a_player", "getPlayer(2)", "Warning: get_player(2) couldn't find your gameobject\n"},
    {"slot_past_the_four", "getPlayer(4)", "Warning: get_player(4) couldn't find your gameobject\n"},
    {"slot_below_zero", "getPlayer(-1)", "Warning: get_player(-1) couldn't find your gameobject\n"},
    {"unknown_generator", "findGameObject('nobody')",
     "Warning: findGameObject(nobody) couldn't find game object generator\n"},
    {"generator_that_made_nothing_yet", "findGameObject('spawner')",
     "Warning: findGameObject(spawner, 0) couldn't find your gameobject\n"},
    {"generator_index_minus_one", "findGameObject('spawner', -1)",
     "Warning: findGameObject(spawner) couldn't find your gameobject\n"},
    {"tell_nobody", "tellGameObject(999, 'WarpTo')",
     "tellGameObject(999,'WarpTo') - GameObject does not exist\n"},
    {"delete_nobody", "deleteGameObject(999)", "deleteGameObject(999) - game object does not exist\n"},
    {"warp_nobody", "warpGameObject(999, 'gate')",
     "warpGameObject(999,'gate') - game object does not exist\n"},
    {"kill_nobody", "killBehavior(999, 'WarpTo')", "killBehavior(999, WarpTo) - GameObject does not exist\n"},
    {"talk_nobody", "talkGameObject(999, 'line', true)",
     "talkGameObject: (999) - game object does not exist\n"},
    {"yield_seconds_without_a_number", "yieldSeconds('soon')", "yield_seconds(): Parameter must be a number"},
    {"yield_seconds_without_a_parameter", "yieldSeconds()", "yield_seconds(): No parameter supplied"},
};

class Warnings : public GameObjectScripts, public testing::WithParamInterface<WarningCase> {};

TEST_P(Warnings, LetTheScriptGoOnWithoutAResult)
{
    const WarningCase& c = GetParam();
    // select('#', ...) counts the results, so 0 means that no value came back; a returned nil
    // would count as 1.
    EXPECT_EQ(run((std::string("n = select('#', ") + c.call + ")").c_str()), "");
    EXPECT_EQ(global("n"), "0");
    EXPECT_STREQ(lastScriptWarning(), c.warning);
}

INSTANTIATE_TEST_SUITE_P(Table, Warnings, testing::ValuesIn(kWarningCases), caseName<WarningCase>);

// --- Finding, making and deleting objects -------------------------------------------------------

TEST_F(GameObjectScripts, PlayersAndGeneratedObjectsAreFoundByTheirIds)
{
    EXPECT_EQ(scriptNumber(L, "getPlayer(0)"), double(hero->objectId));
    auto* generator = static_cast<GameObjectGenerator*>((*graph)["spawner"]);
    // Called directly because nobody evaluates the graph here, so the generator would not spawn by
    // itself.
    ASSERT_TRUE(generator->spawnOne());
    ASSERT_TRUE(generator->spawnOne());
    const s32 first = generator->getSpawnedId(0);
    const s32 second = generator->getSpawnedId(1);
    EXPECT_EQ(scriptNumber(L, "findGameObject('spawner')"), double(first));
    EXPECT_EQ(scriptNumber(L, "findGameObject('spawner', 1.9)"), double(second)) << "the index is truncated";

    // The first has gone: its entry stays, and finds nobody.
    GameObjectManager::instance().deleteObject(GameObjectManager::instance().findObject(first));
    // Deleting only queues the object; it is gone for findObject after this flush.
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(run("n = select('#', findGameObject('spawner', 0))"), "");
    EXPECT_EQ(global("n"), "0");
    EXPECT_STREQ(lastScriptWarning(), "Warning: findGameObject(spawner, 0) couldn't find your gameobject\n");
    // Entries do not move up when an earlier object goes: the second object is still at index 1.
    // Index 2 is past the end and gives no result either.
    EXPECT_EQ(scriptNumber(L, "findGameObject('spawner', 1)"), double(second));
    EXPECT_EQ(run("n = select('#', findGameObject('spawner', 2))"), "");
    EXPECT_EQ(global("n"), "0");
}

TEST_F(GameObjectScripts, MakeTakesTheLocatorAnywhereAndTheExtraTextsAsParameters)
{
    // The locator is recognised by its kind, not its place. The first text is then the type, and
    // what follows becomes param0, param1 and so on, with numbers turned into text: 7 arrives as
    // "7".
    const double id = scriptNumber(L, "makeGameObject(gate, 'combat', 'red', 7)");
    // The cast relies on makeListener being the creator for "combat".
    auto* made = static_cast<Listener*>(GameObjectManager::instance().findObject(s32(id)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeId, kCombatType);
    EXPECT_EQ(made->parameterOrder, (std::vector<std::string>{"param0", "param1"}));
    EXPECT_EQ(made->parameters["param0"], "red");
    EXPECT_EQ(made->parameters["param1"], "7");
    EXPECT_EQ(made->madeAt.x, 1.0f);
    EXPECT_EQ(made->madeAt.y, 2.0f);
    EXPECT_EQ(made->madeAt.z, 3.0f);
    EXPECT_EQ(GameObjectManager::instance().objects().back(), made);
}

TEST_F(GameObjectScripts, MakeWhoseFactoryMakesNothingWarnsAndGivesNoId)
{
    g_factoryMakesNothing = true;
    // Counted with hero already in the list; the same size afterwards shows that the null from the
    // factory was not adopted.
    const size_t before = GameObjectManager::instance().objects().size();
    EXPECT_EQ(run("n = select('#', makeGameObject('combat', gate))"), "");
    EXPECT_EQ(global("n"), "0");
    EXPECT_STREQ(lastScriptWarning(), "MakeGameObject: no game object of type combat could be made\n");
    EXPECT_EQ(GameObjectManager::instance().objects().size(), before);
}

TEST_F(GameObjectScripts, DeleteWithoutAnIdDoesNothingAndWithOneDefersTheDelete)
{
    // No id and nil are both accepted silently, unlike the table argument among the raised errors.
    EXPECT_EQ(run("deleteGameObject() deleteGameObject(nil)"), "");
    setNumber("other", adopt()->objectId);
    EXPECT_EQ(run("deleteGameObject(tostring(other))"), "") << "a numeric string is an id";
    // One entry, from the last call alone; the two calls without an id queued nothing.
    ASSERT_EQ(GameObjectManager::instance().queuedDeletes().size(), 1u);
}

TEST_F(GameObjectScripts, WarpStartsWarpToAtTheLocator)
{
    EXPECT_EQ(run("warpGameObject(hero, 'gate')"), "");
    EXPECT_EQ(run("warpGameObject(hero, 'tower', clock)"), "") << "the locator of the node's graph";
    ASSERT_EQ(hero->started.size(), 2u);
    // A warp sends position, orientation and one more value that describe has no word for. Neither
    // locator is given a rotation, hence the identity (0, 0, 0, 1).
    EXPECT_EQ(hero->started[0], "10: v(1,2,3) q(0,0,0,1) tag6");
    EXPECT_EQ(hero->started[1], "10: v(1,12,0) q(0,0,0,1) tag6");
}

TEST_F(GameObjectScripts, KillBehaviorRemovesTheBehavioursOfThatName)
{
    run("tellGameObject(hero, 'StartAI') tellGameObject(hero, 'StartAI') tellGameObject(hero, 'StopAI')");
    // 8 is StartAI and 9 StopAI. One kill takes both running behaviours of the name and leaves the
    // other alone.
    EXPECT_EQ(hero->countById(8), 2);
    EXPECT_EQ(run("killBehavior(hero, 'StartAI')"), "");
    EXPECT_EQ(hero->countById(8), 0);
    EXPECT_EQ(hero->countById(9), 1);
}

// A game object that hands the query "NoTarget" (2) to a query object and answers every other
// itself with no.
class Asked : public objecttest::PlainGameObject {
public:
    bool answerBool(s32, bool& out) override
    {
        out = false;
        return true;
    }
    bool answersItself(s32 query) override { return query != 2; }
    AIQuery* createQuery(s32 query) override
    {
        // Gets this object's list and notes the argument of each asking there, so the length of
        // the list counts how often the query was really evaluated.
        return query == 2 ? new querytest::RecordingQuery(arguments) : nullptr;
    }
    std::vector<s32> arguments;
};

TEST_F(GameObjectScripts, AskEvaluatesTheQueryOnTheObject)
{
    // The question texts are resolved by name, so the names have to be known first; "NoTarget" has
    // to come out as 2.
    registerQueryNames();
    auto* asked = new Asked;
    GameObjectManager::instance().adopt(asked);
    setNumber("asked", asked->objectId);
    struct Question {
        const char* code;
        const char* answer; // "none" for no result
    };
    // AlwaysTrue is answered by the object itself and so with false here, whatever its name says.
    // With || the evaluation therefore goes on to NoTarget and gets true; with && it stops at the
    // false.
    const Question questions[] = {
        {"askGameObjectBool(asked, 'NoTarget')", "true"},
        {"askGameObjectBool(asked, '!NoTarget')", "false"},
        {"askGameObjectBool(asked, 'AlwaysTrue || (NoTarget)')", "true"},
        {"askGameObjectBool(asked, 'AlwaysTrue && NoTarget')", "false"}, // NoTarget is not asked
        {"askGameObjectBool(asked, 'NoSuchQuery')", "none"},             // the query table has no such name
        {"askGameObjectBool(999, 'NoTarget')", "none"},
    };
    for (const Question& q : questions) {
        // The answer is caught in a table first. An answer of false still counts as one entry, so
        // n = 0 means that there was no result.
        ASSERT_EQ(run((std::string("r = {") + q.code + "} n = select('#', unpack(r))").c_str()), "")
            << q.code;
        EXPECT_EQ(global("n") == "0" ? std::string("none") : scriptValue(L, "r[1]"), q.answer) << q.code;
    }
    // The first three questions each reach the query object once. The && question stops before it,
    // and the unknown query and the unknown object do not get that far.
    EXPECT_EQ(asked->arguments, (std::vector<s32>{0, 0, 0})) << "asked with the argument 0";
    EXPECT_EQ(asked->queries.size(), 1u) << "one query object, kept";
}

// An object with an animated body, the host of its effects.
class Bodied : public Listener {
public:
    // attachToGameObject raises an error for a plain Listener, which has no body to attach to;
    // this override supplies one.
    ZUvoCritter* getCritter() const override { return body.get(); }
    std::unique_ptr<ZUvoCritter> body;
};

TEST_F(GameObjectScripts, EffectsAttachToTheBodyAndAreDetachedOrStoppedById)
{
    TempDir folder;
    resbuild::NodeGraphDescription effect;
    effect.nodes = {graphNode("locator", "spark")};
    resbuild::ResourceData data;
    std::string error;
    // The effect, a graph of one locator, goes through a real resource file, so the script finds
    // it by the name "fx/spark" as loaded data. "fx/none" is not in the file, which gives the
    // error checked further down.
    ASSERT_TRUE(resbuild::writeNodeGraph(effect, data, error)) << error;
    resbuild::ResourceFileWriter writer;
    writer.add("fx/spark", kNodeGraphTag, data);
    writeResourceFile("effects.res", writer);
    ResourceGroup* effects = createResourceGroup(1 << 20, 16);
    ASSERT_TRUE(effects->load("effects.res", false, true));

    ZUvoSpecies species;
    AnimatedThingInit init;
    // The body is built on a local species and the fixture's scheduler, so it has to be destroyed
    // before this function returns; destroyAll at the end sees to that.
    init.species = &species;
    init.scheduler = &scheduler;
    auto* bodied = new Bodied;
    bodied->body = std::make_unique<ZUvoCritter>(init);
    GameObjectManager::instance().adopt(bodied);
    setNumber("bodied", bodied->objectId);

    EXPECT_EQ(
        run("first = attachToGameObject(bodied, 'fx/spark') second = attachToGameObject(bodied, 'fx/spark')"),
        "");
    // Both attachments use the same effect data, yet each gets its own id, counting from 1. The
    // ids are what detachEffect and stopEffect take.
    EXPECT_EQ(global("first"), "1");
    EXPECT_EQ(global("second"), "2");
    EXPECT_EQ(run("detachEffect(bodied, first) stopEffect(bodied, second)"), "");
    EXPECT_EQ(bodied->body->effects.count(1), 1u) << "a detached effect keeps its entry";
    EXPECT_EQ(bodied->body->effects.count(2), 0u) << "a stopped one is forgotten";
    const std::string missing = run("attachToGameObject(bodied, 'fx/none')");
    EXPECT_NE(missing.find("attachGameObject : Can't find effect fx/none"), std::string::npos) << missing;

    GameObjectManager::instance().destroyAll(); // the body and its effects go before their data
    effects->unloadAll();
    destroyResourceGroup(effects);
}

// --- Camera, dialogue, time and fades -----------------------------------------------------------

TEST_F(GameObjectScripts, PointCameraMovesTheTopCameramanLookingAtTheTarget)
{
    auto* cameraman = new RecordingCameraman;
    GameObjectManager::instance().adopt(cameraman);
    // Making the camera-man has put it on the scene's stack; with an empty stack pointCamera
    // raises an error instead.
    ASSERT_EQ(cameras.top(), static_cast<CameraObject*>(cameraman));
    // From the tower to here is (0, 10, 0), straight along the forward axis +Y, so looking at the
    // hero needs no rotation and the expected orientation is the identity.
    hero->at = {1.0f, 22.0f, 0.0f};

    struct Call {
        const char* code;
        const char* command;
    };
    // The command carries the tower's position, the orientation and the time. With a further
    // argument behind the 2 the time arrives as 0. The gate row has no expected text: its
    // orientation is looked at after the loop.
    const Call calls[] = {
        // From the tower (1, 12, 0) to the gate (1, 2, 3) or the hero (1, 22, 0).
        {"pointCamera(nil, hero, 'tower', 2)", "4: v(1,12,0) q(0,0,0,1) f2"},
        {"pointCamera(nil, hero, 'tower', 2, 'extra')", "4: v(1,12,0) q(0,0,0,1) f0"},
        {"pointCamera(nil, 'gate', 'tower')", ""},
    };
    for (const Call& call : calls) {
        // Emptied before each call, so index 0 is the command of this row. After the loop it is
        // still the one of the last row, which the checks below read.
        cameraman->started.clear();
        ASSERT_EQ(run(call.code), "") << call.code;
        ASSERT_EQ(cameraman->started.size(), 1u) << call.code;
        if (*call.command) {
            EXPECT_EQ(cameraman->started[0], call.command) << call.code;
        }
    }
    // A look down the -Y axis with a lift towards the gate: forward (+Y) turned away from +Y.
    EXPECT_NE(cameraman->started[0].find("4: v(1,12,0) q("), std::string::npos);
    // From (1, 12, 0) to (1, 2, 3) is (0, -10, 3), almost opposite to forward, so the identity
    // would mean that the target was ignored. The exact quaternion is left open.
    EXPECT_EQ(cameraman->started[0].find("q(0,0,0,1)"), std::string::npos);

    // A target id that names nobody leaves the camera alone.
    cameraman->started.clear();
    EXPECT_EQ(run("pointCamera(nil, 999, 'tower', 1)"), "");
    EXPECT_TRUE(cameraman->started.empty());
    EXPECT_STREQ(lastScriptWarning(), "point_camera: (999) - game object does not exist\n");
}

TEST_F(GameObjectScripts, TalkStartsPlayDialogWithTheSubtitleFunctionAndTheLastExtraText)
{
    // showSubtitle stays defined for the second call, so both commands carry a function. Of the
    // extra texts 'a' and 'b' only the last one is sent.
    EXPECT_EQ(run("function showSubtitle() end talkGameObject(hero, 'vo/line1', true, nil, 'a', 'b')"), "");
    EXPECT_EQ(run("talkGameObject(hero, 'vo/line2', false)"), "");
    ASSERT_EQ(hero->started.size(), 2u);
    EXPECT_EQ(hero->started[0], "16: s:vo/line1 function b1 s:b");
    // Without extra texts the command ends with the lip-sync flag and has no fourth value.
    EXPECT_EQ(hero->started[1], "16: s:vo/line2 function b0");

    // Here 'wait' stands where an extra text would, and suspends the script until the dialogue
    // behaviour (16) has ended.
    spawn("talkGameObject(hero, 'vo/line3', true, nil, 'wait') done = true");
    tick(2);
    EXPECT_EQ(global("done"), "nil");
    // The last argument only has to name a node that exists: the timer will do, while an unknown
    // name raises an error. The dialogue behaviour is removed, and that wakes the sleeping script.
    EXPECT_EQ(run("stopTalking(nil, hero, 'clock')"), "");
    EXPECT_EQ(hero->countById(16), 0);
    tick(4);
    EXPECT_EQ(global("done"), "true");
}

// By name only a sound effect node is waited for, while it plays; any other node's wait ends at
// once. (A voice's handle is waited on in the script utility tests, which have a sound system.)
TEST_F(GameObjectScripts, YieldSoundWaitsForASoundNodeWhileItPlays)
{
    (*graph)["speaker"]->values[SoundFxNode::kIsPlaying] = 1.0f;
    // The wait on the locator is over at once, which the assignment to other shows. The wait on
    // the speaker lasts while its kIsPlaying value is set, and the test changes that by hand as
    // nothing evaluates the graph.
    spawn("yieldSound(nil, 'gate') other = true yieldSound(nil, 'speaker') done = true");
    tick(3);
    EXPECT_EQ(global("other"), "true") << "a locator is no sound";
    EXPECT_EQ(global("done"), "nil") << "the node still plays";
    (*graph)["speaker"]->values[SoundFxNode::kIsPlaying] = 0.0f;
    tick(3);
    EXPECT_EQ(global("done"), "true");

    const std::string error = run("yieldSound(nil, 'nowhere')");
    EXPECT_NE(error.find("could not find sound effect node nowhere"), std::string::npos) << error;
    // A null handle is refused with an error rather than waited for.
    lua_pushlightuserdata(L, nullptr);
    lua_setglobal(L, "nothing");
    EXPECT_NE(run("yieldSound(nothing)").find("yield_sound: passed-in sound not valid"), std::string::npos);
}

TEST_F(GameObjectScripts, TimeFollowsTheCurrentScheduler)
{
    EXPECT_EQ(scriptNumber(L, "ticksPerSecond()"), 30.0);
    // A fade gives back its length in ticks: 1 s * 30 = 30, and 0.5 s * 30 = 15.
    EXPECT_EQ(scriptNumber(L, "fadeIn()"), 30.0) << "one second by default";
    EXPECT_EQ(scriptNumber(L, "fadeOut(0.5)"), 15.0);
    Scheduler other;
    other.scaledTickRate = 60.0f;
    // The global holds the bare address of a local scheduler, so it is set back to nil before the
    // next script runs.
    lua_pushlightuserdata(L, &other);
    lua_setglobal(L, "__scheduler");
    EXPECT_EQ(scriptNumber(L, "ticksPerSecond()"), 60.0) << "the script's own scheduler first";
    lua_pushnil(L);
    lua_setglobal(L, "__scheduler");

    spawn("yieldSeconds(0.1) done = true"); // three ticks
    // 0.1 s * 30 is three ticks, but the first tick only starts the thread, so after three it
    // still sleeps. Two more take it past the end.
    tick(3);
    EXPECT_EQ(global("done"), "nil");
    tick(2);
    EXPECT_EQ(global("done"), "true");

    // A scheduler can come from the hook, the global pointer or the script's __scheduler, so all
    // three are emptied to reach the case without one.
    g_scheduler = nullptr;
    gameScheduler = nullptr;
    lua_pushnil(L);
    lua_setglobal(L, "__scheduler"); // the thread pointed it at its scheduler
    EXPECT_EQ(run("n = select('#', ticksPerSecond())"), "");
    EXPECT_EQ(global("n"), "0");
    EXPECT_STREQ(lastScriptWarning(), "ticks_per_second(): No scheduler available");
    // Without a scheduler there is no rate to count with. A fade still gives back a number, 0,
    // where ticksPerSecond gives no result.
    EXPECT_EQ(scriptNumber(L, "fadeIn(2)"), 0.0);
}

TEST_F(GameObjectScripts, FadesCoverTheScreenWithBlackAndFadeTheSound)
{
    ScreenFader fader(&scheduler);
    // Both the world and its fader are locals, so the game instance has to be cleared again before
    // the test returns.
    fw::World world;
    world.screenFader = &fader;
    fw::setGameInstance(&world);
    // A length of 0 takes effect within the call: the colour is read below without a tick in
    // between.
    EXPECT_EQ(scriptNumber(L, "fadeOut(0)"), 0.0);
    f32 shown[4];
    fader.getColour(shown);
    EXPECT_EQ(shown[0] + shown[1] + shown[2], 0.0f);
    EXPECT_EQ(shown[3], 1.0f) << "covered at once, and the black is shown";
    EXPECT_TRUE(fader.fadeVolume);
    EXPECT_EQ(scriptNumber(L, "fadeIn('0.5')"), 15.0) << "a numeric string is the length";
    // Fading in means that the cover goes towards alpha 0.
    EXPECT_EQ(fader.target, 0.0f);
    EXPECT_EQ(fader.fadeTime, 0.5f);
    // A text that is no number is not an error; the default of 1 s is used, giving 30 ticks.
    EXPECT_EQ(scriptNumber(L, "fadeIn('soon')"), 30.0);
    EXPECT_EQ(fader.fadeTime, 1.0f);
    fw::setGameInstance(nullptr);
    world.screenFader = nullptr;
    setSceneContext(&scene); // the game instance had taken the scene's place
}

TEST_F(GameObjectScripts, ValuesAndTheCutscenePlaceholders)
{
    // A component that is no number becomes 0, so 'x' gives y = 0. The two cutscene calls only
    // have to exist at this point and do nothing the test could see.
    EXPECT_EQ(run("v = makeVector(1, 'x', 3) assert(isVector(v) and not isVector({}))"
                  "assert(v.x == 1 and v.y == 0 and v.z == 3)"
                  "assert(isNode(gate) and not isNode(v))"
                  "__c_beginCutscene() __c_endCutscene()"),
              "");
    lua_getglobal(L, "moveGameObject");
    lua_getglobal(L, "tellGameObject");
    // The two functions are the top two entries of the Lua stack; the pop after this leaves it as
    // it was.
    EXPECT_EQ(lua_tocfunction(L, -1), lua_tocfunction(L, -2)) << "one function under two names";
    lua_pop(L, 2);
    // Takes effect on the script state that already exists: the same global that did nothing above
    // now returns "begun".
    registerCutsceneFunctions(
        [](lua_State* state) {
            lua_pushstring(state, "begun");
            return 1;
        },
        [](lua_State*) { return 0; });
    EXPECT_EQ(scriptValue(L, "__c_beginCutscene()"), "begun");
    // Asking without a name gives false as well, and no error.
    EXPECT_EQ(run("assert(doesResourceExist('nothing') == false and doesResourceExist() == false)"), "");
}

} // namespace
