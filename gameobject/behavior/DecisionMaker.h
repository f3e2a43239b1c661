// Behaviours 8 ("StartAI") and 9 ("StopAI"): hand a game object to the decision maker of its AI
// category, or take it back. The category is the object's answer to query 1 ("AICategory"); the
// decision maker's object list is that category's decision table. Both end once the category is
// known, and retry on every update until it is.
#pragma once

#include "core/RTTI.h"
#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

namespace zuvo {
class ZUvoGameObject;
}

// Puts its owner last on its category's list (any entry it has there first taken off).
class StartDecisionMaker final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 8;

    StartDecisionMaker(zuvo::ZUvoGameObject* owner, BehaviorCommand& command);

    const char* getName() const override { return "StartDecisionMaker"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "StartDecisionMaker", child of "zuvo::ZUvoGameObjectBehavior"
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(StartDecisionMaker* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<StartDecisionMaker> pool;
    int poolSlot = -1;
};

// Takes its owner off its category's list; an owner not on it changes nothing.
class StopDecisionMaker final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 9;

    StopDecisionMaker(zuvo::ZUvoGameObject* owner, BehaviorCommand& command);

    const char* getName() const override { return "StopDecisionMaker"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "StopDecisionMaker", child of "zuvo::ZUvoGameObjectBehavior"
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(StopDecisionMaker* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }
    static PooledBehaviorFactory<StopDecisionMaker> pool;
    int poolSlot = -1;
};
