/*
 * Runs script globals (a line reader over script resources, number formatting, tick length, menu
 * and animation sounds) in a Lua state and compares what a chunk returns, or its error text, with
 * a literal string. The fixture registers the globals, publishes its own application through g_app
 * and loads resource files written on the spot. Sounds are followed to where they end up: the
 * queue of a critter's body, or a task on the wheel of the application's scheduler. Lua globals
 * set by one chunk, such as f, live on for the next chunk of the same test.
 */
#include "app/MiscScripts.h"

#include "app/Application.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "core/String.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "script/ScriptState.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ScriptResourceWriter.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const ResourceTag kScriptTag = makeResourceTag("lua!");
const ResourceTag kWaveTag = makeResourceTag("wave");

// A game object whose body is a critter of the test's.
class ObjectWithBody : public objecttest::PlainGameObject {
public:
    ZUvoCritter* getCritter() const override { return critter; }

    // Points at a critter on the test's stack, so the object has to be deleted before that critter
    // leaves scope.
    ZUvoCritter* critter = nullptr; // not owned
};

// The application is a member, so a test may turn sound off or fill the scheduler's wheel without
// affecting the next test.
class MiscScripts : public ScriptFixture {
protected:
    void SetUp() override
    {
        // L comes from the base fixture, so its set-up runs before the globals are registered on
        // it.
        ScriptFixture::SetUp();
        registerMiscScripts(L);
        g_app = &app;
    }
    void TearDown() override
    {
        // The object manager is a singleton that outlives the test; its player is reset here even
        // when an assertion ended the test early.
        GameObjectManager::instance().player.set(nullptr);
        g_app = nullptr;
        ScriptFixture::TearDown();
        for (ResourceGroup* group : groups) {
            // A test may already have unloaded its group, in which case this is a second unload.
            group->unloadAll();
            destroyResourceGroup(group);
        }
    }

    void load(const char* name, ResourceTag tag, const resbuild::ResourceData& data)
    {
        resbuild::ResourceFileWriter writer;
        writer.add(name, tag, data);
        // The number of groups so far keeps names apart within a test: misc0.res, then misc1.res.
        const std::string file = "misc" + std::to_string(groups.size()) + ".res";
        writeResourceFile(file, writer);
        // The group is listed before it loads, so TearDown finds it however the load goes.
        groups.push_back(createResourceGroup(1 << 20, 8));
        groups.back()->load(file.c_str(), false, true);
    }
    void loadBeep()
    {
        load("sounds/beep", kWaveTag,
             resbuild::writeSoundDefinition(resbuild::sineTone(0.1f, 880, 0.5f, 22050)));
    }

    // The values of a chunk that returns them, as text joined by ","; an error gives its text.
    std::string values(const char* code)
    {
        // The chunk's results are whatever lies above this height, which is how their number is
        // known; both ways out restore it.
        const int base = lua_gettop(L);
        if (luaL_dostring(L, code) != 0) {
            // Copied before the stack is cut back, because the characters belong to the Lua value
            // being popped.
            const std::string error = lua_tostring(L, -1);
            lua_settop(L, base);
            return error;
        }
        std::string joined;
        for (int i = base + 1; i <= lua_gettop(L); ++i) {
            // lua_tostring gives null for anything but strings and numbers, so nil is spelled out
            // and a boolean or table becomes "?". The results 'one' and nil give "one,nil"; no
            // results give "", the same text as one empty string.
            const char* text = lua_tostring(L, i);
            joined += (i > base + 1 ? "," : "") + std::string(text ? text : lua_isnil(L, i) ? "nil" : "?");
        }
        lua_settop(L, base);
        return joined;
    }

    // The list is a ring closed by its sentinel: the walk ends on coming back to it, and an empty
    // list, whose next is the sentinel itself, counts 0.
    static int countTasks(const SentinelTask& list)
    {
        int count = 0;
        for (const Task* t = list.next; t != &list; t = t->next)
            ++count;
        return count;
    }
    int wheelTasks(u32 delay) const
    {
        // The mask wraps the tick onto 64 slots: at tick 62 a delay of 5 gives 67 & 63 = slot 3.
        // Delays 64 apart share a slot, so the tests keep theirs short.
        return countTasks(app.appScheduler->wheel[(app.appScheduler->currentTick + delay) & 63]);
    }
    int allWheelTasks() const
    {
        int count = 0;
        for (const SentinelTask& slot : app.appScheduler->wheel)
            count += countTasks(slot);
        return count;
    }

