/*
 * Changes particle velocities in the system's frame, each force reading its axis, centre and time
 * step from a ForceFrame built once per pass. Gravity and the accelerator add to the velocity, the
 * vortex rotates it and also rewrites the position, and the deflectors replace it when the next
 * step would end beyond their surface. The integrator runs earlier in the same pass, so a changed
 * velocity moves the particle only at the following update. An empty block returns before any
 * matrix work.
 */
#include "render/particles/ParticleForces.h"

#include <cfloat>
#include <cmath>

namespace {

// What every force reads of its place in the system: its frame there and its centre.
struct ForceFrame {
    ForceFrame(const ParticleObject& component, ParticleSystemBase& system)
    {
        relativeMatrix(m, component, system);
        transformPoint3(centre, m, component.localPosition);
        dt = system.time - system.lastUpdateTime;
    }

    Matrix44 m;
    Vec3 centre;
    f32 dt;
};

// The normal part of v along n (n x vn) reversed and scaled, the rest scaled.
Vec3 deflect(const Vec3& v, const Vec3& normalPart, f32 normalFactor, f32 tangentalFactor)
{
    // With v = (3, -4, 0), a normal part of (0, -4, 0), normalFactor 0.5 and tangentalFactor 1,
    // the result is (3, 2, 0).
    return (v - normalPart) * tangentalFactor - normalPart * normalFactor;
}

} // namespace

ParticleGravity::ParticleGravity(f32 magnitude, const Vec3& offset) : magnitude(magnitude)
{
    translateWorld(offset);
}

void ParticleGravity::affect(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (particles.begin == particles.end)
        return;
    const ForceFrame frame(*this, system);
    const f32 k = frame.dt * magnitude;
    const bool limited = maxDistance > 0.0f;
    const f32 limit = maxDistance * maxDistance;
    for (ParticleRecord* p = particles.begin; p != particles.end; ++p) {
        const Vec3 d = frame.centre - p->position;
        const f32 s = vec3Dot(d, d);
        if (limited && s > limit)
            continue;
        // d is not normalised, so dividing by the squared distance leaves a pull of k / distance:
        // at distance 2 with k = 1, about 0.5. The 0.001 keeps the division finite at the centre,
        // where d is zero and nothing is added.
        p->velocity = p->velocity + d * (k / (s + 0.001f));
    }
}

ParticleAccelerator::ParticleAccelerator(f32 magnitude) : nearMagnitude(magnitude), farMagnitude(magnitude) {}

// farMagnitude copies nearMagnitude, which is ready by then because it is declared first in the
// class.
ParticleAccelerator::ParticleAccelerator(const Vec3& vector)
    : nearMagnitude(vec3Length(vector)), farMagnitude(nearMagnitude)
{
    Matrix44 frame;
    frameFromDirection(frame, vector);
    setMatrix(frame);
}

void ParticleAccelerator::affect(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (particles.begin == particles.end)
        return;
    const ForceFrame frame(*this, system);
    const Vec3 axis = frame.m.row(2);
    if (maxDistance <= 0.0f) {
        const Vec3 dv = axis * (frame.dt * nearMagnitude);
        for (ParticleRecord* p = particles.begin; p != particles.end; ++p)
            p->velocity = p->velocity + dv;
        return;
    }
    const f32 limit = maxDistance * maxDistance;
    // Change of magnitude per unit of distance, measured from the centre in every direction, not
    // along the axis. From 10 near to 2 far over 4 units the slope is -2, so a particle 1 unit
    // away gets 8.
    const f32 slope = (farMagnitude - nearMagnitude) / maxDistance;
    for (ParticleRecord* p = particles.begin; p != particles.end; ++p) {
        const f32 s = vec3LengthSq(p->position - frame.centre);
        if (s > limit)
            continue;
        p->velocity = p->velocity + axis * (frame.dt * (slope * std::sqrt(s) + nearMagnitude));
    }
}

