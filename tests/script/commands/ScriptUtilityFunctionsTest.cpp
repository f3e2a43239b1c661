/*
 * Calls the script utility functions from Lua and checks what they raise, return, play, queue or
 * start. Sound cues are followed to one of three places: a voice that plays at once, a delayed
 * task on the application scheduler's wheel, or the queue inside an animated body. Behaviour calls
 * go through level templates to test actors, which record the parameter table they receive.
 * Table-driven cases cover argument errors, shakes, immediate cues and random draws. The fixture
 * makes its own application the global one, and nothing waiting on the wheel fires until a test
 * runs that scheduler.
 */
#include "script/commands/ScriptUtilityFunctions.h"

#include "app/Application.h"
#include "app/GameTasks.h"
#include "audio/SoundVoices.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A game object at (1, 2, 3) that may carry an animated body of the test's, and that notes each
// behaviour it is asked to start with what its parameter table holds at that moment.
class Actor : public objecttest::PlainGameObject {
public:
    // Ends the behaviours here, while the Actor part and its members still exist; by the time the
    // base destructor runs they are gone.
    ~Actor() override { destroyAllStacks(); }

    void getPosition(Vec3& out) const override { out = {1.0f, 2.0f, 3.0f}; }
    ZUvoCritter* getCritter() const override { return critter; }
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        LuaRef table;
        // True just when the command carries one table and nothing after it, so "table=1" in the
        // record also proves that no extra parameter was passed.
        const bool hasTable = command.readTable(table) && command.atEnd();
        char text[160];
        f32 v[3] = {};
        f32 q[4] = {};
        // Default for a field the table lacks. A -9 in the record therefore means "not written",
        // which stays distinct from the -1 that a target object without a live instance gets.
        const f32 none[4] = {-9, -9, -9, -9};
        if (hasTable) {
            table.getVector3("targetVector", v, none);
            table.getVector4("targetOrient", q, none);
        }
        // Formatted at once rather than keeping the table, since the script owns it and may change
        // it after the call.
        std::snprintf(text, sizeof text, "%d table=%d vector=%g,%g,%g orient=%g,%g,%.4f,%.4f target=%g",
                      command.id, hasTable ? 1 : 0, double(v[0]), double(v[1]), double(v[2]), double(q[0]),
                      double(q[1]), double(q[2]), double(q[3]),
                      hasTable ? double(table.getFloat("targetObjectID", -9)) : -9.0);
        started.push_back(text);
        behavior = new objecttest::Counting(command);
        return true;
    }

    ZUvoCritter* critter = nullptr; // not owned
    std::vector<std::string> started;
};

// An animated body with a species of its own.
struct BodyOfItsOwn {
    BodyOfItsOwn() : body(init()) {}
    AnimatedThingInit init()
    {
        AnimatedThingInit values;
        values.species = &species;
        return values;
    }
    ZUvoSpecies species;
    ZUvoCritter body;
};

// The utility functions on the game's script state, with sound on the loopback device, an
// application (its shake, scheduler, language and level) and the level's templates and markers.
class ScriptUtilityTest : public ScriptedAudioTest {
protected:
    void SetUp() override
    {
        ScriptedAudioTest::SetUp();
        g_app = &app;
        registerScriptUtilityFunctions(L);
        registerBehaviorNames();
        registerGameObjectTypeNames();
        // The one sound the cases can play. They use 'sounds/none' for a name that finds nothing.
        loadSounds("utility.res", {{"sounds/beep", resbuild::sineTone(0.5f, 880, 0.5f, 22050)}});
    }
    void TearDown() override
    {
        // The templates hold pointers to actors, so they go before destroyAll deletes those
        // actors. g_app is cleared near the end because it points at a member of this fixture and
        // must not outlive it.
        templates.clear();
        markers.clear();
        GameObjectManager::instance().destroyAll();
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
        g_app = nullptr;
        ScriptedAudioTest::TearDown();
    }

