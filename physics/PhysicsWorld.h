// The game's one physics world. It wraps the physics layer's world and its group filter, made when
// a level's defining system arrives; owns the two schedulers every physics-side task runs on (the
// sync scheduler before the game scheduler in each fixed update, the simulation scheduler after
// it); steps the layer's world once per simulation tick with a guarded step size; keeps the
// registry of physics systems by owner key; and answers ray casts.
//
// Tasks of the simulation scheduler by group: keyframed-body drivers 0, character physics frames 1,
// the world's step 2, ragdolls 4. The sync scheduler holds the drivers of dynamic bodies.
#pragma once

#include "core/Bounds.h"
#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Scheduler.h"
#include "physics/PhysicsSettings.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/World.h"

#include <map>
#include <vector>

class BodyDriver;
class BodyInstance;
class DagNode;
class GameObject;
class NodeGraph;
class Ragdoll;

// Collision layers (the low 5 bits of a filter word).
constexpr int kLayerRagdoll = 1;           // ragdolls do not collide with ragdolls
constexpr int kLayerStaticLevel = 2;       // the level's own node-graph system
constexpr int kLayerObjectSystem = 3;      // node-graph systems of an object, without constraints
constexpr int kLayerConstrainedObject = 4; // the same with constraints; 4 does not collide with 4

// Keys of the properties the game puts on bodies and phantoms.
enum PhysicsPropertyKey : u32 {
    PROPERTY_SCENE_OBJECT = 0,        // rigid body: the scene object (platform node) it is bound to
    PROPERTY_GRAPH_NODE = 1,          // rigid body: the node-graph node whose system holds it
    PROPERTY_RAGDOLL = 2,             // rigid body: its ragdoll
    PROPERTY_RAGDOLL_PENETRATION = 3, // rigid body: ragdoll penetration counter
    PROPERTY_PHANTOM_OWNER = 4,       // phantom: the character (PhysicsCharacter) it belongs to
    PROPERTY_SOUND_MATERIAL = 5,      // rigid body: its sound material, from the packfile
    PROPERTY_PHANTOM_VOLUME = 6,      // trigger phantom: its PhantomVolume
    PROPERTY_VOLUME_USER = 7,         // trigger phantom: the trigger that owns the volume
    PROPERTY_PHYSICS_SCALE = 8,       // rigid body: the scale its shape is sized for (bodyPhysicsScale)
    PROPERTY_CONTACT_ATTACKER = 9,    // rigid body: the fighter (its game object) whose attack its touch deals
    PROPERTY_COLLISION_PART = 10,     // rigid body: a character's tagged collision part, its index
};

// Registry keys are the addresses of their owners (a node, a body instance).
using PhysicsOwnerKey = std::uintptr_t;

// The "hkx " resource record: the packfile's byte size, and a signed offset from the offset field
// itself to the packfile's first byte (1: no packfile). The packfile is laid out as
// platform/physics/Packfile.h documents.
struct PhysicsPackfileResource {
    u32 size;
    s32 offset;
};
static_assert(sizeof(PhysicsPackfileResource) == 8);

// Why the "hkx " resource of size bytes at data cannot be read in place; null when it can: the
// packfile lies after the record inside the resource, on a 4-byte boundary, holds at least its
// header, its user-tag word, the game's cache of the loaded system, is 0 as stored, and it loads
// (the loader's checks run once at load, so a bad packfile ends the load naming the file rather
// than a later level start). The load hook refuses the others. The reason stays valid until the
// next call.
const char* checkPhysicsPackfileResource(const void* data, u32 size);

// The initial state of a system's bodies, one construction record per body in body order, shared
// by every registration of the same packfile.
class PhysicsSystemSnapshot {
public:
    explicit PhysicsSystemSnapshot(const phys::PhysicsSystem& system);
    PhysicsSystemSnapshot(const PhysicsSystemSnapshot&) = delete;
    PhysicsSystemSnapshot& operator=(const PhysicsSystemSnapshot&) = delete;

    void addReference() { ++references; }
    void removeReference(); // deletes at zero

