/*
 * Checks where a coin pattern puts its coins, how many it makes and what names they carry. The
 * fixture writes a property block, a definition node and an init record, and the factory builds
 * the pattern, which creates its coins at once; no frame needs to run. The tests then read the
 * coins through the pattern's weak references. Layouts are given in the pattern's own axes, with
 * +y forward, and turned by its orientation. The block, matrix and definition are fixture members
 * because the record refers to them by pointer.
 */
#include "world/pickups/GOBPickupCoinPattern.h"

#include "PickupFixture.h"
#include "core/Matrix.h"
#include "scene/nodes/GameObjectNode.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/triggers/ZUvoGOBPickupBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using pickuptest::kStep;
using pickuptest::PickupArena;

// The pattern's properties: "pattern" and "length" as texts and numbers, "dinarCenter" a flag.
struct PatternProps {
    // Null leaves the property out of the block altogether, which is how the default shape is
    // reached.
    const char* pattern = nullptr;
    f32 length = 0.0f;
    // Keeps a length of 0 apart from no length at all; length is written only when this is set.
    bool hasLength = false;
    bool dinarCenter = false;
};

// Adds to the arena the one type it lacks, the pickup base that the pattern's coins are made of.
class CoinPatternTest : public PickupArena {
protected:
    void SetUp() override
    {
        PickupArena::SetUp();
        // The coins are made through the factory too, so their type has to be registered before
        // any pattern is built.
        GameObjectFactory::registerType(ZUvoGOBPickupBase::kTypeId, ZUvoGOBPickupBase::create);
    }

