/*
 * Runs level-script commands as Lua source and checks what they leave behind in the engine:
 * voices, node inputs, game-state variables, spawned objects, portal flags, the screen fader and
 * queued text. Each fixture builds the small level its commands need, registers the commands on
 * the Lua state L and, where a command looks the level up, installs a world as the game instance.
 * An empty string from run means that the Lua code raised no error, so the effects are checked
 * separately. Much of the state lives in singletons and in g_placed, so each TearDown has to undo
 * what its SetUp installed before the next test starts.
 */
#include "script/commands/HandlerCommands.h"

#include "app/ScreenFader.h"
#include "app/World.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "scene/GameStateRegistry.h"
#include "scene/World.h"
#include "scene/nodes/AudioNodes.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/commands/ScriptCommands.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"
#include "ui/PrintText.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// A template of the level with a record of what happened to its objects: each spawn makes a
// Target standing at the record's place, handed to the game-object manager.
struct Placed {
    // The manager is given this member's address and recordOf compares against it, so a Placed
    // must stay where it was created.
    GameObjTempl templ;
    Vec3 at{0, 0, 0};
    int spawns = 0;            // objects made for the template
    int kills = 0;             // live objects deleted through the template
    std::vector<u32> messages; // what its objects received, in order
    bool alive() const { return templ.getSpawned_GameObject() != nullptr; }
};

// The live object behind a template. It writes into its record rather than into itself, so a test
// can still read the messages after the object has been killed.
class Target : public objecttest::PlainObject {
public:
    explicit Target(Placed& record) : record(record) {}
    void getPosition(Vec3& out) const override { out = record.at; }
    bool handleMessage(const ObjectMessage& message) override
    {
        // Only the id is kept, which is enough to compare the whole list with an expected one such
        // as a single kMessageDeathRequest.
        record.messages.push_back(u32(message.id));
        return true;
    }
    Placed& record;
};

// Held by pointer so that a growing vector moves only the pointers. The manager keeps the
// templates' addresses and the targets keep references to the records, and both would break if the
// records themselves moved.
std::vector<std::unique_ptr<Placed>> g_placed;

// The spawn and despawn hooks are handed nothing but a template, so the record is found by the
// template's address. Names would not do as well, because a group and a template may share one.
Placed* recordOf(const GameObjTempl& templ)
{
    for (const std::unique_ptr<Placed>& placed : g_placed)
        if (&placed->templ == &templ)
            return placed.get();
    return nullptr;
}

fw::GameObjectBase* spawnTarget(GameObjTempl& templ)
{
    Placed* record = recordOf(templ);
    // A template that did not come from placeTemplate has no record, and no object is made for it.
    if (!record)
        return nullptr;
    ++record->spawns;
    auto* target = new Target(*record);
    GameObjectManager::instance().adopt(target);
    return target;
}

// Counts calls of the hook, whether or not an object is there to delete. A count that stays at 1
// after a second kill command therefore shows that the command skipped the dead template.
void despawnTarget(GameObjTempl& templ)
{
    if (Placed* record = recordOf(templ))
        ++record->kills;
    GameObjectManager::instance().deleteObject(templ.getSpawned_GameObject());
}

// Registers the template; alive: its object is made now, which counts as no spawn.
Placed& placeTemplate(const char* name, bool alive, Vec3 at = {0, 0, 0})
{
    // Both hooks are set on each call, so a test's first template already has them and later calls
    // only set the same functions again.
    g_gameObjTemplMgr.setSpawnHook(spawnTarget);
    g_gameObjTemplMgr.setDespawnHook(despawnTarget);
    // The record has to be in g_placed before the spawn below, because spawnTarget looks it up
    // there and makes nothing without it.
    g_placed.push_back(std::make_unique<Placed>());
    Placed& placed = *g_placed.back();
    placed.templ.name = name;
    placed.at = at;
    g_gameObjTemplMgr.registerTemplate(&placed.templ);
    if (alive) {
        g_gameObjTemplMgr.spawn(&placed.templ, false);
        // The spawn above went through spawnTarget and raised the count to 1. Back at zero, the
        // count covers only what the tested commands make.
        placed.spawns = 0;
    }
    return placed;
}

