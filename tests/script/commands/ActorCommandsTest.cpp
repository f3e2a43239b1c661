/*
 * Checks the script commands that steer actors and the ice dragon, together with the three text
 * helpers beneath them. The helper tests feed strings straight in and compare what comes out. The
 * command tests run Lua against a small level and compare the text that the live objects record,
 * so an empty record means the command reached nobody. Reading the record also empties it, which
 * is why the order of script calls and reads matters. The dragon test works differently: it builds
 * a real control on a body and examines its state and facing directly.
 */
#include "script/commands/ActorCommands.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/IceDragonControl.h"
#include "core/Scheduler.h"
#include "tests/body/BodyFixtures.h"
#include "tests/script/commands/CommandLevel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using commandlevel::CommandCase;
using commandlevel::CommandLevel;

// Templates troll (live at 1, 2, 13), bard (live at 0, 0, 10), hero (live at 20, 0, 10, the
// player) and ghost (placed at 4, 5, 6, never spawned); the group choir of bard and troll;
// marker door.7 at 7, 8, 9, turned a quarter about z.
const char* const kLevel = R"(
    cnd_GObjTempl_Update{goName = 'troll', goType = 'actor', goPos = {1, 2, 3}}
    cnd_GObjTempl_Update{goName = 'bard', goType = 'actor', goPos = {0, 0, 0}}
    cnd_GObjTempl_Update{goName = 'hero', goType = 'hero', goPos = {20, 0, 0}}
    cnd_GObjTempl_Update{goName = 'ghost', goType = 'actor', goPos = {4, 5, 6}}
    cnd_GObjGroups_Update{groupName = 'choir', go0 = 'troll', go1 = 'bard'}
    cnd_Marker_Update{mkID = 7, mkPos = {7, 8, 9}, mkBasX = {0, 1, 0}, mkBasY = {-1, 0, 0}, mkBasZ = {0, 0, 1}}
    LuaCommand_SpawnGroup{groupName = 'troll'}
    LuaCommand_SpawnGroup{groupName = 'bard'}
    LuaCommand_SpawnGroup{groupName = 'hero'}
)";

// Starts each test with the templates, group and marker of kLevel in place, the hero as the player
// and an empty record. Some tests clear the player later to reach the branch where no default
// target is left.
class ActorCommands : public CommandLevel {
protected:
    // The base set-up has to come first because the level is loaded through script(). A fatal
    // failure here makes googletest skip the test body, so the commands never run against a
    // half-built level.
    void SetUp() override
    {
        CommandLevel::SetUp();
        ASSERT_EQ(script(kLevel), "");
        // Checked before the player is set, so a failed spawn of the hero stops here instead of
        // surfacing later as a missing default target.
        ASSERT_NE(objectOf("hero"), nullptr);
        GameObjectManager::instance().player.set(objectOf("hero"));
        // Drops whatever loading and spawning recorded; otherwise those lines would show up in the
        // first comparison of the test.
        take();
    }
};

// The name starts after the last '/', except that a cutscenes folder in the path is kept along
// with all that follows it. One "_anim" is then removed from the end, in either case:
// "chars/cutscenes/troll_bow_anim" becomes "cutscenes/troll_bow", and "x_anim_anim" loses only its
// last suffix. The result holds at most 47 characters, and the cut comes before the suffix test.
TEST(ActorAnimationName, KeepsTheLastPartOrTheCutscenePathWithoutAFinalAnimSuffix)
{
    const std::string longName = std::string(60, 'w') + "_anim";
    const struct {
        std::string animName;
        std::string expected;
    } cases[] = {
        {"Fidget_Anim", "Fidget"},
        {"fidget_anim2", "fidget_anim2"}, // the suffix must end the name
        {"chars/troll/Walk_ANIM", "Walk"},
        {"a/b/cutscenes/x/wave", "cutscenes/x/wave"},
        {"chars/cutscenes/troll_bow_anim", "cutscenes/troll_bow"},
        {"noslash", "noslash"},
        {"trail/", ""},
        {"_anim", ""},
        {"x_anim_anim", "x_anim"},
        {longName, std::string(47, 'w')}, // cut first: the suffix is gone
    };
    for (const auto& c : cases)
        EXPECT_EQ(actorAnimationName(c.animName.c_str()), c.expected) << c.animName;
}

