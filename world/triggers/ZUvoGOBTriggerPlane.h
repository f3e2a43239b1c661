// The plane triggers: invisible gates that start "onTriggered0" when a player passes through
// into side 0 (the half-space the gate's local X axis points into) and "onTriggered1" into side
// 1. ZUvoGOBTriggerPlane (type 7, "trigger_plane_zuvo") is one box 1 unit thick that follows the
// player's side while he stays inside it; ZUvoGOBTriggerPlane_Legacy (type 28,
// "trigger_plane_legacy") is two thin slabs inside the gate's faces, each latching when touched
// and re-arming the other with "onReset0" or "onReset1".
#pragma once

#include "core/Types.h"
#include "world/TriggerPlaneSideVolumes.h"
#include "world/triggers/ZUvoGOBTriggerThing.h"

#include <cstddef>
#include <memory>

class ZUvoGOBTriggerPlane : public ZUvoGOBTriggerBase {
public:
    static constexpr s32 kTypeId = 7;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit ZUvoGOBTriggerPlane(const ZUvoGameObjectInit& init);
    ~ZUvoGOBTriggerPlane() override;

    const char* getTypeName() const override { return "ZUvoGOBTriggerPlane"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGOBTriggerPlane", child of "ZUvoGOBTriggerBase"

    // The player's side; a change of sign since the last frame starts the side's script.
    void onOverlap(PhantomVolume& phantom, fw::GameObjectBase* other) override;
    // As the volume trigger's.
    virtual void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell);
    // The sensing; a frame without a report forgets the side.
    void update(f32 dt) override;

    std::unique_ptr<PhantomVolume> phantom;
    f32 lastSide = 0.0f;     // signed distance from the plane at the last report; 0 unknown
    u32 lastOverlapTick = 0; // the game scheduler's tick of the last report
};

class ZUvoGOBTriggerPlane_Legacy : public ZUvoGOBTriggerBase {
public:
    static constexpr s32 kTypeId = 28;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit ZUvoGOBTriggerPlane_Legacy(const ZUvoGameObjectInit& init);
    ~ZUvoGOBTriggerPlane_Legacy() override;

    const char* getTypeName() const override { return "ZUvoGOBTriggerPlane_Legacy"; }
    // The record the scripting registrations make ("ZUvoGOBTriggerPlane_Legacy").
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    // The touched side latches and starts its "onTriggered"; the other, if latched, re-arms and
    // starts its "onReset". A latched side does nothing.
    void onOverlap(PhantomVolume& phantom, fw::GameObjectBase* other) override;
    virtual void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell);
    void update(f32 dt) override; // side 0's volume, then side 1's

    TriggerPlaneSideVolumes sides;
    bool latched[TriggerPlaneSideVolumes::kSides] = {false, true};
};