    std::vector<phys::RigidBodyInfo> records;

private:
    ~PhysicsSystemSnapshot() = default;
    int references = 1;
};

struct PhysicsSystemEntry {
    phys::PhysicsSystem* system = nullptr;     // one reference held
    PhysicsSystemSnapshot* snapshot = nullptr; // one reference held
    phys::World* world = nullptr;              // the world it is in, or null; never a dropped one
};

// A ray cast's closest hit.
struct RayHit {
    Vec3 point;
    Vec3 normal;
    const phys::Collidable* collidable; // a rigid body or a phantom
};

// Ray-cast kind mask bits; the others are ignored.
constexpr u32 kRayBodiesAndPhantoms = 0x0010;
constexpr u32 kRayBodiesAndPhantomsToo = 0x8000;
constexpr u32 kRayNoPhantoms = 0x2000;
constexpr u32 kRayBoundBodies = 0x4000; // without the two above: bodies bound to scene objects

class PhysicsKit {
public:
    // The layer's two system allocation hooks, process-wide, which the application fills: an
    // aligned, zero-filled allocation and its release.
    using AllocateHook = void* (*)(u32 size, u32 alignment);
    using ReleaseHook = void (*)(void* block);
    struct AllocationHooks {
        AllocateHook allocate = nullptr;
        ReleaseHook release = nullptr;
    };
    static void setAllocationHooks(AllocateHook allocate, ReleaseHook release);
    static const AllocationHooks& allocationHooks();

    // Once per process, before any world: the solver's 256 KiB stack area, and the base system
    // running.
    static void init();
    // The application's exit: the stack area cleared and the base system stopped.
    static void shutdown();
    static bool running(); // between init and shutdown
};

class PhysicsWorld : public Task {
public:
    using SystemRemovalHook = void (*)(PhysicsOwnerKey key);
    // The game object a scene object's weak link leads to, or null; stand-in for the scene
    // objects' weak links, which the scene installs (none installed: every link is empty).
    using SceneObjectOwner = const GameObject* (*)(u64 sceneObject);

    PhysicsWorld();
    ~PhysicsWorld() override;

    void run() override { step(); }

    void runSyncStep(f32 dt);
    void runSimulationStep(f32 dt);
    void step();

    // bounds: min and max (w unused).
    void createWorld(const Vec4& boundsMin, const Vec4& boundsMax);
    static Aabb computeWorldBounds(const phys::PhysicsSystem& system, const Vec3& guardBand);
    void releaseWorld();
    void disableCollisionsBetween(int layerA, int layerB);
    void holdObject(phys::Referenced* object);
    void releaseHeldObjects();

    // Physics systems from packfiles.
    phys::PhysicsSystem* getPhysicsSystem(PhysicsPackfileResource* resource);
    PhysicsSystemEntry* addSystem(phys::PhysicsSystem* system, PhysicsOwnerKey ownerKey,
                                  const void* resourceKey, const Matrix44* placement, bool applyPlacement,
                                  bool definesWorld, bool fixed);
    // The system of a node graph's physics section, keyed by the graph: the level's own graph
    // defines the kit world and keeps the stored motions; a graph instance's bodies are placed by
    // its matrix and fixed. Each body whose name is a node path of the graph is bound to the
    // platform nodes hanging from that node; below an animated transform it becomes keyframed.
    PhysicsSystemEntry* addNodeGraphSystem(NodeGraph& graph, PhysicsPackfileResource* resource);
    // After a graph's build: the system of its physics section (a "hkx " record in the graph's
    // resource); nothing when the record holds no packfile.
    void attachGraph(NodeGraph& graph, const u8* physicsSection);
    // When a graph is cleared: the removal hook with the graph, then its systems go, their bodies
    // put back.
    void removeBodies(NodeGraph& graph);
    // Registers the resource's system under the owner, in a system group of its own on the
    // ragdoll layer, and builds the owner's Ragdoll on it; null when the resource holds no system.
    // Defined with Ragdoll (body/Ragdoll.cpp).
    Ragdoll* createRagdoll(PhysicsPackfileResource* resource, BodyInstance& owner);
    void restoreSystemBodies(PhysicsSystemEntry& entry, const Matrix44* placement);
    void removeSystems(PhysicsOwnerKey ownerKey, bool restore);
    PhysicsSystemEntry* findSystem(PhysicsOwnerKey ownerKey);
    phys::PhysicsSystem* findSystemByResource(const void* resource) const;
    void addToWorld(PhysicsSystemEntry& entry);
    void removeFromWorld(PhysicsSystemEntry& entry);
    void setSystemFixed(phys::PhysicsSystem& system, bool fixed);
    void setSystemDynamic(phys::PhysicsSystem& system);
    void setSystemProperty(phys::PhysicsSystem& system, u32 key, u64 value);

