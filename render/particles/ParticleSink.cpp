/*
 * Picks the particles to remove and keeps the tallies. Both kill methods return at once on an
 * empty block; otherwise they bring sink and particles into one frame, hand compactParticles a
 * test that is true for a particle to remove, and pass its result to count.
 */
#include "render/particles/ParticleSink.h"

#include "core/Bounds.h"

void ParticleSinkBase::count(s32 removed)
{
    justSunk = removed;
    totalSunk += removed;
}

void ParticleSink::kill(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (particles.begin == particles.end)
        return;
    const f32 oldest = maxAge;
    if (maxDistance <= 0.0f) {
        count(compactParticles(particles, [oldest](const ParticleRecord& p) { return p.age > oldest; }));
        return;
    }
    Matrix44 m;
    relativeMatrix(m, *this, system);
    Vec3 centre;
    transformPoint3(centre, m, localPosition);
    // Squared so the test needs no square root: a maxDistance of 3 compares against 9, and a
    // distance of exactly 3 still counts.
    const f32 limit = maxDistance * maxDistance;
    count(compactParticles(particles, [&](const ParticleRecord& p) {
        return p.age > oldest && vec3LengthSq(p.position - centre) <= limit;
    }));
}

void ParticleBoxSink::bindTransform()
{
    ParticleComponent::bindTransform();
    ParticleComponent::bindTransform();
}

void ParticleBoxSink::kill(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (particles.begin == particles.end)
        return;
    Matrix44 toBox;
    // Takes positions from the system's frame into the sink's, so a turned box can still be tested
    // as an axis-aligned one.
    mat44Multiply(toBox, system.matrix, refreshInverse());
    const Vec3 half = Vec3{sizeX, sizeY, sizeZ} * 0.5f;
    const Aabb box = {-half, half};
    count(compactParticles(particles, [&](const ParticleRecord& p) {
        Vec3 local;
        transformPoint3(local, toBox, p.position);
        return aabbContains(local, box);
    }));
}
