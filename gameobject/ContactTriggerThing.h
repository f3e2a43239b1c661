// The contact trigger: the moving part object of kind 3. When a game object touches it, it asks its
// queries of that object, starts its configured behaviours on it and pulses the owning node's
// `touch` attribute for one tick; while an object stays in contact it triggers again once per
// recur interval. It starts behaviours on game objects, so it lives with them, above the scene;
// registerContactTrigger at start-up puts it into PhysicsThing's creator registry.
//
// The configuration: pieces separated by ';' (empty ones vanish, each at most 79 characters, the
// whole at most 255), each a keyword up to the first space and an optional argument after it,
// keywords without regard to case:
//   "recur <seconds>"  the least time between two triggers of one object in contact
//   "query <text>"     a query expression every touching object must pass
//   <behaviour> [<parameters>]  a behaviour started on the object, its parameters in the text
//                      form of BehaviorCommand::addFromText, then the owner node
#pragma once

#include "ai/query/QueryExpr.h"
#include "core/IntrusiveList.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/PhysicsThing.h"

#include <memory>
#include <vector>

constexpr u32 kMaxTriggerConfiguration = 255;
constexpr u32 kMaxTriggerPiece = 79;

class ContactTriggerThing : public PhysicsThing {
public:
    // One object in contact.
    struct Contact {
        HandleNode thing; // in the touching scene object's handle list; emptied when it dies
        WeakObjectRef<fw::GameObjectBase> object; // the scene object's owner; null once destroyed
        u32 lastContactTick = 0;
        f32 lastTriggerTime = 0.0f; // seconds
        zym::Thing* target() const;
    };

    explicit ContactTriggerThing(const PhysicsThingParams& params);
    ~ContactTriggerThing() override;

    // The kind-3 creator: zero-filled memory of the process heap.
    static PhysicsThing* create(const PhysicsThingParams& params);

    void run() override;
    // A contact event (kind 2) goes to onContact; every other event to the owner.
    void notifyOwner(zym::ThingEvent& event) override;
    // Every touch query is a contact, whether or not the owner listens to touches.
    bool influenceAt(zym::Thing*, const Vec3&, u32, zym::Influence&) override { return true; }
    virtual void onContact(zym::Thing* thing);
    // Adds the configuration's pieces to what is configured. False, with a warning and nothing
    // taken, for a text over 255 characters or a "recur" without a number.
    virtual bool configure(const char* text);

    f32 recurInterval() const { return recur; }
    u32 pulseEndTick() const { return pulseEnd; }
    const BehaviorCommand& command() const { return compound; }
    size_t queryCount() const { return queries.size(); }
    size_t contactCount() const { return contacts.size(); }

private:
    bool queriesHold(fw::GameObjectBase* object) const;
    void trigger(fw::GameObjectBase* object);
    void pulse();
    void endTouch();
    void pruneContacts(u32 tick);

    BehaviorCommand compound;
    f32 recur = 3.4028235e38f;
    u32 pulseEnd = 0;
    std::vector<std::unique_ptr<QueryExprNode>> queries;
    std::vector<std::unique_ptr<Contact>> contacts;
};

// Registers kind 3 with PhysicsThing's creator registry; the game's start-up calls it.
void registerContactTrigger();