    // The driver of a platform node: its task on the simulation scheduler, group 0, from the next
    // tick. The node owns it.
    BodyDriver* createBodyDriver(DagNode& node);

    // The closest hit on from..to among what the mask admits, passing over the bodies and phantoms
    // of the game objects in ignore (may be null). False, output untouched, without a hit or a world.
    bool castRay(const Vec3& from, const Vec3& to, u32 mask, const std::vector<const GameObject*>* ignore,
                 RayHit& out) const;
    static void setSceneObjectOwner(SceneObjectOwner query);
    static SceneObjectOwner getSceneObjectOwner();
    static const GameObject* sceneObjectOwner(u64 sceneObject);

    phys::World* kitWorld() const { return world.get(); }
    // The kit world's gravity; nothing before the world exists.
    void setGravity(const Vec3& gravity);
    // Wakes every rigid body whose box overlaps the one around centre reaching reach on each axis.
    void wakeBodiesNear(const Vec3& centre, f32 reach);
    phys::GroupFilter* groupFilter() const { return filter.get(); }
    const PhysicsWorldSettings& settings() const { return dynamics; }
    f32 lastStepSize() const { return lastStep; }

    SystemRemovalHook systemRemovalHook = nullptr;
    std::multimap<PhysicsOwnerKey, PhysicsSystemEntry> systems;
    std::multimap<const void*, phys::PhysicsSystem*> resourceIndex;
    std::vector<phys::Referenced*> heldObjects; // one reference each
    Scheduler syncScheduler;
    Scheduler simulationScheduler;
    s32 continuousRequested = 0; // 1: the next kit world simulates continuously
    s32 continuous = 0;          // 1 while the current kit world does
    u8 castleSmashFlag = 0;      // 1: the coming level is a castle-smash one; set by its launch

private:
    struct LoadedPackfile {
        const void* packfile;
        phys::PhysicsSystem* system; // one reference, for the world's life
    };

    void stepKitWorld(f32 dt);

    phys::Ref<phys::World> world;
    phys::Ref<phys::GroupFilter> filter;
    f32 lastStep = 0.0f;
    PhysicsWorldSettings dynamics;
    f32 inverseScaleFactor = 0.5f;
    std::vector<LoadedPackfile> loadedPackfiles;
};

void setBodyProperty(phys::RigidBody& body, u32 key, u64 value);
// Property 8 holds the scale as a float in its first (low) word and 0 in the second; a body
// without it is at scale 1.0.
f32 bodyPhysicsScale(const phys::RigidBody& body);
void setBodyPhysicsScale(phys::RigidBody& body, f32 scale);

// The rigid part of a row-vector matrix: its first three rows scaled to unit length (a zero row
// stays zero) as the rotation, the fourth row as the translation.
void rigidPartOfMatrix(const Matrix44& m, Quat& rotation, Vec3& translation);

// Task groups are the top byte of the order word; the base class sets them only at construction.
inline void setTaskGroup(Task& task, int group)
{
    task.orderWord = (task.orderWord & 0x00FFFFFFu) | u32(group) << 24;
}

// The game instance's physics world, as the physics code reaches it. Stand-in for the game
// instance's physicsWorld field: whoever builds the world (the game instance, a test) sets it.
PhysicsWorld* currentPhysicsWorld();
void setCurrentPhysicsWorld(PhysicsWorld* world);
