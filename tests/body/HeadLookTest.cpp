#include "body/HeadLook.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "core/Scheduler.h"
#include "render/DisplayHost.h"
#include "tests/body/BodyFixtures.h"
#include "tests/body/PoseFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr f32 kDegrees = 3.14159265f / 180.0f;

// What the scripted actors look with.
const HeadLookSettings kActorSettings = {80 * kDegrees, 90 * kDegrees, 20.0f, 25.0f,
                                         35 * kDegrees, 30 * kDegrees, 0.6f};

// Hips one unit up, the neck 0.6 above them, the jaw hanging forward and down from the neck.
resbuild::BodyDescription headBody(const char* neckName = "neck",
                                   std::array<f32, 4> neckRotation = {0, 0, 0, 1})
{
    resbuild::BodyDescription body;
    resbuild::BodyBoneDesc neck = bodytest::bone(neckName, 0, 0, 0, 0.6f);
    neck.rotation = neckRotation;
    body.bones = {bodytest::bone("hips", -1, 0, 0, 1), neck, bodytest::bone("head_jaw", 1, 0, 0.1f, -0.1f)};
    return body;
}

class PausedHost : public gfx::DisplayHost {
public:
    bool isPaused() override { return true; }
    void pause() override {}
    void unpause() override {}
    s32 getLanguage() override { return 0; }
};

class HeadLookTest : public testing::Test {
protected:
    HeadLookTest()
    {
        clock.secondsPerTick = 1.0f / 60.0f;
        clock.tickRate = 60.0f;
    }

    ~HeadLookTest() override { gfx::setDisplayHost(nullptr); }

    // A character standing at the origin, facing +Y unless turned.
    Critter& make(const resbuild::BodyDescription& description, const Quat& q = kQuatIdentity)
    {
        block = std::make_unique<posetest::LowBlock>(resbuild::writeBody(description));
        AnimatedThingInit init;
        init.species = &species;
        init.orientation = q;
        init.scheduler = &clock;
        thing = std::make_unique<Critter>(init);
        thing->create(0, static_cast<const BodyResource*>(block->data()), -1, nullptr);
        pose();
        return *thing;
    }

    // The pose evaluation of a frame: the body back at its bind pose.
    void pose() { thing->primaryInstance()->resetToBind(); }

    void frame(HeadLook& look, const Vec3& target, f32 dt)
    {
        pose();
        look.update(target, dt);
    }

    // Where the neck is in the world at the bind pose.
    Vec3 neckInWorld()
    {
        Matrix44 world;
        thing->getOriginMatrix(world);
        Vec3 out;
        transformPoint3(out, world, thing->primaryInstance()->findBone("neck")->model.row(3));
        return out;
    }

    // A point at the neck's height, distance units from the origin, angle radians to the side.
    Vec3 aside(f32 distance, f32 angle)
    {
        return {thing->origin.x + distance * std::sin(angle), thing->origin.y + distance * std::cos(angle),
                neckInWorld().z};
    }

    Scheduler clock;
    ZUvoSpecies species;
    std::unique_ptr<posetest::LowBlock> block;
    std::unique_ptr<Critter> thing;
};

