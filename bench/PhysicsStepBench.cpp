// One physics step of a busy scene through our physics layer, against the same scene stepped in
// Bullet directly (the floor): 500 boxes and balls falling into heaps on a floor, and 32 walking
// characters crossing the field through them. Our characters are the layer's proxies; the floor's
// are Bullet's own kinematic character controllers on ghost objects. Each run builds its scene,
// lets it fall for a second, then times 300 steps of 1/60 s.
#include "platform/physics/CharacterProxy.h"
#include "platform/physics/World.h"

#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kBodies = 500;
constexpr int kCharacters = 32;
constexpr int kSettleSteps = 60;
constexpr int kTimedSteps = 300;
constexpr float kRadius = 0.4f;
constexpr float kHalfSegment = 0.5f;

// Body i: a box or a ball on a 10 x 10 grid, five layers high.
struct Placement {
    float x, y, z;
    bool box;
};

// i counts along x, then y, then z: body 237 is a ball (237 divides by 3) at (3.0, -1.8, 3.4).
// With a spacing of 1.2 and boxes 0.8 wide, no two bodies start in contact.
Placement bodyPlacement(int i)
{
    return {float(i % 10) * 1.2f - 5.4f, float(i / 10 % 10) * 1.2f - 5.4f, 1.0f + float(i / 100) * 1.2f,
            i % 3 != 0};
}

// Character c walks along x, back and forth across the field, on its own line of y.
float characterLine(int c)
{
    return float(c) * 1.0f - 15.5f;
}
// The integer division turns every character round after 240 steps (4 s), and adding c sends
// neighbours opposite ways: c = 1 gets 3 at step 0 and -3 at step 240. The 60 + 300 steps of a run
// hold one turn.
float characterSpeed(int c, int step)
{
    return (step / 240 + c) % 2 ? 3.0f : -3.0f;
}

// The maker's reference to a shape, filter, body or phantom is dropped once its users have been
// given the object. The proxies are the exception: the raw pointers in the vector keep their
// references until the destructor.
struct LayerScene {
    LayerScene()
    {
        world.adopt(phys::World::create(phys::WorldInfo{}));
        phys::GroupFilter* filter = new phys::GroupFilter;
        world->setCollisionFilter(filter);
        filter->removeReference();
        add(phys::Shape::createBox({40, 40, 0.5f}), {0, 0, -0.5f}, phys::MOTION_FIXED);
        phys::Shape* box = phys::Shape::createBox({0.4f, 0.4f, 0.4f});
        phys::Shape* ball = phys::Shape::createSphere(0.35f);
        for (int i = 0; i < kBodies; ++i) {
            const Placement p = bodyPlacement(i);
            // One box and one ball shape serve all 500 bodies, so add is told not to release them;
            // their two references are dropped after the loop.
            add(p.box ? box : ball, {p.x, p.y, p.z}, phys::MOTION_DYNAMIC, false);
        }
        box->removeReference();
        ball->removeReference();
        phys::Shape* capsule =
            phys::Shape::createCapsule({0, 0, kHalfSegment}, {0, 0, -kHalfSegment}, kRadius);
        for (int c = 0; c < kCharacters; ++c) {
            // Half the capsule's length is 0.5 + 0.4, so at height 0.95 it starts 0.05 above the
            // floor's top at z = 0.
            const phys::Vec3 at{-12.0f, characterLine(c), kHalfSegment + kRadius + 0.05f};
            phys::Phantom* phantom = phys::Phantom::create(capsule, {{}, at}, 0);
            world->addPhantom(phantom);
            phys::CharacterProxyInfo info;
            info.position = {at.x, at.y, at.z, 0};
            info.shapePhantom = phantom;
            info.staticFriction = 0.6f;
            info.keepContactTolerance = 0.05f;
            info.userPlanes = 0;
            info.characterStrength = 500.0f;
            info.maxSlope = 1.0471976f;
            proxies.push_back(phys::CharacterProxy::create(info));
            phantom->removeReference();
            fall.push_back(0);
        }
        capsule->removeReference();
    }
    ~LayerScene()
    {
        for (phys::CharacterProxy* proxy : proxies) {
            // The phantom is reached through its proxy, so it leaves the world before the proxy's
            // reference goes.
            world->removePhantom(proxy->shapePhantom());
            proxy->removeReference();
        }
    }

    void add(phys::Shape* shape, phys::Vec3 at, std::int32_t motion, bool release = true)
    {
        phys::RigidBodyInfo info;
        info.shape = shape;
        info.position = at;
        info.motionType = motion;
        info.mass = 2.0f;
        phys::RigidBody* body = phys::RigidBody::create(info);
        if (release)
            shape->removeReference();
        world->addEntity(body);
        body->removeReference();
    }

    // What a character's physics frame does each step, then the world's step.
    void step(int number)
    {
        for (int c = 0; c < kCharacters; ++c) {
            phys::SurfaceInfo surface;
            proxies[c]->checkSupport({0, 0, -1, 0}, surface);
            // A supported character loses its downward speed and then gets one step of gravity
            // again, so it keeps pressing down at about 0.16; in the air the same term builds up
            // to 9.8 after a second.
            if (surface.supportedState == phys::SURFACE_SUPPORTED && fall[c] < 0)
                fall[c] = 0;
            fall[c] -= 9.8f * kStep;
            proxies[c]->setLinearVelocity({characterSpeed(c, number), 0, fall[c], 0});
            phys::AllPointCollector cast, start;
            proxies[c]->integrate({kStep, 1.0f / kStep}, {0, 0, -9.8f, 0}, cast, start);
        }
        world->step(kStep);
    }