    // A live actor, owned by the game-object manager.
    Actor& actor()
    {
        auto* object = new Actor;
        GameObjectManager::instance().adopt(object);
        return *object;
    }
    // The call with every "%d" replaced by the id.
    static std::string withId(const char* text, s32 id)
    {
        std::string out = text;
        // Searches from the start after each replacement; this ends because a decimal id can never
        // contain "%d" itself.
        for (size_t at = out.find("%d"); at != std::string::npos; at = out.find("%d"))
            out.replace(at, 2, std::to_string(id));
        return out;
    }
    // A null spawned object makes an actor that the level knows by name but that has no live
    // instance. The returned reference stays valid as more templates are added, because the vector
    // holds pointers and not the templates themselves.
    GameObjTempl& addTemplate(const char* name, fw::GameObjectBase* spawned)
    {
        templates.push_back(std::make_unique<GameObjTempl>());
        templates.back()->init(name, "actor", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        templates.back()->spawned.set(spawned);
        return *templates.back();
    }
    // x, y and z are the marker's axes in world space; an orientation written from the marker
    // follows from them.
    void addMarker(s32 id, const Vec3& at, const Vec3& x, const Vec3& y, const Vec3& z)
    {
        markers.push_back(std::make_unique<Marker>());
        markers.back()->init(false, "", id, at, x, y, z, nullptr);
    }
    std::vector<DelayedSoundTask*> wheelTasks(u32 delay) const
    {
        std::vector<DelayedSoundTask*> found;
        // The wheel has 64 slots and the mask wraps the index: at tick 62 a delay of 5 gives 67 &
        // 63 = slot 3. A delay of 64 would land in the same slot as 0, so the tests keep to small
        // delays.
        const SentinelTask& slot = app.appScheduler->wheel[(app.appScheduler->currentTick + delay) & 63];
        // The slot is the sentinel of a circular list, so the walk ends when it comes back to it.
        // The cast is unchecked and relies on the slot holding delayed sounds and nothing else.
        for (Task* t = slot.next; t != &slot; t = t->next)
            found.push_back(static_cast<DelayedSoundTask*>(t));
        return found;
    }
    std::string value(const char* expression) { return scriptValue(L, expression); }

    TempDir dir; // ctest runs the cases side by side: each writes its sound file in its own folder
    fw::Application app;
    std::vector<std::unique_ptr<GameObjTempl>> templates;
    std::vector<std::unique_ptr<Marker>> markers;
};

// One bad call and the message it must raise. The first field becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct ArgumentCase {
    const char* what;
    const char* call;
    const char* message; // what the raised error ends with
    bool soundCue;       // nothing is checked while sound is switched off
};

// In each call the arguments before the tested one are acceptable, since checking stops at the
// first bad one. Numeric strings pass as numbers, so offset = '1' moves the complaint on to
// 'minPitch'. For the sound the two forms differ: the positional one accepts the number 2 as a
// name, while the table form refuses both 12 and '12'. randomSound raises randomString's message
// because both names hold the same function.
const ArgumentCase kArgumentCases[] = {
    {"QueueSoundId", "queueSound('x', 's', 1, 0, 0, 0, 0)",
     "queueSound: first param should be game object ID!", true},
    {"QueueSoundName", "queueSound(1, {}, 1, 0, 0, 0, 0)", "queueSound: second param should be sound name!",
     true},
    {"QueueSoundOffset", "queueSound(1, 's', nil, 0, 0, 0, 0)",
     "queueSound: third param should be the frame offset!", true},
    {"QueueSoundMinPitch", "queueSound(1, 's', 1, 'a', 0, 0, 0)",
     "queueSound: fourth param should be min pitch", true},
    {"QueueSoundMaxPitch", "queueSound(1, 's', 1, 0, {}, 0, 0)",
     "queueSound: fifth param should be max pitch", true},
    {"QueueSoundMinVolume", "queueSound(1, 's', 1, 0, 0, true, 0)",
     "queueSound: sixth param should be min volume", true},
    {"QueueSoundMaxVolume", "queueSound(1, 's', 1, 0, 0, 0)",
     "queueSound: seventh param should be max volume", true},
    {"AnimSoundPositionalOffset", "queueAnimSound(1, 's', 'x', 0, 0, 0, 0)",
     "queueAnimSound: third param should be the time offset!", true},
    {"AnimSoundPositionalMaxVolume", "queueAnimSound(1, 2, 3, 4, 5, 6)",
     "queueAnimSound: seventh param should be max volume", true},
    {"AnimSoundTableId", "queueAnimSound({sound = 's'})", "queueAnimSound: 'id' is a required parameter!",
     true},
    {"AnimSoundTableIdType", "queueAnimSound({id = 'a', sound = 's'})",
     "queueAnimSound: 'id' must be a number!", true},
    {"AnimSoundTableSound", "queueAnimSound({id = '7'})", "queueAnimSound: 'sound' is a required parameter!",
     true},
    {"AnimSoundTableNumericSound", "queueAnimSound({id = 7, sound = '12'})",
     "queueAnimSound: 'sound' must be a string!", true},
    {"AnimSoundTableNumberSound", "queueAnimSound({id = 7, sound = 12})",
     "queueAnimSound: 'sound' must be a string!", true},
    {"AnimSoundTableOffset", "queueAnimSound({id = 7, sound = 's'})",
     "queueAnimSound: 'offset' is a required parameter!", true},
    {"AnimSoundTableOffsetType", "queueAnimSound({id = 7, sound = 's', offset = 'x'})",
     "queueAnimSound: 'offset' must be a number!", true},
    {"AnimSoundTableMinPitch", "queueAnimSound({id = 7, sound = 's', offset = '1'})",
     "queueAnimSound: 'minPitch' is a required parameter!", true},
    {"AnimSoundTableMaxPitchType",
     "queueAnimSound({id = 7, sound = 's', offset = 1, minPitch = 0, maxPitch = {}})",
     "queueAnimSound: 'maxPitch' must be a number!", true},
    {"AnimSoundTableMinVol", "queueAnimSound({id = 7, sound = 's', offset = 1, minPitch = 0, maxPitch = 0})",
     "queueAnimSound: 'minVol' is a required parameter!", true},
    {"AnimSoundTableMaxVolType",
     "queueAnimSound({id = 7, sound = 's', offset = 1, minPitch = 0, maxPitch = 0, minVol = 0, maxVol = "
     "false})",
     "queueAnimSound: 'maxVol' must be a number!", true},
    {"InstanceOfId", "isGameObjectInstanceOf({}, 'smashable')",
     "isGameObjectInstanceOf: First arg must be a Game Object id!", false},
    {"RandomStringNoTable", "randomString('a')", "randomString takes a table of strings!", false},
    {"RandomStringEmptyTable", "randomString({})", "randomString takes a table of strings!", false},
    {"RandomStringNumericStrings", "randomSound({'1', '2.5'})", "randomString takes a table of strings!",
     false},
    {"RandomStringNumbers", "randomString({4})", "randomString takes a table of strings!", false},
    {"RandRangeFloat", "randRangeFloat(1)", "randRangeInt takes two floats", false},
    {"RandRangeInt", "randRangeInt(1, 'a')", "randRangeInt takes two ints", false},
};