void expectNear(const Vec3& a, const Vec3& b, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Looking is first established at `first` (when given), then the target moves to `probe`.
struct HysteresisCase {
    const char* name;
    bool establish;
    f32 firstDistance, firstAngle;
    f32 probeDistance, probeAngle;
    bool atNeckHeight; // else at the origin's height, so the distance is exact
    bool expectLooking;
};

class HeadLookHysteresis : public HeadLookTest, public testing::WithParamInterface<HysteresisCase> {};

TEST_P(HeadLookHysteresis, StartsWithinTheLookLimitsAndKeepsWithinTheWiderOnes)
{
    const HysteresisCase& c = GetParam();
    make(headBody());
    HeadLook look(kActorSettings, thing.get());
    auto at = [&](f32 distance, f32 angle) {
        Vec3 p = aside(distance, angle);
        if (!c.atNeckHeight)
            p.z = thing->origin.z;
        return p;
    };
    // Long frames, so the smoothed target lands on the target at once.
    if (c.establish) {
        frame(look, at(c.firstDistance, c.firstAngle), 5.0f);
        ASSERT_TRUE(look.looking);
    }
    for (int i = 0; i < 2; ++i)
        frame(look, at(c.probeDistance, c.probeAngle), 5.0f);
    EXPECT_EQ(look.looking, c.expectLooking);
}

INSTANTIATE_TEST_SUITE_P(
    ActorSettings, HeadLookHysteresis,
    testing::Values(
        HysteresisCase{"TwentyTwoAwayIsNotPickedUp", false, 0, 0, 22, 0, false, false},
        HysteresisCase{"TwentyTwoAwayIsKept", true, 10, 0, 22, 0, false, true},
        HysteresisCase{"TwentySixAwayStops", true, 10, 0, 26, 0, false, false},
        HysteresisCase{"NineteenAwayIsPickedUp", false, 0, 0, 19, 0, false, true},
        HysteresisCase{"EightyFiveDegreesIsNotPickedUp", false, 0, 0, 10, 85 * kDegrees, true, false},
        HysteresisCase{"EightyFiveDegreesIsKept", true, 10, 0, 10, 85 * kDegrees, true, true},
        HysteresisCase{"EightyFiveToTheLeftIsKept", true, 10, 0, 10, -85 * kDegrees, true, true},
        HysteresisCase{"NinetyFiveDegreesStops", true, 10, 0, 10, 95 * kDegrees, true, false},
        HysteresisCase{"SeventyFiveDegreesIsPickedUp", false, 0, 0, 10, 75 * kDegrees, true, true}),
    [](const testing::TestParamInfo<HysteresisCase>& info) { return std::string(info.param.name); });

TEST_F(HeadLookTest, BlendRisesAndFallsByTheFrameOverTheBlendTimeWithinZeroAndOne)
{
    make(headBody());
    HeadLook look(kActorSettings, thing.get());
    const f32 dt = 0.25f; // 0.25 / 0.6 of the way per frame
    const f32 rising[] = {0.41666667f, 0.83333333f, 1.0f, 1.0f};
    for (f32 expected : rising) {
        frame(look, aside(10, 0), dt);
        EXPECT_NEAR(look.blend, expected, 1e-5f);
    }
    // Behind the character: out of every angle limit at once, whatever the smoothed target does.
    const f32 falling[] = {0.58333333f, 0.16666667f, 0.0f, 0.0f};
    for (f32 expected : falling) {
        frame(look, aside(10, 180 * kDegrees), dt);
        EXPECT_FALSE(look.looking);
        EXPECT_NEAR(look.blend, expected, 1e-5f);
    }
}

TEST_F(HeadLookTest, FirstUpdatePlacesTheSmoothedTargetThenItFollowsSixUnitsASecondPerAxis)
{
    make(headBody());
    HeadLook look(kActorSettings, thing.get());
    frame(look, {3, 4, 1}, 0.5f);
    expectNear(look.smoothedTarget, {3, 4, 1});
    EXPECT_FALSE(look.snapPending);
    const Vec3 steps[] = {{6, 4, -2}, {9, 4, -5}, {10, 4, -5}};
    for (const Vec3& expected : steps) {
        frame(look, {10, 4, -5}, 0.5f);
        expectNear(look.smoothedTarget, expected);
    }
    // Out of range the target is still followed, and never snapped to again.
    frame(look, {100, 4, -5}, 0.5f);
    expectNear(look.smoothedTarget, {13, 4, -5});
}

TEST_F(HeadLookTest, WhilePausedNothingChanges)
{
    make(headBody());
    HeadLook look(kActorSettings, thing.get());
    frame(look, aside(10, 30 * kDegrees), 0.25f);
    frame(look, aside(10, 30 * kDegrees), 0.25f);
    const f32 blend = look.blend;
    const Vec3 smoothed = look.smoothedTarget;
    ASSERT_GT(blend, 0.0f);

    PausedHost paused;
    gfx::setDisplayHost(&paused);
    pose();
    const Matrix44 bind = look.neckBone->model;
    for (int i = 0; i < 3; ++i)
        look.update(aside(12, -40 * kDegrees), 0.25f);
    EXPECT_EQ(look.blend, blend);
    EXPECT_TRUE(look.looking);
    expectNear(look.smoothedTarget, smoothed, 0.0f);
    EXPECT_TRUE(mat44Equal(look.neckBone->model, bind));

    // A fresh controller stays unplaced.
    HeadLook fresh(kActorSettings, thing.get());
    fresh.update({5, 5, 5}, 1.0f);
    EXPECT_TRUE(fresh.snapPending);
    expectNear(fresh.smoothedTarget, {0, 0, 0}, 0.0f);
}

TEST_F(HeadLookTest, TheHeadStandsInForAMissingNeckAndABodyWithNeitherIsLeftAlone)
{
    make(headBody("head"));
    HeadLook headOnly(kActorSettings, thing.get());
    ASSERT_NE(headOnly.neckBone, nullptr);
    EXPECT_STREQ(headOnly.neckBone->definition->name.get(), "head");
    EXPECT_NE(headOnly.jawBone, nullptr);
    EXPECT_EQ(headOnly.blinkBone, nullptr);
    EXPECT_EQ(headOnly.browBone, nullptr);

    make(headBody("spine"));
    HeadLook none(kActorSettings, thing.get());
    EXPECT_EQ(none.neckBone, nullptr);
    const Matrix44 jaw = thing->primaryInstance()->findBone("head_jaw")->model;
    for (int i = 0; i < 3; ++i)
        none.update({0, 5, 1.6f}, 0.5f);
    EXPECT_TRUE(none.snapPending);
    EXPECT_FALSE(none.looking);
    EXPECT_EQ(none.blend, 0.0f);
    EXPECT_TRUE(mat44Equal(thing->primaryInstance()->findBone("head_jaw")->model, jaw));

    AnimatedThingInit init;
    init.species = &species;
    init.scheduler = &clock;
    Critter bodiless(init);
    HeadLook empty(kActorSettings, &bodiless);
    EXPECT_EQ(empty.neckBone, nullptr);
    empty.update({1, 1, 1}, 1.0f);
    EXPECT_TRUE(empty.snapPending);
}

// The neck's bind rotation decides which of its inverse bind rows play forward, side and up.
struct RowCase {
    const char* name;
    std::array<f32, 4> rotation;
    int xRow, yRow, zRow;
};

class HeadLookRows : public HeadLookTest, public testing::WithParamInterface<RowCase> {};

TEST_P(HeadLookRows, AreTheFirstRowsStrictlyDominatedByEachAxis)
{
    const RowCase& c = GetParam();
    make(headBody("neck", c.rotation));
    HeadLook look(kActorSettings, thing.get());
    EXPECT_EQ(look.xRow, c.xRow);
    EXPECT_EQ(look.yRow, c.yRow);
    EXPECT_EQ(look.zRow, c.zRow);
}

const f32 kHalf = std::sqrt(0.5f);

INSTANTIATE_TEST_SUITE_P(BindRotations, HeadLookRows,
                         testing::Values(RowCase{"Unturned", {0, 0, 0, 1}, 0, 1, 2},
                                         RowCase{"QuarterAboutZ", {0, 0, kHalf, kHalf}, 1, 0, 2},
                                         RowCase{"QuarterAboutX", {kHalf, 0, 0, kHalf}, 0, 2, 1},
                                         RowCase{"ThirdAboutTheDiagonal", {0.5f, 0.5f, 0.5f, 0.5f}, 1, 2, 0}),
                         [](const testing::TestParamInfo<RowCase>& info) {
                             return std::string(info.param.name);
                         });

// A target whose level direction is yaw to the side and whose upright direction is pitch up; the
// turned neck's forward row is then (side sin yaw, cos yaw cos p, cos yaw sin p) with p the pitch
// the yaw allows.
struct TurnCase {
    f32 yaw;
    f32 pitch;
    f32 allowedPitch;
};

class HeadLookTurn : public HeadLookTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(HeadLookTurn, PitchShrinksWithTheYawAndTheNeckTurnsYawFirst)
{
    const TurnCase& c = GetParam();
    for (f32 side : {1.0f, -1.0f}) {
        make(headBody());
        HeadLook look(kActorSettings, thing.get());
        const Vec3 target = neckInWorld() + Vec3{side * std::tan(c.yaw), 1, std::tan(c.pitch)} * 2.0f;
        frame(look, target, 1.0f); // blend reaches 1 after this frame
        frame(look, target, 1.0f);
        ASSERT_TRUE(look.looking);
        const f32 effectiveYaw = std::max(c.yaw, std::acos(0.999f)); // dead ahead reads as the clamp
        const f32 turnedYaw = c.yaw == 0.0f ? 0.0f : effectiveYaw;
        const Vec3 expected = {side * std::sin(turnedYaw), std::cos(turnedYaw) * std::cos(c.allowedPitch),
                               std::cos(turnedYaw) * std::sin(c.allowedPitch)};
        expectNear(look.neckBone->model.row(1), expected, 2e-4f);
        // The neck turns about its own position.
        expectNear(look.neckBone->model.row(3), {0, 0, 1.6f}, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, HeadLookTurn,
                         testing::Values(TurnCase{0.4f, 0.7f, 0.5f}, TurnCase{0.4f, -0.7f, -0.5f},
                                         TurnCase{0.4f, 0.3f, 0.3f}, TurnCase{0.9f, 0.5f, 0.0f},
                                         TurnCase{0.8f, -0.4f, 0.0f}, TurnCase{0.0f, 0.3f, 0.3f}));

TEST_F(HeadLookTest, TheJawFollowsTheTurnedNeck)
{
    make(headBody());
    HeadLook look(kActorSettings, thing.get());
    const f32 yaw = 0.9f; // past the pitch limit: a level turn
    const Vec3 target = neckInWorld() + Vec3{std::sin(yaw), std::cos(yaw), 0.0f} * 5.0f;
    frame(look, target, 1.0f);
    frame(look, target, 1.0f);
    const Vec3 jaw = look.jawBone->model.row(3);
    expectNear(jaw, Vec3{0, 0, 1.6f} + Vec3{0.1f * std::sin(yaw), 0.1f * std::cos(yaw), -0.1f});
}

TEST_F(HeadLookTest, HalfBlendTurnsHalfTheYaw)
{
    make(headBody());
    HeadLookSettings slow = kActorSettings;
    slow.blendTime = 2.0f;
    HeadLook look(slow, thing.get());
    const f32 yaw = 1.0f;
    const Vec3 target = neckInWorld() + Vec3{std::sin(yaw), std::cos(yaw), 0.0f} * 5.0f;
    frame(look, target, 1.0f); // blend 0.5 afterwards
    frame(look, target, 1.0f);
    expectNear(look.neckBone->model.row(1), {std::sin(0.5f), std::cos(0.5f), 0});
}

TEST_F(HeadLookTest, OutOfRangeTheTurnStopsAtOnceAndComesBackWithTheBlendLeft)
{
    make(headBody());
    HeadLookSettings near = kActorSettings;
    near.lookDistance = 5.0f;
    near.keepLookDistance = 6.0f;
    near.blendTime = 4.0f; // a quarter a second
    HeadLook look(near, thing.get());
    const f32 yaw = 0.9f;
    const Vec3 close = neckInWorld() + Vec3{std::sin(yaw), std::cos(yaw), 0.0f} * 3.0f;
    const Vec3 far = neckInWorld() + Vec3{std::sin(yaw), std::cos(yaw), 0.0f} * 9.0f;
    for (int i = 0; i < 4; ++i)
        frame(look, close, 1.0f);
    ASSERT_EQ(look.blend, 1.0f);

    frame(look, far, 1.0f); // the smoothed target lands on it: out of range
    EXPECT_FALSE(look.looking);
    EXPECT_EQ(look.blend, 0.75f);
    expectNear(look.neckBone->model.row(1), {0, 1, 0}, 0.0f); // the bind pose, untouched

    frame(look, close, 1.0f);
    EXPECT_TRUE(look.looking);
    const f32 turned = yaw * 0.75f;
    expectNear(look.neckBone->model.row(1), {std::sin(turned), std::cos(turned), 0});
    EXPECT_EQ(look.blend, 1.0f);
}

// Characters turned to many headings, each with a target straight along its neck's forward row.
TEST_F(HeadLookTest, ATargetDeadAheadIsLookedAtWhateverTheHeading)
{
    for (int degrees = 0; degrees < 360; degrees += 7) {
        const f32 half = 0.5f * f32(degrees) * kDegrees;
        make(headBody(), Quat{0, 0, std::sin(half), std::cos(half)});
        HeadLook look(kActorSettings, thing.get());
        Matrix44 world;
        thing->getOriginMatrix(world);
        Vec3 forward;
        rotateVector(forward, world, {0, 1, 0});
        const Vec3 target = neckInWorld() + forward * 3.0f;
        frame(look, target, 1.0f);
        frame(look, target, 1.0f);
        EXPECT_TRUE(look.looking) << degrees << " degrees";
        const Vec3 turned = look.neckBone->model.row(1);
        EXPECT_FALSE(std::isnan(turned.x) || std::isnan(turned.y) || std::isnan(turned.z)) << degrees;
    }
}

} // namespace
