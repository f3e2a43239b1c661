/*
 * Tests how a character's Lua table becomes a mapping from logical inputs to pad slots and sticks,
 * and how that mapping then answers questions about a pad record. The loading cases run a script,
 * call load() with the name of a global table and look at the mappings it made. The query cases
 * skip Lua, fill a mapping by hand and change a local pad record between calls. Both meet in the
 * current mapping: loading chooses it, and queries go through it to the attached pad.
 */
#include "input/InputMapping.h"

#include "input/InputManager.h"
#include "tests/script/ScriptFixture.h"

namespace {

// Logical inputs of the game's vocabulary.
constexpr int kMovement = 0;
// These numbers are positions in the vocabulary of GameInputMapping, not pad slots, and must agree
// with it: "jump" in a script has to come out as 3.
constexpr int kCamera = 1;
constexpr int kMenuNavigate = 2;
constexpr int kJump = 3;
constexpr int kBreak = 6;
constexpr int kTurbo = 8;

// Each case gets a new mapping and a script state from ScriptFixture. script() expects an empty
// error text, so a mistake in the Lua code is reported where it is run.
class InputMappingTest : public ScriptFixture {
protected:
    void script(const char* code) { ASSERT_EQ(run(code), ""); }

    GameInputMapping mapping;
};

// Keys of the `ps2` table name the physical control and values the logical input; the loaded maps
// turn this round, from logical input to control. Selecting an id that was not loaded, such as
// "boat", leaves the current mapping as it was.
TEST_F(InputMappingTest, ReadsThePadTableOfEachMappingInOrder)
{
    script(R"(
        hero = {
            controlMapping1 = { id = "walk", ps2 = {
                buttonX = "jump", stickLeftAnalog = "movement", stickDPad = "menu navigate",
                triggerRight2 = "turbo", buttonLeft = "break" } },
            controlMapping2 = { id = "cart", ps2 = { buttonSquare = "jump", stickRightAnalog = "movement" } },
        })");
    EXPECT_EQ(mapping.load("hero"), 1);
    ASSERT_EQ(mapping.mappings.size(), 2u);
    ControlMapping* walk = mapping.getCurrent();
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(mapping.getMappingName(), "walk");
    EXPECT_EQ(walk->buttons,
              (std::map<int, int>{{kJump, PAD_X}, {kBreak, PAD_LEFT}, {kTurbo, PAD_TRIGGER_RIGHT2}}));
    EXPECT_EQ(walk->sticks, (std::map<int, int>{{kMovement, STICK_LEFT}, {kMenuNavigate, STICK_DPAD}}));
    EXPECT_EQ(mapping.logicalIndex.at("stickLeft"), 12);

    mapping.selectMapping("cart");
    EXPECT_STREQ(mapping.getMappingName(), "cart");
    EXPECT_EQ(mapping.getCurrent()->buttonFor(kJump), PAD_SQUARE);
    EXPECT_EQ(mapping.getCurrent()->stickFor(kMovement), STICK_RIGHT);
    mapping.selectMapping("boat");
    EXPECT_STREQ(mapping.getMappingName(), "cart");
}

// The tables are numbered and read from 1 upwards until one is absent. With 2 missing, 3 is not
// reached, yet load() still answers 1.
TEST_F(InputMappingTest, StopsAtTheFirstMissingTable)
{
    script(R"(
        hero = {
            controlMapping1 = { id = "one", ps2 = { buttonX = "jump" } },
            controlMapping3 = { id = "three", ps2 = { buttonX = "jump" } },
        })");
    EXPECT_EQ(mapping.load("hero"), 1);
    EXPECT_EQ(mapping.mappings.size(), 1u);
    EXPECT_EQ(mapping.mappings.count("three"), 0u);
}

// Two controls may claim the same input, and the lower slot wins whatever the order in the script:
// square comes before triangle, the left stick before the right. An unknown name, an empty one and
// the number 7 add no entry.
TEST_F(InputMappingTest, FirstButtonInSlotOrderAndKnownNamesOnly)
{
    script(R"(
        hero = { controlMapping1 = { id = "m", ps2 = {
            buttonTriangle = "jump", buttonSquare = "jump", buttonCircle = "kick", buttonStart = "",
            buttonSelect = 7, stickLeftAnalog = "movement", stickRightAnalog = "movement" } } })");
    EXPECT_EQ(mapping.load("hero"), 1);
    const ControlMapping* m = mapping.getCurrent();
    EXPECT_EQ(m->buttons, (std::map<int, int>{{kJump, PAD_SQUARE}}));
    EXPECT_EQ(m->sticks, (std::map<int, int>{{kMovement, STICK_LEFT}}));
}

// The map sorts by id, which would put "alpha" first, so the current mapping has to be remembered
// while loading. A repeated id does not replace the earlier mapping.
TEST_F(InputMappingTest, CurrentIsTheFirstLoadedWhateverTheIds)
{
    script(R"(
        hero = {
            controlMapping1 = { id = "zeta", ps2 = { buttonX = "jump" } },
            controlMapping2 = { id = "alpha", ps2 = { buttonCircle = "jump" } },
            controlMapping3 = { id = "zeta", ps2 = { buttonSquare = "jump" } },
        })");
    EXPECT_EQ(mapping.load("hero"), 1);
    EXPECT_STREQ(mapping.getMappingName(), "zeta");
    EXPECT_EQ(mapping.mappings.size(), 2u);
    EXPECT_EQ(mapping.getCurrent()->buttonFor(kJump), PAD_X); // the repeated id kept its first
}

// The answer tells only whether the global is a table: a missing name or a number gives 0, while
// an empty table gives 1 with no current mapping. A mapping without an id is not stored.
TEST_F(InputMappingTest, LoadAnswers)
{
    EXPECT_EQ(mapping.load("nobody"), 0);
    script("plain = 5 empty = {} noid = { controlMapping1 = { ps2 = {} } }"
           "nopad = { controlMapping1 = { id = 'a' }, controlMapping2 = { id = 'b', ps2 = {} } }");
    EXPECT_EQ(mapping.load("plain"), 0);
    EXPECT_EQ(mapping.load("empty"), 1);
    EXPECT_EQ(mapping.getCurrent(), nullptr);
    EXPECT_EQ(mapping.load("noid"), 1);
    EXPECT_TRUE(mapping.mappings.empty());
    EXPECT_EQ(mapping.load("nopad"), 1); // the first mapping is kept, empty; the rest is not read
    EXPECT_EQ(mapping.mappings.size(), 1u);
    EXPECT_STREQ(mapping.getMappingName(), "a");

    InputMapping base;
    script("hero = { controlMapping1 = { id = 'x', ps2 = { buttonX = 'jump' } } }");
    EXPECT_EQ(base.load("hero"), 1); // no vocabulary: nothing maps
    EXPECT_TRUE(base.getCurrent()->buttons.empty());
}

// Builds one mapping by hand with three kinds of entry: a real button, a button present but set to
// PAD_UNMAPPED, and sticks. The pad is a local record, so no manager updates its edges or latches.
class InputMappingQueries : public testing::Test {
protected:
    void SetUp() override
    {
        auto* m = new ControlMapping;
        m->setButton(kJump, PAD_X);
        m->setButton(kBreak, PAD_UNMAPPED);
        m->setStick(kMovement, STICK_LEFT);
        m->setStick(kCamera, STICK_RIGHT);
        mapping.mappings.emplace("walk", m);
        mapping.current = m;
        mapping.pad = &pad;
    }