class ScriptUtilityArguments : public ScriptUtilityTest, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(ScriptUtilityArguments, RaiseTheirMessage)
{
    const ArgumentCase& c = GetParam();
    const std::string error = run(c.call);
    const std::string message = c.message;
    // Guards the subtraction below: with a shorter error the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(error.size(), message.size()) << error;
    // Lua puts the chunk name and line in front of the message, so the end of the text is compared
    // and the position is looked for separately.
    EXPECT_EQ(error.substr(error.size() - message.size()), message);
    EXPECT_NE(error.find(":1: "), std::string::npos) << "the script's position comes first: " << error;
    if (c.soundCue) {
        // The same bad call is made again and must now pass without an error, which shows that the
        // sound switch is tested before the arguments.
        app.soundDisabled = true;
        EXPECT_EQ(run(c.call), "") << "sound switched off: nothing is checked";
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptUtilityArguments, testing::ValuesIn(kArgumentCases),
                         caseName<ArgumentCase>);

TEST_F(ScriptUtilityTest, InstanceTestComparesTypeIds)
{
    Actor& smashable = actor();
    smashable.typeId = GameObjectTypeNames::idFromName("smashable");
    Actor& untyped = actor(); // type id -1
    const std::string id = std::to_string(smashable.objectId);
    const std::string untypedId = std::to_string(untyped.objectId);
    // Ids are accepted as numbers or numeric strings. The cases with a name that no type has guard
    // against a false match: such a name must not equal an object whose type id is -1.
    const struct {
        std::string call;
        const char* result;
    } cases[] = {
        {"isGameObjectInstanceOf(" + id + ", 'smashable')", "true"},
        {"isGameObjectInstanceOf('" + id + "', 'smashable')", "true"},
        {"isGameObjectInstanceOf(" + id + ", 'enemy_cart')", "false"},
        {"isGameObjectInstanceOf(" + untypedId + ", 'qqqqqqqq')", "false"},
        {"isGameObjectInstanceOf(" + id + ", 'qqqqqqqq')", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.call.c_str()), c.result) << c.call;
    // An id 50 above the newest actor's belongs to no object. The {} would raise an error if it
    // were checked first; instead the call returns no value at all and leaves a warning.
    EXPECT_EQ(run(("assert(select('#', isGameObjectInstanceOf(" + std::to_string(untyped.objectId + 50) +
                   ", {})) == 0)")
                      .c_str()),
              "")
        << "a missing object is looked for before the type";
    EXPECT_EQ(std::string(lastScriptWarning()), "isGameObjectInstanceOf(" +
                                                    std::to_string(untyped.objectId + 50) +
                                                    ") - Game Object does not exist!");
    // With an object that exists, the same {} does get checked and raises.
    const std::string second = run(("isGameObjectInstanceOf(" + id + ", {})").c_str());
    EXPECT_NE(second.find("isGameObjectInstanceOf: Second arg must be a Game Object type string!"),
              std::string::npos);
    const std::string empty = run(("isGameObjectInstanceOf(" + id + ", '')").c_str());
    EXPECT_NE(empty.find("isGameObjectInstanceOf: Invalid game object type string!"), std::string::npos);
}

struct ShakeCase {
    const char* what;
    const char* arguments;
    f32 expected[6]; // fade time, peak A, peak B, hold time, peak C, peak D after the shake start
};

// The first row shows the limits: a fade time of 20000 becomes 10000, peak A drops from 1 to 0.15,
// and peak C from 2 to 1. Its peak B of -3 is replaced by a quarter of the limited peak A, 0.15 /
// 4 = 0.0375. In the second row peaks C and D are 0 and take peak A's 0.1. In the third, '3'
// counts as 3 while the values that are not numbers count as 0.
const ShakeCase kShakeCases[] = {
    {"ClampedThenDerived", "20000, 1, -3, 0, 2, 0.5", {10000, 0.15f, 0.0375f, 0, 1, 0.5f}},
    {"ZeroPeaksFollowTheFirst", "1, 0.1, 0.05, 2, 0, 0", {1, 0.1f, 0.05f, 2, 0.1f, 0.1f}},
    {"NonNumbersAreZero", "'3', 'x', {}, nil, 'nan', true", {3, 0, 0, 0, 0, 0}},
    {"NoArguments", "", {0, 0, 0, 0, 0, 0}},
};

class ShakeRumble : public ScriptUtilityTest, public testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeRumble, StartsTheApplicationsShake)
{
    // select('#', ...) counts the returned values, so the assertion fails even if the function
    // returns a single nil.
    const std::string call =
        std::string("assert(select('#', doShakeRumble(") + GetParam().arguments + ")) == 0)";
    ASSERT_EQ(run(call.c_str()), "");
    const Shake& shake = app.rumble;
    const f32 got[6] = {shake.fadeTime, shake.peakA, shake.peakB, shake.holdTime, shake.peakC, shake.peakD};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(got[i], GetParam().expected[i]) << "value " << i + 1;
    // Holds for the rows of zeros too: a call without arguments still starts a shake.
    EXPECT_FALSE(shake.isIdle());
}

