/*
 * Checks the effect motion calls by the journal text they leave. The fixture builds a level by
 * running kLevel, which gives each spawned template a recording object; a script call then finds
 * its receivers by template or group name, and each receiver writes what reaches it as one line.
 * Reading the journal also empties it, so a comparison sees just the lines since the last one.
 * Setting a state leaves no line, so that test reads the effect object itself.
 */
#include "script/commands/EffectCommands.h"

#include "tests/script/commands/CommandLevel.h"

#include <gtest/gtest.h>

namespace {

using commandlevel::CommandCase;
using commandlevel::CommandLevel;

// Effects gate (live at 0, 0, 10), fan, vent and well; vent2 placed but never spawned; the
// breakable prop crate, the animated effect wheel and the plain object lamp. Groups: vents (fan,
// vent, vent2, well: three live), shakers (fan, vent, crate) and mixed (crate, lamp, wheel).
const char* const kLevel = R"(
    for _, entry in ipairs{{'gate', 'effect'}, {'fan', 'effect'}, {'vent', 'effect'}, {'well', 'effect'},
                           {'vent2', 'effect'}, {'crate', 'prop'}, {'wheel', 'animated'}, {'lamp', 'lamp'}} do
        cnd_GObjTempl_Update{goName = entry[1], goType = entry[2]}
    end
    cnd_GObjGroups_Update{groupName = 'vents', go0 = 'fan', go1 = 'vent', go2 = 'vent2', go3 = 'well'}
    cnd_GObjGroups_Update{groupName = 'shakers', go0 = 'fan', go1 = 'vent', go2 = 'crate'}
    cnd_GObjGroups_Update{groupName = 'mixed', go0 = 'crate', go1 = 'lamp', go2 = 'wheel'}
    for _, name in ipairs{'gate', 'fan', 'vent', 'well', 'crate', 'wheel', 'lamp'} do
        LuaCommand_SpawnGroup{groupName = name}
    end
)";

class EffectCommands : public CommandLevel {
protected:
    void SetUp() override
    {
        CommandLevel::SetUp();
        // Runs after the base SetUp, which registers the functions and the spawn hook this script
        // depends on.
        ASSERT_EQ(script(kLevel), "");
        // The tests build on these two facts: the state test casts the wheel's pointer unchecked,
        // and vent2 has to be a template without a live object.
        ASSERT_NE(objectOf("wheel"), nullptr);
        ASSERT_EQ(objectOf("vent2"), nullptr);
        // Drops whatever building the level noted, so the first comparison starts from an empty
        // journal.
        take();
    }
};

