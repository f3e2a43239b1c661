// Cost of one pass of a particle system holding 5 000 particles (an emit step and an update step
// through an emitter, the integrator, gravity, a plane deflector and a sink by age) against the
// floor: plain loops doing the same arithmetic over the same records. The difference is the
// runtime itself: the component calls, the frames each component works in, the pool's
// allocation and the order-keeping removal.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/Random.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleForces.h"
#include "render/particles/ParticleSink.h"
#include "scene/ParticlePool.h"
#include "scene/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr s32 kParticles = 5000;
constexpr f32 kStep = 1.0f / 15.0f;
constexpr f32 kMaxAge = 1.0f;
// At 1/15 s a step this asks for 333 1/3 new particles a pass, so 15 passes fill all 5000 records.
constexpr f32 kEmitRate = f32(kParticles) / kMaxAge;
constexpr f32 kMagnitude = 200.0f;
constexpr f32 kNormalFactor = 0.4f;
constexpr f32 kTangentalFactor = 0.7f;
const Vec3 kCentre = {0.0f, 0.0f, -20.0f};
const Vec3 kVelocity = {0.0f, 0.0f, 3.0f};
const Vec3 kVariance = {0.3f, 0.3f, 0.5f};

struct Fountain {
    Fountain() : system(nullptr)
    {
        emitter.emitRate = kEmitRate;
        emitter.velocityBase = kVelocity;
        emitter.velocityVariance = kVariance;
        gravity.magnitude = kMagnitude;
        gravity.setLocalPosition(kCentre);
        floor.normalFactor = kNormalFactor;
        floor.tangentalFactor = kTangentalFactor;
        sink.maxAge = kMaxAge;
        system.initComponents(kParticles, 5);
        ParticleComponent* const parts[] = {&emitter, &gravity, &floor, &sink,
                                            &ParticleIntegrator::instance()};
        for (ParticleComponent* c : parts)
            system.addComponent(c);
        // Has to follow the last addComponent and precede the first pass: the order of parts is
        // not the order in which the plain loops kill, integrate, pull and bounce.
        system.sortComponents();
        for (int i = 0; i < 40; ++i) // filled and aged to the steady state
            pass();
    }

    void pass()
    {
        system.time += kStep;
        system.emitStep();
        system.updateStep();
        system.pendingUploads = 0; // as a draw would
    }

    ParticleEmitter emitter;
    ParticleGravity gravity;
    ParticlePlaneDeflector floor;
    ParticleSink sink;
    // Declared after the components whose pointers it is given, so it is destroyed before them.
    ParticleSystem system;
};

// The same pass written out over a plain array, in the same order: emit, kill, integrate, pull,
// bounce.
struct PlainFountain {
    PlainFountain() : records(std::size_t(kParticles))
    {
        for (int i = 0; i < 40; ++i)
            pass();
    }

    void emit()
    {
        const f32 elapsed = kStep;
        // remainder is a field because the fraction has to outlive the pass: dropping the third of
        // a particle each time would emit 4995 a second instead of 5000.
        const s32 wanted = takeWhole(remainder, elapsed * kEmitRate);
        // Capped by the free records. The kill comes later in the pass, so a full array emits
        // nothing even when some of its records are about to go. With n at 0 the loop is skipped
        // and the division by n is never reached.
        const s32 n = std::min(wanted, kParticles - used);
        const f32 start = (time - lastUpdate) - elapsed;
        Matrix44 identity;
        mat44Identity(identity);
        for (s32 i = 1; i <= n; ++i) {
            ParticleRecord& r = records[std::size_t(used + i - 1)];
            r = ParticleRecord{};
            const f32 f = f32(i) / f32(n);
            const f32 born = start + elapsed * f;
            for (int k = 0; k < 3; ++k) {
                const f32 v = kVelocity[k] + randomRange(-kVariance[k], kVariance[k]);
                r.velocity[k] = v;
                // Set back along the velocity by the birth time, as the age is below; the
                // integrate loop then adds a whole dt to both. With n = 333 the last particle,
                // born at 1/15 s, ends the pass near the origin at about age 0, and the first ends
                // it almost 1/15 s old.
                r.position[k] = randomRange(-0.0f, 0.0f) - v * born;
            }
            r.scale = randomRange(1.0f, 1.0f);
            r.age = -born;
            Matrix44 m;
            // Both ends of the blend are the identity, so m is the identity for any f; the blend
            // is still part of the arithmetic being compared.
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    m.m[a][b] = identity.m[a][b] + (identity.m[a][b] - identity.m[a][b]) * f;
            transformParticle(r, m);
        }
        used += n;
    }