INSTANTIATE_TEST_SUITE_P(Values, ShakeRumble, testing::ValuesIn(kShakeCases), caseName<ShakeCase>);

// One cue that plays at once, and the voice it must produce. Where the bounds of a range are
// equal, the value is exact; otherwise it is drawn and may lie anywhere between them.
struct PlayNowCase {
    const char* what;
    const char* call; // "%d" is the actor's id
    f32 volume[2];    // the range the voice's volume lies in, decibels
    f32 pitch[2];     // octaves
    bool positioned;
    Vec3 position;    // of a positioned voice
    f32 distances[2]; // min and max
};

// Scripts give pitch in semitones and the voice holds octaves, so 2 becomes 2/12 and -12 becomes
// -1. An offset of '0.5' truncates to 0 and still plays at once. queueSound falls back to
// distances of 15 and 100 without an object and of 5 and 30 with one, also when the argument is
// not a number, like 'x'. For queueAnimSound the channel decides: with 32 the voice sits at the
// body's centre, without it the voice is unplaced although the object has a body.
const PlayNowCase kPlayNowCases[] = {
    {"WithoutAnObjectFlatAndUnplaced",
     "queueSound(0, 'sounds/beep', 0, 2, 2, -10, -10)",
     {-10, -10},
     {2.0f / 12, 2.0f / 12},
     false,
     {},
     {15, 100}},
    {"NumericStringsAreNumbers",
     "queueSound('0', 'sounds/beep', '0.5', '-12', '-12', '-3', '-3')",
     {-3, -3},
     {-1, -1},
     false,
     {},
     {15, 100}},
    {"AnObjectPlacesTheVoice",
     "queueSound(%d, 'sounds/beep', 0, 0, 0, -1, -1, 7, 40)",
     {-1, -1},
     {0, 0},
     true,
     {1, 2, 3},
     {7, 40}},
    {"AnObjectTakesDefaultDistances",
     "queueSound(%d, 'sounds/beep', 0, 0, 0, 0, 0, 'x')",
     {0, 0},
     {0, 0},
     true,
     {1, 2, 3},
     {5, 30}},
    {"SwappedBoundsDrawBetweenThem",
     "queueSound(0, 'sounds/beep', 0, 12, 0, -1, -5)",
     {-5, -1},
     {0, 1},
     false,
     {},
     {15, 100}},
    {"AnimSoundWithABodyPlaysAtItsCentre",
     "queueAnimSound({id = %d, sound = 'sounds/beep', offset = 0, minPitch = 0, maxPitch = 0, "
     "minVol = -2, maxVol = -2, minDistance = 3, maxDistance = 9, channel = 32})",
     {-2, -2},
     {0, 0},
     true,
     {3, 4, 5},
     {3, 9}},
    {"AnimSoundChannelAddsNothing",
     "queueAnimSound(%d, 'sounds/beep', 0, 0, 0, -2, -2, 3, 9)",
     {-2, -2},
     {0, 0},
     false,
     {},
     {3, 9}},
};

