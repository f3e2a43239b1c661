#include "render/particles/ParticleForces.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleSink.h"
#include "tests/render/particles/ParticleFixture.h"

#include <cmath>

namespace {

// One affect or kill call at dt = 1 on particles placed by hand.
struct ForceRig {
    ForceRig()
    {
        system.time = 1.0f;
        system.lastUpdateTime = 0.0f;
    }
    void affect(ParticleComponent& component) { component.affect(system.block, system); }
    void kill(ParticleComponent& component) { component.kill(system.block, system); }

    TestParticleSystem system;
};

TEST(ParticleGravity, PullsEveryParticleOrThoseWithinItsDistance)
{
    ParticleGravity gravity;
    gravity.magnitude = 1.0f;
    ForceRig rig;
    rig.system.push({2, 0, 0});
    rig.system.push({2.0001f, 0, 0});
    rig.system.push({0, 0, 0}); // at the centre
    rig.affect(gravity);
    EXPECT_NEAR(rig.system[0].velocity.x, -2.0f / 4.001f, 1e-6f);
    EXPECT_LT(rig.system[1].velocity.x, 0.0f);
    EXPECT_TRUE(vecNear(rig.system[2].velocity, {0, 0, 0}));

    gravity.maxDistance = 2.0f;
    for (s32 i = 0; i < 2; ++i)
        rig.system[i].velocity = {0, 0, 0};
    rig.affect(gravity);
    EXPECT_LT(rig.system[0].velocity.x, 0.0f); // exactly at the distance: still pulled
    EXPECT_EQ(rig.system[1].velocity.x, 0.0f);
}

TEST(ParticleGravity, AnOffsetMovesItsCentre)
{
    ParticleGravity gravity(1.0f, {0, 5, 0});
    EXPECT_TRUE(gravity.matrixDirty);
    ForceRig rig;
    rig.system.push({0, 0, 0});
    rig.affect(gravity);
    EXPECT_GT(rig.system[0].velocity.y, 0.0f);
}

struct AcceleratorCase {
    f32 distance;
    f32 gain; // along z, in units of dt
};

class ParticleAcceleratorRamp : public testing::TestWithParam<AcceleratorCase> {};

TEST_P(ParticleAcceleratorRamp, GainsFromNearToFarMagnitude)
{
    ParticleAccelerator accelerator;
    accelerator.nearMagnitude = 1.0f;
    accelerator.farMagnitude = 3.0f;
    accelerator.maxDistance = 10.0f;
    ForceRig rig;
    rig.system.push({GetParam().distance, 0, 0});
    rig.affect(accelerator);
    EXPECT_TRUE(vecNear(rig.system[0].velocity, {0, 0, GetParam().gain}));
}

INSTANTIATE_TEST_SUITE_P(Distances, ParticleAcceleratorRamp,
                         testing::Values(AcceleratorCase{0, 1}, AcceleratorCase{5, 2}, AcceleratorCase{10, 3},
                                         AcceleratorCase{10.01f, 0}));

TEST(ParticleAccelerator, AVectorGivesItsDirectionAndLength)
{
    ParticleAccelerator accelerator(Vec3{0, 3, 4});
    ForceRig rig;
    rig.system.push({100, 0, 0});
    rig.system.time = 0.5f;
    rig.affect(accelerator);
    EXPECT_TRUE(vecNear(rig.system[0].velocity, {0, 1.5f, 2.0f}));
}

TEST(ParticleVortex, TurnsParticlesOnACircleAboutItsAxis)
{
    ParticleVortex vortex;
    ForceRig rig;
    rig.system.time = 0.1f;
    rig.system.push({2, 0, 0}, {0, 3, 1}); // 1.5 radians per second, rising
    rig.affect(vortex);
    // Integrate the way the next update does, then compare with the turn of 0.15 radians.
    const ParticleRecord& p = rig.system[0];
    const Vec3 next = p.position + p.velocity * 0.1f;
    EXPECT_TRUE(vecNear(next, {2 * std::cos(0.15f), 2 * std::sin(0.15f), 0.1f}));
    EXPECT_TRUE(vecNear(p.velocity, {-3 * std::sin(0.15f), 3 * std::cos(0.15f), 1}));
}

TEST(ParticleVortex, LeavesTheAxisTheOutsideAndAZeroAxisAlone)
{
    ParticleVortex vortex;
    vortex.radius = 2.0f;
    ForceRig rig;
    rig.system.push({0, 0, 5}, {1, 1, 0});        // on the axis
    rig.system.push({0.00099f, 0, 0}, {0, 1, 0}); // rho^2 just under 0.000001
    rig.system.push({2.5f, 0, 0}, {0, 1, 0});     // outside the radius
    rig.system.push({0.0011f, 0, 0}, {0, 1, 0});  // near the axis but off it: turned
    rig.affect(vortex);
    EXPECT_TRUE(vecNear(rig.system[0].velocity, {1, 1, 0}));
    EXPECT_TRUE(vecNear(rig.system[1].velocity, {0, 1, 0}));
    EXPECT_TRUE(vecNear(rig.system[2].velocity, {0, 1, 0}));
    EXPECT_FALSE(vecNear(rig.system[3].velocity, {0, 1, 0}, 0.1f));

    vortex.radius = 0.0f; // no limit
    rig.affect(vortex);
    EXPECT_GT(std::fabs(rig.system[2].velocity.x), 0.1f);

    Matrix44 flat;
    mat44FromScale(flat, 1, 1, 0);
    vortex.setMatrix(flat);
    rig.system[2].velocity = {0, 1, 0};
    const Vec3 before = rig.system[2].position;
    rig.affect(vortex);
    EXPECT_TRUE(vecNear(rig.system[2].velocity, {0, 1, 0}));
    EXPECT_TRUE(vecNear(rig.system[2].position, before));
}

TEST(ParticlePlaneDeflector, BouncesWhatIsAboutToCrossFromTheFront)
{
    ParticlePlaneDeflector floor(Vec3{0, 0, 1}, 0.5f, 0.8f);
    ForceRig rig;
    rig.system.push({0, 0, 0.5f}, {1, 0, -1}); // behind the plane after dt: bounced
    rig.system.push({0, 0, 1.5f}, {1, 0, -1}); // still in front after dt
    rig.system.push({0, 0, -1.0f}, {1, 0, 0}); // parallel, even behind
    rig.system.push({0, 0, -1.0f}, {0, 0, 1}); // leaving
    rig.affect(floor);
    EXPECT_TRUE(vecNear(rig.system[0].velocity, {0.8f, 0, 0.5f}));
    EXPECT_TRUE(vecNear(rig.system[1].velocity, {1, 0, -1}));
    EXPECT_TRUE(vecNear(rig.system[2].velocity, {1, 0, 0}));
    EXPECT_TRUE(vecNear(rig.system[3].velocity, {0, 0, 1}));
    EXPECT_TRUE(vecNear(rig.system[0].position, {0, 0, 0.5f})); // positions stay
}

TEST(ParticleSphereDeflector, AnElasticBallReversesTheRadialPartAndKeepsTheSpeed)
{
    ParticleSphereDeflector ball;
    ball.radius = 1.0f;
    ball.normalFactor = 1.0f;
    ball.tangentalFactor = 1.0f;
    ForceRig rig;
    rig.system.time = 0.1f;
    rig.system.push({0, 1.2f, 0}, {1, -3, 0}); // reaches y 0.9 with x 0.1: inside
    rig.system.push({0, 1.2f, 0}, {0, 3, 0});  // moving away
    rig.system.push({0, 5.0f, 0}, {0, -3, 0}); // far outside
    rig.affect(ball);
    const ParticleRecord& p = rig.system[0];
    EXPECT_NEAR(vec3Length(p.velocity), std::sqrt(10.0f), 1e-5f);
    const Vec3 d = Vec3{0.1f, 0.9f, 0} * (1.0f / vec3Length({0.1f, 0.9f, 0}));
    EXPECT_NEAR(vec3Dot(p.velocity, d), -vec3Dot({1, -3, 0}, d), 1e-5f);
    EXPECT_TRUE(vecNear(rig.system[1].velocity, {0, 3, 0}));
    EXPECT_TRUE(vecNear(rig.system[2].velocity, {0, -3, 0}));
}

TEST(ParticleSink, RemovesOnlyWhatIsOlderThanItsAge)
{
    ParticleSink sink;
    sink.maxAge = 2.0f;
    ForceRig rig;
    rig.system.push({0, 0, 0}, {}, 2.0f);
    rig.system.push({0, 0, 0}, {}, 2.0001f);
    rig.system.push({0, 0, 0}, {}, -0.5f); // born since the last update
    rig.kill(sink);
    ASSERT_EQ(rig.system.count(), 2);
    EXPECT_EQ(rig.system[0].age, 2.0f);
    EXPECT_EQ(rig.system[1].age, -0.5f);
    EXPECT_EQ(sink.justSunk, 1);
}

TEST(ParticleSink, WithADistanceItRemovesOnlyNearItsCentre)
{
    ParticleSink sink;
    sink.maxAge = 2.0f;
    sink.maxDistance = 1.0f;
    sink.setLocalPosition({10, 0, 0});
    ForceRig rig;
    rig.system.push({11.5f, 0, 0}, {}, 3.0f);
    rig.system.push({11.0f, 0, 0}, {}, 3.0f); // on the boundary
    rig.kill(sink);
    ASSERT_EQ(rig.system.count(), 1);
    EXPECT_EQ(rig.system[0].position.x, 11.5f);
}

TEST(ParticleSink, CompactionKeepsTheSurvivorsInOrderAndCounts)
{
    ParticleSink sink;
    sink.maxAge = 1.0f;
    ForceRig rig;
    const f32 ages[5] = {0, 5, 0, 5, 0};
    for (int i = 0; i < 5; ++i)
        rig.system.push({f32(i), 0, 0}, {}, ages[i]);
    rig.kill(sink);
    ASSERT_EQ(rig.system.count(), 3);
    EXPECT_EQ(rig.system[0].position.x, 0.0f);
    EXPECT_EQ(rig.system[1].position.x, 2.0f);
    EXPECT_EQ(rig.system[2].position.x, 4.0f);
    EXPECT_EQ(sink.justSunk, 2);
    rig.system[1].age = 9;
    rig.kill(sink);
    EXPECT_EQ(sink.justSunk, 1);
    EXPECT_EQ(sink.totalSunk, 3);
    EXPECT_EQ(rig.system[1].position.x, 4.0f);
}

TEST(ParticleBoxSink, RemovesInsideTheBoxFacesIncluded)
{
    ParticleBoxSink box;
    box.sizeX = box.sizeY = box.sizeZ = 2.0f;
    Matrix44 m;
    mat44FromTranslation(m, {5, 0, 0});
    box.setMatrix(m);
    ForceRig rig;
    rig.system.push({6, 0, 0}, {}, 100.0f);     // on the face
    rig.system.push({6.0001f, 0, 0}, {}, 0.0f); // just outside
    rig.system.push({5, 0.5f, -1}, {}, -1.0f);  // an edge; age plays no part
    rig.kill(box);
    ASSERT_EQ(rig.system.count(), 1);
    EXPECT_EQ(rig.system[0].position.x, 6.0001f);
    EXPECT_EQ(box.totalSunk, 2);
}

TEST(ParticleForces, AnUpdatePassKillsFirstThenMovesThenDeflects)
{
    // Sink, integrator, gravity-free floor: a particle falling onto the floor is moved by the
    // integrator before the deflector looks at it, and the sink sees the age before the move.
    TestParticleSystem system;
    ParticleSink sink;
    sink.maxAge = 1.0f;
    ParticlePlaneDeflector floor(Vec3{0, 0, 1}, 1.0f, 1.0f);
    system.add(ParticleIntegrator::instance());
    system.add(sink);
    system.add(floor);
    system.push({0, 0, 1.5f}, {0, 0, -1}, 0.9f);
    system.time = 1.0f;
    system.updatePass();
    ASSERT_EQ(system.count(), 1); // age 0.9 when the sink looked
    EXPECT_FLOAT_EQ(system[0].age, 1.9f);
    EXPECT_TRUE(vecNear(system[0].position, {0, 0, 0.5f}));
    EXPECT_TRUE(vecNear(system[0].velocity, {0, 0, 1})); // would pass the floor in the next second
}

} // namespace