// The order matters: clearing the records queues deletes for live objects, the reset empties the
// template manager, and the flush comes last to carry the queued deletes out before another test
// begins.
void clearTemplates()
{
    g_placed.clear(); // the templates delete their live objects through the manager
    g_gameObjTemplMgr.reset();
    GameObjectManager::instance().flushDeletes();
}

// --- Sounds -------------------------------------------------------------------------------------

Scheduler* soundScheduler = nullptr;

// The sound system on its loopback output with a loaded sound "sounds/bell"; templates "lamp"
// (live at 1, 2, 3) and "ghost" (no live object); marker 5 at 7, 8, 9.
class LevelSoundTest : public ScriptFixture {
protected:
    TempDir folder; // the sound file is written in a folder of the test's own
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerLevelScriptCommands(L);
        SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
        SoundSystem::init();
        ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
        SoundVoices::createPool();
        resbuild::ResourceFileWriter writer;
        // The sound takes the same route as a shipped one: it is written to a resource file and
        // then loaded into a group, so the commands can find it by name.
        writer.add("sounds/bell", kSoundDefinitionTag,
                   resbuild::writeSoundDefinition(resbuild::sineTone(0.5f, 440, 0.5f, 22050)));
        writeResourceFile("handler_sounds.res", writer);
        sounds = createResourceGroup(1 << 20, 16);
        sounds->load("handler_sounds.res", false, true);
        placeTemplate("lamp", true, {1, 2, 3});
        placeTemplate("ghost", false);
        bellMarker.id = 5;
        bellMarker.transform.setRow(3, Vec3{7.0f, 8.0f, 9.0f});
        MarkerManager::instance().registerMarker(&bellMarker);
        // The two getters below capture nothing and reach this fixture's scheduler through the
        // file-level pointer, so it has to be set for each new fixture.
        soundScheduler = &scheduler;
        scriptHost().gameScheduler = [] { return soundScheduler; };
        scriptHost().applicationScheduler = [] { return soundScheduler; };
        // Stands in for the game's script runner. It appends each script name to the Lua table
        // ran, where the callback test reads which scripts were started and how often.
        ASSERT_EQ(run("ran = {} function game_level_scriptManager_runScript(n) ran[#ran + 1] = n end"), "");
    }
    void TearDown() override
    {
        // Tasks go first, because a callback task watches a voice and the voices are destroyed
        // further down.
        scheduler.clear();
        cancelAllScriptTasks();
        // A default host drops the getters, which would otherwise keep handing out the scheduler
        // of a finished test.
        scriptHost() = ScriptHost{};
        clearTemplates();
        MarkerManager::instance().reset();
        SoundVoices::destroyAll();
        SoundSystem::shutdown();
        // The group goes after the voices and the sound system, since the voices play sound data
        // that was loaded into it.
        destroyResourceGroup(sounds);
        ScriptFixture::TearDown();
    }

    // The one voice the commands started; null when they started none.
    SoundVoice* played()
    {
        // With two active voices it would be unclear which one a test is looking at. The check is
        // not fatal, so the caller still gets the first voice.
        EXPECT_LE(SoundVoices::activeCount(), 1);
        return SoundVoices::firstActive();
    }
    // Empties the pool by rebuilding it, so that a test can issue a second play command and again
    // find a single voice. Voice pointers obtained before this call must not be used afterwards.
    void freshVoices()
    {
        SoundVoices::destroyAll();
        SoundVoices::createPool();
    }

    ResourceGroup* sounds = nullptr;
    Scheduler scheduler;
    Marker bellMarker; // marker 5 at (7, 8, 9)
};

// One play command with its expected outcome. The last two fields matter only when plays is true.
struct PlaceCase {
    const char* what;
    const char* call;
    bool plays;
    bool placed;
    // One coordinate is enough to tell the sources apart: the lamp stands at x = 1, the marker at
    // x = 7, and an unplaced voice stays at 0.
    f32 x;
};