    TempDir dir;
    fw::Application app;
    std::vector<ResourceGroup*> groups;
};

TEST_F(MiscScripts, TextFileLinesKeepCarriageReturnsAndCutLongLines)
{
    // A line keeps 255 characters, so 45 of these 300 are cut. They are dropped rather than
    // returned as another line: the read after it gives "last".
    const std::string longLine(300, 'x');
    load("credits/names", kScriptTag,
         resbuild::writeScriptResource("first\r\n\nthird\n" + longLine + "\nlast"));
    // One call reads one line. The empty second line comes back as an empty string, distinct from
    // the nil that marks the end.
    EXPECT_EQ(values("f = openLuaTextFile('credits/names') return f:lines(), f:lines(), f:lines()"),
              "first\r,,third");
    EXPECT_EQ(values("return f:lines()"), std::string(255, 'x'));
    EXPECT_EQ(values("return f:lines(), f:lines(), f:lines()"), "last,nil,nil");
    // Closing twice raises nothing, and a closed handle reads as one at its end.
    EXPECT_EQ(values("f:close() f:close() return f:lines()"), "nil");
}

TEST_F(MiscScripts, TextFileOfAMissingOrEmptyResourceHasNoLines)
{
    // The newline that ends the text does not start another, empty line.
    load("credits/empty", kScriptTag, resbuild::writeScriptResource("one\n"));
    // Opening still yields a handle when the resource is missing or no name is given; otherwise
    // calling lines() on the result would raise an error.
    EXPECT_EQ(values("return openLuaTextFile('credits/nothing'):lines()"), "nil");
    EXPECT_EQ(values("return openLuaTextFile():lines()"), "nil");
    EXPECT_EQ(values("f = openLuaTextFile('credits/empty') return f:lines(), f:lines()"), "one,nil");
}

TEST_F(MiscScripts, TextFileHandleOutlivesItsResourceFile)
{
    load("credits/names", kScriptTag, resbuild::writeScriptResource("a\nb"));
    EXPECT_EQ(values("f = openLuaTextFile('credits/names') return f:lines()"), "a");
    // Unloading between two reads shows that the handle does not need the loaded resource for its
    // remaining lines.
    groups.back()->unloadAll();
    EXPECT_EQ(values("return f:lines(), f:lines()"), "b,nil");
}

TEST_F(MiscScripts, FormatsTheLastArgumentWithThousandsSeparators)
{
    // The rows also pin down that a fraction is cut, not rounded (12.9 gives 12), and that a minus
    // sign takes no part in the grouping.
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"cFormatNumberWithCommas(0)", "0"},
        {"cFormatNumberWithCommas(999)", "999"},
        {"cFormatNumberWithCommas(1000)", "1,000"},
        {"cFormatNumberWithCommas(1234567)", "1,234,567"},
        {"cFormatNumberWithCommas(12.9)", "12"},
        {"cFormatNumberWithCommas(-1234)", "-1,234"},
        {"cFormatNumberWithCommas(7, 1000005)", "1,000,005"},
    };
    // The language setting lies outside the fixture, so the test chooses it rather than rely on
    // what ran before.
    setNumberFormatLanguage(0);
    for (const auto& c : cases)
        EXPECT_EQ(values((std::string("return ") + c.call).c_str()), c.text) << c.call;
}

TEST_F(MiscScripts, SecondsSinceLastTickReadsTheScriptsScheduler)
{
    // Without a scheduler the call leaves a warning and no value, but does not raise an error.
    EXPECT_EQ(values("return secondsSinceLastTick()"), "");
    EXPECT_STREQ(lastScriptWarning(),
                 "seconds_since_last_tick (): No scheduler available to determine refresh rate");
    Scheduler scheduler;
    // 1/32 is exact in binary, so the float reaches Lua and prints as 0.03125 with no rounding
    // digits.
    scheduler.scaledSecondsPerTick = 0.03125f;
    lua_pushlightuserdata(L, &scheduler);
    lua_setfield(L, LUA_GLOBALSINDEX, "__scheduler");
    EXPECT_EQ(values("return secondsSinceLastTick()"), "0.03125");
}