class PlayNow : public ScriptUtilityTest, public testing::WithParamInterface<PlayNowCase> {};

TEST_P(PlayNow, StartsOneVoice)
{
    const PlayNowCase& c = GetParam();
    Actor& object = actor();
    // The body is a local while the actor belongs to the manager and lives until TearDown.
    BodyOfItsOwn test;
    test.body.box = {{2, 2, 2}, {4, 6, 8}}; // centred on (3, 4, 5)
    object.critter = &test.body;
    ASSERT_EQ(run(withId(c.call, object.objectId).c_str()), "");
    ASSERT_EQ(SoundVoices::activeCount(), 1);
    const SoundVoice& voice = *SoundVoices::firstActive();
    EXPECT_GE(voice.getVolume(), c.volume[0]);
    EXPECT_LE(voice.getVolume(), c.volume[1]);
    // The slack covers rounding when semitones are divided by 12; volume is passed through
    // unconverted and is compared exactly.
    EXPECT_GE(voice.pitch, c.pitch[0] - 1e-6f);
    EXPECT_LE(voice.pitch, c.pitch[1] + 1e-6f);
    EXPECT_EQ(voice.is3D(), c.positioned);
    EXPECT_EQ(voice.position.x, c.position.x);
    EXPECT_EQ(voice.position.y, c.position.y);
    EXPECT_EQ(voice.position.z, c.position.z);
    EXPECT_FLOAT_EQ(voice.minDistance, c.distances[0]);
    EXPECT_FLOAT_EQ(voice.maxDistance, c.distances[1]);
    EXPECT_TRUE(voice.state & VOICE_RELEASE) << "handed over to play once";
    EXPECT_EQ(wheelTasks(0).size(), 0u);
    // The actor outlives the local body, so the pointer is cleared before the body goes out of
    // scope.
    object.critter = nullptr;
}

// The generator names each case after its first field, so a failure shows which row it came from.
INSTANTIATE_TEST_SUITE_P(Cues, PlayNow, testing::ValuesIn(kPlayNowCases), caseName<PlayNowCase>);

TEST_F(ScriptUtilityTest, QueueSoundWithAnOffsetWaitsThatManyFrames)
{
    Actor& object = actor();
    // Four cues with different fates: 5.9 truncates to 5 frames, 3 stays 3, -4 counts as 0, and
    // the unknown sound is dropped. The second passes nil for both distances so that it can reach
    // the tenth argument, the channel, which ends up in the task's flags.
    const std::string calls = withId("queueSound(%d, 'sounds/beep', 5.9, 1, 2, -3, -1, 4, 8)"
                                     " queueSound(0, 'sounds/beep', 3, 0, 0, -1, -1, nil, nil, 2)"
                                     " queueSound(0, 'sounds/beep', -4, 0, 0, -1, -1)"
                                     " queueSound(%d, 'sounds/none', 2, 0, 0, -1, -1)",
                                     object.objectId);
    ASSERT_EQ(run(calls.c_str()), "");
    EXPECT_EQ(SoundVoices::activeCount(), 0) << "nothing plays yet";
    const std::vector<DelayedSoundTask*> withObject = wheelTasks(5);
    ASSERT_EQ(withObject.size(), 1u);
    EXPECT_EQ(withObject[0]->flags, kVoiceFlag3D);
    EXPECT_EQ(withObject[0]->position.y, 2.0f) << "the object's position, taken now";
    EXPECT_EQ(withObject[0]->distances[0], 4.0f);
    EXPECT_EQ(withObject[0]->distances[1], 8.0f);
    // The task keeps the bounds as the script gave them, in semitones; the conversion to octaves
    // is left for the moment the voice starts.
    EXPECT_EQ(withObject[0]->pitch.maximum, 2.0f) << "drawn when it fires";
    EXPECT_EQ(withObject[0]->volume.minimum, -3.0f);
    const std::vector<DelayedSoundTask*> flat = wheelTasks(3);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0]->flags, 2u);
    EXPECT_EQ(flat[0]->position.y, 0.0f);
    EXPECT_EQ(wheelTasks(0).size(), 1u) << "a negative offset plays at once rather than in years";
    EXPECT_EQ(wheelTasks(2).size(), 0u) << "an unknown sound queues nothing";
    // Six ticks reach past the longest delay of 5, so the three known cues have started by then,
    // the negative one among them.
    for (int tick = 0; tick < 6; ++tick)
        app.appScheduler->run(app.appScheduler->currentTick + 1, 1.0f);
    EXPECT_EQ(SoundVoices::activeCount(), 3);
}

