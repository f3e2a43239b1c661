// Behaviours 24 ("Idle"), 25 ("Fidget") and 26 ("FaceTarget") of a character: standing idle until
// the idle animation has played through, fidgeting, and turning toward the object's target. They
// work through the owner's character control (interface 5) and end at once without one; the face
// turn ends at once without a target.
#pragma once

#include "core/RTTI.h"
#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class ZUvoCritterControl;

// Restarts the control's idle, then ends when the idle animation is all but played through
// (channel 0 past 0.99 of its length).
class Idle final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 24;

    Idle(zuvo::ZUvoGameObject* owner, BehaviorCommand& command);

    const char* getName() const override { return "Idle"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "Idle", child of "zuvo::ZUvoGameObjectBehavior"
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(Idle* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<Idle> pool;
    int poolSlot = -1;
};

// Starts the control's fidget, then ends when a fidget animation has played out. No control names
// one of its animations a fidget, so in play the fidget runs until it is stopped.
class Fidget final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 25;

    Fidget(zuvo::ZUvoGameObject* owner, BehaviorCommand& command);

    const char* getName() const override { return "Fidget"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "Fidget", child of "zuvo::ZUvoGameObjectBehavior"
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(Fidget* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<Fidget> pool;
    int poolSlot = -1;
};

// Turns toward where the owner's target stands through a child turn (behaviour 11) and ends on the
// update after the turn has ended.
class FaceTarget final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 26;

    FaceTarget(zuvo::ZUvoGameObject* owner, BehaviorCommand& command);

    const char* getName() const override { return "FaceTarget"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "FaceTarget", child of "zuvo::ZUvoGameObjectBehavior"
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(FaceTarget* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<FaceTarget> pool;
    int poolSlot = -1;

    bool issued = false; // the turn has been started (or there was no target)
};

// The owner's character control (interface 5); null without one.
ZUvoCritterControl* characterControlOf(fw::GameObjectBase* owner);