// The rows pin down the order of decisions. The sound must exist; a known target without a live
// object refuses the call even if a marker is given; an unknown or empty target passes the choice
// on to the marker; and a marker that is not found leaves the sound unplaced. The marker is picked
// by the number after the dot, so 'spot.5' means marker 5.
const PlaceCase kPlaceCases[] = {
    {"no_position", "LuaCommand_PlaySound({soundName = 'sounds/bell'})", true, false, 0.0f},
    {"live_target", "LuaCommand_PlaySound({soundName = 'sounds/bell', targetObject = 'lamp'})", true, true,
     1.0f},
    {"target_without_object_refuses_even_with_a_marker",
     "LuaCommand_PlaySound({soundName = 'sounds/bell', targetObject = 'ghost', markerID = 'm.5'})", false,
     false, 0.0f},
    {"unknown_target_falls_back_to_the_marker",
     "LuaCommand_PlaySound({soundName = 'sounds/bell', targetObject = 'nobody', markerID = 'spot.5'})", true,
     true, 7.0f},
    {"empty_target_uses_the_marker",
     "LuaCommand_PlaySound({soundName = 'sounds/bell', targetObject = '', markerID = 'spot.5'})", true, true,
     7.0f},
    {"unknown_marker_plays_flat", "LuaCommand_PlaySound({soundName = 'sounds/bell', markerID = 'spot.77'})",
     true, false, 0.0f},
    {"unknown_sound", "LuaCommand_PlaySound({soundName = 'sounds/none', targetObject = 'lamp'})", false,
     false, 0.0f},
    {"no_sound_name", "LuaCommand_PlaySound({targetObject = 'lamp'})", false, false, 0.0f},
};

class LevelSoundPlace : public LevelSoundTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(LevelSoundPlace, PositionComesFromALiveObjectThenAMarker)
{
    ASSERT_EQ(run(GetParam().call), "");
    SoundVoice* voice = played();
    // The row's expectation is settled here, so the early return below is taken only by rows that
    // expect silence, and the later lines can use the voice.
    ASSERT_EQ(voice != nullptr, GetParam().plays);
    if (!voice)
        return;
    EXPECT_EQ(voice->is3D(), GetParam().placed);
    EXPECT_EQ(voice->position.x, GetParam().x);
    EXPECT_EQ(voice->startDelay, 0.0f); // starts on the next update
}

INSTANTIATE_TEST_SUITE_P(Calls, LevelSoundPlace, testing::ValuesIn(kPlaceCases), caseName<PlaceCase>);

TEST_F(LevelSoundTest, DistancesAndFadesBelongToPlacedSoundsOnly)
{
    // Both calls share these settings, so the differences between the two voices come from the
    // target and from the pan that each call adds.
    const char* shaping = "dstMin = 0, dstMax = 30, fadeInTime = 2, fadeOutTime = 3, pitchShift = 12, "
                          "volumeShift = -6";
    ASSERT_EQ(run((std::string("LuaCommand_PlaySound({soundName = 'sounds/bell', panShift = -0.5, ") +
                   shaping + "})")
                      .c_str()),
              "");
    SoundVoice* flat = played();
    ASSERT_NE(flat, nullptr);
    // This value and the next three are not the ones passed in: the call gave 0, 30, 2 and 3, and
    // a voice without a position keeps its own.
    EXPECT_EQ(flat->minDistance, 15.0f);
    EXPECT_EQ(flat->maxDistance, 100.0f);
    EXPECT_EQ(flat->fadeInTime, 0.25f);
    EXPECT_EQ(flat->fadeOutTime, 1.0f);
    EXPECT_EQ(flat->pan, 0.0f);            // a negative pan is not applied
    EXPECT_NEAR(flat->pitch, 1.0f, 1e-5f); // twelve semitones: one octave
    // Volume and pitch apply without a position too, unlike the distances and fades above.
    EXPECT_EQ(flat->volume, -6.0f);
    freshVoices();

    // This call differs in two ways: it has a live target, which lets the distances and fades
    // through, and its pan is positive, which lets the pan through.
    ASSERT_EQ(run((std::string("LuaCommand_PlaySound({soundName = 'sounds/bell', targetObject = 'lamp', "
                               "panShift = 0.5, ") +
                   shaping + "})")
                      .c_str()),
              "");
    SoundVoice* placed = played();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->minDistance, 0.0f); // 0 is a distance
    EXPECT_EQ(placed->maxDistance, 30.0f);
    EXPECT_EQ(placed->fadeInTime, 2.0f);
    EXPECT_EQ(placed->fadeOutTime, 3.0f);
    EXPECT_EQ(placed->pan, 0.5f);
}

