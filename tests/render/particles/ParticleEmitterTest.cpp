/*
 * Checks how many particles an emitter makes in a pass, and the age, place and velocity it stores
 * for each. The due count is rate times the time since the last emit pass, with the fraction
 * carried over in a remainder. Records hold the state as of the system's last update, so a
 * particle born after it gets a negative age and a position moved back along its velocity. The rig
 * runs emit passes without updates, which keeps that reference time at 0. The body emitter tests
 * use a point source that logs each index it is asked for.
 */
#include "render/particles/ParticleEmitter.h"
#include "tests/render/particles/ParticleFixture.h"

#include <limits>
#include <vector>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

// Emitter and system side by side; time moves by whole emit passes.
struct EmitterRig {
    // The system stores the emitter's address and the rig a reference, so the emitter must outlive
    // the rig; tests declare it first.
    EmitterRig(ParticleEmitter& emitter, s32 capacity = 64) : system(capacity), emitter(emitter)
    {
        system.add(emitter);
    }

    // One pass `seconds` after the previous; answers the records it made.
    s32 pass(f32 seconds = kFrame) { return system.emitAfter(seconds); }

    TestParticleSystem system;
    ParticleEmitter& emitter;
};

// Half a particle is due per pass: the remainder reaches 0.5, then 1.0, which emits one and starts
// again from 0.
TEST(ParticleEmitter, ThirtyPerSecondAtSixtyPassesEmitsEveryOtherPass)
{
    ParticleEmitter emitter;
    emitter.emitRate = 30.0f;
    EmitterRig rig(emitter);
    std::vector<s32> counts;
    for (int i = 0; i < 6; ++i) {
        // Exactly a frame since the last pass (a clock summed in floats drifts off the halves).
        rig.system.time = rig.system.lastEmitTime = rig.system.lastUpdateTime = 0.0f;
        counts.push_back(rig.pass());
    }
    EXPECT_EQ(counts, (std::vector<s32>{0, 1, 0, 1, 0, 1}));
}

TEST(ParticleEmitter, TheLastParticleOfAPassIsDrawnAtTheEmitter)
{
    ParticleEmitter emitter;
    emitter.emitRate = 100.0f; // one particle in 0.01 s
    emitter.velocityBase = {0, 0, 5};
    emitter.setMatrix([] {
        Matrix44 m;
        mat44FromAxisAngle(m, {1, 0, 0}, 3.14159265f / 2); // local z along world -y
        m.setRow(3, {3, 0, 0});
        return m;
    }());
    EmitterRig rig(emitter);
    ASSERT_EQ(rig.pass(0.01f), 1);
    const ParticleRecord& p = rig.system[0];
    // Born 0.01 s after the last update at time 0, so its age at that update is -0.01.
    EXPECT_FLOAT_EQ(p.age, -0.01f);
    EXPECT_TRUE(vecNear(p.position, {3, 0.05f, 0})); // 0.05 behind along the local z
    EXPECT_TRUE(vecNear(p.velocity, {0, -5, 0}));
    // Extrapolating by 0.01 s at -5 along y takes off the 0.05 again, which puts the particle
    // exactly on the emitter.
    EXPECT_TRUE(vecNear(drawnAt(p, rig.system), {3, 0, 0}));
}

TEST(ParticleEmitter, SpreadsAPassOverItsIntervalAndInterpolatesItsMotion)
{
    ParticleEmitter emitter;
    emitter.emitRate = 400.0f;
    EmitterRig rig(emitter);
    rig.pass(0.0f); // the first pass only records the transform
    emitter.setMatrix([] {
        Matrix44 m;
        mat44FromTranslation(m, {4, 0, 0});
        return m;
    }());
    // 400 per second over 0.01 s gives 4, with the last one born at the very end of the interval.
    ASSERT_EQ(rig.pass(0.01f), 4);
    // Born at the quarters of the interval, at the quarters of the way, at rest.
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_TRUE(vecNear(rig.system[i].position, {f32(i + 1), 0, 0})) << i;
        EXPECT_FLOAT_EQ(rig.system[i].age, -0.0025f * f32(i + 1)) << i;
    }
}

TEST(ParticleEmitter, TheFirstPassUsesTheCurrentTransformOnly)
{
    ParticleEmitter emitter;
    emitter.emitRate = 300.0f;
    emitter.setMatrix([] {
        Matrix44 m;
        mat44FromTranslation(m, {0, 7, 0});
        return m;
    }());
    EmitterRig rig(emitter);
    // There is no earlier transform to start from. Blending from the origin would put the first
    // two at y 2.33 and 4.67 instead of 7.
    ASSERT_EQ(rig.pass(0.01f), 3);
    for (s32 i = 0; i < 3; ++i)
        EXPECT_TRUE(vecNear(rig.system[i].position, {0, 7, 0})) << i;
}

TEST(ParticleEmitter, InheritsItsOwnMotionByTheFactor)
{
    ParticleEmitter emitter;
    emitter.emitRate = 100.0f;
    emitter.localVelocityFactor = 0.5f;
    EmitterRig rig(emitter);
    // Gives the emitter a previous transform; without one there is no motion to inherit. No time
    // passes, so nothing is emitted.
    rig.pass(0.0f);
    emitter.setMatrix([] {
        Matrix44 m;
        mat44FromTranslation(m, {0, 0, 2});
        return m;
    }());
    ASSERT_EQ(rig.pass(0.01f), 1);
    EXPECT_TRUE(vecNear(rig.system[0].velocity, {0, 0, 100})); // 2 units in 0.01 s, halved
}