void ParticleVortex::affect(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (particles.begin == particles.end)
        return;
    const ForceFrame frame(*this, system);
    const Vec3 a = frame.m.row(2);
    // A node scaled to nothing along z gives no axis to turn about.
    if (vec3LengthSq(a) == 0.0f)
        return;
    const f32 limit = radius > 0.0f ? radius * radius : FLT_MAX;
    const f32 dt = frame.dt;
    for (ParticleRecord* p = particles.begin; p != particles.end; ++p) {
        const Vec3 d = p->position - frame.centre;
        const Vec3 r = d - a * vec3Dot(d, a);
        const f32 rho2 = vec3Dot(r, r);
        // The limit is on distance from the axis, so it bounds a cylinder, not a ball. Particles
        // practically on the axis are left alone, since rho2 divides below.
        if (!(rho2 > 0.000001f && rho2 <= limit))
            continue;
        const Vec3 t = vec3Cross(a, r);
        // Angular speed about the axis. With a = (0, 0, 1), r = (2, 0, 0) and velocity (0, 4, 0),
        // t is (0, 2, 0) and omega is 8 / 4 = 2 radians per second.
        const f32 omega = vec3Dot(t, p->velocity) / rho2;
        const Vec3 w = p->velocity - t * omega;
        // Only w, the velocity without its circling part, moves the particle in a straight line;
        // the rotation supplies the rest. In the example above w is zero, so the radius stays 2.
        const Vec3 moved = d + w * dt;
        Matrix44 turn;
        const f32 angle = omega * dt;
        mat44RotateAxis(turn, a, std::sin(angle), std::cos(angle));
        Vec3 turned, velocity;
        rotateVector(turned, turn, moved);
        rotateVector(velocity, turn, p->velocity);
        p->velocity = velocity;
        // The integrator's next step adds velocity x its dt again.
        p->position = frame.centre + turned - velocity * dt;
    }
}

ParticlePlaneDeflector::ParticlePlaneDeflector(const Vec3& normal, f32 normalFactor, f32 tangentalFactor)
    : normalFactor(normalFactor), tangentalFactor(tangentalFactor)
{
    Matrix44 frame;
    frameFromDirection(frame, normal);
    setMatrix(frame);
}

void ParticlePlaneDeflector::affect(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (particles.begin == particles.end)
        return;
    const ForceFrame frame(*this, system);
    const Vec3 n = frame.m.row(2);
    // The plane is the set of points whose dot product with n equals e.
    const f32 e = vec3Dot(n, frame.centre);
    for (ParticleRecord* p = particles.begin; p != particles.end; ++p) {
        const f32 vn = vec3Dot(n, p->velocity);
        // Tests where the next step would end. At height 0.1 above a level plane, falling at 4
        // with dt 0.05, the particle would reach -0.1 and is deflected now. One moving away from
        // the plane is left alone, even behind it, so a bounced particle is not turned back.
        if (!(vn < 0.0f) || vec3Dot(n, p->position + p->velocity * frame.dt) - e > 0.0f)
            continue;
        p->velocity = deflect(p->velocity, n * vn, normalFactor, tangentalFactor);
    }
}

void ParticleSphereDeflector::affect(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (particles.begin == particles.end)
        return;
    const ForceFrame frame(*this, system);
    const f32 limit = radius * radius;
    for (ParticleRecord* p = particles.begin; p != particles.end; ++p) {
        const Vec3 d = p->position + p->velocity * frame.dt - frame.centre;
        const f32 vd = vec3Dot(d, p->velocity);
        const f32 dd = vec3Dot(d, d);
        // Only inward motion counts, so a particle inside the ball may leave it. This also guards
        // the division below: when dd is 0, d is zero, vd is 0 and the particle is skipped.
        if (!(vd < 0.0f) || dd > limit)
            continue;
        p->velocity = deflect(p->velocity, d * (vd / dd), normalFactor, tangentalFactor);
    }
}