// Whatever precedes the first "/sounds" is replaced by "loc/eng" and the rest is lower-cased, so
// "data/sounds/Troll/Line01" gives "loc/eng/sounds/troll/line01". A name already under "loc/eng"
// keeps its case, even with "Sounds", which the search would not find. An empty result means there
// is no line to play.
TEST(ActorDialogueName, LocalisedRootsAndTheCaseSensitiveSoundsFolder)
{
    const struct {
        const char* soundRes;
        const char* expected;
    } cases[] = {
        {"data/sounds/Troll/Line01", "loc/eng/sounds/troll/line01"},
        {"Data/Sounds/Troll/Line01", ""}, // "/sounds" is searched with its case
        {"dialog/line01", ""},
        {"loc/eng/Sounds/Troll/Line01", "loc/eng/Sounds/Troll/Line01"}, // unchanged
        {"LOC/ENG/sounds/x", "loc/eng/sounds/x"},
        {"a/sounds", "loc/eng/sounds"},
        {"x/soundsfx/y/sounds/z", "loc/eng/soundsfx/y/sounds/z"}, // from the first "/sounds"
    };
    for (const auto& c : cases)
        EXPECT_EQ(actorDialogueName(c.soundRes), c.expected) << c.soundRes;
}

// Each text is scanned from a buffer of exactly its length, with no terminator after it, so a read
// past its end shows under the address sanitizer.
TEST(EmotionTags, ReadFromTheSubtitleWithinItsLength)
{
    // Long enough to be cut: the prefix "cutscenes/" takes 10 of the 47 characters an animation
    // name may have, leaving 37 for the emotion.
    const std::string longEmotion(60, 'm');
    const struct {
        std::string text;
        std::string expected; // animation@delay, space separated
    } cases[] = {
        {"Hi <e:angry: 1.5>grr<E:smile> ok", "cutscenes/angry@1.5 cutscenes/smile@0"},
        {"<e :sad 0.005>", "cutscenes/sad@0.005"},
        {"<e:  spaced>", "cutscenes/spaced@0"},
        {"<b>bold</b><e:wink>", "cutscenes/wink@0"},
        {"<e:open 2", "cutscenes/open@0"}, // a delay without a delimiter is 0; no '>' ends the scan
        {"<e:first 1 <e:second>", "cutscenes/first@1"},     // the scan goes on after the next '>'
        {"<e:slow 12345678901234567>", "cutscenes/slow@0"}, // a delay text of 15 or more reads as 0
        {"<e:noend", ""},
        {"text<", ""},
        {"<e", ""},
        {"<e ", ""},
        {"<e :", ""},
        {"<ex:no>", ""},
        {"", ""},
        {"<e:" + longEmotion + ">", "cutscenes/" + std::string(37, 'm') + "@0"},
    };
    for (const auto& c : cases) {
        // One byte more than the text is allocated, to hold the '>' written below. If the scan
        // read that byte, "<e:noend" would look closed and report a tag where none is expected.
        std::unique_ptr<char[]> buffer(new char[c.text.size() + 1]);
        std::memcpy(buffer.get(), c.text.data(), c.text.size());
        // Nothing in the buffer after the text's own characters is read; a stray '>' there would be.
        buffer[c.text.size()] = '>';
        std::string found;
        scanEmotionTags(buffer.get(), c.text.size(), [&found](const EmotionTag& tag) {
            char delay[32];
            // %g prints six significant digits without trailing zeros, so the delays compare as
            // the short texts "1.5", "0.005" and "0".
            std::snprintf(delay, sizeof delay, "@%g", double(tag.delay));
            // Even a tag with an empty name would add its "@" part, so an expected empty string
            // proves that the callback was not called at all.
            found += (found.empty() ? "" : " ") + tag.animation + delay;
        });
        EXPECT_EQ(found, c.expected) << c.text;
    }
}

