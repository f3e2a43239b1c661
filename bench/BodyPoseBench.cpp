// Cost of the pose evaluation of 100 skinned characters of 60 bones, each blending two looping
// clips on one channel (BodyInstance::updatePose), against the floor: a plain loop over flat
// arrays doing the same track sampling, the same blend and the same local and model matrix
// products. The difference is the evaluation's bookkeeping: advancing the entries, the ordering of
// the entries, the scratch records, the bind copies and the stored-value comparison.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "body/BodyInstance.h"
#include "core/Quat.h"
#include "core/Scheduler.h"
#include "platform/os/LowArena.h"
#include "tools/resbuild/BodyWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// kBones and kKeys set the size of both the measured scene and the floor's flat arrays, so
// changing either keeps the two loads equal.
constexpr int kCharacters = 100;
constexpr int kBones = 60;
constexpr int kKeys = 12; // over the one-second clips
constexpr f32 kTick = 1.0f / 60.0f;

// Resource bytes in low memory, as the loader keeps them.
struct LowCopy {
    explicit LowCopy(const resbuild::ResourceData& data) : block(os::lowAlloc(data.size() + 32, 32))
    {
        std::memcpy(block, data.bytes().data(), data.size());
    }
    ~LowCopy() { os::lowFree(block); }
    // The block has a single owner. A copied LowCopy would hold the same pointer, and the second
    // destructor would free it again.
    LowCopy(const LowCopy&) = delete;
    LowCopy& operator=(const LowCopy&) = delete;
    void* block;
};

resbuild::BodyDescription skeleton()
{
    resbuild::BodyDescription body;
    for (int i = 0; i < kBones; ++i) {
        resbuild::BodyBoneDesc bone;
        bone.name = "bone" + std::to_string(i);
        // The bones form a binary tree: 1 and 2 hang from 0, 3 and 4 from 1, and 59 from 29. A
        // parent's index is lower than its child's, and floorLoop relies on this when it reads a
        // parent's model matrix in the same pass.
        bone.parent = i == 0 ? -1 : (i - 1) / 2;
        bone.position = {0.0f, 0.0f, i == 0 ? 1.0f : 0.2f};
        bone.radius = 0.05f;
        body.bones.push_back(bone);
    }
    return body;
}

// Every bone swings about z and moves along x, by amplitude, over one second.
resbuild::AnimationDescription swing(f32 amplitude)
{
    resbuild::AnimationDescription clip;
    clip.length = 1.0f;
    // Each bone adds its rotation track and then its translation track, so track t belongs to bone
    // t / 2. floorLoop finds the bone that way, and another track order would send samples to the
    // wrong bone.
    for (int b = 0; b < kBones; ++b) {
        resbuild::AnimTrackDesc rotation;
        rotation.target = "bone" + std::to_string(b);
        rotation.firstComponent = POSE_ROTATION;
        // The copy is taken before any key is added, so it carries over the target bone and starts
        // with empty key lists.
        resbuild::AnimTrackDesc translation = rotation;
        translation.firstComponent = POSE_TRANSLATION;
        for (int k = 0; k < kKeys; ++k) {
            // The phase covers one full turn over the keys, ending at 2 pi, where the motion meets
            // its own start and can loop. Adding b shifts each bone by one radian so that the
            // bones' keys differ.
            const f32 phase = f32(k + 1) / f32(kKeys) * 6.2831853f + f32(b);
            const f32 half = amplitude * std::sin(phase) * 0.5f;
            // Times run 5, 10 and so on up to 60, with no key at 0. The division is exact because
            // 12 divides 60.
            rotation.times.push_back(u32((k + 1) * 60 / kKeys));
            // A unit quaternion about z holds the sine and cosine of half the angle. With
            // amplitude 0.6 the widest turn is 0.6 radians, so half peaks at 0.3.
            rotation.keys.push_back({0.0f, 0.0f, std::sin(half), std::cos(half)});
            translation.times.push_back(u32((k + 1) * 60 / kKeys));
            translation.keys.push_back({amplitude * std::cos(phase) * 0.1f, 0.0f, 0.2f});
        }
        clip.boneTracks.push_back(rotation);
        clip.boneTracks.push_back(translation);
    }
    return clip;
}

struct Scene {
    Scene()
        : body(resbuild::writeBody(skeleton())), walk(resbuild::writeAnimation(swing(0.6f))),
          wave(resbuild::writeAnimation(swing(1.2f)))
    {
        clock.secondsPerTick = kTick;
        // Must stay the reciprocal of secondsPerTick: 1/60 of a second gives 60 ticks a second.
        clock.tickRate = 1.0f / kTick;
        for (auto& instance : instances) {
            instance = std::make_unique<BodyInstance>();
            instance->init(resource(), &clock);
            instance->playAnim(clip(walk), PLAY_LOOP | PLAY_IMMEDIATE, 0);
            instance->playAnim(clip(wave), PLAY_LOOP | PLAY_LAYER, 0);
            // The flags and weights that playAnim left on the used entries are overwritten, so
            // PLAY_IMMEDIATE and PLAY_LAYER are gone afterwards. The clip's address tells which
            // weight an entry gets, and the two match the shares in floorLoop.
            for (BlendEntry& entry : instance->channels[0].entries)
                if (entry.flags != 0) {
                    entry.flags = ENTRY_ACTIVE | PLAY_LOOP; // a steady 0.4 / 0.6 blend
                    entry.weight = entry.clip == clip(walk) ? 0.4f : 0.6f;
                }
        }
    }
    ~Scene()
    {
        for (auto& instance : instances)
            instance->release();
    }
    const BodyResource* resource() const { return static_cast<const BodyResource*>(body.block); }
    static const Animation* clip(const LowCopy& copy) { return static_cast<const Animation*>(copy.block); }

