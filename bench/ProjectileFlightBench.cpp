// One frame of two hundred simple projectiles in flight over a floor, as the game updates them:
// each one's mover step (the ray along its travel, the ground ray below it, the bounce test), its
// placement and the sphere swept along its travel for the targets it touches; none touches
// anything. The floor is the same two rays and the same swept sphere of every projectile issued
// straight to the physics layer: each ray through the layer's broad phase with a collector that
// tests every rigid body it is told of, keeping the closest hit, and each sweep as a capsule
// phantom whose penetrations the world collects.
#include "bench/RatioSummary.h"
#include "bench/TimeReporter.h"
#include "combat/CombatTarget.h"
#include "combat/KnockbackMover.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "platform/physics/Collectors.h"
#include "platform/physics/Phantom.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "world/projectiles/ProjectileSimple.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kShots = kColumns * kRows;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kSpacing = 2.0f;
constexpr f32 kHeight = 1.0f; // well clear of the floor: the swept spheres touch nothing
constexpr f32 kRadius = 0.2f;
constexpr f32 kGroundReach = 4000.0f; // the mover's ground ray
const Vec3 kVelocity = {0.0f, 10.0f, 0.0f};
const Vec3 kGravity = {0.0f, 0.0f, -9.8f};

class Target final : public CombatTarget {
public:
    bool isTargetable() override { return true; }
    bool isCatchable() override { return false; }
};

// The shooter: a combat target, so that it is its own collision owner.
class Shooter final : public GameObject {
public:
    Shooter() { target.attach(this, "shooter", 0); }
    const char* getTypeName() const override { return "Shooter"; }
    void getPosition(Vec3& out) const override { out = {0.0f, -25.0f, kHeight}; }
    Quat getOrientation() const override { return kQuatIdentity; }
    zym::Cell* getCell() const override { return nullptr; }
    CombatTarget* getCombatTarget() override { return &target; }

    Target target;
};

bool countTouch(fw::GameObjectBase*, CombatTarget*)
{
    return true;
}

struct Ray {
    Vec3 from, to;
};
struct Sweep {
    Vec3 from, to;
};

// The closest hit among the rigid bodies the broad phase names: the world-geometry filter.
class ClosestBody : public phys::BroadPhaseCastCollector {
public:
    ClosestBody(const Vec3& from, const Vec3& to) : from{from.x, from.y, from.z}, to{to.x, to.y, to.z} {}
    f32 addBroadPhaseHandle(const phys::Collidable& collidable, int) override
    {
        if (collidable.type() == phys::COLLIDABLE_RIGID_BODY)
            phys::castRayAgainst(collidable, from, to, output);
        return output.hitFraction;
    }
    phys::Vec3 from, to;
    phys::RayCastOutput output;
};

struct Flight {
    Flight() : level(PhysicsLevel::floorDesc()) {}

    PhysicsLevel level; // the world, made current, with a floor whose top is at height 0
    Shooter shooter;
    std::vector<ProjectileSimple*> shots; // the manager's
    std::vector<Vec3> starts;
    std::vector<Ray> rays;     // every shot's travel ray and ground ray of one frame
    std::vector<Sweep> sweeps; // every shot's swept sphere of that frame
};
Flight* flight = nullptr;

// Each shot back at its start with its launch speed: the frame that follows is its first flight
// frame again.
void restart(Flight& f)
{
    for (int i = 0; i < kShots; ++i) {
        KnockbackMover& mover = f.shots[size_t(i)]->mover;
        mover.position = mover.previousPosition = mover.surfacePoint = f.starts[size_t(i)];
        mover.velocity = kVelocity;
        f.shots[size_t(i)]->timer = 0.0f;
    }
}

