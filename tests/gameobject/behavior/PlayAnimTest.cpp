// The play-animation behaviour through the fixed step on a real body: how it starts the clip
// (blend time, rate, start time, the anim script), when it ends (a one-shot handing over to its end
// animation, a loop only when the channel is taken), root motion through the physics world or
// around it, message 17's values for plain and fighting characters, and the name "LookAt" that
// makes nothing.
#include "gameobject/behavior/PlayAnim.h"

#include "body/AnimChannel.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ScriptNames.h"
#include "script/LuaRef.h"
#include "tests/gameobject/behavior/ActorFixture.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace {

using actortest::Actor;
using actortest::kStep;

// The command of the positional form: the name, then whatever the case adds.
BehaviorCommand& named(BehaviorCommand& command, const char* animation)
{
    // The positional values are read by place: name, loop, fade-in in fixed steps, root motion,
    // ignore collisions, start time in seconds, rate, end animation. A case that wants a later
    // value must first add the ones before it.
    command.addString(animation);
    return command;
}

class PlayAnimTest : public actortest::ActorWorld {
protected:
    // Starts behaviour 17 on the actor from a command the builder fills; the weak reference reads
    // null once the behaviour has gone.
    WeakObjectRef<BehaviorBase> start(Actor& a, const std::function<void(BehaviorCommand&)>& fill)
    {
        // The caller's builder only adds values. The id is fixed here, which is what makes the
        // cast in behaviour() hold for the references this returns.
        BehaviorCommand command(PlayAnim::kBehaviorId, nullptr, 1);
        fill(command);
        return a.startBehavior(command);
    }
    // The table form travels through the Lua global 'params', which each call overwrites. The
    // global is looked up when the builder runs inside start(), so the script has to run first.
    WeakObjectRef<BehaviorBase> startTable(Actor& a, const char* table)
    {
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A table with a syntax error is reported here and the start still goes
        // ahead.
        EXPECT_EQ(runScript(g_luaState, (std::string("params = ") + table).c_str()), "");
        return start(a, [](BehaviorCommand& c) { c.addTable(LuaRef::fromGlobalPath("params")); });
    }
    // The cast is unchecked and yields null once the behaviour has ended, so callers assert the
    // target before they read through it.
    static PlayAnim* behaviour(const WeakObjectRef<BehaviorBase>& ref)
    {
        return static_cast<PlayAnim*>(ref.target());
    }
};