TEST_F(MiscScripts, MenuSoundNeedsANameUnlessSoundIsOff)
{
    loadBeep();
    EXPECT_EQ(values("soundPlay_Menu({})"), "soundPlay_Menu: first param should be sound resource name!");
    EXPECT_EQ(values("soundPlay_Menu()"), "soundPlay_Menu: first param should be sound resource name!");
    // An unknown sound is passed over silently, and the number 12 passes the name check, as Lua
    // numbers convert to strings.
    EXPECT_EQ(values("soundPlay_Menu('sounds/none') soundPlay_Menu(12) soundPlay_Menu('sounds/beep')"), "");
    app.soundDisabled = true;
    // With sound off the argument is not checked at all, so the table that failed above is
    // accepted.
    EXPECT_EQ(values("soundPlay_Menu({})"), "");
}

struct ArgumentCase {
    const char* what;
    const char* arguments;
    const char* message;
};

// Each row has one bad argument with valid ones around it, so its message identifies the check
// that failed. The last row leaves its argument out instead of giving a wrong type.
const ArgumentCase kArgumentCases[] = {
    {"id", "'x', 's', 1, 0, 0, 0, 0", "queueAnimSound: first param should be game object ID!"},
    {"sound", "1, {}, 1, 0, 0, 0, 0", "queueAnimSound: second param should be sound name!"},
    {"offset", "1, 's', nil, 0, 0, 0, 0", "queueAnimSound: third param should be the frame offset!"},
    {"min_pitch", "1, 's', 1, 'a', 0, 0, 0", "queueAnimSound: fourth param should be min pitch"},
    {"max_pitch", "1, 's', 1, 0, {}, 0, 0", "queueAnimSound: fifth param should be max pitch"},
    {"min_volume", "1, 's', 1, 0, 0, true, 0", "queueAnimSound: sixth param should be min volume"},
    {"max_volume", "1, 's', 1, 0, 0, 0", "queueAnimSound: seventh param should be max volume"},
};

class QueueAnimSoundArguments : public MiscScripts, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(QueueAnimSoundArguments, AreCheckedInOrderUnlessSoundIsOff)
{
    const std::string call = std::string("queueAnimSound(") + GetParam().arguments + ")";
    EXPECT_EQ(values(call.c_str()), GetParam().message);
    app.soundDisabled = true;
    EXPECT_EQ(values(call.c_str()), "");
}

INSTANTIATE_TEST_SUITE_P(Arguments, QueueAnimSoundArguments, testing::ValuesIn(kArgumentCases),
                         caseName<ArgumentCase>);

