// The physics bodies that effect graphs make: moving the physics systems of an effect instance
// and of its nodes' child effects into the world or out of it, resizing their bodies after the
// effect's scale changed, and the contact listener on every combat character's physics frame that
// turns a touch of a hazard's body into a hit.
#pragma once

#include "core/Types.h"
#include "physics/CharacterProxyListener.h"

class NodeGraphInstance;
struct PhysicsSystemEntry;
namespace fw {
class GameObjectBase;
}

// The object-manager group of the objects whose effect bodies hurt on contact: the animated
// effects and the physics chains.
constexpr s32 kContactDamageGroup = 21;

// The physics system that the current physics world keeps for the instance (graph instances
// register theirs under the graph's own address); null for null, without a world or a system.
PhysicsSystemEntry* effectPhysicsSystem(const NodeGraphInstance* instance);

// Nothing for null. inWorld with activate: bodies back to dynamic and the game's contact listener
// on every body neither fixed nor keyframed (for a child effect the listener goes on first, to
// the bodies moving at that moment, and the bodies turn dynamic after).
void setObjectPhysicsInWorld(NodeGraphInstance* instance, bool inWorld, bool activate);
// Spheres and boxes scaled by newScale over the scale each body keeps in its property 8 (1.0
// without one); other shapes stay as they are, and so does every body when either scale is not
// above 0. Each resized body gets a shape of its own: instances of one effect share shapes.
void rescalePhysicsSystem(PhysicsSystemEntry& entry, f32 newScale);
void rescaleEffectPhysics(NodeGraphInstance* instance, f32 newScale); // nothing for null

// The node-graph instance whose graph made the body (its property 1); null for the bodies of a
// level graph and for bodies no graph made.
NodeGraphInstance* effectInstanceOfBody(const phys::RigidBody& body);

// Listens to a combat character's physics frame: a touch of a body that an animated effect
// object's effect made lets that object hit the character, a breakable prop's body tells the prop,
// and a body that strikes for a fighter (a ragdoll finisher's flying body) hands the character that
// fighter's attack by contact. Touching anything else does nothing, a physics chain's bodies among
// them.
class EffectHitListener : public RecordingProxyListener {
public:
    // frame: the owner's physics frame; not registered yet.
    EffectHitListener(fw::GameObjectBase* owner, PhysicsFrame* frame);

    void onPhantomTouched(const phys::Phantom*) override {}
    void onBodyTouched(const phys::RigidBody& body) override;
    // The first member of the contact-damage group holding that instance hits the owner, when it
    // is an animated effect; nothing for null.
    void hitFromInstance(const NodeGraphInstance* instance);
    // The breakable prop whose effect made the body hears the owner's touch (its contact: the
    // body's place and the owner's velocity).
    void touchSmashable(const phys::RigidBody& body, const NodeGraphInstance* instance);
    // The fighter whose attack the body strikes with hits the owner by contact (the owner's contact
    // path: once per fighter until its contact slots are cleared), along the line from the body
    // to the owner.
    void hitByContactAttacker(const phys::RigidBody& body);

    fw::GameObjectBase* owner; // not owned: the character keeps the listener
};

// Hands the combat character set-up its maker of hit listeners; the game's start-up calls it.
void installEffectHitListeners();
