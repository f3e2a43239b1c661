/*
 * Checks the random range helper, the location and the appearance base. The range tests seed the
 * generator first, because its state carries over from one draw to the next and would otherwise
 * depend on what ran before.
 */
#include "gameobject/ZUvoLocation.h"

#include "core/RTTI.h"
#include "gameobject/ZUvoAppearance.h"

#include <gtest/gtest.h>

namespace {

// The run-time library's generator from its starting seed gives 41, 18467, 6334, 26500, 19169.
TEST(CrtRandomRange, FollowsTheRunTimeGenerator)
{
    crtSeedRandom(1);
    const s32 expected[] = {41, 18467, 6334, 26500, 19169};
    // Over 0 to 32767 the scaling lo + r * (hi - lo) / 32767 gives back the raw draw, so the first
    // value is 41 up to rounding.
    for (s32 r : expected)
        EXPECT_FLOAT_EQ(crtRandomRange(0.0f, 32767.0f), f32(r));
}

TEST(CrtRandomRange, StaysWithinTheRangeEitherWayRound)
{
    struct Case {
        f32 lo, hi;
    };
    // An empty range, a reversed one and one that spans zero.
    const Case cases[] = {{2.0f, 2.0f}, {5.0f, 1.0f}, {-3.0f, 7.0f}};
    for (const Case& c : cases) {
        crtSeedRandom(12345);
        const f32 low = c.lo < c.hi ? c.lo : c.hi;
        const f32 high = c.lo < c.hi ? c.hi : c.lo;
        for (int i = 0; i < 2000; ++i) {
            const f32 value = crtRandomRange(c.lo, c.hi);
            ASSERT_GE(value, low) << c.lo << ".." << c.hi;
            ASSERT_LE(value, high) << c.lo << ".." << c.hi;
        }
    }
    // Counted down from lo: the first draw from seed 1 (41) lies just below 5.
    crtSeedRandom(1);
    // 41 * 4 / 32767 is about 0.005, so the result is close to 4.995.
    EXPECT_FLOAT_EQ(crtRandomRange(5.0f, 1.0f), 5.0f - 41.0f * 4.0f / 32767.0f);
    EXPECT_EQ(crtRandomRange(2.0f, 2.0f), 2.0f);
}

TEST(ZUvoLocation, CellIsKeptAsGivenWhenTheObjectMoves)
{
    // An invented address, which works as long as the location just stores the pointer and does
    // not read through it.
    auto* cell = reinterpret_cast<zym::Cell*>(0x40);
    ZUvoLocation location({1, 2, 3}, {0, 0, 1, 0}, cell);
    location.setPosition({100, 200, 300});
    EXPECT_EQ(location.getCell(), cell);
    Vec3 position{};
    location.getPosition(position);
    EXPECT_EQ(position.y, 200.0f);
    Quat orientation{};
    location.getOrientation(orientation);
    EXPECT_EQ(orientation.z, 1.0f);
}

TEST(ZUvoAppearance, IsARootRecordWithAnOptionalOwner)
{
    const fw::RTTI* record = fw::RTTI::findByName("ZUvoAppearance");
    ASSERT_EQ(record, &zuvo::ZUvoAppearance::classRecord());
    // A null base name marks a record without a parent.
    EXPECT_EQ(record->baseName, nullptr);

    zuvo::ZUvoAppearance plain;
    EXPECT_EQ(plain.owner, nullptr);
    plain.update(0.5f); // nothing in the base
    auto* owner = reinterpret_cast<zuvo::ZUvoGameObject*>(0x80);
    zuvo::ZUvoAppearance owned(owner);
    EXPECT_EQ(owned.owner, owner);
}

} // namespace