// Actor names match in any case. The fade value acts as a flag: of the values tried only false
// gives 0, while 0.3, a text or no value gives 1. For choir the bard alone plays, although go0
// names the troll, so the member chosen is not simply the one in go0. A template without a live
// object, an unknown name and an empty or absent animation all do nothing, without a script error.
TEST_F(ActorCommands, AnimationPlaysOnTheTemplateOrTheGroupsFirstMember)
{
    const CommandCase cases[] = {
        {"cActor_Anim_Play{animName = 'chars/Fidget_Anim', actor = 'troll', onDone = 'bow'}",
         "troll: anim Fidget loop=0 fade=1 done=bow"},
        {"cActor_Anim_Play{animName = 'wave', actor = 'TROLL', animLoop = true, animFadeInTime = false}",
         "troll: anim wave loop=1 fade=0 done="},
        {"cActor_Anim_Play{animName = 'wave', actor = 'troll', animFadeInTime = 0.3}",
         "troll: anim wave loop=0 fade=1 done="},
        {"cActor_Anim_Play{animName = 'wave', actor = 'troll', animFadeInTime = 'soon'}",
         "troll: anim wave loop=0 fade=1 done="},
        {"cActor_Anim_Play{animName = 'bow', actor = 'choir'}", "bard: anim bow loop=0 fade=1 done="},
        {"cActor_Anim_Play{animName = 'wave', actor = 'troll', onDone = string.rep('c', 60)}",
         "troll: anim wave loop=0 fade=1 done=ccccccccccccccccccccccccccccccccccccccccccccccc"},
        {"cActor_Anim_Play{animName = 'wave', actor = 'ghost'}", ""},
        {"cActor_Anim_Play{animName = 'wave', actor = 'nobody'}", ""},
        {"cActor_Anim_Play{animName = '', actor = 'troll'}", ""},
        {"cActor_Anim_Play{actor = 'troll'}", ""},
    };
    expectCases(cases);
}

// The player stands in only when the actor name is absent or empty. A name that is given but has
// no live object, such as ghost, plays nothing and does not fall back. A sound that
// actorDialogueName turns into an empty string is not played either.
TEST_F(ActorCommands, DialoguePlaysOnTheNamedActorOrThePlayer)
{
    const CommandCase cases[] = {
        {"cActor_Dialog_Play{soundRes = 'data/sounds/Troll/Line01', actor = 'troll', onDone = 'next'}",
         "troll: dialog loc/eng/sounds/troll/line01 done=next"},
        {"cActor_Dialog_Play{soundRes = 'Data/Sounds/Troll/Line01', actor = 'troll'}", ""},
        {"cActor_Dialog_Play{soundRes = 'dialog/line01', actor = 'troll'}", ""},
        {"cActor_Dialog_Play{soundRes = 'loc/eng/Sounds/Hero/Line02'}",
         "hero: dialog loc/eng/Sounds/Hero/Line02 done="},
        {"cActor_Dialog_Play{soundRes = 'data/sounds/hero/l3', actor = ''}",
         "hero: dialog loc/eng/sounds/hero/l3 done="},
        {"cActor_Dialog_Play{soundRes = 'data/sounds/x/l4', actor = 'ghost'}", ""},
        {"cActor_Dialog_Play{soundRes = '', actor = 'troll'}", ""},
    };
    expectCases(cases);

    // With the player gone, a call that names no actor has nobody left to speak; it must end
    // quietly, neither raising a script error nor recording anything.
    GameObjectManager::instance().player.reset();
    EXPECT_EQ(script("cActor_Dialog_Play{soundRes = 'data/sounds/hero/l3'}"), "");
    EXPECT_EQ(take(), "");
}

