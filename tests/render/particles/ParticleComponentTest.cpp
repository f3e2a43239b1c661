/*
 * Checks the matrix handling, particle transform and integration that particle components build
 * on. Matrices here keep their translation in row 3. Setting a changed matrix marks the object
 * dirty, and the system's inverse is rebuilt when it is next asked for, so the tests look at both
 * the flag and the cached values. The integrator test goes through the fixture's update pass,
 * which moves its last update time forward after the components have run.
 */
#include "tests/render/particles/ParticleFixture.h"

#include <cmath>

namespace {

Matrix44 translation(const Vec3& t)
{
    Matrix44 m;
    mat44FromTranslation(m, t);
    return m;
}

TEST(ParticleObject, AnUnchangedMatrixKeepsTheCachedInverse)
{
    TestParticleSystem system;
    system.setMatrix(translation({1, 2, 3}));
    EXPECT_TRUE(system.matrixDirty);
    EXPECT_TRUE(vecNear(systemInverse(system).row(3), {-1, -2, -3}));
    EXPECT_FALSE(system.matrixDirty);

    // Spoil the cache: only a refresh would repair it.
    system.inverseMatrix.m[3][0] = 99.0f;
    // Equal values must not set the flag; the spoiled 99 surviving below shows that the inverse
    // was not rebuilt.
    system.setMatrix(translation({1, 2, 3}));
    EXPECT_FALSE(system.matrixDirty);
    EXPECT_EQ(systemInverse(system).m[3][0], 99.0f);

    system.setMatrix(translation({1, 2, 4}));
    EXPECT_TRUE(vecNear(systemInverse(system).row(3), {-1, -2, -4}));
}

TEST(ParticleObject, MovesAlongItsOwnAxesOrTheWorldsAndIgnoresNullMoves)
{
    ParticleNull object;
    // Moves by nothing must leave the flag clear, or they would cost a needless inverse.
    object.translateLocal({0, 0, 0});
    object.rotateLocal(kQuatIdentity);
    object.rotateWorld(kQuatIdentity);
    object.translateWorld({0, 0, 0});
    EXPECT_FALSE(object.matrixDirty);

    // A quarter turn about z: the object's x axis points along the world's y.
    const f32 h = std::sqrt(0.5f);
    // The quaternion has w last: sine and cosine of the half angle, 45 degrees, are both the
    // square root of 0.5.
    object.rotateLocal({0, 0, h, h});
    EXPECT_TRUE(object.matrixDirty);
    object.translateWorld({10, 0, 0});
    // Local x is world y by now, so this adds 2 to y where the world move added 10 to x.
    object.translateLocal({2, 0, 0});
    EXPECT_TRUE(vecNear(object.matrix.row(3), {10, 2, 0}));
    // Despite its name this adds to the present position, along the object's own axes: y goes from
    // 2 to 3.
    object.setLocalPosition({1, 0, 0});
    EXPECT_TRUE(vecNear(object.worldPosition(), {10, 3, 0}));
}

TEST(ParticleComponent, RelativeMatrixPutsTheComponentInTheSystemsFrame)
{
    TestParticleSystem system;
    system.setMatrix(translation({5, 0, 0}));
    ParticleNull component;
    component.setMatrix(translation({7, 1, 0}));
    Matrix44 m;
    // The component's matrix times the system's inverse: (7, 1, 0) less (5, 0, 0) is (2, 1, 0).
    relativeMatrix(m, component, system);
    EXPECT_TRUE(vecNear(m.row(3), {2, 1, 0}));
}

TEST(ParticleComponent, TransformParticleMovesPositionFullyAndVelocityWithoutTranslation)
{
    Matrix44 m;
    mat44FromAxisAngle(m, {0, 0, 1}, 3.14159265f / 2);
    m.setRow(3, {10, 20, 30});
    ParticleRecord p = {};
    p.position = {1, 0, 0};
    p.velocity = {2, 0, 0};
    p.age = 1.5f;
    p.scale = 3.0f;
    p.depthKey = 7.0f;
    // The quarter turn takes x to y, so the position becomes (0, 1, 0) plus the translation, while
    // the velocity is turned only.
    transformParticle(p, m);
    EXPECT_TRUE(vecNear(p.position, {10, 21, 30}));
    EXPECT_TRUE(vecNear(p.velocity, {0, 2, 0}));
    EXPECT_EQ(p.age, 1.5f);
    EXPECT_EQ(p.scale, 3.0f);
    EXPECT_EQ(p.depthKey, 7.0f);
}

TEST(ParticleIntegrator, BringsTheStoredStateUpToTheSystemsTime)
{
    TestParticleSystem system;
    system.add(ParticleIntegrator::instance());
    system.updatePass(); // an empty block: nothing to move, the clock still advances
    system.time = 0.5f;
    system.push({1, 0, 0}, {2, 0, -4}, -0.25f);
    system.push({0, 0, 0}, {0, 0, 0}, 3.0f);
    // The step is 0.5 s: x goes from 1 to 1 + 2 * 0.5 = 2, and an age of -0.25 becomes 0.25. Old
    // particles are aged too but stay, as removal is not the integrator's work.
    system.updatePass();
    EXPECT_TRUE(vecNear(system[0].position, {2, 0, -2}));
    EXPECT_FLOAT_EQ(system[0].age, 0.25f);
    EXPECT_FLOAT_EQ(system[1].age, 3.5f);
    EXPECT_EQ(system.lastUpdateTime, 0.5f);
    EXPECT_EQ(system.count(), 2);
}

TEST(ParticleComponent, FrameFromDirectionIsOrthonormalWithZAlongTheDirection)
{
    // None has length 1, so the frame must normalize; the first lies along z itself, where a
    // helper axis of z would give a zero cross product.
    const Vec3 directions[] = {{0, 0, 3}, {1, 2, -2}, {-5, 0.1f, 0}};
    for (const Vec3& d : directions) {
        Matrix44 m;
        frameFromDirection(m, d);
        EXPECT_TRUE(vecNear(m.row(2), vec3Normalized(d)));
        EXPECT_NEAR(vec3Length(m.row(0)), 1.0f, 1e-6f);
        EXPECT_NEAR(vec3Dot(m.row(0), m.row(2)), 0.0f, 1e-6f);
        EXPECT_TRUE(vecNear(vec3Cross(m.row(0), m.row(1)), m.row(2))); // right-handed
        EXPECT_TRUE(vecNear(m.row(3), {0, 0, 0}));
    }
}

} // namespace