TEST_F(LevelSoundTest, MixChannelsAreComparedExactly)
{
    // Names that are missing, unknown or in the wrong case all end at channel 0, the same as "fx".
    // That is why "specialFX" gives 4 while "specialfx" gives 0.
    const struct {
        const char* name;
        u32 channel;
    } cases[] = {{nullptr, 0},      {"fx", 0},        {"dialog", 1},    {"Dialog", 0},    {"music", 2},
                 {"background", 3}, {"specialFX", 4}, {"specialfx", 0}, {"interface", 5}, {"gui", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(levelSoundChannel(c.name), c.channel) << (c.name ? c.name : "null");

    // The same rule seen through the command: 'dialog' reaches the dialog bus, while 'Dialog' ends
    // on the effects bus.
    ASSERT_EQ(run("LuaCommand_PlaySound({soundName = 'sounds/bell', mixChannel = 'dialog'})"), "");
    ASSERT_NE(played(), nullptr);
    EXPECT_EQ(played()->bus, AudioBus::get(BUS_DIALOG));
    freshVoices();
    ASSERT_EQ(run("LuaCommand_PlaySound({soundName = 'sounds/bell', mixChannel = 'Dialog'})"), "");
    ASSERT_NE(played(), nullptr);
    EXPECT_EQ(played()->bus, AudioBus::get(BUS_EFFECTS));
}

TEST_F(LevelSoundTest, AVoiceWithACallbackIsKeptUntilItsTaskLetsItGo)
{
    ASSERT_EQ(run("LuaCommand_PlaySound({soundName = 'sounds/bell', onDone = 'rang'})"), "");
    ASSERT_NE(played(), nullptr);
    // Without the release flag the voice is not given up when it ends, so the callback's task can
    // still look at it to learn that the sound is over.
    EXPECT_EQ(played()->state & VOICE_RELEASE, 0u);
    scheduler.run(scheduler.currentTick + 1, 1.0f);
    EXPECT_EQ(run("assert(#ran == 0)"), "") << "still playing";
    played()->stop();
    for (int i = 0; i < 2; ++i) // the task, then the script it started
        scheduler.run(scheduler.currentTick + 1, 1.0f);
    EXPECT_EQ(run("assert(ran[1] == 'rang' and #ran == 1)"), "");
    freshVoices();
    // An empty callback name counts as none. No task will watch the voice, so it carries the
    // release flag from the start.
    ASSERT_EQ(run("LuaCommand_PlaySound({soundName = 'sounds/bell', onDone = ''})"), "");
    ASSERT_NE(played(), nullptr);
    EXPECT_EQ(played()->state & VOICE_RELEASE, VOICE_RELEASE);
}

// --- Sound nodes --------------------------------------------------------------------------------

// A level graph of a sound node "control" and a game-state node "gs" in the game instance.
class SoundNodeTest : public LevelSoundTest {
protected:
    void SetUp() override
    {
        LevelSoundTest::SetUp();
        // The node types have to be installed before the graph is built, since the description
        // names its nodes by type.
        installNodeTypes();
        resbuild::NodeGraphDescription description;
        description.nodes = {graphNode("auControl", "control"), graphNode("gameState", "gs")};
        graph = std::make_unique<BuiltGraph>(description);
        ASSERT_TRUE(graph->built);
        // Evaluating once gives the tests a settled start, with evaluated at 1 and the control
        // node's dirty bit clear, so any later change comes from a command.
        graph->graph.evaluate();
        world.levelGraph = &graph->graph;
        fw::setGameInstance(&world);
    }
    void TearDown() override
    {
        // The world points into the graph, so it is withdrawn as the game instance before the
        // graph is freed.
        fw::setGameInstance(nullptr);
        graph.reset();
        LevelSoundTest::TearDown();
    }

    // Index 0 is "control" because it comes first in the description; "gs" is node 1.
    f32 playInput() { return graph->graph.node(0)->values[kAuControlEnable]; }
    // Each node has one bit, and bit 0 of the first word belongs to node 0.
    bool controlDirty() const { return (graph->graph.dirtyBits[0] & 1u) != 0; }

    std::unique_ptr<BuiltGraph> graph;
    fw::World world;
};

TEST_F(SoundNodeTest, SwitchesThePlayInputOnlyWhenItChanges)
{
    ASSERT_EQ(playInput(), 0.0f);
    ASSERT_EQ(run("LuaCommand_PlaySound_Node({nodeName = 'control'})"), ""); // enable defaults to true
    EXPECT_EQ(playInput(), 1.0f);
    EXPECT_TRUE(controlDirty());
    // Changing an input drops evaluated from 1 to 0, which marks the graph as needing another
    // evaluation.
    EXPECT_EQ(graph->graph.evaluated, 0);
    graph->graph.evaluate();

    // The input is already 1, so the command must leave the dirty bit clear and evaluated at 1.
    // Repeating a command therefore costs no new evaluation.
    ASSERT_EQ(run("LuaCommand_PlaySound_Node({nodeName = 'control', enable = true})"), "");
    EXPECT_FALSE(controlDirty());
    EXPECT_EQ(graph->graph.evaluated, 1);

    ASSERT_EQ(run("LuaCommand_PlaySound_Node({nodeName = 'control', enable = false})"), "");
    EXPECT_EQ(playInput(), 0.0f);
    EXPECT_TRUE(controlDirty());
}

TEST_F(SoundNodeTest, OtherNodesAndUnknownNamesAreLeftAlone)
{
    // Reads the slot that would be overwritten if the command treated the game-state node as a
    // sound node. The value is compared with itself, so its default does not matter.
    const f32 before = graph->graph.node(1)->values[kAuControlEnable];
    ASSERT_EQ(
        run("LuaCommand_PlaySound_Node({nodeName = 'gs'}) LuaCommand_PlaySound_Node({nodeName = 'none'}) "
            "LuaCommand_PlaySound_Node({})"),
        "");
    EXPECT_EQ(graph->graph.node(1)->values[kAuControlEnable], before);
    EXPECT_EQ(playInput(), 0.0f);
    EXPECT_EQ(graph->graph.evaluated, 1);
}

// --- Game-state values --------------------------------------------------------------------------

// Counts the sets of a variable.
class SetCounter : public GameStateListener {
public:
    // Called for each set, even one that stores an equal value, so the count shows how many nodes
    // the command acted on and not just whether the value changed.
    void onVariableChanged() override { ++sets; }
    void releaseBindings() override {}
    int sets = 0;
};

resbuild::NodeDescription gameStateNode(const char* name, std::vector<std::string> variables)
{
    resbuild::NodeDescription node = graphNode("gameState", name);
    node.variables = std::move(variables);
    return node;
}

// A latch has exactly one variable, unlike the game-state node above, which takes a list. The
// search in the set command treats the two kinds differently.
resbuild::NodeDescription latchNode(const char* name, const char* variable)
{
    resbuild::NodeDescription node = graphNode("latch", name);
    node.variables = {variable};
    return node;
}

class GameStateSetTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerLevelScriptCommands(L);
        installNodeTypes();
        // The registry is shared by the whole process. Clearing it here makes the variables start
        // at 0, whatever ran before.
        GameStateRegistry::instance().clear();
        fw::setGameInstance(&world);
    }
    void TearDown() override
    {
        fw::setGameInstance(nullptr);
        graph.reset();
        // Cleared while the counter member is still alive, so no variable is left with a listener
        // that has been destroyed.
        GameStateRegistry::instance().clear();
        ScriptFixture::TearDown();
    }

    void build(std::vector<resbuild::NodeDescription> nodes)
    {
        resbuild::NodeGraphDescription description;
        description.nodes = std::move(nodes);
        graph = std::make_unique<BuiltGraph>(description);
        ASSERT_TRUE(graph->built);
        world.levelGraph = &graph->graph;
        // The listener is added after the graph is built, so anything set during the build is not
        // counted.
        door().addListener(&counter);
    }
    // Creates the variable if no node has named it yet, so the dereference is valid in each test.
    GameStateVariable& door() { return *GameStateRegistry::instance().findOrAdd("door"); }

    std::unique_ptr<BuiltGraph> graph;
    fw::World world;
    SetCounter counter;
};