TEST_F(ScriptUtilityTest, AnimSoundWithAnOffsetGoesToTheBodyOrWaits)
{
    Actor& withBody = actor();
    Actor& bodiless = actor();
    BodyOfItsOwn test;
    withBody.critter = &test.body;
    // With a body, the cue goes into the body's own queue and the offset keeps its fraction, 2.5.
    // Pitch is converted on the way in: 3 semitones are stored as 0.25 octaves, hence the factor
    // of 12 in the check below.
    ASSERT_EQ(
        run(withId(
                "queueAnimSound({id = %d, sound = 'sounds/beep', offset = 2.5, minPitch = 3, maxPitch = 3, "
                "minVol = -4, maxVol = -4, channel = 2.9})",
                withBody.objectId)
                .c_str()),
        "");
    ASSERT_EQ(run(withId("queueAnimSound(%d, 'sounds/beep', 4.5, 0, 0, -1, -1)", bodiless.objectId).c_str()),
              "");
    // Uses the same offset as the bodiless cue, so if an unknown sound were queued, slot 4 would
    // hold two tasks.
    ASSERT_EQ(run("queueAnimSound(0, 'sounds/none', 4.5, 0, 0, -1, -1)"), "");
    const QueuedAnimSound& queued = test.body.queuedSounds[0];
    ASSERT_NE(queued.sound, nullptr);
    EXPECT_FLOAT_EQ(queued.offset, 2.5f);
    EXPECT_FLOAT_EQ(queued.pitch * 12.0f, 3.0f);
    EXPECT_FLOAT_EQ(queued.volume, -4.0f);
    EXPECT_FLOAT_EQ(queued.nearDistance, 5.0f);
    EXPECT_FLOAT_EQ(queued.farDistance, 30.0f);
    EXPECT_EQ(queued.flags, 2u) << "the channel, truncated";
    const std::vector<DelayedSoundTask*> waiting = wheelTasks(4);
    ASSERT_EQ(waiting.size(), 1u) << "an object without a body waits the truncated offset";
    EXPECT_EQ(waiting[0]->flags, kVoiceFlag3D);
    EXPECT_EQ(waiting[0]->position.x, 1.0f);
    EXPECT_EQ(SoundVoices::activeCount(), 0);
    // Runs the application's scheduler and nothing else. The body is not advanced, so the cue in
    // its queue stays silent and one voice is expected, not two.
    for (int tick = 0; tick < 5; ++tick)
        app.appScheduler->run(app.appScheduler->currentTick + 1, 1.0f);
    EXPECT_EQ(SoundVoices::activeCount(), 1) << "the waiting cue has played and gone";
    withBody.critter = nullptr;
}

TEST_F(ScriptUtilityTest, SoundSwitchedOffQueuesNothing)
{
    // Set before the calls, which cover the immediate and the delayed path of queueSound as well
    // as queueAnimSound.
    app.soundDisabled = true;
    ASSERT_EQ(
        run("queueSound(0, 'sounds/beep', 0, 0, 0, -1, -1) queueSound(0, 'sounds/beep', 3, 0, 0, -1, -1)"
            " queueAnimSound(0, 'sounds/beep', 0, 0, 0, -1, -1)"),
        "");
    EXPECT_EQ(SoundVoices::activeCount(), 0);
    EXPECT_EQ(wheelTasks(3).size(), 0u);
}

// One random call with the range its draws must keep to. For integers, highest is the largest
// value that can be drawn, one below the upper bound in the call.
struct RandomCase {
    const char* what;
    const char* call;
    double lowest; // every draw lies in [lowest, highest]
    double highest;
    bool bothSeen; // and both ends are drawn
};

