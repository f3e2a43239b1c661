#include "combat/CombatControl.h"

#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

namespace {

using controltest::ControlWorld;

TEST_F(ControlWorld, AFighterStandsOnTheFloorInItsGroundRecord)
{
    controltest::Fighter& hero = fighter();
    ASSERT_NE(hero.control(), nullptr) << "the species names the CombatControl type";
    EXPECT_EQ(hero.ctl().owner, &hero.owner);
    run(30);
    EXPECT_EQ(hero.ctl().state, CS_GROUND);
    ASSERT_EQ(hero.ctl().records.size(), 1u);
    EXPECT_EQ(hero.ctl().records[0].id, CS_GROUND);
    EXPECT_TRUE(hero.ctl().isSupported());
    EXPECT_EQ(hero.ctl().idleVariants, (std::vector<s32>{31, 32})) << "the fidgets the body has";
}

} // namespace

namespace {

TEST_F(ControlWorld, PadZeroFollowsAPlayedRecordingThenRests)
{
    fighter();
    play(buttonRecording(4, {{1, 2, 2}}, 0.0f, 1.0f));
    const PadState& pad = InputManager::instance()->pad(0);
    run(1);
    EXPECT_EQ(pad.value[2], 0.0f);
    EXPECT_FLOAT_EQ(pad.leftStick.y, 1.0f);
    run(1);
    EXPECT_EQ(pad.value[2], 1.0f);
    EXPECT_EQ(pad.previous[2], 0.0f);
    run(3);
    EXPECT_EQ(pad.value[2], 0.0f);
    EXPECT_EQ(pad.leftStick.y, 0.0f) << "at rest after the last frame";
}

} // namespace
