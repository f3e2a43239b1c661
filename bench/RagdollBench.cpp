// One simulation tick of 32 characters whose 15-body ragdolls are keyframed to a swaying animation,
// through our layers (each ragdoll's task on the simulation scheduler places its bodies on their
// bones, then the world steps), against the same bodies keyframed and stepped in Bullet directly
// (the floor): each body set to its bone's world placement with the velocity that reaches it, the
// bodies joined by the same ragdoll constraints.
// Each run builds its scene, lets it run for a second, then times 300 ticks of 1/60 s.
#include "body/Ragdoll.h"
#include "core/Quat.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"

#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kCharacters = 32;
constexpr int kBones = 15;
constexpr int kSettleTicks = 60;
constexpr int kTimedTicks = 300;
constexpr float kSpacing = 0.3f;
constexpr float kBase = 0.5f;
// The distance the layer's world keeps contacts to (its collision tolerance), which also grows
// every broad-phase box.
constexpr float kContactThreshold = 0.1f;

// Character c stands on its own spot of an 8 x 4 grid.
Vec3 characterSpot(int c)
{
    return {float(c % 8) * 2.0f - 7.0f, float(c / 8) * 2.0f - 3.0f, 0.0f};
}

// The animation: every bone sways sideways, more the higher it is, on its own phase.
Vec3 bonePlace(int c, int bone, int tick)
{
    const float sway = 0.1f * std::sin(float(tick) * 0.1f + float(c) + float(bone) * 0.3f);
    return {sway * float(bone) / kBones, 0.0f, kBase + kSpacing * float(bone)};
}

std::vector<std::string> boneNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kBones; ++i)
        names.push_back("bone" + std::to_string(i) + "_");
    return names;
}

void ownerAt(Matrix44& out, void* context)
{
    mat44FromTranslation(out, *static_cast<const Vec3*>(context));
}

void ownerTold(const Matrix44&, void*) {}

struct LayerScene {
    LayerScene() : level(PhysicsLevel::floorDesc()), spots(kCharacters)
    {
        const resbuild::BodyDescription body = ragdolltest::chain(boneNames(), kBase, kSpacing, true);
        for (int c = 0; c < kCharacters; ++c) {
            spots[std::size_t(c)] = characterSpot(c);
            characters.push_back(std::make_unique<ragdolltest::RagdollBody>(body));
            Ragdoll& ragdoll = characters.back()->ragdoll();
            ragdoll.setRootTransformCallbacks(ownerAt, ownerTold, &spots[std::size_t(c)]);
            ragdoll.setKeyframed(1.0f);
        }
    }
    ~LayerScene()
    {
        characters.clear();
        setCurrentPhysicsWorld(nullptr);
    }

    void tick(int number)
    {
        for (int c = 0; c < kCharacters; ++c)
            for (int bone = 0; bone < kBones; ++bone)
                characters[std::size_t(c)]->instance.poses[bone].model.setRow(3, bonePlace(c, bone, number));
        level.world->runSimulationStep(kStep);
    }

    PhysicsLevel level;
    std::vector<Vec3> spots;
    std::vector<std::unique_ptr<ragdolltest::RagdollBody>> characters;
};

struct BulletScene {
    BulletScene() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration)
    {
        world.setGravity(btVector3(0, 0, -9.8f));
        world.getSolverInfo().m_numIterations = 4;
        // As the layer's world: the same boxes whichever scene ran first (the threshold is the
        // backend's global), and no refresh of the resting floor's box each step.
        gContactBreakingThreshold = kContactThreshold;
        world.setForceUpdateAllAabbs(false);
        btRigidBody::btRigidBodyConstructionInfo floorInfo(0, nullptr, &floorShape);
        floorInfo.m_startWorldTransform.setOrigin(btVector3(0, 0, -0.5f));
        floor = std::make_unique<btRigidBody>(floorInfo);
        world.addRigidBody(floor.get());
        for (int c = 0; c < kCharacters; ++c)
            for (int bone = 0; bone < kBones; ++bone) {
                btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &boxShape);
                bodies.push_back(std::make_unique<btRigidBody>(info));
                btRigidBody& body = *bodies.back();
                body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setActivationState(DISABLE_DEACTIVATION);
                world.addRigidBody(&body);
                targets.push_back(btVector3(0, 0, 0));
                if (bone > 0)
                    join(*bodies[bodies.size() - 2], body);
            }
    }

    // The ragdoll constraint the layer makes of the packfile's joint between two bones.
    void join(btRigidBody& lower, btRigidBody& upper)
    {
        btMatrix3x3 basis;
        basis.setIdentity();
        auto joint =
            std::make_unique<btConeTwistConstraint>(lower, upper, btTransform(basis, btVector3(0, 0, 0.15f)),
                                                    btTransform(basis, btVector3(0, 0, -0.15f)));
        joint->setLimit(0.5f, 0.3f, 0.2f);
        world.addConstraint(joint.get(), true);
        joints.push_back(std::move(joint));
    }
    ~BulletScene()
    {
        for (auto& joint : joints)
            world.removeConstraint(joint.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeRigidBody(floor.get());
    }

    void tick(int number)
    {
        world.stepSimulation(kStep, 0, kStep);
        for (int c = 0; c < kCharacters; ++c) {
            const Vec3 spot = characterSpot(c);
            for (int bone = 0; bone < kBones; ++bone) {
                const Vec3 at = bonePlace(c, bone, number) + spot;
                const std::size_t i = std::size_t(c * kBones + bone);
                const btVector3 target(at.x, at.y, at.z);
                btRigidBody& body = *bodies[i];
                body.setWorldTransform(btTransform(btQuaternion::getIdentity(), target));
                body.setLinearVelocity((target - targets[i]) / kStep);
                body.setAngularVelocity(btVector3(0, 0, 0));
                targets[i] = target;
            }
        }
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape floorShape{btVector3(30, 30, 0.5f)};
    btBoxShape boxShape{
        btVector3(ragdolltest::kBodyHalfSize, ragdolltest::kBodyHalfSize, ragdolltest::kBodyHalfSize)};
    std::unique_ptr<btRigidBody> floor;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> joints;
    std::vector<btVector3> targets;
};

template <typename Scene> void tickScene(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        for (int i = 0; i < kSettleTicks; ++i)
            scene->tick(i);
        state.ResumeTiming();
        for (int i = 0; i < kTimedTicks; ++i)
            scene->tick(kSettleTicks + i);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["per_tick"] = secondsPer(double(state.iterations()) * kTimedTicks);
}

void layerTick(benchmark::State& state)
{
    tickScene<LayerScene>(state);
}
void bulletTick(benchmark::State& state)
{
    tickScene<BulletScene>(state);
}

} // namespace

BENCHMARK(layerTick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bulletTick)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_tick");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double layer = reporter.value("layerTick/iterations:3");
    const double floor = reporter.value("bulletTick/iterations:3");
    if (layer > 0 && floor > 0) {
        std::printf(
            "keyframed ragdolls, %d characters of %d bodies: %.3f ms through the layers, floor %.3f ms, "
            "ratio to floor %.2f\n",
            kCharacters, kBones, layer * 1e3, floor * 1e3, layer / floor);
        reportRatio("keyframed ragdolls, 32 characters of 15 bodies", layer / floor, 2.0);
    }
    return 0;
}
