/*
 * Links ragdoll bodies to a caller's list of part names, and back. Tagging stores a name's
 * position in the list as a body property, and collisionPartIndex() reads it back from a body that
 * a query hit, so both must use the same key.
 */
#include "body/CollisionParts.h"

#include "body/BodyInstance.h"
#include "body/BodyResource.h"
#include "body/Ragdoll.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/Collidable.h"
#include "platform/physics/RigidBody.h"

#include <cstring>

std::vector<CollisionPart> collisionPartsOf(const BodyInstance& instance)
{
    std::vector<CollisionPart> parts;
    const Ragdoll* ragdoll = instance.ragdoll;
    if (!ragdoll || !instance.resource)
        return parts;
    // Bones without a body are skipped, so a position in the result is not a bone index.
    for (s32 bone = 0; bone < instance.boneCount(); ++bone)
        if (phys::RigidBody* body = ragdoll->bodyOfBone(bone))
            parts.push_back({instance.resource->boneName(bone), bone, body});
    return parts;
}

bool tagCollisionParts(BodyInstance& instance, const char* const* names, s32 count, u32 key)
{
    if (!instance.ragdoll)
        return false;
    for (const CollisionPart& part : collisionPartsOf(instance)) {
        if (!part.name)
            continue;
        for (s32 i = 0; i < count; ++i)
            if (names[i] && std::strcmp(part.name, names[i]) == 0) {
                setBodyProperty(*part.body, key, u64(i));
                // The first match wins, so a name listed twice yields its lower index.
                break;
            }
    }
    return true;
}

void placeCollisionParts(BodyInstance& instance, f32 scale)
{
    if (instance.ragdoll)
        instance.ragdoll->setKeyframed(scale);
}

s32 collisionPartIndex(const phys::Collidable& body, u32 key)
{
    // The type test comes first; the property is read only when present, which keeps index 0
    // distinct from untagged.
    if (body.type() != phys::COLLIDABLE_RIGID_BODY || !body.hasProperty(key))
        return -1;
    return s32(body.getProperty(key));
}

void drawCollisionParts(const BodyInstance& instance)
{
    for ([[maybe_unused]] const CollisionPart& part : collisionPartsOf(instance)) {
    }
}