TEST_F(GameStateSetTest, OneValuePerGroupNodeUntilASingleValueNode)
{
    // The command walks the nodes in this order. "first" names the door twice but sets it once,
    // "other" is passed over, "second" sets it again, and "latch" sets it a third time and stops
    // the walk. Without that stop, "late" and "last" would bring the count to 5.
    build({gameStateNode("first", {"", "door", "door"}), gameStateNode("other", {"lever"}),
           gameStateNode("second", {"door"}), latchNode("latch", "door"), latchNode("late", "door"),
           gameStateNode("last", {"door"})});
    ASSERT_EQ(run("LuaCommand_Maya_GameState_Set({varName = 'door', value = 4})"), "");
    EXPECT_EQ(door().value, 4.0f);
    EXPECT_EQ(counter.sets, 3); // "first" once, "second", then "latch" ends the search
    EXPECT_EQ(GameStateRegistry::instance().findOrAdd("lever")->value, 0.0f);
}

TEST_F(GameStateSetTest, NamesMustMatchExactly)
{
    build({latchNode("latch", "door")});
    // The first call differs only in case and the second has no name. Neither may reach the
    // latch's variable, so the counter stays at 0.
    ASSERT_EQ(run("LuaCommand_Maya_GameState_Set({varName = 'Door', value = 4}) "
                  "LuaCommand_Maya_GameState_Set({value = 4})"),
              "");
    EXPECT_EQ(counter.sets, 0);
    ASSERT_EQ(run("LuaCommand_Maya_GameState_Set({varName = 'door'})"), "");
    EXPECT_EQ(counter.sets, 1); // the value defaults to 0, and an equal value is still set
    EXPECT_EQ(door().value, 0.0f);
}