// Integer bounds are truncated first, so '3.9' and 5.9 become 3 and 5 and the draws are 3 or 4.
// Swapped bounds are put in order: (5, 3) draws from the same two values. An empty span returns
// its one value although the upper end is otherwise excluded. Float draws cannot be expected to
// hit both ends exactly, so that row leaves bothSeen false.
const RandomCase kRandomCases[] = {
    {"IntOfOneValue", "randRangeInt(3, 4)", 3, 3, true},
    {"IntEndIsExcluded", "randRangeInt(-2, 2)", -2, 1, true},
    {"IntBoundsTruncated", "randRangeInt('3.9', 5.9)", 3, 4, true},
    {"IntSwappedBoundsDrawBetweenThem", "randRangeInt(5, 3)", 3, 4, true},
    {"IntEmptySpan", "randRangeInt(7, 7)", 7, 7, true},
    {"FloatEmptySpan", "randRangeFloat(2, 2)", 2, 2, true},
    {"Float", "randRangeFloat(1, 1.5)", 1, 1.5, false},
};

class RandomRange : public ScriptUtilityTest, public testing::WithParamInterface<RandomCase> {};

TEST_P(RandomRange, StaysInItsBounds)
{
    // lo and hi start at the infinities, so the first draw replaces both. Over 400 draws, missing
    // an end of the widest integer row, which has four values, has a chance of (3/4)^400, small
    // enough to ignore.
    const std::string code = std::string("lo, hi = math.huge, -math.huge for i = 1, 400 do local v = ") +
                             GetParam().call + " lo = math.min(lo, v) hi = math.max(hi, v) end";
    ASSERT_EQ(run(code.c_str()), "");
    const double lo = scriptNumber(L, "lo");
    const double hi = scriptNumber(L, "hi");
    EXPECT_GE(lo, GetParam().lowest);
    EXPECT_LE(hi, GetParam().highest);
    if (GetParam().bothSeen) {
        EXPECT_EQ(lo, GetParam().lowest);
        EXPECT_EQ(hi, GetParam().highest);
    }
}

INSTANTIATE_TEST_SUITE_P(Draws, RandomRange, testing::ValuesIn(kRandomCases), caseName<RandomCase>);

TEST_F(ScriptUtilityTest, RandomStringPicksEveryEntry)
{
    ASSERT_EQ(
        run("seen = {} for i = 1, 300 do local s = randomSound({'Troll_Laugh', 'Troll_Growl', 'Troll_Sigh'}) "
            "seen[s] = (seen[s] or 0) + 1 end "
            "n = 0 for k, v in pairs(seen) do n = n + 1 end"),
        "");
    EXPECT_EQ(value("n"), "3");
    EXPECT_EQ(value("randomString({'only'})"), "only");
    EXPECT_EQ(value("randomString == randomSound"), "true");
}

TEST_F(ScriptUtilityTest, LanguageAndLevelComeFromTheApplication)
{
    const struct {
        s32 language;
        const char* abbreviation;
    } cases[] = {{0, "eng"}, {1, "fre"}, {3, "ger"}, {6, "swe"}};
    for (const auto& c : cases) {
        // The abbreviation is asked for after each change, so a value cached from the first call
        // would fail the second row.
        app.setLanguage(c.language);
        EXPECT_EQ(value("getLanguageAbbr()"), c.abbreviation) << c.language;
    }
    app.setLevelName("levels/forest/forest01");
    EXPECT_EQ(value("getLevelName()"), "levels/forest/forest01");
}

