// A character's body in the physics world: a character proxy moving a capsule or sphere phantom.
// It takes the motion requests of the character's control and of game code (a velocity that
// covers a displacement in one step, a target point, a teleport) and, as a task in group 1 of the
// physics world's simulation scheduler, moves the proxy once per physics tick and places its
// owner where the proxy ended. Other subsystems read and write many of its fields directly.
#pragma once

#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Scheduler.h"
#include "core/String.h"
#include "core/Vector.h"
#include "platform/physics/CharacterProxy.h"

#include <memory>
#include <vector>

namespace zym {
class Cell;
}
class LuaRef;
class PhysicsCharacter;
class PhysicsWorld;

// The species' physics tuning, copied member by member into the frame.
struct PhysicsFrameSettings {
    PhysicsCharacter* owner = nullptr; // the character placed; also the phantom's owner property
    f32 mass = 100.0f;
    FixedString<64> groundMarkerName{"m_ground"};
    f32 groundProbeLength = 0.05f;
    f32 groundVelocityAbsorption = 0.0f; // carried, not used
    bool orientToGround = false;         // carried, not used
    f32 maxPolyTraverseAngle = 30.0f;    // carried, not used
    f32 gravityCoefficient = 1.0f;
    f32 staticFriction = 0.0f;  // replaced from "physicsSettings.characterSettings" with the proxy
    f32 dynamicFriction = 0.0f; // the same
    f32 dynamicFrictionAir = 0.0f;
    f32 staticFrictionAir = 0.0f;
    f32 slipperyCoefficient = 0.25f;            // the proxy-free step only
    f32 maxGroundSpeed = 20.0f;                 // the proxy-free step only
    f32 maxSpeed = 50.0f;                       // the proxy-free step only
    f32 collisionElasticityCoefficient = 0.0f;  // carried, not used
    bool dampenFalling2dVelOnCollision = false; // carried, not used
};

// Fills settings from a species' "physics" table (a table, not nil), each key defaulting to the
// value already in the record.
void readPhysicsFrameSettings(const LuaRef& table, PhysicsFrameSettings& settings);

// A marker the frame keeps for its owner; nothing in the frame reads it.
struct MarkerAttachment {
    const void* marker = nullptr;
    Vec3 position = {0, 0, 0};
    f32 factors[2] = {0, 0};
    Vec3 tracked = {0, 0, 0};
};

// The keep distance of the proxy: the shape is this much smaller than the collision radius.
constexpr f32 kProxyKeepDistance = 0.05f;
// The smallest shape radius a frame builds, whatever the collision radius.
constexpr f32 kMinimumShapeRadius = 0.01f;

class PhysicsFrame : public Task {
public:
    // Not yet scheduled; its scheduler is the simulation scheduler of the world, by default the
    // game's (currentPhysicsWorld).
    PhysicsFrame();
    explicit PhysicsFrame(PhysicsWorld* world);
    ~PhysicsFrame() override;

    void run() override;

    virtual const fw::RTTI& getClassRecord() const;
    virtual void initFromSettings(const PhysicsFrameSettings& from);
    virtual void setHoldValue(f32 value);
    virtual void setTransform(const Vec3& point, const Quat& rotation, zym::Cell* cell);
    // The motion requests. A request whose velocity, point or orientation comes out infinite or
    // NaN (a huge displacement, a zero mass, a bad recording or script) is refused whole: the
    // frame keeps what it had, so that nothing non-finite reaches the proxy.
    virtual void moveTo(const Vec3& target, const Quat& rotation);
    virtual void moveBy(const Vec3& displacement, const Quat& rotation);
    // velocity.z is kept: it carries the fall that gravity builds up in the steps.
    virtual void moveBy2D(f32 dx, f32 dy, const Quat& rotation);
    virtual void teleport(const Vec3& point, const Quat& rotation);
    virtual s32 getGroundProbeMask() const { return 16; }
    virtual void step(f32 dt); // the proxy-free step; nothing in the game calls it
    virtual void setOnGround(bool value) { onGround = value ? 1 : 0; }
    virtual f32 getStaticFriction() const { return settings.staticFriction; }
    virtual f32 getDynamicFriction() const { return settings.dynamicFriction; }
    virtual void updateOrientation(f32 dt);
    virtual void integrate(f32 dt);
    virtual void idle() {}
    virtual void applyFriction(f32 dt);
    // Before each proxy step, with dt x timeScale; the navigation frame tracks its triangle here.
    virtual void constrain(f32 dt) { (void)dt; }
    virtual void probeGround(f32 dt);
    // Stores the value unchanged into the supported flag (onGround); non-zero counts as set.
    virtual void setSupported(u8 value) { onGround = value; }

