/*
 * Drives placed buttons with a simulated pad, a player and a log of scripts run, and checks when a
 * press fires or resets them, which prompt shows, and how the lever pull and the puzzle counter
 * change that. A typical test puts the player down, places a button from written properties, lets
 * things settle, forgets the scripts logged so far, holds a pad button for some frames and counts
 * names in the log. Pad, log and object manager outlive a single case, so loops that place new
 * objects release the pad and destroy the objects at the end of each pass.
 */
#include "world/triggers/GOBTriggerButton.h"

#include "combat/CombatLeverPull.h"
#include "combat/TriggerButtonHooks.h"
#include "tests/world/triggers/TriggerObjectFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace triggertest;

// Indices for hold(), the pad's side of the test. The button under test is told its pad button by
// text, such as "triangle", so each test has to pair the index with the matching name.
constexpr int kPadTriangle = 1;
constexpr int kPadCircle = 4;
constexpr int kPadCross = 3;
constexpr int kPadShoulderLeft = 6;

using Writer = resbuild::AttributeBlockWriter;

class TriggerButtonTest : public TriggerObjectTest {
protected:
    // Some tests install the real trigger hooks, which are global. Putting back empty ones keeps a
    // later test from reaching a button through them without asking for it.
    void TearDown() override
    {
        triggerButtonHooks::hooks() = triggerButtonHooks::Hooks{};
        TriggerObjectTest::TearDown();
    }
    // A plain button at the origin: "onTriggered" "opened", "onReset" "closed", the button and any
    // further properties.
    template <typename Fill> GOBTriggerButton* button(const char* pad, Fill more, const Vec3& at = {})
    {
        // The shared properties go in first and the caller's are appended to the same block, so a
        // test writes down just what sets its button apart.
        return place<GOBTriggerButton>(GOBTriggerButton::kTypeId, at, [&](Writer& w) {
            w.addText("button", pad);
            w.addText("onTriggered", "opened");
            w.addText("onReset", "closed");
            more(w);
        });
    }
    GOBTriggerButton* button(const char* pad = "triangle", const Vec3& at = {})
    {
        return button(
            pad, [](Writer&) {}, at);
    }
    // Counts exact matches since the log was last forgotten, so an expected 0 also covers a script
    // that ran under another name.
    int count(const char* script)
    {
        int n = 0;
        for (const std::string& name : scripts.ran())
            n += name == script ? 1 : 0;
        return n;
    }
};