bool buildFlight()
{
    flight = new Flight;
    flight->level.tick();
    GameObjectFactory::registerType(ProjectileSimple::kTypeId, ProjectileSimple::create);
    for (int i = 0; i < kShots; ++i) {
        ProjectileParams p;
        p.position = {f32(i % kColumns - kColumns / 2) * kSpacing, f32(i / kColumns - kRows / 2) * kSpacing,
                      kHeight};
        p.velocity = kVelocity;
        p.acceleration = kGravity;
        p.radius = kRadius;
        p.lifetime = 1000.0f;
        p.flags = kProjectileUseVelocity;
        p.onHit = countTouch;
        ProjectileSimple* shot = ProjectileSimple::spawn(nullptr, &flight->shooter, nullptr, nullptr, p);
        if (!shot) {
            std::fprintf(stderr, "projectile flight bench: a projectile was not made\n");
            return false;
        }
        flight->shots.push_back(shot);
        flight->starts.push_back(p.position);
        // The frame's queries as the mover and the sweep issue them.
        const Vec3 next = p.position + kVelocity * kStep + kGravity * (0.5f * kStep * kStep);
        const Vec3 along = vec3Normalized(next - p.position);
        flight->rays.push_back({p.position, next + along * kRadius});
        flight->rays.push_back({next, next - Vec3{0.0f, 0.0f, kGroundReach}});
        flight->sweeps.push_back({p.position, next});
    }
    restart(*flight);
    GameObjectManager::instance().updateAll(kStep);
    for (const ProjectileSimple* shot : flight->shots)
        if (shot->ending || shot->mover.wallContact || std::fabs(shot->mover.surfacePoint.z) > 0.01f) {
            std::fprintf(stderr, "projectile flight bench: a projectile did not fly over the floor\n");
            return false;
        }
    return true;
}

void flyEveryProjectile(benchmark::State& state)
{
    for (auto _ : state) {
        restart(*flight);
        GameObjectManager::instance().updateAll(kStep);
        benchmark::DoNotOptimize(flight->shots.front()->mover.position);
    }
}

void layerRaysAndSweepsFloor(benchmark::State& state)
{
    const phys::World& world = *flight->level.world->kitWorld();
    for (auto _ : state) {
        int hits = 0;
        for (const Ray& ray : flight->rays) {
            ClosestBody collector(ray.from, ray.to);
            world.castRayBroadPhase({ray.from.x, ray.from.y, ray.from.z}, {ray.to.x, ray.to.y, ray.to.z},
                                    collector);
            hits += collector.output.rootCollidable != nullptr;
        }
        for (const Sweep& sweep : flight->sweeps) {
            const Vec3 at = (sweep.from + sweep.to) * 0.5f;
            const Vec3 a = sweep.from - at, b = sweep.to - at;
            phys::Shape* shape = phys::Shape::createCapsule({a.x, a.y, a.z}, {b.x, b.y, b.z}, kRadius);
            phys::Phantom* probe = phys::Phantom::create(shape, {{}, {at.x, at.y, at.z}}, 0);
            phys::AllBodyPairCollector touched;
            world.getPenetrations(*probe, touched);
            hits += touched.count();
            touched.releaseOverflow();
            probe->removeReference();
            shape->removeReference();
        }
        benchmark::DoNotOptimize(hits);
    }
}

} // namespace

BENCHMARK(flyEveryProjectile);
BENCHMARK(layerRaysAndSweepsFloor);

int main(int argc, char** argv)
{
    if (!buildFlight()) {
        std::fprintf(stderr, "projectile flight bench: the flight could not be set up\n");
        return 1;
    }
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double frame = reporter.secondsPerIteration("flyEveryProjectile");
    const double floor = reporter.secondsPerIteration("layerRaysAndSweepsFloor");
    if (frame > 0 && floor > 0) {
        std::printf(
            "Projectile flight, %d simple projectiles: %.2f us a frame, floor %.2f us, ratio to floor "
            "%.2f\n",
            kShots, frame * 1e6, floor * 1e6, frame / floor);
        reportRatio("One frame of two hundred simple projectiles in flight against the same rays and sweeps",
                    frame / floor, 2.0);
    }
    GameObjectManager::instance().destroyAll();
    delete flight;
    return 0;
}