// --- Templates, groups and effects --------------------------------------------------------------

// Templates "idle" (no object) and "busy" (live); the group "pair" of both and a missing member;
// a template also named "pair".
class GroupCommandsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerLevelScriptCommands(L);
        placeTemplate("idle", false);
        placeTemplate("busy", true);
        placeTemplate("pair", false);
        pair.name = "pair";
        // "missing" has no template and sits between the two real members, so "busy" is reached
        // only if a group command steps over the gap and goes on.
        for (const char* member : {"idle", "missing", "busy"})
            pair.add(member);
        g_gameObjTemplMgr.registerGroup(&pair);
    }
    void TearDown() override
    {
        clearTemplates();
        ScriptFixture::TearDown();
    }

    // Both lookups are dereferenced unchecked, so the name must be one that SetUp has placed.
    Placed& t(const char* name) { return *recordOf(*g_gameObjTemplMgr.findGameObjTempl(name)); }
    GameObjTemplGroup pair;
};

TEST_F(GroupCommandsTest, GroupsComeBeforeTemplatesAndLiveObjectsAreNotMadeAgain)
{
    // The name fits both a group and a template. The group wins: "idle" gets its object, "busy"
    // already has one, and the template "pair" is not touched.
    ASSERT_EQ(run("LuaCommand_SpawnGroup({groupName = 'pair'})"), "");
    EXPECT_EQ(t("idle").spawns, 1);
    EXPECT_EQ(t("busy").spawns, 0);
    EXPECT_EQ(t("pair").spawns, 0);
    // No group is called 'idle', so the name is taken as a template. Its object is still alive
    // from the call before, which keeps the count at 1.
    ASSERT_EQ(run("LuaCommand_SpawnGroup({groupName = 'idle'}) LuaCommand_SpawnGroup({})"), "");
    EXPECT_EQ(t("idle").spawns, 1);

    ASSERT_EQ(run("LuaCommand_KillGroup({groupName = 'busy'})"), "");
    EXPECT_FALSE(t("busy").alive());
    // "busy" died in the call before, so only "idle" is left for the group kill. The unknown name
    // must pass without an error.
    ASSERT_EQ(run("LuaCommand_KillGroup({groupName = 'pair'}) LuaCommand_KillGroup({groupName = 'none'})"),
              "");
    EXPECT_FALSE(t("idle").alive());
    EXPECT_EQ(t("idle").kills, 1);
    EXPECT_EQ(t("busy").kills, 1); // already dead: killed once
}