    void nextTick(f32 jump)
    {
        // The old values move to `previous` before the new one is written; the other way round a
        // press would look held from the start. Latches are left alone, so cases clear them by
        // hand.
        std::copy(std::begin(pad.value), std::end(pad.value), pad.previous);
        pad.value[PAD_X] = jump;
    }

    PadState pad = {};
    GameInputMapping mapping;
};

TEST_F(InputMappingQueries, HeldPressedAndReleasedOverTicks)
{
    nextTick(1.0f);
    EXPECT_TRUE(mapping.wasPressed(kJump));
    EXPECT_TRUE(mapping.isHeld(kJump));
    EXPECT_FALSE(mapping.wasReleased(kJump));
    nextTick(1.0f);
    EXPECT_FALSE(mapping.wasPressed(kJump));
    EXPECT_TRUE(mapping.isHeld(kJump));
    nextTick(0.0f);
    EXPECT_TRUE(mapping.wasReleased(kJump));
    EXPECT_FALSE(mapping.isHeld(kJump));
}

// Consuming sets the slot's latch, and a latched slot no longer counts for anyButtonHeld() or
// consumeAnyButton(). isHeld() ignores the latch, so holding still works after the press was used.
TEST_F(InputMappingQueries, ConsumingAPressLastsUntilTheLatchClears)
{
    nextTick(1.0f);
    EXPECT_TRUE(mapping.anyButtonHeld());
    EXPECT_TRUE(mapping.consumePress(kJump));
    EXPECT_FALSE(mapping.consumePress(kJump));
    EXPECT_FALSE(mapping.anyButtonHeld());
    EXPECT_FALSE(mapping.consumeAnyButton());
    EXPECT_TRUE(mapping.isHeld(kJump)); // held is not consumed
    // Now X and start are both down and unlatched. A single call takes only the first in slot
    // order, so start's latch stays 0 and its press is left for a later call.
    pad.latch[PAD_X] = 0;
    pad.value[PAD_START] = 1.0f;
    EXPECT_TRUE(mapping.consumeAnyButton()); // the first such slot
    EXPECT_EQ(pad.latch[PAD_X], 1);
    EXPECT_EQ(pad.latch[PAD_START], 0);
}

// Queries give false or a zero stick, not a null pointer, when an input has no entry, when the
// mapping is disabled, or when there is no pad. isMapped() asks about the table alone, so it is
// true for the PAD_UNMAPPED entry and while disabled.
TEST_F(InputMappingQueries, UnmappedAndDisabledAnswerNothing)
{
    nextTick(1.0f);
    pad.value[PAD_UNMAPPED] = 1.0f; // cannot happen; still never read
    for (int action : {kBreak, kTurbo}) {
        EXPECT_FALSE(mapping.isHeld(action));
        EXPECT_FALSE(mapping.wasPressed(action));
        EXPECT_FALSE(mapping.consumePress(action));
    }
    EXPECT_TRUE(mapping.isMapped(kBreak));
    EXPECT_FALSE(mapping.isMapped(kTurbo));
    EXPECT_EQ(mapping.getStick(kJump)->x, 0.0f);

    pad.leftStick = {0.5f, 0.25f};
    mapping.setEnabled(false);
    EXPECT_FALSE(mapping.isHeld(kJump));
    EXPECT_FALSE(mapping.anyInput());
    EXPECT_FALSE(mapping.consumeAnyButton());
    EXPECT_TRUE(mapping.isMapped(kJump));
    EXPECT_EQ(mapping.getStick(kMovement)->x, 0.0f);
    // Starts at a value no stick can have, so the zero afterwards shows that getMoveStick() writes
    // its result even when disabled.
    Vec2 move = {9, 9};
    mapping.getMoveStick(move);
    EXPECT_EQ(move.x, 0.0f);

    mapping.setEnabled(true);
    mapping.getMoveStick(move);
    EXPECT_EQ(move.x, 0.5f);
    // The pointer leads into the live pad record and not to a copy, so it follows later ticks.
    EXPECT_EQ(mapping.getStick(kMovement), &pad.leftStick);
    mapping.pad = nullptr;
    EXPECT_FALSE(mapping.isHeld(kJump));
    EXPECT_EQ(mapping.getStick(kMovement)->x, 0.0f);
    mapping.current = nullptr;
    EXPECT_FALSE(mapping.isMapped(kJump));
    EXPECT_EQ(mapping.getMappingName(), nullptr);
}

// Any offset of the left or right stick counts, even 0.01, as no dead zone is applied here. A
// button counts only in the tick it goes down, so the second tick of holding it gives false.
TEST_F(InputMappingQueries, AnyInputIsAStickOffCentreOrAFreshPress)
{
    EXPECT_FALSE(mapping.anyInput());
    pad.rightStick = {0.0f, -0.01f};
    EXPECT_TRUE(mapping.anyInput());
    pad.rightStick = {0.0f, 0.0f};
    pad.dpad = {1.0f, 0.0f}; // the direction pad vector does not count
    EXPECT_FALSE(mapping.anyInput());
    nextTick(1.0f);
    EXPECT_TRUE(mapping.anyInput());
    nextTick(1.0f);
    EXPECT_FALSE(mapping.anyInput());
}

// With null passed in, the record is taken from the process-wide manager by player number, so
// `player` has to be set before attachPad(). A plain InputMapping with neither pad nor mapping
// starts enabled, for player 0, and still writes a zero move.
TEST(InputMapping, AttachPadTakesTheManagersRecordOfThePlayer)
{
    GameInputMapping mapping;
    mapping.player = 3;
    mapping.attachPad(nullptr);
    EXPECT_EQ(mapping.getPadState(), &InputManager::instance()->pad(3));
    InputMapping base;
    Vec2 move = {1, 1};
    base.getMoveStick(move);
    EXPECT_EQ(move.y, 0.0f);
    EXPECT_TRUE(base.isEnabled());
    EXPECT_EQ(base.player, 0);
}

} // namespace