    Scheduler clock;
    LowCopy body;
    LowCopy walk;
    LowCopy wave;
    // Declared last and so destroyed first, while the clock, body and clip blocks whose addresses
    // the instances were given still exist.
    std::unique_ptr<BodyInstance> instances[kCharacters];
};

void poseEvaluation(benchmark::State& state)
{
    Scene scene;
    Matrix44 root;
    mat44Identity(root);
    for (auto _ : state) {
        // All instances share this clock, so one step here moves the whole crowd on by one tick
        // before the poses are evaluated.
        ++scene.clock.currentTick;
        for (auto& instance : scene.instances)
            instance->updatePose(root, -1.0f);
        benchmark::ClobberMemory();
    }
    state.counters["per_character"] = secondsPer(double(state.iterations()) * kCharacters);
}

// The same work over flat arrays: both clips sampled for every bone, blended 0.4 / 0.6, composed
// into a local matrix and multiplied down the chain.
struct FlatCharacter {
    f32 time = 0.0f;
    // One cache per track, two tracks to a bone, for each clip. They belong to the character
    // because sample gets the same slot again on the next pass.
    u16 caches[2][kBones * 2] = {};
    f32 samples[2][kBones][kPoseComponents];
    Matrix44 model[kBones];
};

void floorLoop(benchmark::State& state)
{
    Scene scene;
    const Animation* clips[2] = {Scene::clip(scene.walk), Scene::clip(scene.wave)};
    const f32 shares[2] = {0.4f, 0.6f};
    const BodyResource& body = *scene.resource();
    std::vector<FlatCharacter> characters(kCharacters);
    Matrix44 root;
    mat44Identity(root);
    for (auto _ : state) {
        for (FlatCharacter& c : characters) {
            // Wraps the time at the clips' one-second length, so 0.99 becomes about 0.007 and the
            // loop goes on.
            c.time = std::fmod(c.time + kTick, 1.0f);
            for (int k = 0; k < 2; ++k) {
                for (int t = 0; t < clips[k]->boneTrackCount; ++t) {
                    const AnimTrack* track = clips[k]->boneTrack(t);
                    const int first = track->firstComponent();
                    // The sample lands in the bone's row at the track's first component. Track 5,
                    // for example, is the translation of bone 2.
                    track->sample(c.time * kKeyTimesPerSecond, kPoseComponentSteps[first], c.caches[k][t],
                                  c.samples[k][t / 2] + first);
                }
            }
            for (int b = 0; b < kBones; ++b) {
                const f32* a = c.samples[0][b];
                const f32* s = c.samples[1][b];
                Quat q;
                quatSwingTwistLerpX(q, {a[0], a[1], a[2], a[3]}, {s[0], s[1], s[2], s[3]}, shares[1]);
                Matrix44 local;
                mat44Identity(local);
                quatToMatrix33(local, q);
                // a + (s - a) * 0.6 is the 0.4 / 0.6 blend: 0.06 and 0.12 give 0.096. Row 3 holds
                // the translation.
                local.setRow(3, {a[8] + (s[8] - a[8]) * shares[1], a[9] + (s[9] - a[9]) * shares[1],
                                 a[10] + (s[10] - a[10]) * shares[1]});
                const int parent = body.bone(b).parent;
                mat44Multiply(c.model[b], local, parent < 0 ? root : c.model[parent]);
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(characters.data());
    state.counters["per_character"] = secondsPer(double(state.iterations()) * kCharacters);
}

} // namespace

BENCHMARK(poseEvaluation);
BENCHMARK(floorLoop);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_character");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double evaluated = reporter.value("poseEvaluation");
    const double floor = reporter.value("floorLoop");
    // Both figures must be above zero before one is divided by the other. Otherwise nothing is
    // reported and the program still returns 0.
    if (evaluated > 0 && floor > 0)
        std::printf("pose evaluation, %d characters of %d bones blending two clips: %8.1f ns per character, "
                    "floor %8.1f ns, ratio to floor %5.2f\n",
                    kCharacters, kBones, evaluated * 1e9, floor * 1e9, evaluated / floor);
    if (evaluated > 0 && floor > 0)
        reportRatio("pose evaluation, 100 characters", evaluated / floor, 2.0);
    return 0;
}
