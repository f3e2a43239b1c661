/*
 * Moves and resizes the physics systems of an effect instance and its direct child effects, and
 * turns character touches of effect bodies into hits. Both system operations walk the same
 * visitor, which looks systems up in the current physics world. In the other direction, a touched
 * body leads through its graph property back to an instance, which is then matched against the
 * members of an object group to find the object concerned. A body marked with a contact attacker
 * takes a separate path that needs no instance.
 */
#include "world/EffectPhysics.h"

#include "combat/AttackerObject.h"
#include "combat/CharacterContact.h"
#include "combat/Combat.h"
#include "combat/CombatWorld.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsContactListener.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "scene/EffectHandle.h"
#include "scene/Node.h"
#include "scene/NodeGraphInstance.h"
#include "world/GOBEffect.h"
#include "world/GOBEffectAnimated.h"
#include "world/smashables/GOBSmashable.h"

#include <cmath>

namespace {

// A null node or child effect gives a null instance, which effectPhysicsSystem accepts, so the
// visitor's loop needs no checks of its own.
NodeGraphInstance* childInstanceOf(Node* node)
{
    EffectHandle* child = node ? node->getChildEffect() : nullptr;
    return child ? child->getInstance() : nullptr;
}

// The instance itself, then each node's child instance in node order, one level deep.
template <typename Visit> void visitEffectSystems(NodeGraphInstance& instance, Visit visit)
{
    // The flag passed to visit tells the instance's own system (false) from a child's (true);
    // moveSystem orders its steps by it.
    if (PhysicsSystemEntry* entry = effectPhysicsSystem(&instance))
        visit(*entry, false);
    for (u32 i = 0; i < instance.nodeCount(); ++i)
        if (PhysicsSystemEntry* entry = effectPhysicsSystem(childInstanceOf(instance.node(i))))
            visit(*entry, true);
}

void listenToMovingBodies(phys::PhysicsSystem& system)
{
    for (phys::RigidBody* body : system.rigidBodies()) {
        // The motion type is read at the time of the call, so running this before or after
        // setSystemDynamic decides which bodies get the listener.
        const phys::MotionType motion = body->motionType();
        if (motion != phys::MOTION_FIXED && motion != phys::MOTION_KEYFRAMED)
            PhysicsContactListener::instance().attach(*body);
    }
}

// A child effect's listener goes on before its bodies turn dynamic, so its bodies still fixed at
// that moment get none; the effect's own bodies turn dynamic first and all of them get one.
void moveSystem(PhysicsWorld& world, PhysicsSystemEntry& entry, bool inWorld, bool activate, bool child)
{
    // Removal ignores activate and leaves motion types and listeners as they are.
    if (!inWorld) {
        world.removeFromWorld(entry);
        return;
    }
    world.addToWorld(entry);
    if (!activate)
        return;
    if (child)
        listenToMovingBodies(*entry.system);
    world.setSystemDynamic(*entry.system);
    if (!child)
        listenToMovingBodies(*entry.system);
}

bool usableScale(f32 scale)
{
    return std::isfinite(scale) && scale > 0.0f;
}

void rescaleBody(phys::RigidBody& body, f32 newScale)
{
    const phys::ShapeKind kind = body.shape().kind();
    if (kind != phys::SHAPE_SPHERE && kind != phys::SHAPE_BOX)
        return;
    // A scale of 0 or less, stored or new, would collapse or turn the shape inside out.
    const f32 stored = bodyPhysicsScale(body);
    if (!usableScale(stored) || !usableScale(newScale))
        return;
    // The factor is relative to the scale already applied: a body stored at 2 and asked for 3
    // grows by 1.5, so repeated calls do not compound.
    const f32 factor = newScale / stored;
    if (factor != 1.0f) {
        phys::Shape* resized = body.shape().createScaled(factor);
        // Returning here leaves the stored scale untouched, so it still describes the shape the
        // body has.
        if (!resized)
            return;
        body.setShape(resized);
        // Gives up the reference held from creation, leaving the shape's lifetime to the body that
        // now uses it.
        resized->removeReference();
    }
    setBodyPhysicsScale(body, newScale);
}

GameObject* gameObjectOf(fw::GameObjectBase* object)
{
    return object && object->isZUvoObject() ? static_cast<zuvo::ZUvoGameObject*>(object)->asGameObject()
                                            : nullptr;
}

CharacterProxyListener* makeHitListener(fw::GameObjectBase* owner, PhysicsFrame* frame)
{
    return new EffectHitListener(owner, frame);
}

} // namespace

PhysicsSystemEntry* effectPhysicsSystem(const NodeGraphInstance* instance)
{
    PhysicsWorld* world = currentPhysicsWorld();
    if (!instance || !world)
        return nullptr;
    // The cast comes before the key is made because the key is an address, and the NodeGraph base
    // need not share the address of the instance.
    return world->findSystem(PhysicsOwnerKey(static_cast<const NodeGraph*>(instance)));
}

void setObjectPhysicsInWorld(NodeGraphInstance* instance, bool inWorld, bool activate)
{
    PhysicsWorld* world = currentPhysicsWorld();
    if (!instance || !world)
        return;
    visitEffectSystems(*instance, [&](PhysicsSystemEntry& entry, bool child) {
        moveSystem(*world, entry, inWorld, activate, child);
    });
}