TEST(EffectRotationAxis, YAndZByNameAnythingElseX)
{
    // Only the single letter counts: "yz" gives 0, like an unknown letter, the empty string and
    // null.
    const struct {
        const char* axis;
        u32 expected;
    } cases[] = {{"Y", 1}, {"y", 1}, {"z", 2},  {"Z", 2},    {"x", 0},
                 {"q", 0}, {"", 0},  {"yz", 0}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(effectRotationAxis(c.axis), c.expected) << (c.axis ? c.axis : "null");
}

TEST_F(EffectCommands, MotionsFillTheEffectAnimationMessage)
{
    // In the expected lines kind is 0 for translate, 1 rotate, 2 scale, 3 shake and 4 reset, and
    // axis=3 appears for the calls that take no axis. Angles go in as degrees and arrive as
    // radians, 90 as 1.5708. For a scale, space carries relAbs, 1 being absolute. Reset does not
    // pass on its loopDelay: 3 is given and -1 arrives. The last three rows, a template with
    // nothing spawned, an unknown name and no name, send nothing and raise no error.
    const CommandCase cases[] = {
        {"cEffect_Anim_Translate{effect = 'gate', space = 'WORLD', deltaZ = 4, time = 2, easeInOut = 0.5, "
         "loopDelay = 1, onDone = 'opened'}",
         "gate: effect kind=0 space=1 axis=3 time=2 ease=0.5 loop=1 v=0,0,4 amount=0 done=opened"},
        {"cEffect_Anim_Translate{effect = 'gate', space = 'local', deltaX = 1, deltaY = 2}",
         "gate: effect kind=0 space=0 axis=3 time=1 ease=0 loop=-1 v=1,2,0 amount=0 done="},
        {"cEffect_Anim_Rotate{effect = 'gate', axis = 'Y', angle = 90, pivotOffsetX = 1}",
         "gate: effect kind=1 space=0 axis=1 time=1 ease=0 loop=-1 v=1,0,0 amount=1.5708 done="},
        {"cEffect_Anim_Rotate{effect = 'gate', axis = 'q', space = 'world', angle = -180}",
         "gate: effect kind=1 space=1 axis=0 time=1 ease=0 loop=-1 v=0,0,0 amount=-3.14159 done="},
        {"cEffect_Anim_Rotate{effect = 'gate'}",
         "gate: effect kind=1 space=0 axis=0 time=1 ease=0 loop=-1 v=0,0,0 amount=0 done="},
        {"cEffect_Anim_Scale{effect = 'gate'}",
         "gate: effect kind=2 space=0 axis=3 time=1 ease=0 loop=-1 v=0,0,0 amount=0 done="},
        {"cEffect_Anim_Scale{effect = 'gate', relAbs = 'Absolute', scale = 2.5, loopDelay = 0}",
         "gate: effect kind=2 space=1 axis=3 time=1 ease=0 loop=0 v=2.5,2.5,2.5 amount=0 done="},
        {"cEffect_Anim_Reset{effect = 'gate', time = 0.5, easeInOut = 1, loopDelay = 3, onDone = 'back'}",
         "gate: effect kind=4 space=0 axis=3 time=0.5 ease=1 loop=-1 v=0,0,0 amount=0 done=back"},
        {"cEffect_Anim_Shake{target = 'gate'}",
         "gate: effect kind=3 space=0 axis=3 time=2 ease=0 loop=-1 v=0,0,0 amount=1 done="},
        {"cEffect_Anim_Shake{target = 'gate', timeLength = '3', shakeFactor = 0.5}",
         "gate: effect kind=3 space=0 axis=3 time=3 ease=0 loop=-1 v=0,0,0 amount=0.5 done="},
        {"cEffect_Anim_Translate{effect = 'vent2', deltaX = 1}", ""},
        {"cEffect_Anim_Translate{effect = 'nothing', deltaX = 1}", ""},
        {"cEffect_Anim_Translate{deltaX = 1}", ""},
    };
    // Each call runs alone and has to end without an error before its journal is compared, so no
    // row depends on the one before it.
    expectCases(cases);
}

TEST_F(EffectCommands, EachLiveGroupMemberReceivesOneMessage)
{
    // vent2 is in the group but has no live object, so "vents" gives three lines. In "shakers" the
    // crate's line comes first although it is the last member declared. The lamp is neither effect
    // nor prop and gets nothing. A timeLength of 0 is passed on as 0 and not replaced by the
    // default of 2.
    const CommandCase cases[] = {
        {"cEffect_Anim_Translate{effect = 'vents', deltaX = 1}",
         "fan: effect kind=0 space=0 axis=3 time=1 ease=0 loop=-1 v=1,0,0 amount=0 done=\n"
         "vent: effect kind=0 space=0 axis=3 time=1 ease=0 loop=-1 v=1,0,0 amount=0 done=\n"
         "well: effect kind=0 space=0 axis=3 time=1 ease=0 loop=-1 v=1,0,0 amount=0 done="},
        // Effects take the shake message; the breakable prop shakes itself.
        {"cEffect_Anim_Shake{target = 'shakers', timeLength = 1.5, shakeFactor = 2}",
         "crate: shake 1.5 2\n"
         "fan: effect kind=3 space=0 axis=3 time=1.5 ease=0 loop=-1 v=0,0,0 amount=2 done=\n"
         "vent: effect kind=3 space=0 axis=3 time=1.5 ease=0 loop=-1 v=0,0,0 amount=2 done="},
        {"cEffect_Anim_Shake{target = 'mixed', timeLength = 0}",
         "crate: shake 0 1\n"
         "wheel: effect kind=3 space=0 axis=3 time=0 ease=0 loop=-1 v=0,0,0 amount=1 done="},
    };
    expectCases(cases);
}

// Only the animated effect has a state, kept as the float the script gives; the other members
// of a group and other objects are left alone and note nothing.
TEST_F(EffectCommands, SetStateGivesTheAnimatedEffectItsStateNumber)
{
    // One object serves all rows, so its state carries over: the gate row expects the -1.5 left by
    // the row before, and changing the order would break it. Leaving out the state in the last row
    // writes 0 rather than keeping the old value.
    auto& wheel = *static_cast<GOBEffectAnimated*>(objectOf("wheel"));
    const struct {
        const char* call;
        f32 state;
    } cases[] = {
        {"cEffect_Anim_SetState{effect = 'mixed', state = 2.9}", 2.9f},
        {"cEffect_Anim_SetState{effect = 'wheel', state = -1.5}", -1.5f},
        {"cEffect_Anim_SetState{effect = 'gate', state = 7}", -1.5f},
        {"cEffect_Anim_SetState{effect = 'wheel'}", 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(script(c.call), "") << c.call;
        EXPECT_EQ(wheel.stateInit, c.state) << c.call;
        EXPECT_EQ(take(), "") << c.call;
    }
}

TEST_F(EffectCommands, ATemplateOfTheNameComesBeforeTheGroup)
{
    // The new group shares the name of the live template gate and holds fan. Only gate notes a
    // message, so a group is not asked as well once a live object of the name is found.
    ASSERT_EQ(script("cnd_GObjGroups_Update{groupName = 'gate', go0 = 'fan'}"), "");
    ASSERT_EQ(script("cEffect_Anim_Reset{effect = 'gate'}"), "");
    EXPECT_EQ(take(), "gate: effect kind=4 space=0 axis=3 time=1 ease=0 loop=-1 v=0,0,0 amount=0 done=");

    // Without a live object the group of that name is used.
    ASSERT_EQ(script("cnd_GObjGroups_Update{groupName = 'vent2', go0 = 'well'}"), "");
    ASSERT_EQ(script("cEffect_Anim_Reset{effect = 'vent2'}"), "");
    EXPECT_EQ(take(), "well: effect kind=4 space=0 axis=3 time=1 ease=0 loop=-1 v=0,0,0 amount=0 done=");
}

} // namespace