// The pad stays down for 180 frames, three seconds. With timeToReset 1 the button fires in the
// first frame and again about 60 and 120 frames later, each time after a reset; the third reset
// would fall just past the end, which gives 3 fired and 2 reset. With 0 it stays used after the
// first press.
TEST_F(TriggerButtonTest, AHeldButtonActsOnceAndTimeToResetRearmsIt)
{
    struct Case {
        const char* name;
        f32 timeToReset;
        int fired; // over 3 seconds held
        int reset;
    };
    const Case cases[] = {{"once for good", 0.0f, 1, 0}, {"again after each second", 1.0f, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player({0.0f, 0.0f, 0.0f});
        GOBTriggerButton* chest =
            button("triangle", [&](Writer& w) { w.addFloat("timeToReset", c.timeToReset); });
        settle();
        // Whatever ran while the player settled is dropped, so the counts below belong to the
        // press alone.
        scripts.forget();
        hold(kPadTriangle, true);
        frames(1);
        EXPECT_TRUE(chest->interacting);
        // An exact comparison works here because the frame that fires the button sets the full
        // time and takes nothing off it yet.
        EXPECT_EQ(chest->countdown, c.timeToReset);
        frames(3 * 60 - 1);
        hold(kPadTriangle, false);
        EXPECT_EQ(count("opened"), c.fired);
        EXPECT_EQ(count("closed"), c.reset);
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(TriggerButtonTest, OnlyThePlayerInsideTheBoxOnTheGroundActs)
{
    // The box reaches half a unit beyond the placement's size: 1.5 along x for a size of 2.
    struct Case {
        const char* name;
        Vec3 player;
        bool acts;
    };
    // The same half unit applies to y: a size of 1 reaches 0.5 + 0.5 = 1 from the centre, so 1.2
    // is outside. Each outside case leaves the box along one axis, so a check missing for that
    // axis would show.
    const Case cases[] = {{"inside", {1.3f, 0.3f, 0.0f}, true},
                          {"beyond x", {1.7f, 0.0f, 0.0f}, false},
                          {"beyond y", {0.0f, 1.2f, 0.0f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player(c.player);
        // No "button" property is written, so this also relies on triangle being the default.
        place<GOBTriggerButton>(GOBTriggerButton::kTypeId, {},
                                [](Writer& w) { w.addText("onTriggered", "opened"); }, {2.0f, 1.0f, 1.0f});
        settle();
        scripts.forget();
        hold(kPadTriangle, true);
        frames(2);
        hold(kPadTriangle, false);
        EXPECT_EQ(count("opened"), c.acts ? 1 : 0);
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(TriggerButtonTest, AnEnemyCloseByBlocksEveryButtonButTheShoulders)
{
    struct Case {
        const char* pad;
        int padIndex;
        f32 enemyDistance;
        bool acts;
    };
    // The first two rows bracket the blocking distance, which lies between 1.5 and 2.5. The third
    // repeats the blocked distance with a shoulder button, which fires regardless.
    const Case cases[] = {{"cross", kPadCross, 1.5f, false},
                          {"cross", kPadCross, 2.5f, true},
                          {"shoulder_left", kPadShoulderLeft, 1.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pad) + " " + std::to_string(c.enemyDistance));
        player({0.0f, 0.0f, 0.0f});
        standing({c.enemyDistance, 0.0f, 0.0f}, false);
        button(c.pad);
        settle();
        scripts.forget();
        hold(c.padIndex, true);
        frames(2);
        hold(c.padIndex, false);
        EXPECT_EQ(count("opened"), c.acts ? 1 : 0);
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(TriggerButtonTest, ThePromptsIconFollowsHudDisplayAndItsSecondFlagTheShouldersAndIgnoreInput)
{
    struct Case {
        const char* pad;
        const char* hudDisplay;
        bool ignoreInput;
        s32 icon; // 0: no prompt
        bool second;
    };
    // The icon depends on both the text and the pad button: "activate" gives 2 on triangle and 1
    // on circle, and the capital in "Activate" makes no difference. A text it does not know, such
    // as "wave", gives 0. The second flag is set by ignoreInput on the square row and by the
    // shoulder button alone on the row after it.
    const Case cases[] = {
        {"triangle", "activate", false, 2, false}, {"circle", "Activate", false, 1, false},
        {"square", "to_open", true, 5, true},      {"shoulder_right", "push", false, 13, true},
        {"cross", "wave", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pad) + " " + c.hudDisplay);
        player({0.0f, 0.0f, 0.0f});
        GOBTriggerButton* made = button(c.pad, [&](Writer& w) {
            w.addText("hudDisplay", c.hudDisplay);
            w.addBool("ignoreInput", c.ignoreInput);
        });
        // The icon is already worked out when the button is created, before a frame has run.
        EXPECT_EQ(made->hudDisplay, c.icon);
        settle();
        frames(1);
        if (c.icon == 0) {
            EXPECT_TRUE(prompts().empty());
        } else {
            // This has to stop the test on failure, since the lines below index the first prompt.
            ASSERT_EQ(prompts().size(), 1u);
            EXPECT_EQ(prompts()[0].icon, c.icon);
            EXPECT_EQ(prompts()[0].text, "");
            EXPECT_FALSE(prompts()[0].first);
            EXPECT_EQ(prompts()[0].second, c.second);
        }
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(TriggerButtonTest, IgnoreInputAndThePlayerControlSwitchKeepThePadFromActing)
{
    struct Case {
        const char* name;
        bool ignoreInput;
        bool controlOn;
        bool ignoreControlDisable;
        bool acts;
    };
    // The last two rows differ just in ignorePlayerControlDisable, which lifts the block set by
    // the control switch. The second row shows that ignoreInput blocks the pad even while control
    // is on.
    const Case cases[] = {{"plain", false, true, false, true},
                          {"ignoreInput", true, true, false, false},
                          {"control off", false, false, false, false},
                          {"control off, ignored", false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player({0.0f, 0.0f, 0.0f});
        button("triangle", [&](Writer& w) {
            w.addBool("ignoreInput", c.ignoreInput);
            w.addBool("ignorePlayerControlDisable", c.ignoreControlDisable);
        });
        settle();
        scripts.forget();
        // The switch is global, so it is thrown after settling and turned back on before the next
        // case builds its player.
        combatHost::setPlayerControlEnabled(c.controlOn);
        hold(kPadTriangle, true);
        frames(2);
        hold(kPadTriangle, false);
        combatHost::setPlayerControlEnabled(true);
        EXPECT_EQ(count("opened"), c.acts ? 1 : 0);
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(TriggerButtonTest, ATrollButtonWorksOnlyForTheTrolls)
{
    // The troll species is made by copying the fighter's table key by key, then renaming it. The
    // copy is shallow: nested tables stay shared with ctl_fighter, so changing one here would
    // change both.
    ASSERT_EQ(runScript(g_luaState, R"(
        brolk = {}
        for k, v in pairs(ctl_fighter) do brolk[k] = v end
        brolk.name = "brolk"
        cNewSpecies(brolk)
        characterdata_list.brolk = { hp = 200, alignment = 0 }
    )"),
              "");
    // The character data is read again after the script, because the entry for the new species was
    // added just now and the player below is created from it.
    CharacterData::load();
    for (const char* kind : {"ctl_fighter", "brolk"}) {
        SCOPED_TRACE(kind);
        const bool troll = std::string(kind) == "brolk";
        player({0.0f, 0.0f, 0.0f}, kind);
        button("triangle", [](Writer& w) {
            w.addBool("reqTrollType", true);
            w.addText("hudDisplay", "activate");
        });
        settle();
        scripts.forget();
        frames(1);
        // The requirement hides the prompt as well as stopping the press, so the prompt is checked
        // before the pad is touched.
        EXPECT_EQ(prompts().size(), troll ? 1u : 0u);
        hold(kPadTriangle, true);
        frames(2);
        hold(kPadTriangle, false);
        EXPECT_EQ(count("opened"), troll ? 1 : 0);
        GameObjectManager::instance().destroyAll();
    }
}

// With triggerType "leverpull" a press does not run the script itself. It marks the button as in
// use and starts the pull on the player; the pull then fires the button through the installed
// hooks. Without installTriggerButtonHooks that way back would not exist.
TEST_F(TriggerButtonTest, ALeverStartsThePlayersPullWhichFiresTheButtonOnce)
{
    installTriggerButtonHooks();
    Combat* hero = player({0.0f, 0.0f, 0.0f});
    GOBTriggerButton* lever =
        button("triangle", [](Writer& w) { w.addText("triggerType", "leverpull"); }, {0.3f, 0.2f, 0.0f});
    settle();
    scripts.forget();
    hold(kPadTriangle, true);
    frames(1);
    EXPECT_TRUE(lever->interacting);
    EXPECT_TRUE(hero->runsBehavior(CombatLeverPull::kBehaviorId));
    int framesRun = 0;
    // The limit of 600 frames turns a pull that never ends into a failed check below instead of a
    // hang.
    while (hero->runsBehavior(CombatLeverPull::kBehaviorId) && framesRun < 600) {
        frame();
        ++framesRun;
    }
    hold(kPadTriangle, false);
    EXPECT_LT(framesRun, 600);
    EXPECT_EQ(count("opened"), 1);
    // The pull leaves the first parameter at 1 and gives the player back his input, which the next
    // line checks.
    EXPECT_EQ(lever->parameters.getParam(0), 1.0f);
    EXPECT_TRUE(combatHost::combatInputEnabled());
    // Fired for good: held again, nothing more happens.
    hold(kPadTriangle, true);
    frames(5);
    hold(kPadTriangle, false);
    EXPECT_EQ(count("opened"), 1);
}

// Covers the way out of a pull that does not finish: the lever must not stay marked as in use, or
// it could not be pulled again.
TEST_F(TriggerButtonTest, APullBrokenOffByAHitResetsTheLeverForUseAgain)
{
    installTriggerButtonHooks();
    Combat* hero = player({0.0f, 0.0f, 0.0f});
    GOBTriggerButton* lever = button("triangle", [](Writer& w) { w.addText("triggerType", "leverpull"); });
    settle();
    scripts.forget();
    hold(kPadTriangle, true);
    frames(2);
    hold(kPadTriangle, false);
    ASSERT_TRUE(hero->runsBehavior(CombatLeverPull::kBehaviorId));
    // Set by hand so that the 0 expected later can come just from the reset, not from a parameter
    // that was never raised.
    lever->parameters.setParam(0, 1.0f);
    // Forcing the hit state takes the player out of the pull; the frames after it let the
    // behaviour end and reset the lever.
    hero->control()->setState(CS_HIT);
    frames(3);
    EXPECT_FALSE(hero->runsBehavior(CombatLeverPull::kBehaviorId));
    EXPECT_FALSE(lever->interacting);
    EXPECT_EQ(lever->parameters.getParam(0), 0.0f);
    // The reset runs its script even though the button never fired, so a script on onReset cannot
    // assume that onTriggered ran before it.
    EXPECT_EQ(count("closed"), 1);
    EXPECT_EQ(count("opened"), 0);
}

TEST_F(TriggerButtonTest, AnUnknownTriggerTypeFiresAtOnceAndTriggerTypeIsCaseSensitive)
{
    // "LeverPull" differs from the working name in case alone. Both names fall through to the
    // plain path: the script runs in the frame of the press and no pull starts.
    for (const char* type : {"LeverPull", "door"}) {
        SCOPED_TRACE(type);
        Combat* hero = player({0.0f, 0.0f, 0.0f});
        GOBTriggerButton* made = button("triangle", [&](Writer& w) { w.addText("triggerType", type); });
        settle();
        scripts.forget();
        hold(kPadTriangle, true);
        frames(1);
        hold(kPadTriangle, false);
        EXPECT_TRUE(made->interacting);
        EXPECT_FALSE(hero->runsBehavior(CombatLeverPull::kBehaviorId));
        EXPECT_EQ(count("opened"), 1);
        GameObjectManager::instance().destroyAll();
    }
}

TEST_F(TriggerButtonTest, WithoutAPlacementTheButtonWorksFromAnywhereWithoutAPromptOrGroup)
{
    player({0.0f, 0.0f, 0.0f});
    // Made without properties, the button keeps its built-in values: triangle, no icon and no box
    // test. It is also left out of the group, so code that walks the group will not meet it.
    GOBTriggerButton* bare = unplaced<GOBTriggerButton>(GOBTriggerButton::kTypeId);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->useTriggerDims);
    EXPECT_EQ(bare->button, GOBTriggerButton::BUTTON_TRIANGLE);
    EXPECT_EQ(bare->hudDisplay, 0);
    EXPECT_FALSE(inGroup(GOBTriggerButton::kGroup, bare));
    // Far from the player, it fires on the triangle all the same.
    bare->setPosition({40.0f, 0.0f, 0.0f});
    settle();
    // Circle is tried first to show that the missing box test has not also loosened which pad
    // button counts.
    hold(kPadCircle, true);
    frames(2);
    hold(kPadCircle, false);
    EXPECT_FALSE(bare->interacting);
    hold(kPadTriangle, true);
    frames(2);
    hold(kPadTriangle, false);
    EXPECT_TRUE(bare->interacting);
    EXPECT_TRUE(prompts().empty());
}

TEST_F(TriggerButtonTest, WithoutAPlayerNothingHappens)
{
    // Any pad button will do and the box test is off, so the lack of a player is what remains to
    // stop the press and the prompt.
    GOBTriggerButton* made = button("any", [](Writer& w) {
        w.addText("hudDisplay", "open");
        w.addBool("useTriggerDims", false);
    });
    EXPECT_TRUE(inGroup(GOBTriggerButton::kGroup, made));
    hold(kPadCross, true);
    frames(2);
    hold(kPadCross, false);
    EXPECT_FALSE(made->interacting);
    EXPECT_TRUE(prompts().empty());
}

// Calls each hook directly, with no lever pull running, to pin down what the behaviours may rely
// on: firing sets the countdown to timeToReset, and resetting clears the use mark, the countdown
// and the first parameter together.
TEST_F(TriggerButtonTest, TheLeverBehavioursReachTheButtonThroughTheirHooks)
{
    installTriggerButtonHooks();
    GOBTriggerButton* made = button("triangle", [](Writer& w) { w.addFloat("timeToReset", 2.0f); });
    // The button was given no hudDisplay, so its icon is set here; the prompt hook passes on the
    // button's own icon along with the first flag it was handed.
    made->hudDisplay = 13;
    triggerButtonHooks::fireTrigger(made);
    EXPECT_TRUE(made->interacting);
    EXPECT_EQ(made->countdown, 2.0f);
    triggerButtonHooks::setTriggerFirstParam(made, 1.0f);
    EXPECT_EQ(made->parameters.getParam(0), 1.0f);
    triggerButtonHooks::showTriggerPrompt(made, true, false);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0].icon, 13);
    EXPECT_TRUE(prompts()[0].first);
    triggerButtonHooks::resetTrigger(made);
    EXPECT_FALSE(made->interacting);
    EXPECT_EQ(made->countdown, 0.0f);
    EXPECT_EQ(made->parameters.getParam(0), 0.0f);
    // The order matters as well as the names: one firing followed by one reset, and nothing from
    // the parameter or prompt calls.
    EXPECT_EQ(scripts.ran(), (std::vector<std::string>{"opened", "closed"}));

    // Interface 4 answers the transform, 0 the placement part; another object is no button.
    void* answer = nullptr;
    ASSERT_TRUE(made->queryInterface(GOBTriggerButton::kInterfaceTransform, answer));
    f32 transform[7] = {};
    // The answer comes back as a bare pointer, so the cast has to name the very type that this
    // interface id hands out; nothing would catch a wrong one.
    static_cast<AimTarget*>(answer)->getAimTransform(transform);
    EXPECT_EQ(transform[6], 1.0f);
    EXPECT_TRUE(made->queryInterface(0, answer));
    Combat* hero = player({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(GOBTriggerButton::of(hero->gameObject()), nullptr);
    // Passing an object that is not a button must do nothing: the log still holds the two scripts
    // from before.
    triggerButtonHooks::fireTrigger(hero->gameObject());
    EXPECT_TRUE(scripts.ran().size() == 2);
}

// ---- the puzzle button ----

class TriggerButtonPuzzleTest : public TriggerButtonTest {
protected:
    // Places a puzzle button at the origin with no pad button named, so it answers to triangle
    // like a plain one.
    GOBTriggerButtonPuzzle* puzzle()
    {
        return place<GOBTriggerButtonPuzzle>(GOBTriggerButtonPuzzle::kTypeId, {}, [](Writer& w) {
            w.addText("onTriggered", "opened");
            w.addText("hudDisplay", "activate");
        });
    }
};

TEST_F(TriggerButtonPuzzleTest, ItPromptsTheItemsTextUntilTheCountReachesTheTargetThenSwitchesTheCounterOff)
{
    ASSERT_EQ(runScript(g_luaState, R"(
        puzzle_items = { item_horseshoe = { msg_Done = "Use the shoes", msg_NotDone = "Find more shoes" } }
    )"),
              "");
    player({0.0f, 0.0f, 0.0f});
    GOBTriggerButtonPuzzle* gate = puzzle();
    EXPECT_STREQ(gate->getTypeName(), "GOBTriggerButtonPuzzle");
    // The button lookup accepts the derived type too, so code written for plain buttons also finds
    // puzzle buttons.
    EXPECT_EQ(GOBTriggerButton::of(gate), gate);
    settle();
    scripts.forget();
    // One item of three: below the target, so the prompt takes the not-done icon and the
    // msg_NotDone text.
    puzzleCounter() = {worldHud::kPuzzleIconHorseshoe, 1, 3};
    frames(1);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0].icon, GOBTriggerButtonPuzzle::kIconNotDone);
    EXPECT_EQ(prompts()[0].text, "Find more shoes");
    // The pad does nothing before the target is reached.
    hold(kPadTriangle, true);
    frames(2);
    EXPECT_EQ(count("opened"), 0);

    // The pad has been down since before the target was met. Raising the count to 3 of 3 is enough
    // to fire, with no new press, and firing also clears the counter once.
    puzzleCounter().count = 3;
    frames(1);
    EXPECT_EQ(count("opened"), 1);
    EXPECT_EQ(counterClears(), 1);
    EXPECT_TRUE(gate->interacting);
    hold(kPadTriangle, false);
    // The prompt of that frame read the counter switched off; later frames show none.
    frames(1);
    EXPECT_TRUE(prompts().empty());
}

TEST_F(TriggerButtonPuzzleTest, ThePromptTextReadsAsAbsentForAMissingOrMistypedEntry)
{
    struct Case {
        const char* name;
        const char* table;
        const char* text;
    };
    // The counter below stands at 2 of 2, so msg_Done is the entry read. A number is turned into
    // text, 12 into "12", while a table there, or a wrong or missing value at a level above it,
    // gives an empty text rather than a Lua error.
    const Case cases[] = {
        {"a text", "puzzle_items = { item_key = { msg_Done = 'Open', msg_NotDone = 'Find it' } }", "Open"},
        {"a number", "puzzle_items = { item_key = { msg_Done = 12 } }", "12"},
        {"a table", "puzzle_items = { item_key = { msg_Done = {} } }", ""},
        {"the item a text", "puzzle_items = { item_key = 'key' }", ""},
        {"the table a number", "puzzle_items = 4", ""},
        {"no table", "puzzle_items = nil", ""},
    };
    player({0.0f, 0.0f, 0.0f});
    // One button serves all the cases, which shows that the text is looked up again as frames run
    // and not kept from creation. The pad is left alone, so the button never fires and clears the
    // counter.
    puzzle();
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runScript(g_luaState, c.table), "");
        puzzleCounter() = {worldHud::kPuzzleIconKey, 2, 2};
        frames(1);
        // A bad entry empties the text but does not take the prompt away; the icon still shows.
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(prompts()[0].icon, GOBTriggerButtonPuzzle::kIconDone);
        EXPECT_EQ(prompts()[0].text, c.text);
    }
    // A counter of no item shows no prompt.
    puzzleCounter() = {0, 2, 2};
    frames(1);
    EXPECT_TRUE(prompts().empty());
}

} // namespace