TEST_F(GroupCommandsTest, DeathRequestsReachLiveObjectsOnly)
{
    ASSERT_EQ(run("LuaCommand_Effect_Death_Request({targetEffect = 'pair'})"), "");
    // The request is sent through the group but reaches only the member with an object. A request
    // makes no object for "idle".
    EXPECT_EQ(t("busy").messages, std::vector<u32>{kMessageDeathRequest});
    EXPECT_TRUE(t("idle").messages.empty());
    EXPECT_TRUE(t("pair").messages.empty());

    // Spawned directly through the manager, so that the next request finds a live object by its
    // template name.
    g_gameObjTemplMgr.spawn(&t("idle").templ, false);
    ASSERT_EQ(run("LuaCommand_Effect_Death_Request({targetEffect = 'idle'}) "
                  "LuaCommand_Effect_Death_Request({targetEffect = ''}) LuaCommand_Effect_Death_Request({})"),
              "");
    EXPECT_EQ(t("idle").messages, std::vector<u32>{kMessageDeathRequest});
    // Still the one message from the group request: neither the request to "idle" nor the two
    // without a usable name reached this object.
    EXPECT_EQ(t("busy").messages.size(), 1u);
}

// --- Portals ------------------------------------------------------------------------------------

// Cells "yard", "hall" and "cellar": two portals between the yard and the hall, one between the
// hall and the cellar.
class PortalCommandTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerLevelScriptCommands(L);
        scenetest::ensureScratchArea();
        cells.init(level.definition(), 0);
        world.cellTable = &cells;
        fw::setGameInstance(&world);
    }
    void TearDown() override
    {
        fw::setGameInstance(nullptr);
        ScriptFixture::TearDown();
    }

    // Tests the one flag bit and ignores the portal's other flags.
    bool closed(u32 portal) const { return (cells.portals[portal].portalFlags & zym::kPortalClosed) != 0; }
    std::vector<bool> states() const { return {closed(0), closed(1), closed(2)}; }

    // The last two numbers of a portal are indices into the cell list: 0 is the yard, 1 the hall
    // and 2 the cellar. Portals 0 and 1 join yard and hall, and portal 2 joins hall and cellar,
    // which is also the order that states() reports.
    scenetest::LevelBlock level{
        {scenetest::namedCell("yard"), scenetest::namedCell("hall"), scenetest::namedCell("cellar")},
        {scenetest::wallPortal(1.0f, 1.0f, 0, 1), scenetest::wallPortal(2.0f, 1.0f, 0, 1),
         scenetest::wallPortal(3.0f, 1.0f, 1, 2)}};
    // Set up from the level's definition and declared after it, so it is destroyed before the
    // level.
    zym::World cells;
    fw::World world;
};

TEST_F(PortalCommandTest, OnlyPortalsSharedByBothCellsChange)
{
    ASSERT_EQ(cells.portalCount, 3u);
    // Leaving out open closes the portals. The cells are named here in the opposite order to the
    // next call, and both calls find the same two portals, so the order does not matter.
    ASSERT_EQ(run("LuaCommand_World_Portal_OpenClose({cell_0 = 'hall', cell_1 = 'yard'})"), ""); // closes
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false}));
    ASSERT_EQ(run("LuaCommand_World_Portal_OpenClose({cell_0 = 'yard', cell_1 = 'hall', open = true})"), "");
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
}

TEST_F(PortalCommandTest, TheSameCellTwiceTakesEveryPortalOfIt)
{
    // Each of the three portals has the hall on one side, so naming it twice closes them all,
    // including the one to the cellar.
    ASSERT_EQ(run("LuaCommand_World_Portal_OpenClose({cell_0 = 'hall', cell_1 = 'hall'})"), "");
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));
    // An unknown cell and a missing one must change nothing. Both calls ask to open, so any portal
    // they reached would show up as false.
    ASSERT_EQ(run("LuaCommand_World_Portal_OpenClose({cell_0 = 'hall', cell_1 = 'attic', open = true}) "
                  "LuaCommand_World_Portal_OpenClose({cell_1 = 'hall', open = true})"),
              "");
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));
}