void rescalePhysicsSystem(PhysicsSystemEntry& entry, f32 newScale)
{
    // The world is remembered because entry.world is cleared while the shapes change; the system
    // goes back into that same world afterwards. A system that was in no world is resized and
    // stays out.
    phys::World* world = entry.world;
    if (world) {
        world->removeSystem(entry.system);
        entry.world = nullptr;
    }
    for (phys::RigidBody* body : entry.system->rigidBodies())
        rescaleBody(*body, newScale);
    if (world && entry.world != world) {
        world->addSystem(entry.system);
        entry.world = world;
    }
}

void rescaleEffectPhysics(NodeGraphInstance* instance, f32 newScale)
{
    if (instance)
        visitEffectSystems(*instance,
                           [&](PhysicsSystemEntry& entry, bool) { rescalePhysicsSystem(entry, newScale); });
}

NodeGraphInstance* effectInstanceOfBody(const phys::RigidBody& body)
{
    // The property holds the graph's address as an integer; 0 becomes a null pointer and gives no
    // instance.
    auto* graph = reinterpret_cast<NodeGraph*>(std::uintptr_t(body.getProperty(PROPERTY_GRAPH_NODE)));
    return graph ? graph->asInstance() : nullptr;
}

EffectHitListener::EffectHitListener(fw::GameObjectBase* owner, PhysicsFrame* frame)
    : RecordingProxyListener(frame, true, true), owner(owner)
{}

void EffectHitListener::onBodyTouched(const phys::RigidBody& body)
{
    // Tested before the instance lookup and without returning, so a body that no graph made can
    // still strike, and one that has both hits by both paths.
    if (body.hasProperty(PROPERTY_CONTACT_ATTACKER))
        hitByContactAttacker(body);
    NodeGraphInstance* instance = effectInstanceOfBody(body);
    if (!instance)
        return;
    hitFromInstance(instance);
    touchSmashable(body, instance);
}

void EffectHitListener::hitByContactAttacker(const phys::RigidBody& body)
{
    auto* striker = reinterpret_cast<fw::GameObjectBase*>(std::uintptr_t(body.getProperty(PROPERTY_CONTACT_ATTACKER)));
    AttackerObject* attacker = striker ? combat::attackerOf(striker) : nullptr;
    Combat* character = Combat::of(owner);
    // Without an attacker on the striker's side and a Combat on the owner's there is no contact to
    // report.
    if (!attacker || !character)
        return;
    CharacterContactEntry entry;
    entry.type = kContactEntryAttacker;
    entry.attacker = attacker;
    CharacterContact contact;
    const phys::Vec3 at = body.position();
    contact.position = {at.x, at.y, at.z};
    Vec3 from;
    owner->getPosition(from);
    // Points from the body to the owner and is not normalised: a body at (1, 0, 0) and an owner at
    // (3, 0, 4) give (2, 0, 4).
    contact.normal = {from.x - at.x, from.y - at.y, from.z - at.z};
    // The entry and the contact are locals, so these pointers hold just for the duration of the
    // onContact call.
    contact.entries = &entry;
    contact.entryCount = 1;
    character->onContact(nullptr, &contact, nullptr);
}

void EffectHitListener::touchSmashable(const phys::RigidBody& body, const NodeGraphInstance* instance)
{
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(GOBSmashable::kGroupSmashables, members);
    for (fw::GameObjectBase* member : members) {
        GOBSmashable* prop = GOBSmashable::of(member);
        if (!prop || !prop->ownsEffectInstance(instance))
            continue;
        // The touch at the body's place, moving as the character moves.
        CharacterContact contact;
        const phys::Vec3 at = body.position();
        contact.position = {at.x, at.y, at.z};
        // Despite the field's name this carries a velocity; without a physics frame it is the
        // default Vec3.
        contact.normal = frame ? frame->getVelocity() : Vec3{};
        prop->onCharacterContact(owner, &contact, nullptr);
        // The first prop that owns the instance takes the touch and ends the search.
        return;
    }
}

void EffectHitListener::hitFromInstance(const NodeGraphInstance* instance)
{
    if (!instance)
        return;
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(kContactDamageGroup, members);
    for (fw::GameObjectBase* member : members) {
        GameObject* object = gameObjectOf(member);
        // asKind returns an untyped pointer, so the cast must name the type that belongs to the
        // kind asked for; the animated type is therefore asked for again below instead of being
        // cast from effect.
        auto* effect =
            object ? static_cast<GOBEffect*>(object->asKind(GameObjectKind::EffectBased)) : nullptr;
        if (!effect || !effect->holdsEffectInstance(instance))
            continue;
        if (auto* animated = static_cast<GOBEffectAnimated*>(object->asKind(GameObjectKind::EffectAnimated)))
            animated->hitCharacter(owner);
        // The search ends at the holder even when it is not an animated effect, in which case the
        // touch causes no hit.
        return;
    }
}

void installEffectHitListeners()
{
    // Sets just the maker; a listener comes into being when the hook is called with an owner and
    // its frame.
    combatWorld::hooks().createHitListener = makeHitListener;
}
