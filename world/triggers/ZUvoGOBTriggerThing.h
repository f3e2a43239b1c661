// The engine's trigger objects: ZUvoGOBTriggerBase, the root through which a trigger's phantom
// volumes report a player inside, and ZUvoGOBTriggerThing, the volume trigger (type 6,
// "trigger_base_zuvo"), which runs its "onTriggered" level script when a player walks into its
// box, capsule or sphere and re-arms itself by its reset mode. The walk-in pickups and the player
// regions are volume triggers too.
#pragma once

#include "core/Matrix.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/ZUvoGameObject.h"
#include "physics/PhantomVolume.h"

#include <cstddef>
#include <memory>
#include <vector>

// The trigger shapes by name, without case: "Box" 1, "Cylinder" 2 (the volume's capsule: an axis
// along local Z of the Z size, its radius the whole X size), "Sphere" 3; anything else, or null, 0.
s32 triggerShapeOf(const char* name);

// The placement of a record: the placing definition's world matrix, else the template's
// placement, else the identity. Rows 0 to 2 carry the axes scaled, row 3 the position.
Matrix44 triggerPlacementOf(const fw::GameObjectInitData& record);

// The lengths of a matrix's three axis rows.
Vec3 axisLengthsOf(const Matrix44& matrix);

// Starts the level script of that name as a script thread from the next tick; nothing for a null
// or empty name.
void startTriggerScript(const char* name);

class ZUvoGOBTriggerBase : public zuvo::ZUvoGameObject, public PhantomVolumeUser {
public:
    explicit ZUvoGOBTriggerBase(const ZUvoGameObjectInit& init);

    const char* getTypeName() const override { return "ZUvoGOBTriggerBase"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGOBTriggerBase", child of "ZUvoGameObject"

    // Every frame a player overlaps one of the object's volumes (other: his object, or null),
    // and once in the first frame nothing overlaps any more. Empty here.
    virtual void onOverlap(PhantomVolume& phantom, fw::GameObjectBase* other);
    virtual void onOverlapEnd(PhantomVolume& phantom);

    // The volumes' reports, handed to onOverlap and onOverlapEnd.
    void volumeOccupied(PhantomVolume& volume, PhysicsCharacter* character) final;
    void volumeEmptied(PhantomVolume& volume) final;
};

class ZUvoGOBTriggerThing : public ZUvoGOBTriggerBase {
public:
    static constexpr s32 kTypeId = 6;

    enum ResetMode : s32 {
        RESET_NONE = 0,
        RESET_TIMED = 1,
        RESET_COLLISION = 2,
    };

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The location from the record, the volume from its placement with the size and offset
    // overrides, the reset mode and time. Without "triggerThingShape" the object is inert.
    explicit ZUvoGOBTriggerThing(const ZUvoGameObjectInit& init);
    ~ZUvoGOBTriggerThing() override; // the phantom leaves the physics world

    const char* getTypeName() const override { return "ZUvoGOBTriggerThing"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGOBTriggerThing", child of "ZUvoGOBTriggerBase"

    // An armed trigger fires.
    void onOverlap(PhantomVolume& phantom, fw::GameObjectBase* other) override;
    // A fired trigger in collision mode re-arms.
    void onOverlapEnd(PhantomVolume& phantom) override;
    // Moves the location (the cell only when given); the volume stays where it was built.
    virtual void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell);
    // Fired, and the "onTriggered" level script started.
    virtual void fire(fw::GameObjectBase* other);

    // The volume's sensing, then the timed reset's countdown. No controller or appearance runs.
    void update(f32 dt) override;

    // Armed again: the countdown reloaded and the "onReset" level script started.
    void reset();

    std::unique_ptr<PhantomVolume> phantom; // null for an inert object
    s32 resetMode = RESET_NONE;
    bool triggered = false;
    f32 countdown = 0.0f;   // seconds left to the timed reset
    f32 timeToReset = 0.0f; // seconds
    Vec3 dims = {1.0f, 1.0f, 1.0f};
    Matrix44 volumeMatrix; // the matrix the volume was built from
};