// --- Screen fades and conversations -------------------------------------------------------------

class ScreenFadeCommandTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerLevelScriptCommands(L);
        // The fader runs on the fixture's own scheduler, while the conversations use the shared
        // instance that TearDown clears.
        fader = std::make_unique<ScreenFader>(&scheduler);
        world.screenFader = fader.get();
        fw::setGameInstance(&world);
    }
    void TearDown() override
    {
        fw::setGameInstance(nullptr);
        world.screenFader = nullptr;
        fader.reset();
        Scheduler::instance()->clear(); // the conversations end with their scheduler's tasks
        // The queue is shared, and the conversation test compares its full size, so text left
        // behind would spoil a later count.
        getPrintTextQueue().clear();
        ScriptFixture::TearDown();
    }

    Scheduler scheduler;
    std::unique_ptr<ScreenFader> fader;
    fw::World world;
};

TEST_F(ScreenFadeCommandTest, FadesTakeTheColourTimeAndVolumeFlag)
{
    ASSERT_EQ(
        run("LuaCommand_Fade_Out({time = 2, color_r = 1, color_g = 0.5, color_b = 0.25, volume = true})"),
        "");
    // The target is how far the screen should be covered: 1 after a fade out, 0 after a fade in.
    EXPECT_EQ(fader->target, 1.0f);
    EXPECT_EQ(fader->fadeTime, 2.0f);
    EXPECT_EQ(fader->colour[0], 1.0f);
    EXPECT_EQ(fader->colour[1], 0.5f);
    EXPECT_EQ(fader->colour[2], 0.25f);
    EXPECT_TRUE(fader->fadeVolume);
    EXPECT_TRUE(fader->showColour) << "a screen fade shows its colour";
    run("LuaCommand_Fade_Out({time = 0, color_r = 1})"); // covered at once
    f32 shown[4];
    fader->getColour(shown);
    EXPECT_EQ(shown[0], 1.0f);
    EXPECT_EQ(shown[3], 1.0f) << "the screen is covered";

    // Only the time is given, so colour and volume go back to their defaults. Red was 1 and must
    // now be 0, which shows that nothing carries over from the earlier fades.
    ASSERT_EQ(run("LuaCommand_Fade_In({time = 0.5})"), "");
    EXPECT_EQ(fader->target, 0.0f);
    EXPECT_EQ(fader->fadeTime, 0.5f);
    EXPECT_EQ(fader->colour[0], 0.0f);
    EXPECT_FALSE(fader->fadeVolume);
}

TEST_F(ScreenFadeCommandTest, WithoutAFaderNothingHappens)
{
    // Only the world's pointer is cleared. The fader itself lives on, so its unchanged target can
    // show that neither command reached it.
    world.screenFader = nullptr;
    EXPECT_EQ(run("LuaCommand_Fade_Out({time = 2}) LuaCommand_Fade_In({})"), "");
    EXPECT_EQ(fader->target, 0.0f);
}

TEST_F(ScreenFadeCommandTest, ConversationsStartByName)
{
    // Starting a conversation shows its first statement, 'hello', with its one response. The
    // second statement, 'bye', adds nothing to the queue at this point.
    ASSERT_EQ(
        run("dialogueLines = {ferry = {hello = {text = 'Fare?'}, yes = {text = 'Aye'}}} "
            "conversations = {ferryman = {statements = {"
            "  {nodeID = 'hello', section = 'ferry', responses = {{nodeID = 'yes', section = 'ferry'}}},"
            "  {nodeID = 'bye', section = 'ferry'}}}} "
            "LuaCommand_Start_Conversation({conversationName = 'ferryman'}) "
            "LuaCommand_Start_Conversation({conversationName = 'nobody'}) "
            "LuaCommand_Start_Conversation({})"),
        "");
    // The statement, its response and the cursor; the unknown conversation shows nothing.
    EXPECT_EQ(getPrintTextQueue().size(), 3u);
}

} // namespace
