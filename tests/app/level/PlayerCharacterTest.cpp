// The game's view of its player: the fighting character in player control, its species, its life
// and its pose; and which of the level's fighters still count as live ones.
#include "app/level/PlayerCharacter.h"

#include "app/level/LevelObjectFlow.h"
#include "combat/Combat.h"
#include "scene/PlayerPose.h"
#include "tests/app/PlayerFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests reach the player through the static makePlayer and killPlayer and never through the
// species pointer, but it has to exist while they run. Each test therefore gets a new one and
// drops it at its end.
class PlayerCharacterTest : public testing::Test {
protected:
    void SetUp() override { species = std::make_unique<apptest::PlayerSpecies>(); }
    void TearDown() override { species.reset(); }

    std::unique_ptr<apptest::PlayerSpecies> species;
};

TEST_F(PlayerCharacterTest, WithoutAPlayerEveryAnswerIsNone)
{
    EXPECT_EQ(playerCharacter::current(), nullptr);
    EXPECT_STREQ(playerCharacter::speciesName(), "");
    EXPECT_FALSE(playerCharacter::alive());
    // pose answers through its two references, so both start with known values. A 9 still in place
    // afterwards shows that a failed call left the position alone.
    Vec3 at = {9.0f, 9.0f, 9.0f};
    Quat facing = kQuatIdentity;
    EXPECT_FALSE(playerCharacter::pose(at, facing));
    EXPECT_EQ(at.x, 9.0f) << "untouched";
    EXPECT_FALSE(playerCharacter::zoomsDownShift());
    // A character that is not in player control is not the player.
    Combat* other =
        Combat::setupCharacter("brolk_troll", {1.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(playerCharacter::current(), nullptr);
}

TEST_F(PlayerCharacterTest, ThePlayersSpeciesLifeAndPose)
{
    // Half of the angle is 45 degrees, whose sine and cosine are both 0.7071068, so this is a
    // quarter turn about z.
    const Quat facing = {0.0f, 0.0f, 0.7071068f, 0.7071068f};
    Combat* hero = apptest::PlayerSpecies::makePlayer("lirra_troll", {2.0f, -3.0f, 0.0f}, facing);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(playerCharacter::current(), hero);
    EXPECT_STREQ(playerCharacter::speciesName(), "lirra_troll");
    EXPECT_TRUE(playerCharacter::zoomsDownShift());
    Vec3 at;
    Quat turned;
    ASSERT_TRUE(playerCharacter::pose(at, turned));
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.y, -3.0f);
    EXPECT_NEAR(turned.z, facing.z, 1e-5f);
    EXPECT_NEAR(turned.w, facing.w, 1e-5f);
    EXPECT_TRUE(playerCharacter::alive());
    apptest::PlayerSpecies::killPlayer();
    EXPECT_FALSE(playerCharacter::alive()) << "no hit points left";
    EXPECT_EQ(playerCharacter::current(), hero) << "a dead player is still the player";
}

TEST_F(PlayerCharacterTest, TheScenesPlayerPoseIsThePlayers)
{
    // The game's start-up points the scene's query at the player.
    setPlayerPoseQuery(playerCharacter::pose);
    Combat* hero = apptest::PlayerSpecies::makePlayer("brolk_troll", {4.0f, 1.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    Vec3 at;
    Quat facing;
    EXPECT_TRUE(getPlayerPoseQuery()(at, facing));
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    // The query is shared state that would outlast this test, so it is taken back here.
    setPlayerPoseQuery(nullptr);
}

TEST_F(PlayerCharacterTest, DeadAndRemovedFightersNoLongerCountAsLive)
{
    Combat* fighters[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The fighters stand at x = 0, 3 and 6, so no two share a place.
        fighters[i] = Combat::setupCharacter("brolk_troll", {f32(i) * 3.0f, 0.0f, 0.0f}, kQuatIdentity,
                                             nullptr, nullptr);
        ASSERT_NE(fighters[i], nullptr);
    }
    EXPECT_EQ(liveCombatCharacterCount(), 3);
    // The two ways out of the count are tried one by one: this fighter loses its hit points but is
    // not removed, while the next is removed with its hit points left alone. The count goes 3, 2,
    // 1.
    fighters[0]->CombatTarget::hitPoints = 0;
    EXPECT_EQ(liveCombatCharacterCount(), 2) << "dead";
    fighters[1]->removeFromWorld();
    EXPECT_EQ(liveCombatCharacterCount(), 1) << "being removed";
}

} // namespace