TEST_F(PlayAnimTest, TheFadeInSetsTheBlendTimeOfChannelZero)
{
    // The two forms differ in unit and in default. A positional 6 is counted in steps of 1/60 s
    // and gives 0.1 s, while the table's 0.3 is already seconds. With the value left out, the
    // positional form blends over 0.25 s and the table form cuts straight in.
    struct Case {
        const char* name;
        std::function<void(BehaviorCommand&)> fill;
        const char* table; // the table form instead, when not null
        f32 blend;         // the channel's blend time; 0: started without blending
    };
    const Case cases[] = {
        {"six fixed steps",
         [](BehaviorCommand& c) {
             named(c, "wave").addBool(false);
             c.addFloat(6.0f);
         },
         nullptr, 0.1f},
        {"no fade-in value", [](BehaviorCommand& c) { named(c, "wave"); }, nullptr, 0.25f},
        {"zero steps",
         [](BehaviorCommand& c) {
             named(c, "wave").addBool(false);
             c.addFloat(0.0f);
         },
         nullptr, 0.0f},
        {"table seconds", nullptr, "{ animName = 'wave', animFadeInTime = 0.3 }", 0.3f},
        {"table without fade-in", nullptr, "{ animName = 'wave' }", 0.0f},
        {"table below the shortest", nullptr, "{ animName = 'wave', animFadeInTime = 0.0001 }",
         1.0f / 4096.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& a = actor(0.0f, 5.0f);
        // The idle has to be fully in before the behaviour starts, or there would be nothing to
        // fade from and the cut and the blend would look alike.
        a.body->playAnim(clip("bp_idle"), PLAY_LOOP | PLAY_IMMEDIATE, 0);
        // The table cases hold an empty function, and calling one throws, so the table pointer
        // decides which form is used.
        const auto anim = c.table ? startTable(a, c.table) : start(a, c.fill);
        ASSERT_NE(anim.target(), nullptr);
        EXPECT_EQ(a.playing(), clip("wave"));
        const BodyInstance& instance = *a.body->primaryInstance();
        int others = 0;
        // An entry with no flags is free and may still name an old clip, so only entries in use
        // count as other clips.
        for (const BlendEntry& e : instance.channels[0].entries)
            others += e.flags != 0 && e.clip != clip("wave");
        if (c.blend == 0.0f) {
            EXPECT_EQ(a.entry().weight, 1.0f) << "in at once";
            EXPECT_EQ(others, 0) << "the idle is cut, not faded";
        } else {
            // No step has run since the start, so the blend time is what the start itself wrote
            // and the weight is still on its way to 1.
            EXPECT_FLOAT_EQ(instance.fadeTime[0], c.blend);
            EXPECT_LT(a.entry().weight, 1.0f);
            EXPECT_EQ(others, 1) << "the idle fades out";
        }
        // Each case puts its actor at the same place, so the last one is removed before the next
        // arrives.
        actors.clear();
    }
}

// After five of six steps an even blend stands at 5/6, about 0.83, hence the bounds of 0.8 and 1.
// The sixth step must land on exactly 1.
TEST_F(PlayAnimTest, SixFixedStepsBlendTheClipInOverSixFrames)
{
    Actor& a = actor();
    a.body->playAnim(clip("bp_idle"), PLAY_LOOP | PLAY_IMMEDIATE, 0);
    start(a, [](BehaviorCommand& c) {
        named(c, "wave").addBool(false);
        c.addFloat(6.0f);
    });
    run(5);
    EXPECT_LT(a.entry().weight, 1.0f);
    EXPECT_GT(a.entry().weight, 0.8f);
    run(1);
    EXPECT_EQ(a.entry().weight, 1.0f);
}

TEST_F(PlayAnimTest, PositionalValuesAndTheTableGiveTheSameBehaviour)
{
    // Seventy characters are more than the behaviour keeps, so both forms have to cut the name at
    // the same length.
    const std::string longEnd(70, 'e');
    struct Case {
        const char* name;
        std::function<void(BehaviorCommand&)> fill;
        const char* table;
    };
    // The table case keeps only a pointer into this string, so the string must outlive the loop
    // over the cases.
    const std::string table =
        "{ animName = 'dance', animLoop = true, rootMotion = true, ignoreCollisions = true,"
        "  startTime = 0.2, animRate = 2, animFadeInTime = 0.1, endAnim = '" +
        longEnd + "' }";
    const Case cases[] = {
        {"positional",
         [&](BehaviorCommand& c) {
             named(c, "dance").addBool(true);
             c.addFloat(6.0f);
             c.addBool(true);
             c.addBool(true);
             c.addFloat(0.2f);
             c.addFloat(2.0f);
             c.addString(longEnd.c_str());
         },
         nullptr},
        {"table", nullptr, table.c_str()},
    };
    // The forms are never compared with each other. Both pass through the same checks, so a value
    // read differently by one of them fails under that case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& a = actor(0.0f, 5.0f);
        const auto anim = c.table ? startTable(a, c.table) : start(a, c.fill);
        ASSERT_NE(anim.target(), nullptr);
        const PlayAnim& p = *behaviour(anim);
        EXPECT_TRUE(p.loop);
        EXPECT_TRUE(p.rootMotion);
        EXPECT_TRUE(p.ignoreCollisions);
        EXPECT_EQ(p.animation, clip("dance"));
        EXPECT_EQ(std::string(p.endAnimation.c_str()), longEnd.substr(0, 63)) << "cut to 63 characters";
        EXPECT_FLOAT_EQ(a.body->primaryInstance()->fadeTime[0], 0.1f);
        // Read before any step, so this is the start time itself and not time already played.
        EXPECT_FLOAT_EQ(a.entry().time, 0.2f);
        EXPECT_EQ(a.entry().speed, 2.0f);
        EXPECT_TRUE(a.entry().flags & PLAY_LOOP);
        run(3);
        // Three steps of 1/60 s at rate 2 add 0.1 s, which takes the clip from 0.2 s to 0.3 s.
        EXPECT_NEAR(a.entry().time, 0.2f + 3 * kStep * 2.0f, 1e-4f) << "twice as fast from 0.2 s";
        actors.clear();
    }
}

