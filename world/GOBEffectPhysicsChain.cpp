/*
 * Plays an effect whose graph brings jointed bodies, resets each two-body joint where the bodies
 * stand, then lets the physics move them. initialise starts the effect and tries anchorConstraints
 * at once; if the graph's physics system does not exist yet, update tries again until it does or
 * the effect is gone. The anchored flag ends those attempts.
 */
#include "world/GOBEffectPhysicsChain.h"

#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsWorld.h"
#include "scene/EffectHandle.h"
#include "scene/NodeGraphInstance.h"
#include "world/EffectPhysics.h"
#include "world/PlacedEffectSpawn.h"

namespace {

constexpr phys::Vec3 kHingeAxis = {1.0f, 0.0f, 0.0f};

// The top of body A where it stands: its own x and y, the highest point of its shape.
phys::Vec3 pivotAtTopOf(const phys::RigidBody& body)
{
    const phys::Transform placement = body.transform();
    const phys::Aabb box = body.shape().aabb(placement, 0.0f);
    // A body at (2, 3, 1) whose box reaches up to 1.5 gives (2, 3, 1.5).
    return {placement.translation.x, placement.translation.y, box.max.z};
}

} // namespace

fw::GameObjectBase* GOBEffectPhysicsChain::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBEffectPhysicsChain(ZUvoGameObjectInit(*record, nullptr));
}

GOBEffectPhysicsChain::GOBEffectPhysicsChain(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    const fw::GameObjectInitData& record = init.data;
    if (record.definition || record.objectTemplate)
        initialise(record.cell, record.position, record.orientation);
}

GOBEffectPhysicsChain::~GOBEffectPhysicsChain()
{
    // Not tied to cutEffectOnRelease: a held effect is cut in either case, while effectSource
    // still exists.
    startEffect(nullptr, nullptr);
    GameObjectManager::instance().removeFromGroup(kContactDamageGroup, this);
    effectSource.handles.clear();
}

void GOBEffectPhysicsChain::initialise(zym::Cell* cell, const Vec3& at, const Quat& turn)
{
    // place must precede startEffect, which reads the stored transform and cell.
    place(cell, at, turn, 1.0f);
    setLocation(new ZUvoLocation(at, turn, cell));
    startEffect(getPropString("effectName", nullptr), &effectSource);
    childIsHinge = getPropBool("childIsHinge", false);
    anchored = anchorConstraints() || !effectInstance();
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kContactDamageGroup, this);
}

bool GOBEffectPhysicsChain::handleMessage(const ObjectMessage& message)
{
    if (message.id == kMessageEffectAnimation)
        return GOBEffect::handleMessage(message);
    // Naming this base passes over GOBEffect's handling of 16, which would queue the deletion.
    return zuvo::ZUvoGameObject::handleMessage(message);
}

void GOBEffectPhysicsChain::update(f32 dt)
{
    // The effect's graph may make its bodies later than the object was built (when the level's
    // physics world arrives after it): the chain is anchored then, once.
    if (!anchored)
        anchored = anchorConstraints() || !effectInstance();
    zuvo::ZUvoGameObject::update(dt);
}

void* GOBEffectPhysicsChain::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::EffectChain ? this : GOBEffect::asKind(kind);
}

bool GOBEffectPhysicsChain::anchorConstraints()
{
    PhysicsSystemEntry* entry = effectPhysicsSystem(effectInstance());
    if (!entry)
        return false;
    for (phys::Constraint* constraint : entry->system->constraints()) {
        phys::RigidBody* a = constraint->bodyA();
        phys::RigidBody* b = constraint->bodyB();
        // A joint lacking either body keeps the frame it had.
        if (a && b)
            constraint->setInWorldSpace(a->transform(), b->transform(), pivotAtTopOf(*a), kHingeAxis);
    }
    // Last, because the pivots come from where the bodies stand, so these must not start moving
    // before the joints are set.
    currentPhysicsWorld()->setSystemDynamic(*entry->system);
    return true;
}
