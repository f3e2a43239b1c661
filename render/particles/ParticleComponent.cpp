/*
 * Keeps each object's matrix beside a lazily refreshed inverse and supplies the frame arithmetic
 * components build on. The movers set matrixDirty when they change the matrix, and refreshInverse
 * recomputes the inverse at the next request. relativeMatrix relies on that cached inverse to
 * bring a component into the system's frame, so code that writes the system's matrix directly must
 * set matrixDirty too, or components are placed by a stale inverse.
 */
#include "render/particles/ParticleComponent.h"

#include "render/Frame.h"

#include <algorithm>
#include <cmath>

namespace {

bool isIdentity(const Quat& q)
{
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}

bool isZero(const Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

ParticleObject::ParticleObject() : localPosition{0.0f, 0.0f, 0.0f}
{
    mat44Identity(matrix);
    mat44Identity(inverseMatrix);
}

void ParticleObject::setMatrix(const Matrix44& m)
{
    // A matrix already marked changed skips the comparison, since its inverse will be recomputed
    // anyway. A NaN element never compares equal, so it counts as a change.
    if (!matrixDirty) {
        const f32* a = &matrix.m[0][0];
        const f32* b = &m.m[0][0];
        int i = 0;
        while (i < 16 && a[i] == b[i])
            ++i;
        if (i == 16)
            return;
        matrixDirty = true;
    }
    matrix = m;
}

const Matrix44& ParticleObject::refreshInverse()
{
    if (matrixDirty) {
        Matrix44::invert(inverseMatrix, matrix);
        matrixDirty = false;
    }
    return inverseMatrix;
}

Vec3 ParticleObject::worldPosition() const
{
    Vec3 out;
    transformPoint3(out, matrix, localPosition);
    return out;
}

void ParticleObject::rotateLocal(const Quat& q)
{
    if (isIdentity(q))
        return;
    Matrix44 r;
    mat44FromQuat(r, q);
    // With row vectors the left factor acts first: R turns the object about its own origin and the
    // translation row stays. In rotateWorld R stands on the right and swings the translation about
    // the parent's origin as well.
    mat44Multiply(matrix, r, matrix);
    matrixDirty = true;
}

void ParticleObject::rotateWorld(const Quat& q)
{
    if (isIdentity(q))
        return;
    Matrix44 r;
    mat44FromQuat(r, q);
    mat44Multiply(matrix, matrix, r);
    matrixDirty = true;
}

void ParticleObject::translateLocal(const Vec3& v)
{
    if (isZero(v))
        return;
    Vec3 t;
    // Sending v through the whole matrix, translation included, gives the new origin itself, so
    // row 3 is replaced, not added to.
    transformPoint3(t, matrix, v);
    matrix.setRow(3, t);
    matrixDirty = true;
}

void ParticleObject::translateWorld(const Vec3& v)
{
    if (isZero(v))
        return;
    matrix.setRow(3, matrix.row(3) + v);
    matrixDirty = true;
}

void ParticleComponent::bindTransform()
{
    gfx::setWorld(matrix);
}

void ParticleComponent::affect(ParticleBlock&, ParticleSystemBase&) {}
void ParticleComponent::emit(ParticleBlock&, ParticleSystemBase&) {}
void ParticleComponent::kill(ParticleBlock&, ParticleSystemBase&) {}

ParticleIntegrator& ParticleIntegrator::instance()
{
    static ParticleIntegrator integrator;
    return integrator;
}

void ParticleIntegrator::affect(ParticleBlock& particles, ParticleSystemBase& system)
{
    const f32 dt = system.time - system.lastUpdateTime;
    for (ParticleRecord* p = particles.begin; p != particles.end; ++p) {
        p->position = p->position + p->velocity * dt;
        p->age += dt;
    }
}

const Matrix44& systemInverse(ParticleSystemBase& system)
{
    return system.refreshInverse();
}

void relativeMatrix(Matrix44& out, const ParticleObject& component, ParticleSystemBase& system)
{
    mat44Multiply(out, component.matrix, systemInverse(system));
}

void transformParticle(ParticleRecord& record, const Matrix44& m)
{
    // The Vec3 copies keep the input intact while the result is written to the same field.
    transformPoint3(record.position, m, Vec3(record.position));
    rotateVector(record.velocity, m, Vec3(record.velocity));
}

void transformParticles(ParticleRecord* first, ParticleRecord* end, const Matrix44& m)
{
    for (ParticleRecord* p = first; p != end; ++p)
        transformParticle(*p, m);
}

s32 takeWhole(f32& remainder, f32 amount)
{
    // A carry of 0.25 plus 2.5 answers 2 and leaves 0.75.
    constexpr f32 kMaxWhole = 16777216.0f;
    remainder += amount;
    const f32 whole = std::floor(remainder);
    remainder -= whole;
    // NaN fails both comparisons. An infinite sum ends here too, as infinity minus infinity is
    // NaN, yet it still answers the cap.
    if (!(remainder >= 0.0f && remainder < 1.0f))
        remainder = 0.0f;
    return whole >= 1.0f ? s32(std::min(whole, kMaxWhole)) : 0;
}

void frameFromDirection(Matrix44& out, const Vec3& direction)
{
    const Vec3 z = vec3Normalized(direction);
    Vec3 x;
    vec3Perpendicular(x, z);
    vec3Normalize(x);
    const Vec3 y = vec3Cross(z, x);
    Matrix44::setRows(out, {x.x, x.y, x.z, 0.0f}, {y.x, y.y, y.z, 0.0f}, {z.x, z.y, z.z, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f});
}