    void pass()
    {
        time += kStep;
        emit();
        // Removal in place: out trails p, and survivors slide down over the dead in their old
        // order. Ages 1.05, 0.4, 1.02, 0.3 become 0.4, 0.3 with used = 2. An age of exactly 1
        // stays.
        ParticleRecord* out = records.data();
        ParticleRecord* const end = records.data() + used;
        for (ParticleRecord* p = records.data(); p != end; ++p) {
            if (p->age > kMaxAge)
                continue;
            if (out != p)
                *out = *p;
            ++out;
        }
        used = s32(out - records.data());
        const f32 dt = time - lastUpdate;
        const f32 k = dt * kMagnitude;
        const Vec3 n = {0.0f, 0.0f, 1.0f};
        for (s32 i = 0; i < used; ++i) {
            ParticleRecord& p = records[std::size_t(i)];
            p.position = p.position + p.velocity * dt;
            p.age += dt;
        }
        for (s32 i = 0; i < used; ++i) {
            ParticleRecord& p = records[std::size_t(i)];
            const Vec3 d = kCentre - p.position;
            // The pull falls off as one over the distance: at the origin, 20 from the centre, k =
            // 13.3 adds about 0.67 to the velocity. The 0.001 keeps the division finite at the
            // centre itself.
            p.velocity = p.velocity + d * (k / (vec3Dot(d, d) + 0.001f));
        }
        for (s32 i = 0; i < used; ++i) {
            ParticleRecord& p = records[std::size_t(i)];
            const f32 vn = vec3Dot(n, p.velocity);
            // Only a particle moving down that would end the next step on or below z = 0 bounces.
            if (!(vn < 0.0f) || vec3Dot(n, p.position + p.velocity * dt) > 0.0f)
                continue;
            const Vec3 normalPart = n * vn;
            // Damps the tangential part, reverses and damps the normal one: (1, 0, -2) becomes
            // (0.7, 0, 0.8). The position is left alone.
            p.velocity = (p.velocity - normalPart) * kTangentalFactor - normalPart * kNormalFactor;
        }
        // emit and the next dt both measure from this time, so it moves only after the last loop.
        lastUpdate = time;
    }

    std::vector<ParticleRecord> records;
    s32 used = 0;
    f32 remainder = 0.0f;
    f32 time = 0.0f;
    f32 lastUpdate = 0.0f;
};

void runtimePass(benchmark::State& state)
{
    Fountain fountain;
    s64 particles = 0;
    for (auto _ : state) {
        fountain.pass();
        // Summed pass by pass, because the population changes as batches are born and die.
        particles += fountain.system.block.used();
        benchmark::ClobberMemory();
    }
    if (fountain.system.block.used() < kParticles * 9 / 10)
        state.SkipWithError("the fountain is not near its steady state");
    state.counters["per_particle"] = secondsPer(double(particles));
}

void floorLoop(benchmark::State& state)
{
    PlainFountain fountain;
    s64 particles = 0;
    for (auto _ : state) {
        fountain.pass();
        particles += fountain.used;
        benchmark::ClobberMemory();
    }
    state.counters["per_particle"] = secondsPer(double(particles));
}

} // namespace

BENCHMARK(runtimePass);
BENCHMARK(floorLoop);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_particle");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double runtime = reporter.value("runtimePass");
    const double floor = reporter.value("floorLoop");
    if (runtime > 0 && floor > 0) {
        std::printf(
            "particle update, %d particles: %6.2f ns per particle, floor %6.2f ns, ratio to floor %5.2f\n",
            kParticles, runtime * 1e9, floor * 1e9, runtime / floor);
        reportRatio("particle update, 5 000 particles", runtime / floor, 2.0);
    }
    return 0;
}
