// One frame of the platformer follow camera with eight obstacle probes, against the same rays cast
// straight through the physics layer. The look point sits below the floor, so every probe ends
// under it and hits it: all eight probes hit and the pull-in ray follows, nine rays a frame. The
// floor casts those nine rays through the layer's broad phase with a collector that tests every
// rigid body it is told of, keeping the closest hit.
#include "bench/ClosestBody.h"
#include "bench/RatioSummary.h"
#include "bench/TimeReporter.h"
#include "platform/physics/Collectors.h"
#include "tests/camera/FollowCameraFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using followtest::FollowScene;
using followtest::kStep;

constexpr s32 kProbes = 8;

struct Ray {
    Vec3 from, to;
};

struct Bench {
    Bench()
    {
        cameraData().rayCasts = kProbes;
        scene.target.focusHeight = -3.0f; // the look point 2 below the floor's top
        follow = &scene.startFollow();
        scene.run(1);
        restart();
        // The rays of one frame as the camera casts them: the probes around the ideal position, then
        // the pull-in ray from the target.
        const CameraData& data = cameraData();
        const Quat view = cameraCommon::orientationFromAngles(follow->heading, follow->currentPitch, 0.0f);
        const Vec3 forward = cameraCommon::forwardOf(view);
        const Vec3 right = cameraCommon::rightOf(view) * data.rayCastSpacing;
        const Vec3 ideal = follow->computeTargetPoint() - forward * follow->goalDistance;
        const Vec3 origin = scene.target.position;
        for (s32 i = -kProbes / 2; i <= kProbes / 2; ++i)
            if (i != 0)
                rays.push_back({origin, ideal + right * f32(-i)});
        rays.push_back({origin, origin - forward * follow->goalDistance});
    }

    // The state of a frame with the camera out at its distance and no hits counted yet.
    void restart()
    {
        follow->heading = 0.0f;
        follow->currentPitch = follow->restPitch;
        follow->actualDistance = follow->goalDistance = follow->desiredDistance;
        follow->leftProbeHits = follow->rightProbeHits = 0;
    }

    FollowScene scene;
    ZUvoBeh_Cam_3Platformer* follow = nullptr;
    std::vector<Ray> rays;
};

Bench& bench()
{
    static Bench b;
    return b;
}

void followCameraFrame(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        b.restart();
        b.follow->update(kStep);
        benchmark::DoNotOptimize(b.follow->heading);
    }
}

void layerRaysFloor(benchmark::State& state)
{
    Bench& b = bench();
    const phys::World& world = *b.scene.level.world->kitWorld();
    for (auto _ : state) {
        int hits = 0;
        for (const Ray& ray : b.rays) {
            ClosestBody collector(ray.from, ray.to);
            world.castRayBroadPhase({ray.from.x, ray.from.y, ray.from.z}, {ray.to.x, ray.to.y, ray.to.z},
                                    collector);
            hits += collector.output.rootCollidable != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
}

} // namespace

BENCHMARK(followCameraFrame);
BENCHMARK(layerRaysFloor);

int main(int argc, char** argv)
{
    Bench& b = bench();
    b.restart();
    b.follow->update(kStep);
    if (b.follow->leftProbeHits != kProbes / 2 || b.follow->rightProbeHits != kProbes / 2) {
        std::fprintf(stderr, "follow camera bench: the probes do not all hit the floor (%d left, %d right)\n",
                     b.follow->leftProbeHits, b.follow->rightProbeHits);
        return 1;
    }
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double frame = reporter.secondsPerIteration("followCameraFrame");
    const double floor = reporter.secondsPerIteration("layerRaysFloor");
    if (frame > 0 && floor > 0) {
        std::printf("Follow camera frame, %d probes and the pull-in ray: %.2f us, floor %.2f us, ratio to "
                    "floor %.2f\n",
                    kProbes, frame * 1e6, floor * 1e6, frame / floor);
        reportRatio("Follow camera frame with eight probes against the same rays", frame / floor, 2.0);
    }
    return 0;
}
