/*
 * Keeps a phantom's accepted and rejected lists in step with what the world's box query finds.
 * Moving the phantom or asking for penetrations leads to updateOverlaps, which drops collidables
 * gone from the region and lets decide() judge only the newcomers, so a verdict holds while a
 * collidable stays there. forget and forgetAll clear entries when something leaves the world, as
 * the lists own nothing. Listeners hear of a removal only for collidables that were accepted.
 */
#include "platform/physics/Phantom.h"

#include "platform/physics/Bridge.h"

#include <algorithm>

namespace phys {

namespace {

bool contains(const std::vector<Collidable*>& list, const Collidable* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

void erase(std::vector<Collidable*>& list, const Collidable* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

Phantom* Phantom::create(Shape* shape, const Transform& placement, std::uint32_t filterInfo)
{
    return shape ? new Phantom(shape, placement, filterInfo) : nullptr;
}

Phantom::Phantom(Shape* shape, const Transform& placement, std::uint32_t info)
    : Collidable(COLLIDABLE_PHANTOM, shape)
{
    object = new btCollisionObject;
    object->setCollisionShape(Bridge::shape(*shape));
    object->setWorldTransform(toBullet(placement));
    // The cast fixes which base the void pointer stands for; code that reads it back must cast to
    // Collidable* as well.
    object->setUserPointer(static_cast<Collidable*>(this));
    // Fixed and unsimulated for the backend: it neither moves bodies nor joins islands, and its
    // broad-phase box is ours to set.
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
    object->forceActivationState(DISABLE_SIMULATION);
    filterInfo = info;
    box = shape->aabb(placement, 0);
}

Phantom::~Phantom()
{
    delete object;
}

// Outside a world only the placement and the box change, since updateOverlaps then returns at
// once.
void Phantom::setTransform(const Transform& placement)
{
    object->setWorldTransform(toBullet(placement));
    box = collisionShape->aabb(placement, boxTolerance);
    updateOverlaps(box);
}

void Phantom::setPosition(Vec3 position)
{
    Transform placement = transform();
    placement.translation = position;
    setTransform(placement);
}

void Phantom::addOverlapListener(PhantomOverlapListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void Phantom::removeOverlapListener(PhantomOverlapListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void Phantom::updateOverlaps()
{
    updateOverlaps(box);
}

// Needs inWorld set, which updateOverlaps has checked. The filter goes first, so listeners are not
// asked about pairs it refuses, and the first rejection ends the round before later listeners are
// asked.
bool Phantom::decide(const Collidable& other) const
{
    if (!inWorld->collides(*this, other))
        return false;
    for (PhantomOverlapListener* listener : listeners)
        if (listener->collidableAdded(*this, other) == OVERLAP_REJECT)
            return false;
    return true;
}

void Phantom::updateOverlaps(const Aabb& region)
{
    if (!inWorld)
        return;
    WorldBackend& backend = Bridge::backend(*inWorld);
    backend.broadphase.setAabb(object->getBroadphaseHandle(), toBullet(region.min), toBullet(region.max),
                               &backend.dispatcher);
    inWorld->queryAabb(region, candidates);
    // The phantom must not be judged as an overlap of itself.
    erase(candidates, this);

    for (auto it = accepted.begin(); it != accepted.end();) {
        if (contains(candidates, *it)) {
            ++it;
            continue;
        }
        // The entry leaves the list before the listeners are told, so one that reads
        // overlappingCollidables() no longer finds it.
        Collidable* gone = *it;
        it = accepted.erase(it);
        for (PhantomOverlapListener* listener : listeners)
            listener->collidableRemoved(*this, *gone);
    }
    // Rejections lapse silently once the collidable is out of the region; if it comes back, it is
    // decided anew.
    rejected.erase(std::remove_if(rejected.begin(), rejected.end(),
                                  [&](Collidable* item) { return !contains(candidates, item); }),
                   rejected.end());
    for (Collidable* candidate : candidates) {
        if (contains(accepted, candidate) || contains(rejected, candidate))
            continue;
        (decide(*candidate) ? accepted : rejected).push_back(candidate);
    }
}

void Phantom::forget(const Collidable* other)
{
    erase(rejected, other);
    // A collidable that was rejected or never met leaves without a call to the listeners.
    if (!contains(accepted, other))
        return;
    erase(accepted, other);
    for (PhantomOverlapListener* listener : listeners)
        listener->collidableRemoved(*this, *other);
}

void Phantom::forgetAll()
{
    // Works from a copy, so both lists are already empty when the first listener is called.
    const std::vector<Collidable*> gone = accepted;
    accepted.clear();
    rejected.clear();
    for (Collidable* other : gone)
        for (PhantomOverlapListener* listener : listeners)
            listener->collidableRemoved(*this, *other);
}

void Phantom::getPenetrations(BodyPairCollector& collector)
{
    updateOverlaps();
    const btTransform placement = object->getWorldTransform();
    for (Collidable* other : accepted) {
        ContactPoint contact;
        if (!convexClosestPoints(*collisionShape, placement, other->shape(), toBullet(other->transform()),
                                 contact))
            continue;
        // Closest points can also be found for shapes that are apart or just touching; only a
        // distance below 0 counts as penetration.
        if (contact.separatingNormal.w < 0)
            collector.addPair(*this, *other);
        if (collector.earlyOut())
            return;
    }
}

} // namespace phys
