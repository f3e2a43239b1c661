// Components that change particle velocities after the integrator has moved the particles:
// gravity toward a point, an accelerator along an axis, a vortex about an axis, and the plane and
// sphere deflectors, which run last (priority 5) so they bounce the velocity every force has
// already changed. Each works in the system's frame through its relativeMatrix.
#pragma once

#include "render/particles/ParticleComponent.h"

class ParticleForce : public ParticleComponent {
public:
    bool isForce() const override { return true; }
};

// Pulls particles toward its centre by about dt x magnitude / distance.
class ParticleGravity final : public ParticleForce {
public:
    ParticleGravity() = default;
    // A non-zero offset moves the centre by that much.
    ParticleGravity(f32 magnitude, const Vec3& offset);

    void affect(ParticleBlock& particles, ParticleSystemBase& system) override;

    f32 magnitude = 0.0f;
    f32 maxDistance = 0.0f; // 0 or less: every particle is pulled; else only those this close
};

// Pushes particles along its z axis, from nearMagnitude at its centre to farMagnitude at
// maxDistance; with maxDistance 0 or less every particle gets nearMagnitude.
class ParticleAccelerator final : public ParticleForce {
public:
    ParticleAccelerator() = default;
    explicit ParticleAccelerator(f32 magnitude);
    // Along the vector, by its length.
    explicit ParticleAccelerator(const Vec3& vector);

    void affect(ParticleBlock& particles, ParticleSystemBase& system) override;

    f32 nearMagnitude = 0.0f;
    f32 farMagnitude = 0.0f;
    f32 maxDistance = 0.0f;
};

// Turns particles about its z axis at their own angular speed, so they circle instead of flying
// off along the tangent. A zero axis turns nothing.
class ParticleVortex final : public ParticleForce {
public:
    void affect(ParticleBlock& particles, ParticleSystemBase& system) override;

    f32 radius = 0.0f; // 0 or less: no limit
};

// Bounces particles about to cross the plane through its centre, normal along its z axis, from
// the front. normalFactor 1 is an elastic bounce, 0 a stop; tangentalFactor 1 is no friction.
class ParticlePlaneDeflector final : public ParticleForce {
public:
    ParticlePlaneDeflector() = default;
    ParticlePlaneDeflector(const Vec3& normal, f32 normalFactor, f32 tangentalFactor);

    void affect(ParticleBlock& particles, ParticleSystemBase& system) override;
    s32 priority() const override { return 5; }

    f32 normalFactor = 0.0f;
    f32 tangentalFactor = 0.0f;
};

// Bounces particles off the surface of a solid ball about its centre.
class ParticleSphereDeflector final : public ParticleForce {
public:
    void affect(ParticleBlock& particles, ParticleSystemBase& system) override;
    s32 priority() const override { return 5; }

    f32 radius = 0.0f;
    f32 normalFactor = 0.0f;
    f32 tangentalFactor = 0.0f;
};
