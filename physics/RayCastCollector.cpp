/*
 * Finds the closest thing a ray hits among those the caller's mask and ignore list let through.
 * castRay hands a collector to the broad phase, which reports candidates to addBroadPhaseHandle;
 * admitted ones are tested against their shape. All candidates share one output, which castRay
 * turns into the caller's hit at the end.
 */
#include "physics/RayCastCollector.h"

#include "physics/PhysicsCharacter.h"

#include <algorithm>

namespace {

PhysicsWorld::SceneObjectOwner sceneObjectOwnerQuery = nullptr;

} // namespace

void PhysicsWorld::setSceneObjectOwner(SceneObjectOwner query)
{
    sceneObjectOwnerQuery = query;
}

PhysicsWorld::SceneObjectOwner PhysicsWorld::getSceneObjectOwner()
{
    return sceneObjectOwnerQuery;
}

const GameObject* PhysicsWorld::sceneObjectOwner(u64 sceneObject)
{
    // Without an installed query no body has an owner, so the ignore list cannot exclude bodies.
    return sceneObjectOwnerQuery ? sceneObjectOwnerQuery(sceneObject) : nullptr;
}

RayCastCollector::RayCastCollector(u32 mask, const Vec3& from, const Vec3& to, phys::RayCastOutput* output,
                                   const std::vector<const GameObject*>* ignore)
    : from{from.x, from.y, from.z}, mask(mask), to{to.x, to.y, to.z}, output(output), ignore(ignore)
{}

bool RayCastCollector::ignored(const GameObject* object) const
{
    return ignore && object && std::find(ignore->begin(), ignore->end(), object) != ignore->end();
}

bool RayCastCollector::admits(const phys::Collidable& collidable) const
{
    const bool everything = (mask & (kRayBodiesAndPhantoms | kRayBodiesAndPhantomsToo)) != 0;
    if (collidable.type() == phys::COLLIDABLE_RIGID_BODY) {
        // Nothing to pass over: every body is admitted without reading its properties.
        if (everything && !ignore)
            return true;
        const bool bound = collidable.hasProperty(PROPERTY_SCENE_OBJECT);
        // A mask of 0x4000 alone admits just the bodies bound to a scene object, while 0x2010
        // admits every body but no phantom.
        if (!everything && !((mask & kRayBoundBodies) && bound))
            return false;
        // An unbound body has no owner to look up, so the ignore list never excludes it.
        return !(ignore && bound &&
                 ignored(PhysicsWorld::sceneObjectOwner(collidable.getProperty(PROPERTY_SCENE_OBJECT))));
    }
    if (collidable.type() == phys::COLLIDABLE_PHANTOM) {
        if (!everything || (mask & kRayNoPhantoms))
            return false;
        if (!ignore || !collidable.hasProperty(PROPERTY_PHANTOM_OWNER))
            return true;
        // The phantom's owner is a character: the list names it, or the game object it belongs to.
        const auto* character = reinterpret_cast<const PhysicsCharacter*>(
            std::uintptr_t(collidable.getProperty(PROPERTY_PHANTOM_OWNER)));
        // Only the address is compared here; the character is not read until the next test.
        if (std::find(ignore->begin(), ignore->end(), reinterpret_cast<const GameObject*>(character)) !=
            ignore->end())
            return false;
        return !(character && ignored(character->getGameObject()));
    }
    return false;
}

f32 RayCastCollector::addBroadPhaseHandle(const phys::Collidable& collidable, int)
{
    if (admits(collidable))
        phys::castRayAgainst(collidable, from, to, *output);
    // A refused collidable leaves the fraction as it was, so it does not shorten the search.
    return output->hitFraction;
}

bool PhysicsWorld::castRay(const Vec3& from, const Vec3& to, u32 mask,
                           const std::vector<const GameObject*>* ignore, RayHit& out) const
{
    if (!world)
        return false;
    phys::RayCastOutput output;
    RayCastCollector collector(mask, from, to, &output, ignore);
    world->castRayBroadPhase({from.x, from.y, from.z}, {to.x, to.y, to.z}, collector);
    if (!output.rootCollidable)
        return false;
    // The fraction runs along the whole segment: 0.25 on a ray from x = 0 to x = 10 gives x = 2.5.
    out.point = from + (to - from) * output.hitFraction;
    out.normal = {output.normal.x, output.normal.y, output.normal.z};
    out.collidable = output.rootCollidable;
    return true;
}