    void setOrientation(const Quat& rotation);
    void addImpulse(const Vec3& force);                 // velocity += force / mass / 60
    Vec3 getVelocity() const { return handedVelocity; } // as last handed to the proxy
    Vec3 getProxyPosition() const;
    Vec3 getPreviousPosition() const { return previousPosition; }
    Quat getOrientation() const { return orientation; }
    void getPosition(Vec3& out) const { out = position; }
    void addIgnoredObject(PhysicsCharacter* character);
    void removeIgnoredObject(PhysicsCharacter* character);
    void clearIgnoredObjects();
    bool addMarkerAttachment(const char* markerName);

    PhysicsFrameSettings settings;
    Vec3 position = {0, 0, 0}; // centre of the shape; the owner's scene position
    Quat orientation = {0, 1, 0, 0};
    Vec3 previousPosition = {0, 0, 0};
    Vec3 velocity = {0, 0, 0}; // m/s; x and y rebuilt each step from the requests, z carries gravity
    Quat previousOrientation = {0, 1, 0, 0};
    u8 onGround = 0; // the supported flag: the proxy was supported at the last step
    Vec3 groundNormal = {0, 0, 0};
    Vec3 previousGroundNormal = {0, 0, 0};
    bool cellPlacement = true; // place the owner without tracing its cell; cleared by every step end
    bool gravityOff = false;
    bool kinematic = false; // move without collision
    const void* groundMarker = nullptr;
    std::vector<std::unique_ptr<MarkerAttachment>> markerAttachments;
    std::vector<PhysicsCharacter*> ignoreList; // characters this one passes through
    // Task::scheduler is the frame's scheduler from construction on; initFromSettings queues it there.
    phys::CharacterProxy* proxy = nullptr; // one reference; made by the first initialisation with a world
    phys::Phantom* phantom = nullptr;      // the proxy's; the proxy holds its reference
    f32 separationSpeed = 0.0f;
    f32 velocityRestoreScaleGround = 0.0f;
    f32 velocityRestoreScaleAir = 0.0f;
    f32 timeScale = 1.0f;
    f32 horizontalScale = 1.0f;
    bool outOfWorld = false; // left the world's bounds; the frame stops integrating for good
    bool phantomRefresh = false;
    f32 maxHorizontalSpeed = 0.0f; // 0: no limit
    s32 contactCount = 0;
    s32 maxContactCount = 0;
    f32 integrationMilliseconds = 0.0f;
    bool separationEnabled = true;
    bool characterCollisionOff = false;
    f32 holdValue = 0.0f; // nothing reads it
    bool holdValueSet = false;
    // State of the proxy-free step.
    bool probeRequested = false;
    const phys::Collidable* groundObject = nullptr;
    s32 groundValue = 0;
    bool groundValueSet = false;
    s32 airSteps = 0; // proxy steps in a row without support

protected:
    void endStep();
    void placeOwner();
    void separate();
    f32 stepSize() const;
    // A velocity that covers distance in one step at the frame's time scale; 0 when no time passes.
    f32 perStep(f32 distance) const;
    // Takes the velocity and orientation of a motion request when both are finite.
    bool acceptMotion(const Vec3& newVelocity, const Quat& rotation);

    PhysicsWorld* physicsWorld; // not owned

private:
    void resetState();
    void createProxy();
    void stepProxy(f32 dt);
    void stepKinematic(f32 dt);

    Vec3 handedVelocity = {0, 0, 0};
};

// The character overlap filter, one for every frame's phantom (entry 1 of the physics listener
// table): characters pass through phantoms that belong to no character, through characters that
// are kinematic or have character collision off, through characters in their ignore list, and
// through their own ragdoll's bodies.
class CharacterOverlapFilter : public phys::PhantomOverlapListener {
public:
    phys::OverlapAnswer collidableAdded(const phys::Phantom& phantom, const phys::Collidable& other) override;
};

// The body instance whose ragdoll a rigid body belongs to, or null: the ragdolls answer it, above
// the physics (body/Ragdoll.h's installRagdollOwnerQuery, which the game's start-up calls). Unset,
// no body belongs to a ragdoll's owner.
using RagdollOwnerQuery = const void* (*)(const phys::Collidable& body);
void setRagdollOwnerQuery(RagdollOwnerQuery query);
RagdollOwnerQuery getRagdollOwnerQuery();
