#include "render/particles/ParticleBurstEmitter.h"

#include "core/Random.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

constexpr f32 kFullTurn = 6.2831855f;
// Far more kinks than any strand can lay particles for.
constexpr f32 kMaxKinks = 65536.0f;

// A drawn float rounded to the nearest integer (halves to even) and held inside [lo, hi]; NaN
// gives lo.
s32 roundedWithin(f32 x, s32 lo, s32 hi)
{
    const f32 r = std::nearbyint(x);
    if (!(r >= f32(lo)))
        return lo;
    return r >= f32(hi) ? hi : s32(r);
}

} // namespace

// The state of one burst: where its records go and how many it may still make.
struct ParticleBurstEmitter::Burst {
    ParticleBlock& particles;
    ParticleSystemBase& system;
    Matrix44 toLocal; // world space to the emitter's frame
    s32 budget;
};

bool ParticleBurstEmitter::reserveTargets(s32 n)
{
    targets.clear();
    targets.reserve(std::size_t(std::max(n, 0)));
    return true;
}

void ParticleBurstEmitter::addTarget(ParticleObject* target)
{
    targets.push_back(target);
}

void ParticleBurstEmitter::emit(ParticleBlock& particles, ParticleSystemBase& system)
{
    if (targets.empty())
        return;
    // However many bursts are due, one is made. A spacing of 0 or less would take no steps.
    if (takeWhole(emitRemainder, (system.time - system.lastEmitTime) * emitRate) < 1 || !(spacing > 0.0f))
        return;
    splitEnds.resize(targets.size());
    Burst burst = {particles, system, refreshInverse(), maxCount};
    const s32 kinks = roundedWithin(randomRange(kinkCountMin, kinkCountMax), -s32(kMaxKinks), s32(kMaxKinks));
    buildStrand(burst, localPosition, 0, s32(targets.size()), kinks, 0.0f, 0);
    const s32 made = maxCount - burst.budget;
    if (made <= 0)
        return;
    Matrix44 toSystem;
    mat44Multiply(toSystem, matrix, systemInverse(system));
    transformParticles(particles.end - made, particles.end, toSystem);
}

bool ParticleBurstEmitter::buildStrand(Burst& burst, const Vec3& start, s32 first, s32 count, s32 kinks,
                                       f32 carry, int stalls)
{
    Vec3 mean = {0.0f, 0.0f, 0.0f};
    for (s32 i = first; i < first + count; ++i) {
        Vec3 local;
        transformPoint3(local, burst.toLocal, targets[std::size_t(i)]->worldPosition());
        mean = mean + local;
    }
    mean = mean * (1.0f / f32(count));
    s32 m = kinks;
    Vec3 end = mean;
    if (count > 1) {
        const f32 f = randomRange(branchLevelMin, branchLevelMax);
        m = roundedWithin(f32(kinks) * f, -s32(kMaxKinks), s32(kMaxKinks));
        end = start + (mean - start) * f;
    }
    if (m <= 0) {
        if (!laySegment(burst, start, end, end - start, end - start, carry))
            return false;
    } else {
        // Each kink's smoothing needs the chord after it, so the next kink is drawn first and a
        // segment is laid as soon as both its tangents are known.
        Vec3 from = start;
        Vec3 to = kinkPoint(start, end, 0, m);
        Vec3 startTangent = to - start;
        for (s32 k = 1; k <= m; ++k) {
            const Vec3 next = k < m ? kinkPoint(start, end, k, m) : end;
            const Vec3 in = to - from, out = next - to;
            const f32 s = randomRange(kinkSmoothnessMin, kinkSmoothnessMax);
            const Vec3 mid = (in + out) * 0.5f;
            if (!laySegment(burst, from, to, startTangent, in + (mid - in) * s, carry))
                return false;
            startTangent = out + (mid - out) * s;
            from = to;
            to = next;
        }
        if (!laySegment(burst, from, end, startTangent, end - from, carry))
            return false;
    }
    if (count > 1 && burst.budget > 0) {
        const s32 groups = split(first, count);
        const int nextStalls = groups == 1 ? stalls + 1 : 0;
        if (nextStalls > kMaxStalledSplits)
            return burst.budget > 0;
        for (s32 s = first; s < first + count;) {
            const s32 groupEnd = splitEnds[std::size_t(s)]; // read before the branch cuts its own run
            if (!buildStrand(burst, end, s, groupEnd - s, kinks - m, carry, nextStalls))
                return false;
            s = groupEnd;
        }
    }
    return burst.budget > 0;
}