TEST_F(MiscScripts, QueueAnimSoundGoesOnTheObjectsAnimatedBody)
{
    loadBeep();
    // The manager finds the objects by their ids.
    GameObjectManager& manager = GameObjectManager::instance();
    auto* object = new ObjectWithBody;
    auto* bodiless = new objecttest::PlainGameObject;
    manager.adopt(object);
    manager.adopt(bodiless);
    ZUvoSpecies species;
    AnimatedThingInit init;
    init.species = &species;
    ZUvoCritter body(init);
    object->critter = &body;
    const std::string id = std::to_string(object->objectId);
    const std::string bodilessId = std::to_string(bodiless->objectId);
    // Of the four calls only the first two may queue: the third names a sound that is not loaded
    // and the fourth an object without a body.
    ASSERT_EQ(values(("queueAnimSound(" + id +
                      ", 'sounds/beep', 12.5, 2, 2, 0.25, 0.25)"
                      " queueAnimSound(" +
                      id +
                      ", 'sounds/beep', 3, 1, 3, 0.5, 0.75, 1, 2)"
                      " queueAnimSound(" +
                      id +
                      ", 'sounds/none', 3, 1, 3, 0.5, 0.75)"
                      " queueAnimSound(" +
                      bodilessId + ", 'sounds/beep', 3, 1, 3, 0.5, 0.75)")
                         .c_str()),
              "");
    // Pitches are queued in octaves: the drawn semitones divided by 12.
    ASSERT_NE(body.queuedSounds[1].sound, nullptr);
    EXPECT_EQ(body.queuedSounds[2].sound, nullptr);
    const QueuedAnimSound& first = body.queuedSounds[0];
    EXPECT_NE(first.sound, nullptr);
    EXPECT_FLOAT_EQ(first.offset, 12.5f);
    EXPECT_FLOAT_EQ(first.pitch * 12.0f, 2.0f);
    EXPECT_FLOAT_EQ(first.volume, 0.25f);
    // The first call gave no distances, so 5 and 30 are the defaults; the second passes 1 and 2.
    EXPECT_FLOAT_EQ(first.nearDistance, 5.0f);
    EXPECT_FLOAT_EQ(first.farDistance, 30.0f);
    const QueuedAnimSound& second = body.queuedSounds[1];
    // Pitch and volume are drawn from a range, so only bounds can be checked here. The first call
    // used equal ends to get exact values.
    EXPECT_GE(second.pitch * 12.0f, 1.0f);
    EXPECT_LE(second.pitch * 12.0f, 3.0f);
    EXPECT_GE(second.volume, 0.5f);
    EXPECT_LE(second.volume, 0.75f);
    EXPECT_FLOAT_EQ(second.nearDistance, 1.0f);
    EXPECT_FLOAT_EQ(second.farDistance, 2.0f);
    // The bodiless call had offset 3, so a sound wrongly sent to the scheduler would wait in this
    // slot.
    EXPECT_EQ(wheelTasks(3), 0) << "an object without a body gets nothing";

    // The player's fighting character, attacking at level 2.
    fw::GameObjectInitData record;
    fw::GameObjectBase* made = Combat::create(&record);
    ASSERT_NE(made, nullptr);
    manager.adopt(made);
    Combat* player = Combat::of(made);
    player->controlMode_ = kControlModePlayer;
    player->attackLevel = 2;
    ASSERT_EQ(values(("queueAnimSound(" + id + ", 'sounds/beep', 1, 2, 2, 1, 1)").c_str()), "");
    // The drawn 2 semitones less 12 for the octave give -10.
    EXPECT_FLOAT_EQ(body.queuedSounds[2].pitch * 12.0f, -10.0f)
        << "an attacking player lowers the pitch an octave";
    player->levelDisabled = 1; // the attack level reads 0
    ASSERT_EQ(values(("queueAnimSound(" + id + ", 'sounds/beep', 1, 2, 2, 1, 1)").c_str()), "");
    EXPECT_FLOAT_EQ(body.queuedSounds[3].pitch * 12.0f, 2.0f);
    manager.deleteObject(made);
    manager.deleteObject(object);
    manager.deleteObject(bodiless);
    // Carries out the deletes while the critter and species on this stack still exist.
    manager.flushDeletes();
}

TEST_F(MiscScripts, QueueAnimSoundWithoutAnObjectWaitsTheOffsetInTicks)
{
    loadBeep();
    // No object has the id 99, so the offset becomes a delay in whole ticks: 5.9 waits 5, and -4
    // is raised to 0.
    ASSERT_EQ(values("queueAnimSound(99, 'sounds/beep', 5.9, 0, 0, 1, 1)"
                     " queueAnimSound(99, 'sounds/none', 7, 0, 0, 1, 1)"
                     " queueAnimSound(99, 'sounds/beep', -4, 0, 0, 1, 1)"),
              "");
    EXPECT_EQ(wheelTasks(5), 1);
    EXPECT_EQ(wheelTasks(7), 0);
    EXPECT_EQ(wheelTasks(0), 1) << "a negative offset plays at once rather than in years";
    // Six steps of one tick take the clock past the longer delay of 5.
    for (int tick = 0; tick < 6; ++tick)
        app.appScheduler->run(app.appScheduler->currentTick + 1, 1.0f);
    EXPECT_EQ(allWheelTasks(), 0) << "both have played and gone";
}

} // namespace