TEST_F(ActorCommands, EmotionTagsOfTheSubtitlePlayAtOnceOrDelayed)
{
    // The last part of the level path names the subtitle section: "levels/castle" is looked up as
    // "sec_castle". The key is the last part of the localised sound name, hence "line01" in lower
    // case.
    app.setLevelName("levels/castle");
    ASSERT_EQ(script("function locDialog_LookupText(section, key) "
                     "  asked = section .. '|' .. key "
                     "  return 'Grr <e:angry: 1.5> no <e:smile> <e :sad 0.005>' "
                     "end"),
              "");
    ASSERT_EQ(script("cActor_Dialog_Play{soundRes = 'data/sounds/Troll/Line01', actor = 'troll'}"), "");
    EXPECT_EQ(global("asked"), "sec_castle|line01");
    // The dialogue is recorded first, then the tags in text order. Only the 1.5 delay is
    // scheduled; 0.005 is small enough to play at once, like a tag without a delay. Emotions use a
    // fade of 0.25, not the 1 of a plain animation command.
    EXPECT_EQ(take(), "troll: dialog loc/eng/sounds/troll/line01 done=\n"
                      "troll: after 1.5: anim cutscenes/angry loop=0 fade=0.25 done=\n"
                      "troll: anim cutscenes/smile loop=0 fade=0.25 done=\n"
                      "troll: anim cutscenes/sad loop=0 fade=0.25 done=");

    // A result that is not a text holds no tags.
    ASSERT_EQ(script("function locDialog_LookupText() return 5 end"), "");
    ASSERT_EQ(script("cActor_Dialog_Play{soundRes = 'data/sounds/troll/line02', actor = 'troll'}"), "");
    EXPECT_EQ(take(), "troll: dialog loc/eng/sounds/troll/line02 done=");

    // A level path without a '/' asks for no subtitle.
    app.setLevelName("castle");
    // asked still holds the value of the first lookup, so it is cleared before the check. The
    // returned '<e:x>' would also show as an extra animation if the lookup were made.
    ASSERT_EQ(script("asked = nil function locDialog_LookupText(s, k) asked = s return '<e:x>' end"), "");
    ASSERT_EQ(script("cActor_Dialog_Play{soundRes = 'data/sounds/troll/line03', actor = 'troll'}"), "");
    EXPECT_EQ(global("asked"), "nil");
    EXPECT_EQ(take(), "troll: dialog loc/eng/sounds/troll/line03 done=");
}

// The object is tried first, and a known template counts even without a live object, as ghost
// shows. The marker is used only when the object name is unknown. With neither, the command still
// acts and switches the look off, unless the actor itself is not live.
TEST_F(ActorCommands, HeadLookAtATemplateOrAMarkerElseOff)
{
    const CommandCase cases[] = {
        {"cActor_Head_Look{actor = 'troll', targetObject = 'bard', targetMarker = 'door.7'}",
         "troll: look object=live template=bard marker=none"},
        {"cActor_Head_Look{actor = 'troll', targetObject = 'ghost'}",
         "troll: look object=none template=ghost marker=none"},
        {"cActor_Head_Look{actor = 'troll', targetObject = 'nobody', targetMarker = 'door.7'}",
         "troll: look object=none template=none marker=7"},
        {"cActor_Head_Look{actor = 'troll', targetMarker = 'door'}", "troll: head look off"},
        {"cActor_Head_Look{actor = 'troll'}", "troll: head look off"},
        {"cActor_Head_Look{actor = 'ghost'}", ""},
    };
    expectCases(cases);
}

// The target is tried in the order object, marker, player. A live object gives its current
// position, so the bard is faced at 0, 0, 10 and not at the 0, 0, 0 of its template; ghost, never
// spawned, gives its placement 4, 5, 6.
TEST_F(ActorCommands, TurnTowardAnObjectAPlacementAMarkerOrThePlayer)
{
    const CommandCase cases[] = {
        {"cActor_TurnTo_Pt{actor = 'troll', lookAt_Object = 'bard', lookAt_Marker = 'door.7'}",
         "troll: turn 0,0,10 speed=1 done="},
        {"cActor_TurnTo_Pt{actor = 'troll', lookAt_Object = 'ghost'}", "troll: turn 4,5,6 speed=1 done="},
        {"cActor_TurnTo_Pt{actor = 'troll', lookAt_Marker = 'door.7', turnSpeed = 2.5, onArrive = 'faced'}",
         "troll: turn 7,8,9 speed=2.5 done=faced"},
        {"cActor_TurnTo_Pt{actor = 'troll', lookAt_Object = 'nobody', lookAt_Marker = 'door.70'}",
         "troll: turn 20,0,10 speed=1 done="},
        {"cActor_TurnTo_Pt{actor = 'ghost'}", ""},
    };
    expectCases(cases);

    GameObjectManager::instance().player.reset();
    EXPECT_EQ(script("cActor_TurnTo_Pt{actor = 'troll'}"), "");
    EXPECT_EQ(take(), "");
}