TEST_F(PlayAnimTest, AOneShotEndsOnceDoneAndHandsChannelZeroToItsEndAnimation)
{
    struct Case {
        const char* name;
        const char* endAnim; // null: none
        const char* after;   // what channel 0 plays once the behaviour has ended
    };
    const Case cases[] = {
        {"with an end animation", "bp_idle", "bp_idle"},
        {"without one", nullptr, "wave"},
        {"with a missing one", "no_such_clip", "wave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& a = actor(0.0f, 5.0f);
        // The end animation is the last positional value, so the ones before it are spelled out:
        // no loop, no fade-in, no root motion, collisions kept, from 0 s at normal rate.
        const auto anim = start(a, [&](BehaviorCommand& cmd) {
            named(cmd, "wave").addBool(false);
            cmd.addFloat(0.0f);
            cmd.addBool(false);
            cmd.addBool(false);
            cmd.addFloat(0.0f);
            cmd.addFloat(1.0f);
            if (c.endAnim)
                cmd.addString(c.endAnim);
        });
        // The clip lasts 30 steps. After 29 the behaviour must still be there, and two more carry
        // it past the end, so the test leaves one step of room for when the end is noticed.
        run(29); // 0.5 s of clip: one frame short of its end
        ASSERT_NE(anim.target(), nullptr);
        run(2);
        EXPECT_EQ(anim.target(), nullptr);
        // A missing end animation counts as none: the behaviour still ends, and the finished clip
        // stays on the channel.
        EXPECT_EQ(a.playing(), clip(c.after));
        // Made a std::string so that the text is compared and not the two pointers.
        if (std::string(c.after) == "bp_idle")
            EXPECT_TRUE(a.entry().flags & PLAY_LOOP) << "the end animation loops";
        actors.clear();
    }
}

TEST_F(PlayAnimTest, ALoopRunsUntilAnotherAnimationTakesTheChannel)
{
    Actor& a = actor();
    const auto anim = start(a, [](BehaviorCommand& c) { named(c, "dance").addBool(true); });
    run(150); // five times round the clip
    ASSERT_NE(anim.target(), nullptr);
    EXPECT_EQ(a.playing(), clip("dance"));

    // The clip is played on the body directly, with no behaviour of its own. The running behaviour
    // has to notice by itself, at its next step, that channel 0 holds another clip.
    a.body->playAnim(clip("bow"), PLAY_RESTART, 0);
    run(1);
    EXPECT_EQ(anim.target(), nullptr);
    EXPECT_EQ(a.playing(), clip("bow")) << "the taker's clip is left alone";
}

TEST_F(PlayAnimTest, RootMotionMovesTheCharacterAlongItsFacing)
{
    // Facing -x: the anchor's +y in the body is -x in the world. A colliding walk meets the wall;
    // a placing walk starts clear of it, so that only the facing and the distance count.
    const Quat facingMinusX = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    // The bounds are world x, which works because the actors stand at x = 0. At y = 5 the stride
    // covers about 1 unit, with a wider margin for the walk that goes through physics. At y = 0
    // the wall stops it, and the upper bound of -0.1 shows that it did set off.
    struct Case {
        const char* name;
        bool rootMotion;
        bool ignoreCollisions;
        f32 y;       // where the actor stands, at x = 0
        f32 lowestX; // bounds of x after the clip
        f32 highestX;
    };
    const Case cases[] = {
        {"no root motion", false, false, 5.0f, -0.01f, 0.01f},
        {"placed, clear of the wall", true, true, 5.0f, -1.05f, -0.95f},
        {"colliding, clear of the wall", true, false, 5.0f, -1.1f, -0.9f},
        {"colliding into the wall", true, false, 0.0f, actortest::kWallFace, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& a = actor(0.0f, c.y, facingMinusX);
        run(2); // settled on the floor
        const Vec3 from = a.body->getPosition();
        const auto anim = start(a, [&](BehaviorCommand& cmd) {
            named(cmd, "stride").addBool(false);
            cmd.addFloat(0.0f);
            cmd.addBool(c.rootMotion);
            cmd.addBool(c.ignoreCollisions);
        });
        // Seventy steps outlast the clip, so the distance measured is that of the whole stride.
        run(70);
        EXPECT_EQ(anim.target(), nullptr);
        const Vec3 to = a.body->getPosition();
        EXPECT_GE(to.x, c.lowestX);
        EXPECT_LE(to.x, c.highestX);
        EXPECT_NEAR(to.y, from.y, 0.02f) << "nothing sideways";
        const Quat q = a.body->getOrientation();
        EXPECT_NEAR(q.z, facingMinusX.z, 1e-4f) << "the facing stays";
        actors.clear();
    }
}

TEST_F(PlayAnimTest, APlacingRootMotionMovesTheCharacterInTheSameUpdate)
{
    Actor& a = actor(0.0f, 5.0f);
    start(a, [](BehaviorCommand& c) {
        // Looped, so that the clip can't end during the 30 steps and root motion is still running
        // when the single update is measured.
        named(c, "stride").addBool(true);
        c.addFloat(0.0f);
        c.addBool(true);
        c.addBool(true);
    });
    run(30);
    const f32 before = a.body->getPosition().y;
    // A colliding walk needs the physics step to move the body. Placing must show up without one,
    // so any change in y here comes from the behaviour.
    a.updateFrame(kStep); // the behaviours alone, no physics step
    EXPECT_GT(a.body->getPosition().y, before);
    Vec3 framed;
    a.body->getPhysicsFrame()->getPosition(framed);
    EXPECT_EQ(framed.y, a.body->getPosition().y) << "the physics frame goes with it";
}

TEST_F(PlayAnimTest, WhatFindsNoAnimationEndsAtOnceAndLeavesTheChannel)
{
    struct Case {
        const char* name;
        std::function<void(BehaviorCommand&)> fill;
    };
    const Case cases[] = {
        {"no values", [](BehaviorCommand&) {}},
        {"no name first",
         [](BehaviorCommand& c) {
             // The name must be the first value. A string further along is not searched for, so
             // 'wave' is not played even though the actor has it.
             c.addBool(true);
             c.addString("wave");
         }},
        {"a clip the actor lacks", [](BehaviorCommand& c) { named(c, "juggle"); }},
        {"an empty table", [](BehaviorCommand& c) { c.addTable(LuaRef::fromGlobalPath("empty")); }},
    };
    // The global must exist before the loop, since the last case looks it up when its builder
    // runs, not where it is written.
    ASSERT_EQ(runScript(g_luaState, "empty = {}"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& a = actor(0.0f, 5.0f);
        a.body->playAnim(clip("bp_idle"), PLAY_LOOP, 0);
        const auto anim = start(a, c.fill);
        run(1);
        EXPECT_EQ(anim.target(), nullptr);
        // The idle was playing before the start, so finding it here shows that a failed start
        // neither stops nor replaces what the channel holds.
        EXPECT_EQ(a.playing(), clip("bp_idle"));
        actors.clear();
    }

    // An object without a character.
    Actor& bodiless = actor();
    // The object itself stays and can still be given behaviours. The start has to cope with the
    // missing body and end like the other cases.
    bodiless.body.reset();
    const auto anim = start(bodiless, [](BehaviorCommand& c) { named(c, "wave"); });
    run(1);
    EXPECT_EQ(anim.target(), nullptr);
}

TEST_F(PlayAnimTest, TheClipsSoundScriptIsArmedFromTheSpeciesTable)
{
    // The script is found by species name, then clip name, then the field 'script'. Here the path
    // is actor, wave, script.
    ASSERT_EQ(runScript(g_luaState, "function on_wave() end\n"
                                    "anim_sound_effects = { actor = { wave = { script = on_wave } } }"),
              "");
    Actor& a = actor();
    start(a, [](BehaviorCommand& c) { named(c, "wave"); });
    ASSERT_FALSE(a.body->animScript.empty());
    lua_getglobal(g_luaState, "on_wave");
    EXPECT_TRUE(a.body->animScript == LuaRef::fromTop(g_luaState));
    // Starting the clip only stores the script. No step has run yet, so it must not be marked as
    // started.
    EXPECT_FALSE(a.body->animScriptStarted);

    // The second start must clear what the first one armed, or the wave's script would stay with
    // the dance.
    start(a, [](BehaviorCommand& c) { named(c, "dance"); });
    EXPECT_TRUE(a.body->animScript.empty()) << "a clip without an entry has no script";
}

TEST_F(PlayAnimTest, MessageSeventeenEndsAFightersOneShotInItsIdle)
{
    struct Case {
        const char* name;
        bool fighter;
        const char* after;
    };
    const Case cases[] = {
        {"plain actor", false, "wave"},
        {"fighting character", true, "bp_idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& a = actor(0.0f, 5.0f);
        // Set before the message is handled. The message is the same in both cases and names no
        // end animation, so the idle that follows can only come from this flag.
        a.fighter = c.fighter;
        PlayAnimMessage message;
        setMessageText(message.animName, "wave");
        message.animFadeInTime = 6.0f;
        ASSERT_TRUE(a.handleMessage(message));
        // A message hands back no reference to what it started, so the behaviour is looked up by
        // id.
        PlayAnim* anim = static_cast<PlayAnim*>(a.firstById(PlayAnim::kBehaviorId));
        ASSERT_NE(anim, nullptr);
        EXPECT_FALSE(anim->loop);
        EXPECT_FALSE(anim->rootMotion);
        EXPECT_FLOAT_EQ(a.body->primaryInstance()->fadeTime[0], 0.1f) << "the fade-in counts steps";
        run(40);
        // The one-shot is over after 30 of the 40 steps and the pointer above may no longer be
        // used, so the actor is asked by id instead.
        EXPECT_FALSE(a.contains(PlayAnim::kBehaviorId));
        EXPECT_EQ(a.playing(), clip(c.after));
        actors.clear();
    }
}

TEST_F(PlayAnimTest, LookAtMakesNoBehaviourByIdOrByName)
{
    // The lookup by name below relies on this registration.
    registerBehaviorNames(); // as the game's start-up does
    Actor& a = actor();
    const s32 byName = BehaviorNames::idFromName("LookAt");
    EXPECT_EQ(byName, 18);
    // The name is still registered and gives 18, yet neither the literal id nor the looked-up one
    // may create a behaviour or leave one on the actor.
    for (s32 id : {s32(18), byName}) {
        BehaviorCommand command(id, nullptr, 1);
        EXPECT_EQ(a.startBehavior(command).target(), nullptr);
        EXPECT_FALSE(a.contains(18));
    }
}

} // namespace
