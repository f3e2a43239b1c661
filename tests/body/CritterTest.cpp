/*
 * Critters are built from small species and a handful of clips, and what they then play, borrow,
 * place and send is checked against tables of expected results. The fixture writes the clips and
 * bodies to a resource file and loads it as the permanent group; a test then creates species,
 * loads those whose tables it needs, and passes one to make(). Fallback species, script tables and
 * species fields have to be in place before make(), because construction and set-up read them. The
 * scheduler, permanent group, run-time animation names, owner query and log hook are global, so
 * whoever sets one puts it back for the next test.
 */
#include "body/Critter.h"

#include "body/AnimNameTable.h"
#include "body/CharacterKind.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/GameSchedulers.h"
#include "core/Log.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "physics/NavPhysicsFrame.h"
#include "scene/AabbTree.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/body/BodyFixtures.h"
#include "tests/physics/ScriptTables.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/BodyWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <bit>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture stores clips under this tag and clip() looks them up with it, so both ends have to
// use the same value.
const ResourceTag kAnimTag = makeResourceTag("banm");
const ResourceTag kBodyTag = makeResourceTag("body");

// Indices into AnimNameTable. Walk and run share sync group 1 while idle is in group 0, which is
// what the phase tests rely on.
constexpr int kIdle = 1;
constexpr int kWalk = 2;
constexpr int kRun = 3;
// Despite their names these two do not count as one sync group: a looping switch from 23 to 22
// starts at phase 0.
constexpr int kBpWalk = 22;
constexpr int kBpRun = 23;

// A reference to the global value of that name.
LuaRef globalRef(const char* name)
{
    // The Lua stack carries the value from here to fromTop, so nothing may be pushed between the
    // two calls.
    lua_getglobal(g_luaState, name);
    return LuaRef::fromTop(g_luaState);
}

// A species registered under its name for as long as it lives.
std::unique_ptr<ZUvoSpecies> makeSpecies(const std::string& name, const std::string& resourceName = "")
{
    auto species = std::make_unique<ZUvoSpecies>();
    species->setName(name.c_str());
    // The resource name picks the folder under "characters/" and the script table entry, while the
    // name is what fallback rules and messages use. Leaving it empty makes both the same; "hero"
    // with "knight" keeps them apart.
    species->setResourceName(resourceName.empty() ? name.c_str() : resourceName.c_str());
    return species;
}

// Clips and bodies in one permanent resource group: "basic_character" has a body with the marker
// "m_body_collision"; "knight" has a body without it and idle, walk, run,
// bp_walk and bp_run; the costume "knight2" has its own body and idle and one clip in no table
// ("extra"); its fallback "knight1" has walk and run. "shared_clip" is a bare name.
class CritterTest : public testing::Test {
protected:
    CritterTest()
    {
        ZUvoCritter::setControlMaker(createControl); // as the game's start-up does
        clock.secondsPerTick = 1.0f / 60.0f;
        clock.tickRate = 60.0f;
        gameScheduler = &clock;
        // Names registered at run time live in a global table, so they are dropped both here and
        // in the destructor. A leftover name would shift the slots that tests expect to start at
        // 98.
        AnimNameTable::clearRunTimeNames();
        resbuild::ResourceFileWriter writer;
        const auto clip = [&](const std::string& name, f32 length) {
            resbuild::AnimationDescription description;
            description.length = length;
            writer.add(name.c_str(), kAnimTag, resbuild::writeAnimation(description));
        };
        for (const char* body : {"characters/knight", "characters/knight2"})
            writer.add(body, kBodyTag, resbuild::writeBody(bodytest::fourBoneBody()));
        // The marker goes on a copy of the four-bone body, so the two knight bodies written above
        // stay without it.
        resbuild::BodyDescription collided = bodytest::fourBoneBody();
        collided.markers.push_back(bodytest::marker("m_body_collision"));
        writer.add("characters/basic_character", kBodyTag, resbuild::writeBody(collided));
        for (const char* name : {"idle", "walk", "run", "bp_walk", "bp_run"})
            clip(std::string("characters/knight/") + name, 1.0f);
        // The lengths differ between species so that a phase kept across clips of unequal length
        // can be told from a kept time.
        clip("characters/knight2/idle", 2.0f);
        clip("characters/knight2/extra", 2.0f);
        clip("characters/knight1/walk", 3.0f);
        clip("characters/knight1/run", 4.0f);
        clip("shared_clip", 1.0f);
        writeResourceFile("clips.res", writer);
        group = createResourceGroup(1 << 20, 16);
        // Clips are later looked up through ResourceManager without naming a group, so this group
        // is made the permanent one before it is filled.
        setPermanentGroup(group);
        group->load("clips.res", false, true);
    }

    ~CritterTest() override
    {
        // Species and critters are locals of the test body and are already gone here, so no test
        // object still points at a clip. The global pointer is cleared before the group is
        // destroyed, and gameScheduler before the clock member it points to goes.
        AnimNameTable::clearRunTimeNames();
        setPermanentGroup(nullptr);
        group->unloadAll();
        destroyResourceGroup(group);
        gameScheduler = nullptr;
    }

