/*
 * Feeds row-wise 4x4 matrices, axes first and translation last, into CameraFrame and checks the
 * position and orientation read back. Those tests build their own cameras. The last test instead
 * works on the shared GameObjectManager instance, so it removes the object it adopted before
 * ending.
 */
#include "camera/CameraFrame.h"

#include "gameobject/GameObjectManager.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A camera turned a quarter about Z (its x axis along +Y), standing at (4, 5, 6).
constexpr f32 kQuarterZ[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};

void expectSameRotation(const Quat& a, const Quat& b)
{
    // For unit quaternions the dot is 1 or -1 when the rotations match, since q and -q turn alike;
    // a result of length 2 would fail.
    const f32 dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

TEST(CameraFrame, StartsBlankAndKeepsTheLastDescription)
{
    CameraFrame camera;
    EXPECT_EQ(camera.tag, 0u);
    EXPECT_EQ(camera.extra, 0u);
    EXPECT_FALSE(camera.isOverriding());

    EXPECT_TRUE(camera.setFrame({7, kQuarterZ, 9}));
    EXPECT_EQ(camera.tag, 7u);
    EXPECT_EQ(camera.extra, 9u);
    Vec3 position{};
    camera.getPosition(position);
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.y, 5.0f);
    EXPECT_EQ(position.z, 6.0f);
}

TEST(CameraFrame, ScaledAxesGiveTheUnscaledOrientation)
{
    f32 scaled[16];
    // Only the three axis rows (elements 0 to 11) are doubled, so the first row becomes (0, 2, 0,
    // 0) while the translation row stays (4, 5, 6, 1).
    for (int i = 0; i < 16; ++i)
        scaled[i] = i < 12 ? kQuarterZ[i] * 2.0f : kQuarterZ[i];
    CameraFrame plain, doubled;
    plain.setFrame({0, kQuarterZ, 0});
    doubled.setFrame({0, scaled, 0});
    Quat a{}, b{};
    plain.getOrientation(a);
    doubled.getOrientation(b);
    expectSameRotation(a, b);
    // A quarter turn about Z.
    expectSameRotation(a, {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)});
}

TEST(CameraFrame, ZeroRowStaysZero)
{
    // The third row has length 0, so dividing it by its length would give 0/0, a NaN.
    constexpr f32 kNoZ[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    CameraFrame camera;
    camera.setFrame({0, kNoZ, 0});
    Quat q{};
    camera.getOrientation(q);
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
    EXPECT_FALSE(std::isnan(camera.frame.m[2][0]));
}

TEST(CameraFrame, ManagedObjectsAreTheManagersUntypedOnes)
{
    objecttest::Journal journal;
    EXPECT_FALSE(isManagedObject(nullptr));

    auto* adopted = new objecttest::Thing(journal, "adopted");
    GameObjectManager::instance().adopt(adopted);
    EXPECT_TRUE(isManagedObject(adopted));
    adopted->typeId = 12;
    EXPECT_FALSE(isManagedObject(adopted));
    adopted->typeId = -1;

    // Never adopted, so it must be refused whatever its typeId.
    objecttest::Thing loose(journal, "loose");
    EXPECT_FALSE(isManagedObject(&loose));

    GameObjectManager::instance().deleteObject(adopted);
    GameObjectManager::instance().flushDeletes();
}

} // namespace