s32 ParticleBurstEmitter::split(s32 first, s32 count)
{
    ParticleObject** run = targets.data() + first;
    for (s32 i = 1; i < count; ++i)
        std::swap(run[i], run[randomInt(u32(i + 1))]);
    const s32 groups = roundedWithin(randomRange(splitCountMin, splitCountMax), 1, count);
    s32 prev = 0;
    for (s32 j = 1; j < groups; ++j) {
        // Every group keeps a target and enough remain for the groups after it.
        const s32 groupEnd = prev + 1 + s32(randomInt(u32(count - groups + j - prev)));
        splitEnds[std::size_t(first + prev)] = first + groupEnd;
        prev = groupEnd;
    }
    splitEnds[std::size_t(first + prev)] = first + count;
    return groups;
}

Vec3 ParticleBurstEmitter::kinkPoint(const Vec3& a, const Vec3& e, s32 k, s32 m) const
{
    const f32 j = randomRange(kinkAxialOffsetMin, kinkAxialOffsetMax) * 0.5f / f32(m + 1);
    const f32 t = f32(k + 1) / f32(m + 1) + randomRange(-j, j);
    const Vec3 d = e - a;
    const f32 angle = randomRange(0.0f, kFullTurn);
    Quat q = kQuatIdentity;
    const f32 lengthSq = vec3LengthSq(d);
    if (!(lengthSq * angle < FLT_MIN)) {
        const Vec3 axis = d * (1.0f / std::sqrt(lengthSq));
        const f32 s = std::sin(angle * 0.5f);
        q = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
    }
    Vec3 side, u;
    vec3Perpendicular(side, d);
    quatRotateVector(u, q, side);
    vec3Normalize(u);
    return a + d * t + u * randomRange(kinkRadialOffsetMin, kinkRadialOffsetMax);
}

bool ParticleBurstEmitter::laySegment(Burst& burst, const Vec3& p0, const Vec3& p1, const Vec3& t0,
                                      const Vec3& t1, f32& carry)
{
    const f32 length = vec3Length(p1 - p0);
    if (length == 0.0f)
        return true;
    f32 t = carry / length;
    const f32 step = spacing / length;
    const f32 steps = std::floor((1.0f - t) / step);
    // A segment shorter than the spacing, or an exhausted budget, ends the burst.
    if (!(steps >= 1.0f) || burst.budget <= 0)
        return false;
    const s32 wanted = steps < f32(burst.budget) ? s32(steps) : burst.budget;
    const ParticleRange records = burst.system.allocate(burst.particles, wanted);
    if (records.count() <= 0)
        return false;
    // The cubic Hermite curve from p0 to p1 with tangents t0 and t1.
    const Vec3 a = (p0 - p1) * 2.0f + t0 + t1;
    const Vec3 b = (p1 - p0) * 3.0f - t0 * 2.0f - t1;
    s32 written = 0;
    f32 lastT = t;
    for (ParticleRecord* p = records.first; p != records.last; ++p) {
        p->position = ((a * t + b) * t + t0) * t + p0;
        for (int k = 2; k >= 0; --k)
            p->velocity[k] = velocityBase[k] + randomRange(-velocityVariance[k], velocityVariance[k]);
        p->age = 0.0f;
        p->scale = 1.0f;
        lastT = t;
        ++written;
        if (p + 1 == records.last)
            break;
        t += step;
        if (t > 1.0f)
            break;
    }
    burst.particles.end = records.first + written;
    burst.budget -= written;
    carry = (lastT - 1.0f) * length;
    return burst.budget > 0 && written == wanted;
}