namespace {

// A fountain as the sample builds one: an emitter up, a pull down, a floor and a sink by age,
// emitted at 60 and updated at 15 passes a second.
TEST(ParticleForces, AFountainStaysAboveItsFloorAndSettlesAtItsRate)
{
    TestParticleSystem system(512);
    ParticleEmitter emitter;
    emitter.emitRate = 100.0f;
    emitter.velocityBase = {0, 0, 6};
    emitter.velocityVariance = {2, 2, 1};
    emitter.setLocalPosition({0, 0, 0.5f});
    ParticleAccelerator down(Vec3{0, 0, -10});
    ParticlePlaneDeflector floor(Vec3{0, 0, 1}, 0.4f, 0.9f);
    ParticleSink sink;
    sink.maxAge = 2.0f;
    for (ParticleComponent* c : std::initializer_list<ParticleComponent*>{&ParticleIntegrator::instance(),
                                                                          &emitter, &down, &sink, &floor})
        system.add(*c);
    for (int tick = 1; tick <= 300; ++tick) {
        system.time = f32(tick) / 60.0f;
        system.emitPass();
        if (tick % 4 == 0) {
            system.updatePass();
            for (s32 i = 0; i < system.count(); ++i)
                ASSERT_GT(system[i].position.z, -0.05f) << "tick " << tick << ", particle " << i;
        }
    }
    // Two seconds of particles, plus what the last update period has not aged yet.
    EXPECT_GE(system.count(), 195);
    EXPECT_LE(system.count(), 208);
    EXPECT_NEAR(sink.totalSunk + system.count(), 500, 1); // all emitted, give or take the last fraction
}

} // namespace