// Move, navigate and teleport need a marker that exists, and do nothing without one. A route start
// is handed on as text instead: path.3 is not in the level and even an empty name is passed, while
// an absent one stops the command. Speeds go through unchanged, including 0 and -1. The quarter
// turn of door.7 about z gives the quaternion 0, 0, sin 45°, cos 45°, which is the 0.707107 pair
// in the warp.
TEST_F(ActorCommands, WalkNavigateFollowAndWarpToMarkers)
{
    const CommandCase cases[] = {
        {"cActor_MoveTo_Pt{actor = 'troll', location = 'door.7', speed = 3, onArrive = 'there'}",
         "troll: move 7,8,9 speed=3 done=there"},
        {"cActor_NavigateTo_Pt{actor = 'troll', location = 'door.7', speed = -1}",
         "troll: nav 7,8,9 speed=-1 done="},
        {"cActor_MoveTo_Pt{actor = 'troll', location = 'door'}", ""},
        {"cActor_NavigateTo_Pt{actor = 'troll', location = 'door.8'}", ""},
        {"cActor_MoveTo_Pt{actor = 'ghost', location = 'door.7'}", ""},
        {"cActor_Follow_Route{actor = 'troll', routeStart = 'path.3'}",
         "troll: route path.3 forward=1 speed=1 done="},
        {"cActor_Follow_Route{actor = 'troll', routeStart = 'path.3', forwardOnRoute = false, moveSpeed = 0, "
         "onArrive = 'home'}",
         "troll: route path.3 forward=0 speed=0 done=home"},
        {"cActor_Follow_Route{actor = 'troll', routeStart = ''}", "troll: route  forward=1 speed=1 done="},
        {"cActor_Follow_Route{actor = 'troll'}", ""},
        // Without a scene no cell holds the point.
        {"cActor_Teleport{actor = 'troll', location = 'door.7'}",
         "troll: warp 7,8,9 q=0,0,0.707107,0.707107 nocell"},
        {"cActor_Teleport{actor = 'troll', location = 'door.9'}", ""},
    };
    expectCases(cases);

    EXPECT_NE(script("cActor_Teleport()"), ""); // the indexing error of the first read
    EXPECT_EQ(take(), "");
}

// The boss as the commands reach it: a real dragon control on a body of its own, owned by the
// bard, standing at the origin and facing +y.
struct DragonRig {
    // The body block is built first because the species and the critter both take pointers into
    // it. The control is attached last, once the critter has been created and holds it.
    DragonRig() : body(resbuild::writeBody(bodytest::fourBoneBody()))
    {
        species.turnSpeed = 90.0f;
        species.runSpeed = 4.0f;
        species.body = &body.body();
        // Creates kAnimCount default entries, so an animation index below that count has an
        // element to refer to even though no animation is loaded.
        species.anims.resize(ZUvoSpecies::kAnimCount);
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        critter = std::make_unique<ZUvoCritter>(init);
        critter->create(0, &body.body(), -1, nullptr);
        dragon = new IceDragonControl;
        critter->control = dragon; // the body owns it
        dragon->attach(critter.get());
    }

    // Turns the local y axis by the body's orientation. Since the dragon stands at the origin,
    // this can be compared directly with the normalised position of a target.
    Vec3 forward() const
    {
        Vec3 f{};
        quatAxisY(f, critter->getOrientation());
        return f;
    }

    // The order of these members matters: they are destroyed in reverse, so the critter goes
    // before the species, clock and body it was given pointers to.
    bodytest::Block body;
    Scheduler clock;
    ZUvoSpecies species;
    std::unique_ptr<ZUvoCritter> critter;
    IceDragonControl* dragon = nullptr;
};

