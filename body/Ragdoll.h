// A character's ragdoll: the rigid bodies and constraints of its body's ragdoll packfile, matched
// to the bones of its body instance by name, with three states. Off, the bodies are out of the
// world; keyframed, every body is moved onto its animated bone each tick with the animation's
// velocity, so it pushes things; active, the bodies chosen as simulated fall freely and drive
// their bones (and the character's root) while the others keep following the animation.
//
// A ragdoll is a task of its world's simulation scheduler in group 4, after the world's step. Its
// bodies carry it in property 2 and their penetration counter in property 3, and share one
// contact listener that lets a newly activated ragdoll pass out of what it starts inside.
// PhysicsWorld::createRagdoll (defined with the class) builds one for a body instance.
#pragma once

#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Scheduler.h"
#include "physics/PhysicsWorld.h"

#include <vector>

class BodyInstance;
class LuaRef;

enum RagdollState : s32 {
    RAGDOLL_OFF = 0,
    RAGDOLL_KEYFRAMED = 1,
    RAGDOLL_ACTIVE = 2,
};

// Speed a ragdoll's bodies are capped at on activation while the clamp option is on.
constexpr f32 kRagdollClampSpeed = 10.0f;
// The maximum linear speed of every ragdoll body.
constexpr f32 kRagdollMaxLinearVelocity = 45.0f;
constexpr int kRagdollTaskGroup = 4;

class Ragdoll : public Task {
public:
    // The owner's world transform (row vectors, translation in row 3) and where it is told to go.
    using GetRootTransform = void (*)(Matrix44& out, void* context);
    using SetRootTransform = void (*)(const Matrix44& transform, void* context);

    // Tags the system's bodies, matches them to the owner's bones, stores itself in the owner and
    // queues its task for the next tick of the world's simulation scheduler.
    Ragdoll(PhysicsWorld& world, PhysicsSystemEntry& entry, BodyInstance& owner);
    ~Ragdoll() override;

    void run() override { update(); }
    // The scheduler was cleared: its world is going away, and the ragdoll no longer touches it.
    void cancel() override;

    // From off only: chooses the simulated bodies from table (null: the script globals), places
    // every body on its bone and adds the system to the world.
    void activate(const LuaRef* table);
    // Back to off, out of the world; report hands the owner the first bone's body position.
    void deactivate(bool report);
    // Sets the scale; from off, every matched body becomes keyframed, placed, and added.
    void setKeyframed(f32 scale);
    // Shares velocity among the matched bodies by the profile's weights (null: evenly by count).
    void applyVelocityProfile(const Vec3& velocity, const LuaRef* profile);
    void update();

    void setRootTransformCallbacks(GetRootTransform get, SetRootTransform set, void* context);

    // Slots are the bones that have a body, in bone order.
    int slotCount() const { return int(simulated.size()); }
    phys::RigidBody* bodyOfBone(int bone) const { return bodies[std::size_t(bone)]; }
    bool isSimulated(int slot) const { return simulated[std::size_t(slot)] != 0; }
    RagdollState currentState() const { return state; }
    bool isDetached() const { return entry == nullptr; }

    // The ragdoll a rigid body's property 2 holds, or null.
    static Ragdoll* ofBody(const phys::Collidable& body);
    // The body instance whose ragdoll the body belongs to; null for any other body.
    static const BodyInstance* ownerOfBody(const phys::Collidable& body);

    s32 bodyCount = 0;
    BodyInstance* owner = nullptr;       // not owned
    PhysicsSystemEntry* entry = nullptr; // the registry's; null once the world went away
    f32 scale = 0.0f;                    // multiplies bone translations as bodies are placed
    u8 justActivated = 0;                // set by activate, cleared by the next update
    Matrix44 rootTransform;              // the owner's transform as last asked or reported

private:
    // The bone's pose, its translation times the scale, in the last asked root transform.
    void driveBodyFromBone(int bone, int slot);
    // inWorld and rotation: the body's placement; its velocities carry it from slot m's previous
    // target to its current one.
    void placeBodyAt(phys::RigidBody& body, std::size_t m, const Matrix44& inWorld, const Quat& rotation);
    void updateActive();
    void refreshTargets(const Matrix44& root);
    void askRoot(Matrix44& out) const;
    void addToWorld();
    void removeFromWorld();
    void clampSpeeds();

    PhysicsWorld* world = nullptr;        // not owned; null once it went away
    std::vector<phys::RigidBody*> bodies; // per bone, or null
    std::vector<s32> parentBone;          // per bone: nearest ancestor with a body, -1 when none
    std::vector<f32> segmentLength;       // per slot: distance to the parent bone's body
    std::vector<Matrix44> target;         // per slot: this tick's animated pose
    std::vector<Matrix44> previousTarget; // per slot
    std::vector<Quat> targetRotation;     // per slot: the orthonormalised rotation of target
    std::vector<Quat> previousRotation;   // per slot
    std::vector<u8> simulated;            // per slot
    std::vector<Matrix44> restOffset;     // per bone without a body: its bind-pose matrix
    GetRootTransform getRoot = nullptr;
    SetRootTransform setRoot = nullptr;
    void* context = nullptr;
    RagdollState state = RAGDOLL_OFF;
};

// Answers the physics' ragdoll owner query (setRagdollOwnerQuery) with Ragdoll::ownerOfBody; the
// game's start-up calls it.
void installRagdollOwnerQuery();
