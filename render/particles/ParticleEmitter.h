// Steady emitters: the point emitter ("pEmitter") creates particles around its own position, the
// body emitter ("pBodyEmitter") at the points of a point source, one after another. Both spread a
// pass's particles evenly over the time since the previous pass and interpolate their own
// transform over it, so a fast emitter leaves a stream rather than clumps. The body emitter is a
// point emitter whose origin walks the source's points.
#pragma once

#include "render/particles/ParticleComponent.h"

// What a body emitter emits from: a set of transforms, such as a character's bones.
class ParticlePointSource {
public:
    virtual ~ParticlePointSource() = default;
    // The transform of point index; its translation row is the point in the emitter's frame.
    virtual void pointMatrix(s32 index, Matrix44& out) = 0;
    virtual s32 pointCount() = 0;
    // Points run from firstPointIndex to firstPointIndex + pointCount - 1.
    virtual s32 firstPointIndex() = 0;
};

class ParticleEmitter : public ParticleComponent {
public:
    void bindTransform() override;
    void emit(ParticleBlock& particles, ParticleSystemBase& system) override;
    bool isEmitter() const override { return true; }

    alignas(16) Matrix44 previousMatrix; // relativeMatrix at the previous pass in lastSystem
    f32 emitRate = 100.0f;               // particles per second; the node clamps it to 0 or more
    f32 emitRemainder = 0.0f;            // the fraction of a particle carried on, [0, 1)
    Vec3 positionVariance = {};          // half-widths of the random offset, emitter frame
    Vec3 velocityBase = {};              // emitter frame
    Vec3 velocityVariance = {};
    f32 scaleRangeMin = 1.0f;
    f32 scaleRangeMax = 1.0f;
    ParticleSystemBase* lastSystem = nullptr; // not owned; the system of the previous pass
    f32 localVelocityFactor = 0.0f;           // the share of the emitter's own motion inherited

protected:
    // One emit pass: the transforms it interpolates between, its interval and its records.
    struct Pass {
        Matrix44 current;  // relativeMatrix now
        Matrix44 previous; // at the previous pass (current when not interpolating)
        f32 elapsed;       // seconds since the system's last emit pass
        f32 start;         // the previous pass's moment, from the system's last update
        s32 wanted;        // whole particles the rate asks for
        ParticleRange records;
    };

    // The transforms and the count; carries the fraction to the next pass.
    void beginPass(Pass& pass, ParticleSystemBase& system);
    // Asks for the records; false when none came, and the wanted particles are lost.
    bool receive(Pass& pass, ParticleBlock& particles, ParticleSystemBase& system);
    // Fills the i-th of the pass's records (1-based) as born at its share of the interval, at
    // origin in the emitter's frame.
    void fillRecord(const Pass& pass, s32 i, const Vec3& origin) const;
    // Adds the emitter's own motion, scaled by localVelocityFactor, to every record of the pass.
    void inheritVelocity(const Pass& pass) const;
};

class ParticleBodyEmitter final : public ParticleEmitter {
public:
    explicit ParticleBodyEmitter(ParticlePointSource* source) : pointSource(source) {}

    // Emits nothing without a source or when the source has no points.
    void emit(ParticleBlock& particles, ParticleSystemBase& system) override;

    s32 pointCursor = 0;              // the next point to use, from firstPointIndex
    ParticlePointSource* pointSource; // not owned; may be null
};