// Covers the commands first without a dragon and then with one. select('#', ...) counts returned
// values, so it tells no result from a returned nil; a failed assert comes back from script() as
// error text.
TEST_F(ActorCommands, IceDragonCommandsReachTheCurrentDragonAndAnswerNothing)
{
    const char* const calls =
        "cActor_IceDragon_Roar{fallingIcicles = true} cActor_IceDragon_Roar{} "
        "cActor_IceDragon_LookSee() cActor_IceDragon_TurnTo_Pt{lookAt_Marker = 'door.7'} "
        "cActor_IceDragon_TurnTo_Pt{} cBoss_Ice_Dragon_Activate()";
    // The current dragon is shared static state, so this makes sure none is left over before the
    // calls that expect to find no boss.
    ASSERT_EQ(IceDragonControl::current, nullptr);
    ASSERT_EQ(script(calls), ""); // no boss in the level: nothing to reach
    EXPECT_EQ(take(), "");

    DragonRig rig;
    ASSERT_EQ(IceDragonControl::current, rig.dragon);
    // The bard records what it is sent, so making it the owner lets the final empty record prove
    // that no dragon command went through the owner.
    rig.dragon->setOwner(objectOf("bard"));

    // Every command gives the script no results.
    EXPECT_EQ(script("assert(select('#', cActor_IceDragon_LookSee()) == 0)"), "");
    EXPECT_EQ(rig.dragon->state, IceDragonControl::kStateLookAround);

    // Without object or marker the dragon looks at the player (hero at 20, 0, 10), pitch included.
    EXPECT_EQ(script("assert(select('#', cActor_IceDragon_TurnTo_Pt{}) == 0)"), "");
    const Vec3 toHero = vec3Normalized(Vec3{20.0f, 0.0f, 10.0f});
    // The dot product of two unit vectors is 1 only when they point the same way; the tolerance of
    // 1e-4 allows about 0.8 degrees. The clock is not advanced in between, so the turn has to be
    // complete when the command returns.
    EXPECT_NEAR(vec3Dot(rig.forward(), toHero), 1.0f, 1e-4f);
    // An unknown object falls back to the marker door.7 at (7, 8, 9).
    EXPECT_EQ(script("cActor_IceDragon_TurnTo_Pt{lookAt_Object = 'nobody', lookAt_Marker = 'door.7'}"), "");
    const Vec3 toMarker = vec3Normalized(Vec3{7.0f, 8.0f, 9.0f});
    EXPECT_NEAR(vec3Dot(rig.forward(), toMarker), 1.0f, 1e-4f);
    // Done while the dragon faces door.7 and not the hero, so a turn toward the old player
    // position would be noticed.
    GameObjectManager::instance().player.reset();
    EXPECT_EQ(script("cActor_IceDragon_TurnTo_Pt{}"), ""); // no point: the dragon keeps its facing
    EXPECT_NEAR(vec3Dot(rig.forward(), toMarker), 1.0f, 1e-4f);

    EXPECT_EQ(script("assert(select('#', cActor_IceDragon_Roar{fallingIcicles = true}) == 0)"), "");

    // Without a camera-man the activation does nothing at all; a battle already started is only
    // made active again.
    dragonBattleActive = false;
    EXPECT_EQ(script("assert(select('#', cBoss_Ice_Dragon_Activate()) == 0)"), "");
    EXPECT_FALSE(dragonBattleActive);
    EXPECT_FALSE(rig.dragon->battleStarted);
    // Set by hand to reach the branch that only raises the active flag, which needs no camera-man.
    rig.dragon->battleStarted = true;
    EXPECT_EQ(script("cBoss_Ice_Dragon_Activate()"), "");
    EXPECT_TRUE(dragonBattleActive);
    // The flag is global and outlives the rig, so it is put back for the tests that follow.
    dragonBattleActive = false;
    EXPECT_EQ(take(), ""); // the bard, the dragon's owner, was sent nothing
}

} // namespace