TEST(ParticleEmitter, ScaleRangeGivesTheSystemItsLargerEnd)
{
    ParticleEmitter emitter;
    emitter.emitRate = 6000.0f;
    // The ends are swapped on purpose: the range must work in either order.
    emitter.scaleRangeMin = 3.0f;
    emitter.scaleRangeMax = 1.0f;
    EmitterRig rig(emitter, 100);
    ASSERT_EQ(rig.pass(0.01f), 60);
    // Exactly 3 comes from the range itself, as 60 random draws would hardly hit the end.
    EXPECT_EQ(rig.system.maxScale, 3.0f);
    for (s32 i = 0; i < 60; ++i) {
        EXPECT_GE(rig.system[i].scale, 1.0f);
        EXPECT_LE(rig.system[i].scale, 3.0f);
    }
}

TEST(ParticleEmitter, AFullSystemStillCoversTheWholeInterval)
{
    ParticleEmitter emitter;
    emitter.emitRate = 1000.0f;
    EmitterRig rig(emitter, 2);
    EXPECT_EQ(rig.pass(0.01f), 2); // ten wanted
    // The interval is divided by the 2 records granted, not the 10 wanted, so the births are 0.005
    // s apart and still reach its end.
    EXPECT_FLOAT_EQ(rig.system[0].age, -0.005f);
    EXPECT_FLOAT_EQ(rig.system[1].age, -0.01f);
    // The eight that found no room are dropped; carrying them over would cause a flood once the
    // system has space.
    EXPECT_LT(emitter.emitRemainder, 1.0f);
    EXPECT_EQ(rig.pass(0.01f), 0);
}

TEST(ParticleEmitter, InAnotherSystemItEmitsWithoutInterpolating)
{
    ParticleEmitter emitter;
    emitter.emitRate = 200.0f;
    EmitterRig rig(emitter);
    rig.pass(0.0f);
    TestParticleSystem other;
    other.add(emitter);
    emitter.setMatrix([] {
        Matrix44 m;
        mat44FromTranslation(m, {6, 0, 0});
        return m;
    }());
    other.time = 0.01f;
    other.emitPass();
    ASSERT_EQ(other.count(), 2);
    // Two are due, and blending from the origin would have put this first one at x = 3.
    EXPECT_TRUE(vecNear(other[0].position, {6, 0, 0}));
    // The emitter stays tied to its first system, and its previous matrix is untouched, so the
    // pass in the other one does not disturb interpolation there.
    EXPECT_EQ(emitter.lastSystem, &rig.system);
    EXPECT_TRUE(vecNear(emitter.previousMatrix.row(3), {0, 0, 0}));
}

TEST(ParticleEmitter, ARateFromBadDataStopsItOnlyWhileItLasts)
{
    for (f32 bad : {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity()}) {
        ParticleEmitter emitter;
        EmitterRig rig(emitter, 1000);
        emitter.emitRate = bad;
        rig.pass(0.01f); // at most a full system
        // Empties the system, since an infinite rate may have filled it and left no room for the
        // next pass.
        rig.system.block.end = rig.system.block.begin;
        emitter.emitRate = 100.0f;
        // A NaN or infinity kept in the remainder would spoil every later sum, so a right count of
        // 100 * 0.02 = 2 shows that it was not kept.
        EXPECT_EQ(rig.pass(0.02f), 2) << bad;
    }
}

// Points along x, one unit apart, from a first index of 10.
class LinePoints : public ParticlePointSource {
public:
    explicit LinePoints(s32 count) : count(count) {}
    // Index 10 maps to x = 0, so an emitter that ignored the first index and began at 0 would show
    // up at x = -10.
    void pointMatrix(s32 index, Matrix44& out) override
    {
        asked.push_back(index);
        mat44FromTranslation(out, {f32(index - 10), 0, 0});
    }
    s32 pointCount() override { return count; }
    s32 firstPointIndex() override { return 10; }

    s32 count;
    std::vector<s32> asked;
};

TEST(ParticleBodyEmitter, WalksThePointsAcrossPasses)
{
    LinePoints points(3);
    ParticleBodyEmitter emitter(&points);
    emitter.emitRate = 200.0f;
    EmitterRig rig(emitter);
    rig.pass(0.01f);
    rig.pass(0.01f);
    rig.pass(0.01f);
    // Two per pass over three points: 10 and 11, then 12 and 10, then 11 and 12. The place in the
    // walk must survive between passes.
    EXPECT_EQ(points.asked, (std::vector<s32>{10, 11, 12, 10, 11, 12}));
    ASSERT_EQ(rig.system.count(), 6);
    EXPECT_TRUE(vecNear(rig.system[4].position, {1, 0, 0}));
}

TEST(ParticleBodyEmitter, WithoutPointsItEmitsNothing)
{
    LinePoints none(0);
    ParticleBodyEmitter empty(&none);
    ParticleBodyEmitter sourceless(nullptr);
    for (ParticleBodyEmitter* emitter : {&empty, &sourceless}) {
        emitter->emitRate = 500.0f;
        EmitterRig rig(*emitter);
        // Five would be due by the rate; an empty source and a null one must both end the pass
        // before any allocation.
        EXPECT_EQ(rig.pass(0.01f), 0);
        EXPECT_EQ(rig.system.allocations, 0);
    }
    EXPECT_TRUE(none.asked.empty());
}

} // namespace
