// The burst emitter ("pBurstEmitter"): electric-looking strands of particles. One burst lays
// particles at a fixed spacing along smooth curves from the emitter to each of its targets, with
// random kinks on the way, and splits the strand into branches where there are several targets.
#pragma once

#include "render/particles/ParticleComponent.h"

#include <vector>

class ParticleBurstEmitter final : public ParticleComponent {
public:
    // The most splits in a row that keep every target of a run in one group: such a split at a
    // branch level of 0 starts the same strand from the same place again, for ever.
    static constexpr int kMaxStalledSplits = 16;

    void emit(ParticleBlock& particles, ParticleSystemBase& system) override;
    bool isEmitter() const override { return true; }

    // Room for n targets, count 0; false when the room cannot be had.
    bool reserveTargets(s32 n);
    void addTarget(ParticleObject* target);

    f32 emitRate = 15.0f;     // bursts per second; the node clamps it to 0 or more
    f32 emitRemainder = 0.0f; // the fraction of a burst carried on
    f32 spacing = 0.01f;      // between neighbouring particles of a strand; 0 or less lays nothing
    s32 maxCount = 100;       // the most particles one burst makes
    Vec3 velocityBase = {};   // emitter frame
    Vec3 velocityVariance = {};
    f32 kinkCountMin = 0.0f, kinkCountMax = 0.0f;               // kinks on the whole path to the targets
    f32 kinkRadialOffsetMin = 0.0f, kinkRadialOffsetMax = 0.0f; // sideways from the straight line
    f32 kinkAxialOffsetMin = 0.0f, kinkAxialOffsetMax = 0.0f;   // jitter along the line
    f32 kinkSmoothnessMin = 0.0f, kinkSmoothnessMax = 0.0f;     // 0 a sharp corner, 1 smooth
    f32 branchLevelMin = 0.0f, branchLevelMax = 1.0f;           // share of the way at which a strand splits
    f32 splitCountMin = 2.0f, splitCountMax = 5.0f;             // branches at a split
    // Not owned; shuffled in place by every burst. Only their positions are read.
    std::vector<ParticleObject*> targets;

private:
    struct Burst;

    bool buildStrand(Burst& burst, const Vec3& start, s32 first, s32 count, s32 kinks, f32 carry, int stalls);
    bool laySegment(Burst& burst, const Vec3& p0, const Vec3& p1, const Vec3& t0, const Vec3& t1, f32& carry);
    Vec3 kinkPoint(const Vec3& a, const Vec3& e, s32 k, s32 m) const;
    // Cuts targets [first, first + count) into consecutive groups; splitEnds[s] is the end of
    // the group starting at s. Answers the number of groups.
    s32 split(s32 first, s32 count);

    std::vector<s32> splitEnds; // one per target, kept with targets
};
