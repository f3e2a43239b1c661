// Moving part objects: the scene object behind a platform node, a rigid object of drawable parts
// (scene/draw/MeshPart.h) that its node moves as a whole by a world matrix. Its velocity is not
// simulated: it follows from the change of the world matrix between two scheduler ticks, so that
// characters and physics can ride on it. A small collision-information record decides whether it
// stands in the world's box tree. Objects are made through a creator registry keyed by kind.
#pragma once

#include "core/Matrix.h"
#include "scene/CellIdList.h"
#include "scene/Thing.h"

#include <map>

class Allocator;
class MeshPart;
class Node;
class PhysicsThing;
struct MeshPartDescriptor;
struct SurfaceShader;

// What the owning node offers its object: messages go to it, and the object reads and writes its
// node's attributes (kPlatformLightAsCritter, kPlatformTouch).
class PhysicsThingOwner {
public:
    // The object's messages (ThingEvent kinds as the platform node reads them).
    virtual void onMessage(zym::ThingEvent& event) = 0;
    // What the object's getOwnerObject answers: the owning graph's instance, or null.
    virtual void* getInstance() const = 0;
    virtual Node* ownerNode() = 0;

protected:
    ~PhysicsThingOwner() = default;
};

// Attribute indices of the owner node that the object uses.
constexpr u32 kPlatformTouch = 1;
constexpr u32 kPlatformLightAsCritter = 3;

// Something parts are drawn through while an object is attached: the owner of a graph instance.
// Its list holds the objects attached to it, linked through PhysicsThing::nextOnHost.
class PhysicsThingHost {
public:
    virtual void addPart(MeshPart& part) = 0;
    virtual void removePart(MeshPart& part) = 0;

    PhysicsThing* firstThing = nullptr; // the list head; not owned

protected:
    ~PhysicsThingHost() = default;
};

// The creation record.
struct PhysicsThingParams {
    s32 kind = 0;                        // selects the creator; 0: the default
    u32 word = 0;                        // carried for creators; PhysicsThing does not read it
    const char* configuration = nullptr; // read by kind 3
    PhysicsThingOwner* owner = nullptr;
    u32 partCount = 0;
    const MeshPartDescriptor* parts = nullptr; // partCount checked descriptors
    u32 categoryMask = 0;
    u8 flag = 0;                    // set for an object of a graph instance: its parts enter no cells
    Allocator* allocator = nullptr; // supplies the part array (and the object, in the built-in creation)
};

// The collision information, read and written as one record.
struct CollisionInfo {
    u32 flags = kCollisionDefault;
    Vec3 localVelocity = {0.0f, 0.0f, 0.0f}; // with kCollisionLocalVelocity: added to point velocities
    s32 ownerId = 0;

    static constexpr u32 kCollisionDefault = 0x8000;
};
static_assert(sizeof(CollisionInfo) == 20);

// Collision flag bits.
constexpr u32 kCollisionLocalVelocity = 0x8;
constexpr u32 kCollisionSolid = 0x10;           // the object is an obstacle
constexpr u32 kCollisionOutOfTreeBits = 0x8005; // 0x1, 0x4, 0x8000: alone they keep it out of the tree

constexpr s32 kContactTriggerKind = 3;

constexpr u16 kTouchMessages = 0x4; // in PhysicsThing::messageFlags

class PhysicsThing : public zym::Thing {
public:
    using Creator = PhysicsThing* (*)(const PhysicsThingParams& params);

    explicit PhysicsThing(const PhysicsThingParams& params);
    // Detaches from the host, destroys the parts and returns their array to the allocator.
    ~PhysicsThing() override;

    // Kind 0 sets the default creator; any other kind stores (or replaces) its creator.
    static void registerCreator(s32 kind, Creator creator);
    // The creator stored under the kind (0: the default creator); null for none.
    static Creator creatorFor(s32 kind);
    // The kind's creator, else the default creator, else a PhysicsThing in the allocator's memory.
    // Null when that memory cannot be had.
    static PhysicsThing* create(const PhysicsThingParams& params);
    // Destroys an object that create made and returns its memory to where it came from.
    static void destroy(PhysicsThing* thing);

    s32 ownerId() const override;
    void localToWorld(Vec3& out, const Vec3& point) const override;
    void worldToLocal(Vec3& out, const Vec3& point) const override;
    void getOrientation(Quat& out) const override;
    void getVelocity(Vec3& out) const override;
    void getPointVelocity(Vec3& out, const Vec3& point) const override;
    bool isPhysical() const override;
    void* getOwnerObject() const override;
    void notifyOwner(zym::ThingEvent& event) override;
    // Answers a character's touch query (the influence sum it makes every tick, whose answers
    // are told of the contact) while the owner asks for touches; the answer adds nothing.
    bool influenceAt(zym::Thing* asker, const Vec3& point, u32 kind, zym::Influence& influence) override;

    virtual void attachToHost(PhysicsThingHost* host); // null only detaches
    virtual void setPartFloatB(f32 value);
    virtual void gameInput(f32 x, f32 y, f32 z, f32 w); // does nothing here
    virtual void setCollisionInfo(const CollisionInfo& info);
    virtual void getCollisionInfo(CollisionInfo& out) const;
    virtual bool anyPartFlagged() const;

    // The first call of a tick keeps the matrix it replaces as the previous one.
    void setTransform(const Matrix44& matrix);
    const Matrix44& currentMatrix() const { return current; }
    const Matrix44& previousMatrix() const { return previous; }
    // Computed and kept on first use after a change.
    const Matrix44& currentInverse() const;
    const Matrix44& previousInverse() const;

    // The cells of the list that exist go to every part; the first becomes the current cell.
    void setCellIds(const CellIdList& cells);
    void setPartFloatA(f32 value);
    void setPartBaseValue(f32 value);
    void remapParts(const std::map<const SurfaceShader*, SurfaceShader*>& map);

    u32 partCount() const { return count; }
    MeshPart* parts() const { return partArray; }
    PhysicsThingOwner* owner() const { return ownerLink; }
    PhysicsThingHost* host() const { return hostLink; }
    u32 transformStamp() const { return stamp; }

    u32 categoryMask = 0;
    PhysicsThing* nextOnHost = nullptr; // the host's list
    // Set by the owning node: the messages it listens to (low bits, the node's output-use flags;
    // kTouchMessages asks for touches) and its radial push value.
    u16 messageFlags = 0;
    f32 radialPush = 0.0f;

protected:
    // The scheduler the object ticks on: the task's own, else the process-wide one.
    Scheduler& clock() const;

    // The tick the velocities compare with: the current one, or the last one processed between
    // two runs. The step time: seconds per tick of that clock.
    u32 referenceTick() const;
    f32 stepTime() const;

private:
    void leaveHost();
    // The union of the parts' world bounds becomes the object's.
    void updateBoundsFromParts();

    Matrix44 current;
    Matrix44 previous;
    mutable Matrix44 currentInv;
    mutable Matrix44 previousInv;
    mutable bool currentInvValid = true;
    mutable bool previousInvValid = true;
    u32 stamp = 0;
    CollisionInfo collision;
    PhysicsThingOwner* ownerLink = nullptr;
    Allocator* allocator = nullptr;
    u32 count = 0;
    MeshPart* partArray = nullptr;
    PhysicsThingHost* hostLink = nullptr;
    Allocator* objectMemory = nullptr; // supplied the object itself; null: the process heap

    friend struct PhysicsThingMemory;
};