    // A body of the species, constructed and set up as a game object makes it.
    std::unique_ptr<Critter> make(const ZUvoSpecies& species, bool setUp = true)
    {
        // The init holds the addresses of the species and the clock. Tests therefore declare the
        // species before the critter, so that the critter is destroyed first.
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        auto critter = std::make_unique<Critter>(init);
        // With setUp false the critter stops after its constructor. That is enough for tests of
        // the base species, the footstep scripts and the owner link, which are settled by then;
        // the main body, physics frame and control come from setup().
        if (setUp)
            critter->setup(init);
        return critter;
    }

    static const Animation* clip(const char* name)
    {
        // Tests compare the returned address with currentAnim, so a match means the very same
        // loaded clip and not just an equal one.
        return static_cast<const Animation*>(ResourceManager::find(name, kAnimTag));
    }

    TempDir dir;
    Scheduler clock;
    ResourceGroup* group = nullptr;
};

TEST_F(CritterTest, ACostumeBorrowsFromTheFirstFallbackRuleThatFindsASpecies)
{
    struct Case {
        const char* name;
        std::vector<const char*> registered;
        const char* base; // null: none
    };
    // The rows pin the rules down by example. A final digit is replaced by 1, so "x3" finds "x1",
    // but "x1" never finds itself and "x10" finds neither "x1" nor "x11". For "brolk_knight2" the
    // numbered variant wins over "brolk_troll" when both exist. The funeral and chef rules need
    // the exact ending: "lirra_funeral2" and "royal_chef2" get nothing.
    const Case cases[] = {
        {"x3", {"x1"}, "x1"},
        {"x3", {}, nullptr},
        {"x1", {"x1"}, nullptr},
        {"x10", {"x1", "x11"}, nullptr},
        {"brolk_knight2", {"brolk_knight1", "brolk_troll"}, "brolk_knight1"},
        {"brolk_knight2", {"brolk_troll"}, "brolk_troll"},
        {"brolk_guard", {"brolk_troll"}, "brolk_troll"},
        {"brolk_guard", {}, nullptr},
        {"lirra_funeral", {"lirra_troll"}, "lirra_troll"},
        {"lirra_funeral2", {"lirra_troll"}, nullptr},
        {"sleeping_maiden_funeral", {"sleeping_maiden"}, "sleeping_maiden"},
        {"royal_chef", {"royal_attendant"}, "royal_attendant"},
        {"royal_chef", {}, nullptr},
        {"royal_chef2", {"royal_attendant"}, nullptr},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that the species of one row are unregistered before the next
        // row starts. They also come before the critter and so outlive its baseSpecies pointer.
        std::vector<std::unique_ptr<ZUvoSpecies>> others;
        for (const char* name : c.registered)
            others.push_back(makeSpecies(name));
        const auto costume = makeSpecies(c.name);
        auto critter = make(*costume, false);
        if (!c.base) {
            // A missing base is the expected result here, so the row ends before the ASSERT below,
            // which would leave the whole test.
            EXPECT_EQ(critter->baseSpecies, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(critter->baseSpecies, nullptr) << c.name;
        EXPECT_STREQ(critter->baseSpecies->name, c.base) << c.name;
        // No test line loads the fallback. A full-sized table shows that the critter's constructor
        // loaded it when it chose it.
        EXPECT_EQ(critter->baseSpecies->anims.size(), size_t(AnimNameTable::kSize)) << c.name << ": loaded";
    }
}

TEST_F(CritterTest, ALongCostumeNameIsCutBeforeItsNumberIsReplaced)
{
    // The name has 71 characters. Cut to 63 it is all k, and replacing the last of these gives 62
    // k and a 1, which is the species registered below.
    const std::string name = std::string(70, 'k') + "2";
    const auto cut = makeSpecies(std::string(62, 'k') + "1");
    const auto costume = makeSpecies(name);
    // The species keeps its full name; the cut happens in the critter's search for a fallback.
    EXPECT_EQ(std::string(costume->name), name);
    auto critter = make(*costume, false);
    EXPECT_EQ(critter->baseSpecies, cut.get()) << "the 63rd character becomes the 1";
}

TEST_F(CritterTest, TheOwnSpeciesLoopingRequestOfTheCurrentIndexChangesNothing)
{
    const auto knight = makeSpecies("knight");
    knight->load();
    auto critter = make(*knight);
    critter->playAnimIndex(kIdle, PLAY_LOOP, nullptr, 0);
    ASSERT_EQ(critter->currentAnim[0], clip("characters/knight/idle"));
    EXPECT_EQ(critter->lastPlayFlags, u32(PLAY_LOOP));
    // Half way through is a marker: a clip started again would read 0.
    critter->setNormalizedTime(0, 0, 0.5f);

    // The request is dropped before its flags are looked at: PLAY_RESTART neither rewinds the clip
    // nor reaches lastPlayFlags.
    critter->playAnimIndex(kIdle, PLAY_LOOP | PLAY_RESTART, nullptr, 0);
    EXPECT_FLOAT_EQ(critter->getNormalizedTime(0, 0), 0.5f) << "looping and current: left alone";
    EXPECT_EQ(critter->lastPlayFlags, u32(PLAY_LOOP));

    critter->playAnimIndex(kIdle, PLAY_RESTART, nullptr, 0);
    EXPECT_FLOAT_EQ(critter->getNormalizedTime(0, 0), 0.0f) << "without PLAY_LOOP it plays again";
    EXPECT_EQ(critter->lastPlayFlags, u32(PLAY_RESTART));
}

TEST_F(CritterTest, OnlyALoopingSwitchWithinOneSyncGroupKeepsThePhase)
{
    struct Case {
        int from;
        int to;
        u32 flags;
        f32 phase;
    };
    // Both conditions are needed. Walk to run without PLAY_LOOP starts at 0, and so does a looping
    // switch from idle, which is in another group. PLAY_IMMEDIATE does not spoil a looping switch
    // within the group.
    const Case cases[] = {
        {kWalk, kRun, PLAY_LOOP, 0.4f},      {kRun, kWalk, PLAY_LOOP | PLAY_IMMEDIATE, 0.4f},
        {kWalk, kRun, PLAY_IMMEDIATE, 0.0f}, {kIdle, kWalk, PLAY_LOOP, 0.0f},
        {kBpRun, kBpWalk, PLAY_LOOP, 0.0f},
    };
    const auto knight = makeSpecies("knight");
    knight->load();
    for (const Case& c : cases) {
        // A new critter for each row, so that the index and phase left by the last one cannot
        // affect the result.
        auto critter = make(*knight);
        critter->playAnimIndex(c.from, PLAY_LOOP, nullptr, 0);
        critter->setNormalizedTime(0, 0, 0.4f);
        critter->playAnimIndex(c.to, c.flags, nullptr, 0);
        EXPECT_EQ(critter->currentAnimIndex[0], c.to);
        EXPECT_EQ(critter->currentAnim[0], knight->animation(c.to));
        EXPECT_FLOAT_EQ(critter->getNormalizedTime(0, 0), c.phase) << c.from << " -> " << c.to;
    }
}

TEST_F(CritterTest, AnIndexWithoutAClipIsRecordedAndOneOutsideTheTableIsNot)
{
    const auto knight = makeSpecies("knight");
    knight->load();
    auto critter = make(*knight);
    critter->playAnimIndex(kWalk, PLAY_LOOP, nullptr, 0);
    const Animation* walking = critter->currentAnim[0];

    struct Case {
        int index;
        int recorded;
    };
    // The rows run on one critter and build on each other. Index 4 is inside the table but has no
    // clip, so it is recorded; -1, 169 and 1000 lie outside 0 to 168 and leave that 4 standing.
    const Case cases[] = {{0, 0}, {4, 4}, {-1, 4}, {169, 4}, {1000, 4}};
    for (const Case& c : cases) {
        critter->playAnimIndex(c.index, 0, nullptr, 0);
        EXPECT_EQ(critter->currentAnimIndex[0], c.recorded) << c.index;
        EXPECT_EQ(critter->currentAnim[0], walking) << c.index << ": the channel plays on";
    }
    // A channel number out of range must be ignored as well, even though idle itself has a clip
    // that could play.
    critter->playAnimIndex(kIdle, 0, nullptr, 3);
    EXPECT_EQ(critter->currentAnim[0], walking) << "no channel 3";
    for (int index : {-1, 0, 4, 169})
        EXPECT_FALSE(critter->hasAnim(index)) << index;
    EXPECT_TRUE(critter->hasAnim(kRun));
}

TEST_F(CritterTest, APlayedResourceClearsTheChannelsIndex)
{
    const auto knight = makeSpecies("knight");
    knight->load();
    auto critter = make(*knight);
    critter->playAnimIndex(kWalk, PLAY_LOOP, nullptr, 1);
    const Animation* extra = clip("characters/knight2/extra");
    // A clip handed over directly has no table index, so the channel records 0, the value for no
    // animation.
    critter->setChannelAnimation(extra, PLAY_IMMEDIATE, nullptr, 1);
    EXPECT_EQ(critter->currentAnimIndex[1], 0);
    EXPECT_EQ(critter->currentAnim[1], extra);
    EXPECT_EQ(critter->lastPlayFlags, u32(PLAY_IMMEDIATE));
    // Had the index stayed at walk, this looping request would count as already current and
    // "extra" would play on.
    critter->playAnimIndex(kWalk, PLAY_LOOP, nullptr, 1);
    EXPECT_EQ(critter->currentAnim[1], knight->animation(kWalk)) << "the index is no longer current";
}

TEST_F(CritterTest, ACostumePlaysTheBaseSpeciesClipsItLacksFromTheirStart)
{
    // The base has to exist before the critter is made, since the search happens in the
    // constructor. It is not loaded here; the critter does that.
    const auto base = makeSpecies("knight1");
    const auto costume = makeSpecies("knight2");
    costume->load();
    auto critter = make(*costume);
    ASSERT_EQ(critter->baseSpecies, base.get());
    EXPECT_TRUE(critter->hasAnim(kWalk)) << "the base species has it";
    EXPECT_TRUE(critter->hasAnim(kIdle));
    EXPECT_FALSE(critter->hasAnim(4));
    EXPECT_FALSE(critter->hasAnim(-1));
    EXPECT_FALSE(critter->hasAnim(169));

    // Idle comes from the costume's own table, so the next request moves from an own clip to a
    // borrowed one.
    critter->playAnimIndex(kIdle, PLAY_LOOP, nullptr, 0);
    critter->setNormalizedTime(0, 0, 0.5f);
    critter->playAnimIndex(kWalk, PLAY_IMMEDIATE, nullptr, 0);
    EXPECT_EQ(critter->currentAnim[0], clip("characters/knight1/walk"));
    EXPECT_FLOAT_EQ(critter->getNormalizedTime(0, 0), 0.0f);
    EXPECT_EQ(critter->lastPlayFlags, u32(PLAY_IMMEDIATE));

    // Borrowed clips have a stricter rule than the species' own: asking for the current index
    // changes nothing even without PLAY_LOOP. The recorded flags stay those of the request that
    // started the walk.
    for (u32 flags : {u32(PLAY_LOOP), u32(PLAY_IMMEDIATE)}) {
        critter->setNormalizedTime(0, 0, 0.25f);
        critter->playAnimIndex(kWalk, flags, nullptr, 0);
        EXPECT_FLOAT_EQ(critter->getNormalizedTime(0, 0), 0.25f)
            << flags << ": the same index changes nothing";
        EXPECT_EQ(critter->lastPlayFlags, u32(PLAY_IMMEDIATE));
    }

    // Phase is a fraction of the clip, not a time: 0.25 is 0.75 into the walk of length 3 and 1.0
    // into the run of length 4.
    critter->playAnimIndex(kRun, PLAY_LOOP, nullptr, 0);
    EXPECT_EQ(critter->currentAnim[0], clip("characters/knight1/run"));
    EXPECT_FLOAT_EQ(critter->getNormalizedTime(0, 0), 0.25f) << "walk to run keeps the phase";

    critter->playAnimIndex(4, PLAY_LOOP, nullptr, 0);
    EXPECT_EQ(critter->currentAnimIndex[0], 4) << "neither species has it";
    EXPECT_EQ(critter->currentAnim[0], clip("characters/knight1/run"));
}

TEST_F(CritterTest, RegisteredNamesTakeTheFreeSlotsInOrderUntilTheTableIsFull)
{
    // Index 0 means no animation, 1 to 97 are fixed names and 98 to 168 are free, which leaves 71
    // slots for names registered at run time.
    EXPECT_EQ(AnimNameTable::size(), 169);
    EXPECT_STREQ(AnimNameTable::name(1), "idle");
    EXPECT_STREQ(AnimNameTable::name(97), "bp_flail");
    EXPECT_EQ(AnimNameTable::name(0), nullptr);
    EXPECT_EQ(AnimNameTable::name(169), nullptr);
    EXPECT_EQ(AnimNameTable::syncGroup(kIdle), 0);
    EXPECT_EQ(AnimNameTable::syncGroup(kWalk), 1);
    EXPECT_EQ(AnimNameTable::syncGroup(kRun), 1);
    // An empty slot reports group 1, the same as walk and run, so a group number alone does not
    // show that a slot is in use.
    EXPECT_EQ(AnimNameTable::syncGroup(98), 1);
    EXPECT_EQ(AnimNameTable::syncGroup(168), 1);
    EXPECT_FALSE(AnimNameTable::sameSyncGroup(0, 98)) << "no animation is in no group";

    // A name already in the table keeps its slot and its group; the 5 is dropped.
    registerAnimName("idle", 5.0f);
    EXPECT_EQ(AnimNameTable::name(98), nullptr) << "a fixed name is not added again";
    EXPECT_EQ(AnimNameTable::syncGroup(kIdle), 0);

    registerAnimName("combo_a", 2.9f);
    registerAnimName("combo_b", 0.0f);
    // The second "combo_a" is ignored too, so slot 98 keeps group 2 from the first call and slot
    // 100 stays empty.
    registerAnimName("combo_a", 7.0f);
    EXPECT_STREQ(AnimNameTable::name(98), "combo_a");
    EXPECT_EQ(AnimNameTable::syncGroup(98), 2) << "truncated";
    EXPECT_STREQ(AnimNameTable::name(99), "combo_b");
    EXPECT_EQ(AnimNameTable::syncGroup(99), 0);
    EXPECT_EQ(AnimNameTable::name(100), nullptr);

    // Holding the strings here keeps their characters alive while the lookups below run, whether
    // or not the table copies them.
    std::vector<std::string> names;
    for (int i = 0; i < 80; ++i)
        names.push_back("move_" + std::to_string(i));
    for (const std::string& name : names)
        registerAnimName(name.c_str(), 1.0f);
    // Slots 98 and 99 are taken, so move_0 lands in 100 and move_68 in 168, the last one. The
    // remaining eleven names find no room, and find() answers 0 for them.
    EXPECT_EQ(AnimNameTable::find("move_68"), 168);
    EXPECT_EQ(AnimNameTable::find("move_69"), 0) << "a full table drops the name";

    AnimNameTable::clearRunTimeNames();
    for (int index = 98; index < 169; ++index)
        EXPECT_EQ(AnimNameTable::name(index), nullptr) << index;
    EXPECT_STREQ(AnimNameTable::name(97), "bp_flail");
}

TEST_F(CritterTest, RegisteredNamesReachTheSpeciesTablesOnRefresh)
{
    const auto base = makeSpecies("knight1");
    const auto costume = makeSpecies("knight2");
    costume->load();
    auto critter = make(*costume);
    registerAnimName("extra", 1.0f);
    // "run" is a fixed name and takes no slot, so "extra" alone is new and gets index 98.
    registerAnimName("run", 1.0f);
    // Registering a name fills only the global table. A species that is already loaded learns of
    // the new slot when refreshDynamicAnims() runs.
    EXPECT_FALSE(critter->hasAnim(98));
    critter->refreshDynamicAnims();
    EXPECT_EQ(costume->animation(98), clip("characters/knight2/extra"));
    EXPECT_TRUE(critter->hasAnim(98));
    critter->playAnimIndex(98, 0, nullptr, 0);
    EXPECT_EQ(critter->currentAnim[0], clip("characters/knight2/extra"));
}

TEST_F(CritterTest, AnimationsAreFoundByNameInTheSpeciesThenTheBaseSpecies)
{
    const auto base = makeSpecies("knight1");
    const auto costume = makeSpecies("knight2");
    costume->load();
    auto critter = make(*costume, false);
    ASSERT_EQ(critter->baseSpecies, base.get());

    struct Case {
        const char* name;
        s32 index;
        const char* resource; // null: none
    };
    // An index above 0 means the name is in the table, -1 that a clip exists but has no index, and
    // 0 that there is nothing at all. A caller testing for a missing clip must therefore not treat
    // -1 as failure.
    const Case cases[] = {
        {"idle", kIdle, "characters/knight2/idle"},
        {"walk", kWalk, "characters/knight1/walk"},
        {"extra", -1, "characters/knight2/extra"},
        {"shared_clip", -1, "shared_clip"},
        {"characters/knight1/run", -1, "characters/knight1/run"}, // only the costume's table is searched
        {"missing", 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(critter->findAnimIndex(c.name), c.index) << c.name;
        EXPECT_EQ(critter->findAnimation(c.name), c.resource ? clip(c.resource) : nullptr) << c.name;
    }
    const std::string tooLong(300, 'a');
    EXPECT_EQ(critter->findAnimIndex(tooLong.c_str()), 0) << "the formatted name is cut, not overrun";
    EXPECT_EQ(critter->findAnimation(tooLong.c_str()), nullptr);
}

TEST_F(CritterTest, FootstepScriptsComeFromTheSpeciesTableOrTheTopLevel)
{
    // The number 5 and the entry "ogre = 3" are there on purpose: a script that is no function and
    // a species entry that is no table have to be passed over without an error.
    ScriptTables tables(R"(
        function left_top() end
        function left_knight() end
        function knight_own() end
        anim_sound_effects = {
            FOOTSTEP_LEFT = { script = left_top },
            FOOTSTEP_RIGHT = { script = 5 },
            knight = { FOOTSTEP_LEFT = { script = left_knight }, script = knight_own },
            ogre = 3,
        })");
    struct Case {
        const char* species;
        const char* left; // a global function; null: empty
        const char* right;
    };
    // "ghost" has no entry and "ogre" no usable one, so both use the top level, where the right
    // foot's 5 yields nothing. "knight" lacks FOOTSTEP_RIGHT and gets its own table's script
    // rather than the top level's.
    const Case cases[] = {
        {"ghost", "left_top", nullptr},
        {"ogre", "left_top", nullptr},
        {"knight", "left_knight", "knight_own"},
    };
    for (const Case& c : cases) {
        const auto species = makeSpecies(c.species);
        auto critter = make(*species, false);
        // An ASSERT inside the lambda leaves just the lambda, so a failed left foot still lets the
        // right foot be checked.
        const auto expect = [&](const LuaRef& ref, const char* global, const char* foot) {
            if (!global) {
                EXPECT_TRUE(ref.empty()) << c.species << " " << foot;
                return;
            }
            ASSERT_FALSE(ref.empty()) << c.species << " " << foot;
            EXPECT_TRUE(ref == globalRef(global)) << c.species << " " << foot;
        };
        expect(critter->footstepLeft, c.left, "left");
        expect(critter->footstepRight, c.right, "right");
    }
}

TEST_F(CritterTest, WithoutTheSoundTableThereAreNoFootstepScripts)
{
    ScriptTables tables("x = 1");
    const auto species = makeSpecies("knight");
    auto critter = make(*species, false);
    EXPECT_TRUE(critter->footstepLeft.empty());
    EXPECT_TRUE(critter->footstepRight.empty());
}

TEST_F(CritterTest, PlayingAnIndexArmsTheScriptOfTheResourceNamesAnimation)
{
    const std::string longName(70, 'k');
    const std::string cut(63, 'k');
    // The concatenated text is a temporary that lives until the end of this statement, long enough
    // for the constructor to read it through c_str().
    ScriptTables tables(
        ("function on_idle() end\n"
         "anim_sound_effects = { knight = { idle = { script = on_idle }, walk = { script = 1 } },"
         "                       " +
         cut + " = { idle = { script = on_idle } } }")
            .c_str());
    // The species is called "hero" and the script table has no such entry, so a script can be
    // found only through the resource name.
    const auto hero = makeSpecies("hero", "knight");
    hero->load();
    auto critter = make(*hero);
    critter->playAnimIndex(kIdle, PLAY_LOOP, nullptr, 0);
    ASSERT_FALSE(critter->animScript.empty()) << "anim_sound_effects.knight.idle";
    EXPECT_TRUE(critter->animScript == globalRef("on_idle"));
    // Playing the index stores the script but does not call it yet.
    EXPECT_FALSE(critter->animScriptStarted);
    EXPECT_TRUE(critter->animStarted);

    // The entry for walk holds a number. The idle script has to be cleared all the same, or it
    // would run for the walk.
    critter->playAnimIndex(kWalk, PLAY_LOOP, nullptr, 0);
    EXPECT_TRUE(critter->animScript.empty()) << "no function: the new clip has no script";

    const auto longer = makeSpecies("longer", longName);
    // No clips exist under this long resource name, so the script is armed directly with a knight
    // clip instead of through playAnimIndex().
    auto other = make(*longer);
    const Animation* idle = clip("characters/knight/idle");
    other->setAnimScriptByName("idle", idle);
    EXPECT_FALSE(other->animScript.empty()) << "the resource name is cut to 63 characters";
}

TEST_F(CritterTest, SetUpMakesTheMainBodyTheNavigationFrameAndTheControl)
{
    const auto knight = makeSpecies("knight");
    // Set-up reads these fields, so they are filled in before make(). The sizeof bound keeps the
    // text inside the fixed array and terminated.
    std::snprintf(knight->controlType, sizeof knight->controlType, "%s", "ZUvoBipedControl");
    knight->scale = 1.5f;
    knight->physics.mass = 80.0f;
    knight->load();
    auto critter = make(*knight);

    EXPECT_EQ(critter->scale, 1.5f);
    const BodyInstanceNode* node = critter->first();
    ASSERT_NE(node, nullptr);
    // The main body is the root of the instance list: id 0, with -1 for no parent, and nothing
    // linked after it.
    EXPECT_EQ(node->id, 0);
    EXPECT_EQ(node->parentId, -1);
    EXPECT_EQ(node->instance.resource, knight->body);
    EXPECT_EQ(critter->nextOf(node), nullptr);

    auto* frame = dynamic_cast<NavPhysicsFrame*>(critter->physicsFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->areaMask, 25u);
    EXPECT_EQ(frame->triangle, nullptr);
    // PhysicsCharacter is a base of Critter, and its part may sit at a different address than the
    // object, so the cast is needed for a true comparison.
    EXPECT_EQ(frame->settings.owner, static_cast<PhysicsCharacter*>(critter.get()));
    EXPECT_EQ(frame->settings.mass, 80.0f);
    EXPECT_EQ(critter->getPhysicsFrame(), frame);

    ASSERT_NE(critter->control, nullptr);
    EXPECT_TRUE(fw::RTTI::isA(&critter->control->getClassRecord(), &ZUvoBipedControl::classRecord()));
    EXPECT_EQ(critter->control->character, critter.get());
    EXPECT_STREQ(critter->getClassRecord().name, "Critter");
    EXPECT_STREQ(critter->getClassRecord().baseName, "ZUvoCritter");
    EXPECT_EQ(fw::RTTI::findByName("Critter"), &Critter::classRecord());
    EXPECT_EQ(ZUvoCritter::classRecord().baseName, nullptr);
}

TEST_F(CritterTest, OnlyTheBasicCharacterHangsItsBodyCollisionMarkerOnTheFrame)
{
    struct Case {
        const char* name;
        const char* resourceName;
        size_t attachments;
    };
    // The species name and the body's marker both have to match. The second row has the name
    // without the marker, the third the marker without the name.
    const Case cases[] = {
        {"basic_character", "basic_character", 1},
        {"basic_character", "knight", 0}, // its body has no such marker
        {"other_character", "basic_character", 0},
    };
    for (const Case& c : cases) {
        const auto species = makeSpecies(c.name, c.resourceName);
        species->load();
        auto critter = make(*species);
        ASSERT_NE(critter->physicsFrame, nullptr);
        EXPECT_EQ(critter->physicsFrame->markerAttachments.size(), c.attachments)
            << c.name << " " << c.resourceName;
        // The hold value is set in each row, so it does not depend on the marker attachment.
        EXPECT_TRUE(critter->physicsFrame->holdValueSet);
        EXPECT_EQ(critter->physicsFrame->holdValue, 2.0f);
    }
}

// The hook lambda captures nothing, so it reaches the test's local string through this pointer.
std::string* loggedText = nullptr;

TEST_F(CritterTest, AnUnknownControlTypeGetsTheDummyControlAfterAWarning)
{
    std::string logged;
    loggedText = &logged;
    setLogHook([](const char* text) { *loggedText += text; });
    const auto imp = makeSpecies("imp");
    std::snprintf(imp->controlType, sizeof imp->controlType, "%s", "NoSuchControl");
    auto critter = make(*imp);
    // The hook goes first: a message logged after the pointer was cleared would write through
    // null.
    setLogHook(nullptr);
    loggedText = nullptr;

    ASSERT_NE(critter->control, nullptr);
    EXPECT_EQ(&critter->control->getClassRecord(), &Control_Dummy::classRecord());
    EXPECT_NE(logged.find("Unkown Control Type! Set controltype in character.lua for imp"), std::string::npos)
        << logged;
    EXPECT_EQ(critter->first(), nullptr) << "no body resource: no body instance";
    EXPECT_NE(critter->physicsFrame, nullptr);
}

// A control that notes, as it goes, whether its character still had its physics frame.
struct OrderControl : ZUvoCritterControl {
    // The control is gone by the time the test looks, so the result is kept in a static. 0 means
    // the frame had already been removed, and -1, set beforehand, that no deletion took place.
    ~OrderControl() override { frameAtDeletion = character && character->physicsFrame ? 1 : 0; }
    void update(f32 dt) override
    {
        ++updates;
        lastDt = dt;
    }
    static int frameAtDeletion;
    static int updates;
    static f32 lastDt;
};
int OrderControl::frameAtDeletion = -1;
int OrderControl::updates = 0;
f32 OrderControl::lastDt = 0.0f;

TEST_F(CritterTest, TheControlRunsAfterTheBodyAndOutlivesThePhysicsFrame)
{
    // The factory hands out a bare new object. The critter takes it over and deletes it when it is
    // destroyed, which the end of the test depends on.
    registerControlFactory("OrderControl", [] { return static_cast<ZUvoCritterControl*>(new OrderControl); });
    const auto knight = makeSpecies("knight");
    std::snprintf(knight->controlType, sizeof knight->controlType, "%s", "OrderControl");
    knight->load();
    auto critter = make(*knight);
    ASSERT_NE(dynamic_cast<OrderControl*>(critter->control), nullptr);
    // The counters are static and outlive the control, so each is reset right before the step it
    // measures.
    OrderControl::updates = 0;
    critter->run();
    EXPECT_EQ(OrderControl::updates, 1);
    EXPECT_FLOAT_EQ(OrderControl::lastDt, 1.0f / 60.0f);
    EXPECT_TRUE(critter->runStarted);

    OrderControl::frameAtDeletion = -1;
    critter.reset();
    EXPECT_EQ(OrderControl::frameAtDeletion, 0) << "the frame goes first, then the control";
}

TEST_F(CritterTest, PlacementReachesThePhysicsFrame)
{
    const auto knight = makeSpecies("knight");
    // With an anchor of 0.5, an origin at z 3 puts the frame at 2.5.
    knight->anchorZ = 0.5f;
    knight->load();
    auto critter = make(*knight);
    PhysicsFrame* frame = critter->physicsFrame;
    // A quarter turn about Z: sine and cosine of 45 degrees.
    const Quat turned = {0.0f, 0.0f, 0.70710677f, 0.70710677f};

    critter->setOrigin({1.0f, 2.0f, 3.0f}, turned);
    EXPECT_FLOAT_EQ(frame->position.x, 1.0f);
    EXPECT_FLOAT_EQ(frame->position.z, 2.5f) << "the frame takes the origin less the anchor";
    EXPECT_FLOAT_EQ(frame->orientation.z, turned.z);

    // Set-up has already set the hold value to 2, so the flag is cleared to show that the warp
    // sets it again, this time to 1.
    frame->holdValueSet = false;
    critter->warpTo({4.0f, 5.0f, 6.0f}, kQuatIdentity, nullptr);
    EXPECT_FLOAT_EQ(frame->position.x, 4.0f);
    // Unlike setOrigin(), the warp does not take off the anchor: z stays 6 and not 5.5.
    EXPECT_FLOAT_EQ(frame->position.z, 6.0f);
    EXPECT_TRUE(frame->holdValueSet);
    EXPECT_FLOAT_EQ(frame->holdValue, 1.0f);
}

TEST_F(CritterTest, TheOwnerLinkLeavesItsOwnersListWithTheBody)
{
    const auto knight = makeSpecies("knight");
    CritterOwnerLink* list = nullptr;
    CritterOwnerLink before;
    // Each link goes in at the head, so after three calls the list runs after, the critter's link,
    // before.
    before.link(&list, nullptr);
    auto critter = make(*knight, false);
    critter->variantOwnerLink.link(&list, nullptr);
    CritterOwnerLink after;
    after.link(&list, nullptr);
    ASSERT_EQ(list, &after);
    ASSERT_EQ(after.next, &critter->variantOwnerLink);

    // Destroying the critter must join its neighbours. A link left in the list would point into
    // freed memory.
    critter.reset();
    EXPECT_EQ(list, &after);
    EXPECT_EQ(after.next, &before) << "bypassed";
    after.unlink();
    before.unlink();
    EXPECT_EQ(list, nullptr);
}

TEST_F(CritterTest, WithoutAnOwnerQueryTheBodyHasNoOwner)
{
    const auto knight = makeSpecies("knight");
    auto critter = make(*knight, false);
    // The query is static and shared by all critters, so it is cleared before the first check and
    // again at the end.
    ZUvoCritter::setOwnerQuery(nullptr);
    EXPECT_EQ(critter->owningObjectId(), 0);
    // The query reports an id but no owner object; the id alone is enough for the result.
    ZUvoCritter::setOwnerQuery([](const zym::Thing*, fw::GameObjectBase*& owner, s32& id) {
        owner = nullptr;
        id = 42;
        return true;
    });
    EXPECT_EQ(critter->owningObjectId(), 42);
    ZUvoCritter::setOwnerQuery(nullptr);
}

TEST_F(CritterTest, MarkerPositionsAreTakenUnderTheGivenOrTheBodysOwnMatrix)
{
    const auto knight = makeSpecies("knight");
    knight->load();
    auto critter = make(*knight);
    critter->placeInCell({1.0f, 2.0f, 3.0f}, kQuatIdentity, nullptr);
    critter->advancePose();
    Vec3 out;
    ZUvoCritter::getCharacterMarkerPosition(out, *critter, "m_hand", nullptr);
    // The expected values place the marker 0.4 along x and 1.5 up from the body: from (1, 2, 3)
    // that gives (1.4, 2, 4.5). Under the matrix below, at x 10, it gives 10.4 and 1.5.
    EXPECT_NEAR(out.x, 1.4f, 1e-5f);
    EXPECT_NEAR(out.y, 2.0f, 1e-5f);
    EXPECT_NEAR(out.z, 4.5f, 1e-5f);

    Matrix44 world;
    mat44Identity(world);
    world.setRow(3, {10.0f, 0.0f, 0.0f});
    ZUvoCritter::getCharacterMarkerPosition(out, *critter, "m_hand", &world);
    EXPECT_NEAR(out.x, 10.4f, 1e-5f);
    EXPECT_NEAR(out.z, 1.5f, 1e-5f);
    // An unknown marker name yields the matrix's own position, so x is 10 without the 0.4.
    ZUvoCritter::getCharacterMarkerPosition(out, *critter, "M_HAND", &world);
    EXPECT_NEAR(out.x, 10.0f, 1e-5f) << "names match exactly";

    f32 head[7];
    critter->getHeadPlacement(head);
    EXPECT_EQ(head[6], kQuatIdentity.w);
}

// Overlaps every point of its box and keeps the events its owner is sent.
class Touched : public zym::Thing {
public:
    explicit Touched(const Aabb& bounds) { setBounds(bounds); }
    bool influenceAt(zym::Thing*, const Vec3&, u32, zym::Influence&) override { return true; }
    void notifyOwner(zym::ThingEvent& event) override
    {
        // The fields are copied because the event belongs to the sender. An event without a sum is
        // noted with word 0.
        events.push_back({event.kind, event.asker, event.point, event.sum ? event.sum->word : 0u});
    }
    struct Seen {
        s32 kind;
        zym::Thing* asker;
        Vec3 point;
        u32 word;
    };
    std::vector<Seen> events;
};

TEST_F(CritterTest, TouchesAndPositionEventsReachOtherSceneObjects)
{
    scenetest::ensureScratchArea();
    AabbTree tree;
    scenetest::SceneContextScope scene;
    scene.collisionTree = &tree;
    // This box encloses the origin, where the critter stands, and the other lies well away from
    // it, so the touch update should reach just one of them.
    Touched near(scenetest::box(-1, -1, -1, 1, 1, 1));
    Touched far(scenetest::box(10, 10, 10, 11, 11, 11));
    const auto knight = makeSpecies("knight");
    auto critter = make(*knight, false);

    critter->updateTouches();
    ASSERT_EQ(near.events.size(), 1u);
    EXPECT_EQ(near.events[0].kind, 2);
    EXPECT_EQ(near.events[0].asker, critter.get());
    EXPECT_TRUE(far.events.empty());

    // A position event goes straight to the given object: "far" receives it although it was out of
    // reach of the touch update.
    critter->sendPositionEvent(&far, {1.0f, 2.0f, 3.0f}, 0.5f);
    ASSERT_EQ(far.events.size(), 1u);
    EXPECT_EQ(far.events[0].kind, 2);
    EXPECT_EQ(far.events[0].asker, critter.get());
    EXPECT_FLOAT_EQ(far.events[0].point.y, 2.0f);
    // The word carries the bits of the float, not a rounded number, so it has to be read back with
    // bit_cast.
    EXPECT_EQ(std::bit_cast<f32>(far.events[0].word), 0.5f);
    // A null target has to be accepted without a crash; no event is checked afterwards.
    critter->sendPositionEvent(nullptr, {0, 0, 0}, 1.0f);
    critter.reset();
}

} // namespace
