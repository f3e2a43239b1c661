// What every particle component shares: the frame each object of a particle system lives in, the
// component base whose kill, affect and emit passes the system calls, the block of records they
// work on, the part of the system they see, and the integrator that moves the particles.
//
// Transforms use row vectors (p x matrix, translation in row 3). Particles live in the system's
// frame; a component works there through relativeMatrix, its centre is localPosition x that
// matrix and its axes are the matrix's rows, not normalised.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "render/Device.h"

using gfx::ParticleRecord;

// A system's run of records inside the particle pool. Components see [begin, end); a kill moves
// end back. The links, capacity end, max and peak are the pool's (empty block: all null).
struct ParticleBlock {
    s32 used() const { return s32(end - begin); }
    s32 capacity() const { return s32(capacityEnd - begin); }

    ParticleBlock* next = nullptr; // the pool's list, in ascending address order
    ParticleBlock* prev = nullptr;
    ParticleRecord* begin = nullptr;
    ParticleRecord* end = nullptr;
    ParticleRecord* capacityEnd = nullptr;
    s32 max = 0;  // the most records the system may hold
    s32 peak = 0; // the largest count held since the pool's last rebalance
};

// Records handed out by an allocation: [first, last), possibly empty.
struct ParticleRange {
    s32 count() const { return s32(last - first); }

    ParticleRecord* first = nullptr;
    ParticleRecord* last = nullptr;
};

// The root of everything placed in a particle system's frame, the system included.
class ParticleObject {
public:
    ParticleObject(); // identity matrices, zero local position, clean
    ParticleObject(const ParticleObject&) = default;
    ParticleObject& operator=(const ParticleObject&) = default;
    virtual ~ParticleObject() = default;

    const Matrix44& getMatrix() const { return matrix; }
    const Vec3& getLocalPosition() const { return localPosition; }
    void setLocalPosition(const Vec3& v) { localPosition = v; }
    // Copies m; matrixDirty is set only when an element differs, so an unchanged transform keeps
    // the cached inverse.
    void setMatrix(const Matrix44& m);
    // The inverse of matrix, refreshed first when matrixDirty is set.
    const Matrix44& refreshInverse();
    // localPosition x matrix: where the object sits in its parent's space.
    Vec3 worldPosition() const;

    // Each marks the matrix changed; the identity rotation and the zero vector change nothing.
    void rotateLocal(const Quat& q);    // matrix = R x matrix
    void rotateWorld(const Quat& q);    // matrix = matrix x R
    void translateLocal(const Vec3& v); // a move by v along the object's own axes
    void translateWorld(const Vec3& v); // translation row += v

    alignas(16) Matrix44 matrix;
    alignas(16) Matrix44 inverseMatrix; // a cache of matrix's inverse, valid unless matrixDirty
    Vec3 localPosition;
    bool matrixDirty = false;
};

class ParticleSystemBase;

// One ingredient of a particle effect. In an update pass the system runs every enabled
// component's kill, then every enabled component's affect; in an emit pass every enabled
// component's emit; each loop in ascending priority.
class ParticleComponent : public ParticleObject {
public:
    ~ParticleComponent() override = default;

    // Loads matrix into the device's world transform; draws nothing.
    virtual void bindTransform();
    virtual void affect(ParticleBlock& particles, ParticleSystemBase& system);
    virtual void emit(ParticleBlock& particles, ParticleSystemBase& system);
    virtual void kill(ParticleBlock& particles, ParticleSystemBase& system);
    virtual bool isForce() const { return false; }
    virtual bool isEmitter() const { return false; }
    virtual bool isSink() const { return false; }
    // The system sorts its components by ascending priority once, when they are linked.
    virtual s32 priority() const { return 0; }

    bool enabled = true;
};

// What a particle system shows its components: its own frame (the component base), its clock and
// its request for new records. The runtime's system derives from it and owns the block.
class ParticleSystemBase : public ParticleComponent {
public:
    // Appends up to n records at the block's end and hands them out; fewer or none when the
    // system is full. The block may move, so callers re-read begin and end afterwards.
    virtual ParticleRange allocate(ParticleBlock& block, s32 n) = 0;

    f32 time = 0.0f;           // seconds since the system started
    f32 lastEmitTime = 0.0f;   // time of the last emit pass
    f32 lastUpdateTime = 0.0f; // time of the last update pass: every stored state is of this moment
    f32 maxScale = 0.0f;       // the largest scale an emitter may give, written by the emitters
};

// The one component every system links besides its own: it brings the stored state up to the
// system's time (position += dt x velocity, age += dt).
class ParticleIntegrator final : public ParticleComponent {
public:
    // Made on first use, destroyed at exit.
    static ParticleIntegrator& instance();

    void affect(ParticleBlock& particles, ParticleSystemBase& system) override;
    bool isForce() const override { return true; }
    s32 priority() const override { return -9; }
};

// A place in a system's component list with no behaviour ("pNull").
class ParticleNull final : public ParticleComponent {};

// The system's inverse matrix, refreshed when the system's matrix changed.
const Matrix44& systemInverse(ParticleSystemBase& system);
// The component's transform in the system's frame: component matrix x systemInverse(system).
void relativeMatrix(Matrix44& out, const ParticleObject& component, ParticleSystemBase& system);
// Position through all of m, velocity through its 3x3 part; age, scale and depthKey untouched.
void transformParticle(ParticleRecord& record, const Matrix44& m);
void transformParticles(ParticleRecord* first, ParticleRecord* end, const Matrix44& m);

// Adds amount to a carried fraction and takes out its whole part, capped far above any pool; a
// carry that is not a number (a rate from bad data) starts again from 0.
s32 takeWhole(f32& remainder, f32 amount);

// A frame whose z axis is the direction (normalised; kept when zero), x its perpendicular and
// y = z x x, with a zero translation.
void frameFromDirection(Matrix44& out, const Vec3& direction);

// Removes the records for which `doomed` answers true, keeping the survivors' order; moves the
// block's end back and answers the number removed.
template <typename Doomed> s32 compactParticles(ParticleBlock& particles, Doomed doomed)
{
    ParticleRecord* out = particles.begin;
    for (ParticleRecord* p = particles.begin; p != particles.end; ++p) {
        if (doomed(*p))
            continue;
        if (out != p)
            *out = *p;
        ++out;
    }
    const s32 removed = s32(particles.end - out);
    particles.end = out;
    return removed;
}
