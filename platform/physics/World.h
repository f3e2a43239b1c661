// The simulated world: bodies, phantoms, constraints and whole physics systems stepped together
// under gravity with a layer-and-group collision filter, and the queries against it (broad-phase
// ray casts with a collector, penetrations of a shape). Bullet underneath; nothing of it shows.
#pragma once

#include "platform/physics/Collectors.h"
#include "platform/physics/Phantom.h"
#include "platform/physics/RigidBody.h"

#include <map>
#include <memory>

namespace phys {

class Action;
class Constraint;
class PhysicsSystem;
struct WorldBackend;

enum SimulationType : std::int32_t {
    SIMULATION_TYPE_DISCRETE = 1,
    SIMULATION_TYPE_CONTINUOUS = 2,
};

// Solver presets by iteration count and stiffness.
enum SolverType : std::int32_t {
    SOLVER_TYPE_4ITERS_MEDIUM = 5, // tau 0.6, damping 1.0, 4 iterations
};

struct WorldInfo {
    Aabb broadPhaseWorldAabb{{-1000, -1000, -1000}, {1000, 1000, 1000}};
    Vec3 gravity{0, 0, -9.8f};
    float solverTau = 0.6f;
    float solverDamp = 1.0f;
    std::int32_t solverIterations = 4;
    std::int32_t simulationType = SIMULATION_TYPE_DISCRETE;
    float collisionTolerance = 0.1f; // contacts are kept up to this distance apart
    float expectedMaxLinearVelocity = 200.0f;
    float expectedMinPsiDeltaTime = 1.0f / 30.0f;
    bool enableDeactivation = true;
    bool enableSimulationIslands = true;

    void setupSolverInfo(SolverType type);
};

// Filter words: layer in bits 0-4, sub-system id in bits 5-9, the sub-system it does not collide
// with in bits 10-14, system group in bits 16-31. Two objects of one non-zero system group
// collide unless one's id is the other's "do not collide with"; all others by the layer table,
// in which every layer starts out colliding with every layer.
class GroupFilter : public Referenced {
public:
    GroupFilter();

    bool isCollisionEnabled(std::uint32_t infoA, std::uint32_t infoB) const;
    void enableCollisionsBetween(int layerA, int layerB);
    void disableCollisionsBetween(int layerA, int layerB);
    int getNewSystemGroup() { return ++nextSystemGroup; } // 1, 2, ...

    static std::uint32_t calcFilterInfo(int layer, int systemGroup = 0, int subSystemId = 0,
                                        int subSystemDontCollideWith = 0);

private:
    std::uint32_t layerTable[32];
    int nextSystemGroup = 0;
};

class World : public Referenced {
public:
    static World* create(const WorldInfo& info);

    const WorldInfo& info() const { return worldInfo; }
    bool continuous() const { return worldInfo.simulationType == SIMULATION_TYPE_CONTINUOUS; }
    Vec3 gravity() const { return worldInfo.gravity; }
    void setGravity(Vec3 gravity); // from the next step on
    const Aabb& broadPhaseAabb() const { return worldInfo.broadPhaseWorldAabb; }

    // The world takes a reference; every pair is filtered again.
    void setCollisionFilter(GroupFilter* filter);
    GroupFilter* collisionFilter() const { return filter.get(); }
    bool collides(const Collidable& a, const Collidable& b) const; // by the filter words

    // The world holds a reference to everything added; adding what is already in a world, or
    // removing what is not in this one, does nothing.
    void addEntity(RigidBody* body);
    void removeEntity(RigidBody* body);
    void addPhantom(Phantom* phantom);
    void removePhantom(Phantom* phantom);
    void addConstraint(Constraint* constraint);
    void removeConstraint(Constraint* constraint);
    // The world holds a reference to an added action and runs it every step until it is removed,
    // its body leaves the world, or the world goes; an action already in a world is not added.
    void addAction(Action* action);
    void removeAction(Action* action);
    const std::vector<Action*>& actions() const { return actionList; }
    void addSystem(PhysicsSystem* system);
    void removeSystem(PhysicsSystem* system);
    const std::vector<RigidBody*>& entities() const { return bodies; }
    const std::vector<Phantom*>& phantoms() const { return phantomList; }

    // One step of dt seconds, no sub-steps; dt at or below 0 does nothing.
    void step(float dt);
    std::uint32_t stepCount() const { return steps; }

    // Tells the collector of every collidable whose box the segment crosses; from == to finds none.
    void castRayBroadPhase(Vec3 from, Vec3 to, BroadPhaseCastCollector& collector) const;
    // Every collidable of the world penetrating the query's shape at its placement, as pairs
    // (query, other). The query need not be in the world; it is never paired with itself.
    void getPenetrations(const Collidable& query, BodyPairCollector& collector) const;
    // Collidables whose broad-phase boxes overlap the box, into out (cleared first).
    void queryAabb(const Aabb& box, std::vector<Collidable*>& out) const;

    // Re-filters a collidable whose filter word or motion changed.
    void updateCollisionFilter(Collidable& collidable);

private:
    explicit World(const WorldInfo& info);
    ~World() override;

    friend struct Bridge;
    friend class Phantom;

    void addCollidable(Collidable& collidable, bool phantom);
    void removeCollidable(Collidable& collidable);
    void integrateKeyframed(float dt);
    void applyActions(float dt);
    void clampVelocities();
    void reportContacts();
    void forgetContacts(const RigidBody& body);

    struct TrackedPair {
        RigidBody* a;
        RigidBody* b;
        std::uint32_t seenStep;
    };

    WorldInfo worldInfo;
    std::unique_ptr<WorldBackend> backend;
    Ref<GroupFilter> filter;
    std::vector<RigidBody*> bodies;       // one reference each
    std::vector<Phantom*> phantomList;    // one reference each
    std::vector<Constraint*> constraints; // one reference each
    std::vector<Action*> actionList;      // one reference each, in the order added
    // By the two bodies' serials, lower first: the pairs that stop touching are told in that order.
    std::map<std::pair<std::uint32_t, std::uint32_t>, TrackedPair> touching;
    std::uint32_t steps = 0;
};

} // namespace phys
