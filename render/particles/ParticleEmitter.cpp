/*
 * Turns elapsed time into new particles, giving each a birth moment within the interval and the
 * transform the emitter had about then. A pass runs in a fixed order: beginPass settles the
 * transforms and the count, receive obtains the records, fillRecord writes them and
 * inheritVelocity adds to the velocities just written. previousMatrix, lastSystem and
 * emitRemainder carry state from one pass to the next.
 */
#include "render/particles/ParticleEmitter.h"

#include "core/Random.h"

#include <algorithm>
#include <cmath>

void ParticleEmitter::bindTransform()
{
    ParticleComponent::bindTransform();
    ParticleComponent::bindTransform();
}

void ParticleEmitter::beginPass(Pass& pass, ParticleSystemBase& system)
{
    relativeMatrix(pass.current, *this, system);
    pass.previous = pass.current;
    // The first pass has no earlier transform, so previous stays equal to current and all its
    // particles are born at one transform.
    if (!lastSystem) {
        lastSystem = &system;
        previousMatrix = pass.current;
    } else if (lastSystem == &system) {
        pass.previous = previousMatrix;
        previousMatrix = pass.current;
    }
    // An emitter moved into another system emits there without interpolating.
    pass.elapsed = system.time - system.lastEmitTime;
    pass.wanted = takeWhole(emitRemainder, pass.elapsed * emitRate);
    // Equals lastEmitTime - lastUpdateTime. If the system was updated to the present time just
    // before this pass, it is -elapsed.
    pass.start = (system.time - system.lastUpdateTime) - pass.elapsed;
}

bool ParticleEmitter::receive(Pass& pass, ParticleBlock& particles, ParticleSystemBase& system)
{
    if (pass.wanted <= 0)
        return false;
    pass.records = system.allocate(particles, pass.wanted);
    if (pass.records.count() <= 0)
        return false;
    system.maxScale = std::max(scaleRangeMin, scaleRangeMax);
    return true;
}

void ParticleEmitter::fillRecord(const Pass& pass, s32 i, const Vec3& origin) const
{
    // Divides by the records received, not those wanted, so a short allocation still covers the
    // whole interval. Four records give 0.25, 0.5, 0.75 and 1: the last is born now, and none
    // falls on the previous pass's moment.
    const f32 f = f32(i) / f32(pass.records.count());
    const f32 born = pass.start + pass.elapsed * f; // from the system's last update
    ParticleRecord& record = pass.records.first[i - 1];
    for (int k = 0; k < 3; ++k) {
        const f32 v = velocityBase[k] + randomRange(-velocityVariance[k], velocityVariance[k]);
        record.velocity[k] = v;
        // Stored at the last update, so that it is drawn at its birth place at its birth moment.
        record.position[k] = origin[k] + randomRange(-positionVariance[k], positionVariance[k]) - v * born;
    }
    record.scale = randomRange(scaleRangeMin, scaleRangeMax);
    // A particle born 0.05 s before the last update has born = -0.05, so it is stored with age
    // 0.05 and already moved on by 0.05 x v.
    record.age = -born;
    Matrix44 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = pass.previous.m[r][c] + (pass.current.m[r][c] - pass.previous.m[r][c]) * f;
    transformParticle(record, m);
}

void ParticleEmitter::inheritVelocity(const Pass& pass) const
{
    // Without elapsed time there is no speed to derive, and the division below would be by zero.
    if (localVelocityFactor == 0.0f || !(pass.elapsed > 0.0f))
        return;
    Vec3 now, before;
    transformPoint3(now, pass.current, localPosition);
    transformPoint3(before, pass.previous, localPosition);
    const Vec3 dv = (now - before) * (localVelocityFactor / pass.elapsed);
    for (ParticleRecord* p = pass.records.first; p != pass.records.last; ++p)
        p->velocity = p->velocity + dv;
}

void ParticleEmitter::emit(ParticleBlock& particles, ParticleSystemBase& system)
{
    Pass pass;
    // Runs even when no record can be had, so the stored transform and the carried fraction stay
    // current.
    beginPass(pass, system);
    if (!receive(pass, particles, system))
        return;
    for (s32 i = 1; i <= pass.records.count(); ++i)
        fillRecord(pass, i, localPosition);
    inheritVelocity(pass);
}

void ParticleBodyEmitter::emit(ParticleBlock& particles, ParticleSystemBase& system)
{
    Pass pass;
    beginPass(pass, system);
    // Without points there is nowhere to emit from.
    if (!pointSource)
        return;
    const s32 points = pointSource->pointCount();
    if (points <= 0 || !receive(pass, particles, system))
        return;
    const s32 first = pointSource->firstPointIndex();
    s32 cursor = pointCursor;
    for (s32 i = 1; i <= pass.records.count(); ++i) {
        // Checked before each use because the source may have fewer points than at the last pass.
        // With 3 points, a cursor of 2 and 5 records, the points used are 2, 0, 1, 2, 0 and the
        // cursor ends at 1.
        if (cursor >= points || cursor < 0)
            cursor = 0;
        Matrix44 point;
        pointSource->pointMatrix(first + cursor, point);
        fillRecord(pass, i, point.row(3));
        ++cursor;
    }
    pointCursor = cursor;
    inheritVelocity(pass);
}