    phys::Ref<phys::World> world;
    std::vector<phys::CharacterProxy*> proxies;
    std::vector<float> fall;
};

struct BulletScene {
    BulletScene() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration)
    {
        world.setGravity(btVector3(0, 0, -9.8f));
        world.getSolverInfo().m_numIterations = 4;
        // Without this callback the ghost objects are not told of their overlapping pairs, and the
        // controllers would walk through the bodies.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        add(new btBoxShape(btVector3(40, 40, 0.5f)), btVector3(0, 0, -0.5f), 0);
        btCollisionShape* box = keep(new btBoxShape(btVector3(0.4f, 0.4f, 0.4f)));
        btCollisionShape* ball = keep(new btSphereShape(0.35f));
        for (int i = 0; i < kBodies; ++i) {
            const Placement p = bodyPlacement(i);
            add(p.box ? box : ball, btVector3(p.x, p.y, p.z), 2.0f, false);
        }
        // The second argument is the length between the cap centres, not the whole height: 1.0
        // here, 1.8 with both caps, as in the layer's capsule.
        capsule = std::make_unique<btCapsuleShapeZ>(kRadius, 2 * kHalfSegment);
        for (int c = 0; c < kCharacters; ++c) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setWorldTransform(
                btTransform(btQuaternion::getIdentity(),
                            btVector3(-12.0f, characterLine(c), kHalfSegment + kRadius + 0.05f)));
            ghost->setCollisionShape(capsule.get());
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            auto controller = std::make_unique<btKinematicCharacterController>(ghost.get(), capsule.get(),
                                                                               0.35f, btVector3(0, 0, 1));
            controller->setMaxSlope(1.0471976f);
            // The mask leaves out CharacterFilter, so characters meet the floor and the bodies but
            // not one another.
            world.addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                     btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            // As an action the controller is moved inside stepSimulation; step only sets its
            // direction.
            world.addAction(controller.get());
            ghosts.push_back(std::move(ghost));
            controllers.push_back(std::move(controller));
        }
    }
    ~BulletScene()
    {
        // The world holds plain pointers, and the vectors owning these objects are declared after
        // it and so freed before it: everything has to be taken out here first.
        for (int c = 0; c < kCharacters; ++c) {
            world.removeAction(controllers[c].get());
            world.removeCollisionObject(ghosts[c].get());
        }
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }

    btCollisionShape* keep(btCollisionShape* shape)
    {
        shapes.emplace_back(shape);
        return shape;
    }
    // A mass of 0 makes a static body in Bullet, which needs no inertia. own is false for shapes
    // already kept, since a second unique_ptr would delete them twice.
    void add(btCollisionShape* shape, btVector3 at, float mass, bool own = true)
    {
        if (own)
            keep(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    void step(int number)
    {
        // setWalkDirection takes a displacement per step, not a speed: 3 / 60 = 0.05.
        for (int c = 0; c < kCharacters; ++c)
            controllers[c]->setWalkDirection(btVector3(characterSpeed(c, number) * kStep, 0, 0));
        // With 0 substeps Bullet takes the given time as one step, neither splitting it nor
        // carrying a rest over, so each call is one step as in the layer's scene.
        world.stepSimulation(kStep, 0, kStep);
    }

    // The order matters: world is built from pointers to the four members above it and must be
    // destroyed before them; shapes outlive bodies, and capsule and ghosts outlive the controllers
    // that point at them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btCapsuleShapeZ> capsule;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
};

// Each iteration has its own scene; building, settling and tearing it down stay outside the clock.
// Step numbers run on from 60, so the characters' turn at step 240 falls within the timed part.
template <typename Scene> void stepScene(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        for (int i = 0; i < kSettleSteps; ++i)
            scene->step(i);
        state.ResumeTiming();
        for (int i = 0; i < kTimedSteps; ++i)
            scene->step(kSettleSteps + i);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] = secondsPer(double(state.iterations()) * kTimedSteps);
}

void layerStep(benchmark::State& state)
{
    stepScene<LayerScene>(state);
}
void bulletStep(benchmark::State& state)
{
    stepScene<BulletScene>(state);
}

} // namespace

BENCHMARK(layerStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bulletStep)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_step");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    // Iterations(3) becomes part of the name Google Benchmark reports, so this suffix has to
    // change with it.
    const double layer = reporter.value("layerStep/iterations:3");
    const double floor = reporter.value("bulletStep/iterations:3");
    if (layer > 0 && floor > 0)
        std::printf("physics step, %d bodies and %d characters: %.3f ms through the layer, floor %.3f ms, "
                    "ratio to floor %.2f\n",
                    kBodies, kCharacters, layer * 1e3, floor * 1e3, layer / floor);
    if (layer > 0 && floor > 0)
        reportRatio("physics step, 500 bodies, 32 characters", layer / floor, 1.2);
    return 0;
}