// The level's actors: "hero" and "guard" live, "sleeper" never spawned; marker 12 named "door".
class TemplateBehavior : public ScriptUtilityTest {
protected:
    void SetUp() override
    {
        ScriptUtilityTest::SetUp();
        hero = &actor();
        guard = &actor();
        addTemplate("hero", hero);
        addTemplate("guard", guard);
        addTemplate("sleeper", nullptr);
        // Turned a quarter about z: X along +Y.
        addMarker(12, {4, 5, 6}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    }
    // Runs the call and returns what the actors recorded, or the Lua error text if it raised, so
    // one comparison covers both. The table stays in the global t, where a test can see what the
    // call wrote into it. Hero's entries come before guard's whatever the order in which they
    // started, and both lists are emptied for the next call.
    std::string startedBy(const char* table)
    {
        const std::string code =
            std::string("t = ") + table + " results = select('#', executeBehaviorFromTemplate(t))";
        const std::string error = run(code.c_str());
        if (!error.empty())
            return error;
        std::string text;
        for (const Actor* a : {hero, guard})
            for (const std::string& s : a->started)
                text += (a == hero ? "hero " : "guard ") + s + ";";
        hero->started.clear();
        guard->started.clear();
        return text;
    }

    Actor* hero = nullptr;
    Actor* guard = nullptr;
};

TEST_F(TemplateBehavior, StartsOnTheActorsObjectWithTheWholeTable)
{
    // The record when no target was written: the parameter table arrived, but every target field
    // is missing and shows its -9 default.
    const std::string none = " vector=-9,-9,-9 orient=-9,-9,-9.0000,-9.0000 target=-9;";
    EXPECT_EQ(startedBy("{behavior = 'PlayAnim', actor = 'hero'}"), "hero 17 table=1" + none);
    EXPECT_EQ(startedBy("{behavior = 'PlayAnim', object = 'guard'}"), "guard 17 table=1" + none);
    EXPECT_EQ(startedBy("{behavior = 'WarpTo', actor = 'HERO', object = 'guard'}"), "hero 10 table=1" + none)
        << "the actor field wins, and names compare in any case";
    EXPECT_EQ(value("results"), "0");
    // The record prints the target with %g, which has six significant digits, so it matches this
    // string as long as ids stay below a million.
    const std::string guardId = std::to_string(guard->objectId);
    // Marker 12 supplies its position (4, 5, 6) and its quarter turn about z as a quaternion in x,
    // y, z, w order: sin 45° and cos 45° are both 0.7071.
    EXPECT_EQ(
        startedBy(
            "{behavior = 'PlayAnim', actor = 'hero', targetMarker = 'door.12', targetObject = 'guard'}"),
        "hero 17 table=1 vector=4,5,6 orient=0,0,0.7071,0.7071 target=" + guardId + ";");
    EXPECT_EQ(value("t.targetObjectID"), guardId) << "the caller's own table was written";
    // 'door' has no number after a dot, so no marker is looked up by id and the vector fields stay
    // unwritten. 'sleeper' has a template but no object, which gives -1, the same as the unknown
    // 'nobody' below.
    EXPECT_EQ(
        startedBy("{behavior = 'PlayAnim', actor = 'hero', targetMarker = 'door', targetObject = 'sleeper'}"),
        "hero 17 table=1 vector=-9,-9,-9 orient=-9,-9,-9.0000,-9.0000 target=-1;");
    EXPECT_EQ(
        startedBy("{behavior = 'PlayAnim', actor = 'hero', targetMarker = 'door.', targetObject = 'nobody'}"),
        "hero 17 table=1 vector=-9,-9,-9 orient=-9,-9,-9.0000,-9.0000 target=-1;");
    EXPECT_EQ(startedBy("{behavior = 'PlayAnim', actor = 'hero', targetObject = ''}"),
              "hero 17 table=1" + none);
}

TEST_F(TemplateBehavior, StartsNothingWithoutALiveActorOrForLookAt)
{
    // The last row shows that an actor field of the wrong type does not fall back to the object
    // field, although 'hero' would have been found there.
    const char* const nothing[] = {
        "{behavior = 'LookAt', actor = 'hero', targetMarker = 'door.12', targetObject = 'guard'}",
        "{behavior = 'PlayAnim', actor = 'nobody'}",
        "{behavior = 'PlayAnim'}",
        "{behavior = 'PlayAnim', actor = {}, object = 'hero'}",
    };
    for (const char* table : nothing)
        EXPECT_EQ(startedBy(table), "") << table;
    EXPECT_EQ(value("t.targetObjectID"), "nil");
    // Each startedBy call replaces t, so LookAt is run again on its own to leave its table there
    // for the check that follows.
    EXPECT_EQ(startedBy("{behavior = 'LookAt', actor = 'hero', targetObject = 'guard'}"), "");
    EXPECT_EQ(value("t.targetObjectID"), "nil") << "LookAt returns before it reads anything else";
    // 'sleeper' has no live object, so nothing starts, yet the guard's id still appears in the
    // table. Moving the check for a live object ahead of the target fields would change what
    // scripts see here.
    EXPECT_EQ(startedBy("{behavior = 'PlayAnim', actor = 'sleeper', targetObject = 'guard'}"), "");
    EXPECT_EQ(value("t.targetObjectID"), std::to_string(guard->objectId))
        << "the targets are written before the actor's object is looked at";
    // Without a table the call raises Lua's own indexing error instead of returning quietly,
    // unlike a table that names no actor.
    EXPECT_NE(run("executeBehaviorFromTemplate()").find("attempt to index"), std::string::npos);
}

} // namespace
