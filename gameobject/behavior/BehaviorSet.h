// A game object's behaviours: a frame dispatcher plus an index of its behaviours by id. Behaviours
// are started on a stack of their own (parallel), above everything while the other stacks are
// parked (exclusive), or as a child above a running behaviour; they are found, stopped and killed
// by id. Every start answers a weak reference to the new behaviour, null when it was not made.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "gameobject/behavior/DispatchFrame.h"

#include <cstddef>
#include <vector>

class BehaviorBase; // gameobject/behavior/Behavior.h
class BehaviorCommand;

class BehaviorSet : public FrameDispatcher {
public:
    BehaviorSet() = default;
    // The current stack, then every other one, with all their behaviours.
    ~BehaviorSet() override;

    // Makes the command's behaviour (its constructor pushes it on the command's parent stack);
    // false when this set makes none of that id.
    virtual bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) = 0;

    // The command's tree on a new stack of its own.
    WeakObjectRef<BehaviorBase> startBehavior(BehaviorCommand& command);
    // The command's tree above everything the set runs, every other stack parked meanwhile.
    WeakObjectRef<BehaviorBase> startExclusive(BehaviorCommand& command);
    // A command of that id with no shared flag, interval 1 and no values.
    WeakObjectRef<BehaviorBase> startById(s32 id);
    WeakObjectRef<BehaviorBase> startExclusiveById(s32 id);
    // Pushes the command's children and then the command itself on the stack, hosts set to this
    // set; the command's behaviour, or null when one of them was not made (those before stay).
    BehaviorBase* startTreeOn(BehaviorCommand& command, FrameStack* stack);

    // Stops the behaviour and takes it out of the index; its stack deletes it at its next tick.
    void remove(BehaviorBase* behavior);
    void killById(s32 id);    // remove, for every behaviour of the id
    void killAllById(s32 id); // the same, each behaviour's shared flag raised first

    bool contains(s32 id) const;
    bool containsBehavior(const BehaviorBase* behavior) const;
    int countById(s32 id) const;
    int countByName(const char* name) const; // getName equal to the text
    BehaviorBase* nth(int index) const;      // in id order; null past the end
    // The first behaviour of the id (-1: of all) and the ones after it, in id order, then null.
    // Taking behaviours out of the index meanwhile keeps the walk on the entries that remain.
    BehaviorBase* firstById(s32 id);
    BehaviorBase* nextById(s32 id);

    // The frame time of this update, the clock advanced, then one pass over the stacks.
    void update(f32 dt);

    // Drops the behaviour's entry; a behaviour's destructor calls it.
    void forgetBehavior(const BehaviorBase* behavior);

    struct IndexEntry {
        s32 id;
        BehaviorBase* behavior;
    };
    // Sorted by id, equal ids in insertion order: a flat list, so that starting and ending
    // behaviours reuses its storage.
    using Index = std::vector<IndexEntry>;
    Index byId;
    f32 frameTime = 0.0f;   // seconds of the current update
    f32 clock = 0.0f;       // running time of the owner
    std::size_t cursor = 0; // the walk's entry in byId; byId.size() is the end

private:
    BehaviorBase* createAndRegister(BehaviorCommand& command);
    WeakObjectRef<BehaviorBase> startWithId(s32 id, bool exclusive);
    std::size_t find(const BehaviorBase* behavior) const; // byId.size() when not listed
    // stop, done, out of the index: for every behaviour of the id there is when the call begins.
    void endAllOfId(s32 id, bool raiseFlags);

    bool cursorOnNext = false; // an erased entry moved the cursor on already
};