    // A pattern at centre turned by yaw degrees about the vertical, its node named "hall_coins".
    GOBPickupCoinPattern* make(const PatternProps& props, const Vec3& centre = {3.0f, 4.0f, 1.0f},
                               f32 yawDegrees = 0.0f, GameObjectNode* placing = nullptr)
    {
        // Only the properties that were set are written, so an absent one tests the pattern's own
        // default.
        resbuild::AttributeBlockWriter writer;
        if (props.pattern)
            writer.addText("pattern", props.pattern);
        if (props.hasLength)
            writer.addFloat("length", props.length);
        if (props.dinarCenter)
            writer.addBool("dinarCenter", true);
        block = writer.build();
        // A turn about z by an angle has the quaternion (0, 0, sin(half), cos(half)); for 90
        // degrees both terms are about 0.7071.
        const f32 half = 0.5f * yawDegrees * 3.14159265f / 180.0f;
        rotation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        mat44FromQuatTranslation(matrix, centre, rotation);
        // The definition points into block and does not copy it, so block must not be changed or
        // freed while the definition is in use.
        definition.attributeBlock = block.data();
        definition.attributeBlockSize = u32(block.size());
        definition.name = "hall_coins";
        definition.worldMatrix = &matrix;
        fw::GameObjectInitData record;
        record.typeId = GOBPickupCoinPattern::kTypeId;
        record.position = centre;
        record.orientation = rotation;
        record.definition = &definition;
        record.placingNode = placing;
        return static_cast<GOBPickupCoinPattern*>(
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    }
    // Gives the surviving coins in creation order. Deleted ones are skipped, so positions in the
    // result match those in patternCoins only while no coin is gone.
    static std::vector<ZUvoGOBPickupBase*> coinsOf(GOBPickupCoinPattern& pattern)
    {
        std::vector<ZUvoGOBPickupBase*> coins;
        for (const auto& ref : pattern.patternCoins)
            if (ref.target())
                coins.push_back(static_cast<ZUvoGOBPickupBase*>(ref.target()));
        return coins;
    }
    static Vec3 at(fw::GameObjectBase& object)
    {
        Vec3 p;
        object.getPosition(p);
        return p;
    }

    // These outlive make() because the definition keeps pointers to them. Another make()
    // overwrites them, so an earlier pattern's definition then describes the new one.
    std::vector<u8> block;
    Matrix44 matrix;
    Quat rotation;
    ObjectDefinitionNode definition;
};

// The rings lie about the centre whatever the pattern's turn, the first straight ahead along +y.
TEST_F(CoinPatternTest, RingsOfFiveAndEight)
{
    struct Ring {
        const char* pattern;
        size_t coins;
        f32 radius;
    };
    // No name and an unknown name both fall back to the small ring of five.
    for (const Ring& ring :
         {Ring{nullptr, 5, 1.15f}, Ring{"circle_large", 8, 1.75f}, Ring{"zigzag", 5, 1.15f}}) {
        GOBPickupCoinPattern* pattern = make({ring.pattern}, {3.0f, 4.0f, 1.0f}, 70.0f);
        ASSERT_NE(pattern, nullptr);
        const auto coins = coinsOf(*pattern);
        ASSERT_EQ(coins.size(), ring.coins) << (ring.pattern ? ring.pattern : "none");
        for (size_t i = 0; i < coins.size(); ++i) {
            // Coins go anticlockwise seen from above. For the ring of five, coin 0 is at (3, 5.15)
            // and coin 1, at 72 degrees, near (1.91, 4.36). The 70 degree yaw has no part in it.
            const f32 a = 2.0f * 3.14159265f * f32(i) / f32(ring.coins);
            const Vec3 p = at(*coins[i]);
            EXPECT_NEAR(p.x, 3.0f - ring.radius * std::sin(a), 1e-4f) << i;
            EXPECT_NEAR(p.y, 4.0f + ring.radius * std::cos(a), 1e-4f) << i;
            EXPECT_NEAR(p.z, 1.0f, 1e-5f);
        }
        // The pattern takes its coins with it, so the next shape starts with none left from this
        // one.
        GameObjectManager::instance().deleteObject(pattern);
        GameObjectManager::instance().flushDeletes();
    }
}

TEST_F(CoinPatternTest, DeletingThePatternDeletesItsCoins)
{
    GOBPickupCoinPattern* pattern = make({});
    ASSERT_NE(pattern, nullptr);
    std::vector<WeakObjectRef<fw::GameObjectBase>> refs(5);
    for (int i = 0; i < 5; ++i)
        refs[i].set(pattern->patternCoins[i].target());
    // Leaves an empty reference in the middle of the pattern's list, which its deletion has to
    // step over.
    GameObjectManager::instance().deleteObject(refs[1].target()); // one collected meanwhile
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(pattern->patternCoins[1].target(), nullptr);
    GameObjectManager::instance().deleteObject(pattern);
    GameObjectManager::instance().flushDeletes();
    for (const auto& ref : refs)
        EXPECT_EQ(ref.target(), nullptr);
}

// A line of four along the pattern's forward axis (turned 90 degrees: forward is -x), 0.5 apart
// and centred; the dinar in its middle names the node while the third coin is made.
TEST_F(CoinPatternTest, ALineOfFourWithADinar)
{
    GameObjectNode node;
    GOBPickupCoinPattern* pattern = make({"line", 4.0f, true, true}, {0.0f, 0.0f, 2.0f}, 90.0f, &node);
    ASSERT_NE(pattern, nullptr);
    const auto coins = coinsOf(*pattern);
    ASSERT_EQ(coins.size(), 4u);
    // Coin i lies at (i - 1.5) x 0.5, so four coins run from -0.75 to 0.75.
    const f32 along[] = {-0.75f, -0.25f, 0.25f, 0.75f};
    for (size_t i = 0; i < 4; ++i) {
        const Vec3 p = at(*coins[i]);
        // The 90 degree turn carries +y onto -x, which flips the sign: the first coin, at -0.75
        // along the line, sits at x = 0.75.
        EXPECT_NEAR(p.x, -along[i], 1e-5f) << i;
        EXPECT_NEAR(p.y, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(p.z, 2.0f, 1e-5f) << i;
    }
    // The placing node has no name yet when the first two coins are made, so they read an empty
    // one.
    EXPECT_EQ(coins[0]->placementName, "");
    EXPECT_EQ(coins[1]->placementName, "");
    // The middle is index 4 / 2 = 2. The node is renamed to the dinar for this coin and to the
    // plain coin after it, so coin 3 no longer gets the empty name.
    EXPECT_EQ(coins[2]->placementName, "pickup_dinars");
    EXPECT_EQ(coins[3]->placementName, "pickup_coin");
    EXPECT_STREQ(node.getName(), "pickup_coin") << "the node keeps the coin's name";
    EXPECT_STREQ(definition.name, "hall_coins") << "the definition is not written";
    // The placing node is a local, so the objects made with its address are destroyed here, before
    // it leaves scope.
    GameObjectManager::instance().destroyAll();
}

// Without a placing node the coins take the definition's name, the dinar's and the coin's.
TEST_F(CoinPatternTest, TheNamesFollowTheDinarWithoutAPlacingNode)
{
    GOBPickupCoinPattern* pattern = make({"arc", 5.0f, true, true});
    ASSERT_NE(pattern, nullptr);
    const auto coins = coinsOf(*pattern);
    ASSERT_EQ(coins.size(), 5u);
    // Five coins put the dinar at index 5 / 2 = 2. Coins before it keep the definition's name;
    // those after it take the plain coin's.
    const char* names[] = {"hall_coins", "hall_coins", "pickup_dinars", "pickup_coin", "pickup_coin"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(coins[i]->placementName, names[i]) << i;
}

// One property set and the number of coins it must give; what only labels a failure.
struct CountCase {
    const char* what;
    PatternProps props;
    size_t coins;
};
// The length is cut to a whole number and held to 0 to 9: 3.9 gives 3, 0.5 gives 0 and 20 gives 9.
// The huge and not-a-number rows matter because converting such a float to an integer is undefined
// in C++, so the limits must apply first. The arrow ignores length and has nine coins.
const CountCase kCounts[] = {
    {"line of 0", {"line", 0.0f, true}, 0},
    {"line of a half", {"line", 0.5f, true}, 0},
    {"line of minus 3", {"line", -3.0f, true}, 0},
    {"line of minus 1e30", {"line", -1e30f, true}, 0},
    {"line of not a number", {"line", std::nanf(""), true}, 0},
    {"line without a length", {"line"}, 0},
    {"line of 3.9", {"line", 3.9f, true}, 3},
    {"line of 20", {"line", 20.0f, true}, 9},
    {"line of 1e30", {"line", 1e30f, true}, 9},
    {"arc of minus 2", {"arc", -2.0f, true}, 0},
    {"arrow", {"arrow"}, 9},
};

class CoinPatternCount : public CoinPatternTest, public testing::WithParamInterface<CountCase> {};

TEST_P(CoinPatternCount, LaysOutTheCountOfItsShape)
{
    GOBPickupCoinPattern* pattern = make(GetParam().props);
    // A pattern with no coins is still created; only its list is empty.
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(coinsOf(*pattern).size(), GetParam().coins) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Lengths, CoinPatternCount, testing::ValuesIn(kCounts));

TEST_F(CoinPatternTest, AnArcOfOneSitsBehindTheCentreAtItsHeight)
{
    GOBPickupCoinPattern* pattern = make({"arc", 1.0f, true});
    const auto coins = coinsOf(*pattern);
    ASSERT_EQ(coins.size(), 1u);
    const Vec3 p = at(*coins[0]);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    // A single coin has no arc to spread over and lands 0.35 behind the centre, at y = 3.65.
    EXPECT_NEAR(p.y, 4.0f - 0.35f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

TEST_F(CoinPatternTest, TheArrowsShaftLiesBehindTheCentre)
{
    GOBPickupCoinPattern* pattern = make({"arrow"});
    const auto coins = coinsOf(*pattern);
    ASSERT_EQ(coins.size(), 9u);
    // Coins 2 to 6 form the shaft, coin 2 + k lying 0.25 + k behind the centre; the barbs hold the
    // indices on either side.
    const f32 shaft[] = {0.25f, 1.25f, 2.25f, 3.25f, 4.25f};
    for (int k = 0; k < 5; ++k) {
        const Vec3 p = at(*coins[2 + k]);
        EXPECT_NEAR(p.x, 3.0f, 1e-5f) << k;
        EXPECT_NEAR(p.y, 4.0f - shaft[k], 1e-5f) << k;
    }
    // The barbs spread to either side behind the tip.
    EXPECT_LT(at(*coins[0]).y, 4.0f);
    // Coins 0 and 7 mirror each other about the centre line x = 3.
    EXPECT_NEAR(at(*coins[0]).x - 3.0f, -(at(*coins[7]).x - 3.0f), 1e-4f);
}

TEST_F(CoinPatternTest, WithoutADefiningNodeNoCoinsAreMade)
{
    // The record carries no definition, so there is no property block to read: the pattern exists
    // but stays empty.
    fw::GameObjectInitData record;
    record.typeId = GOBPickupCoinPattern::kTypeId;
    auto* pattern = static_cast<GOBPickupCoinPattern*>(
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(coinsOf(*pattern).empty());
    EXPECT_STREQ(pattern->getTypeName(), "GOBPickupCoinPattern");
}

} // namespace
