// A character's collision parts: the rigid bodies of its ragdoll, each kept on the bone it was
// matched to by name, that stand for the body in hit queries. A character that fights through its
// parts (the ice dragon) tags the ones it names with their index in physics property 10 and puts
// its ragdoll into the world keyframed, so the bodies follow the animation and a sweep that
// touches one finds the part's index.
#pragma once

#include "core/Types.h"

#include <vector>

class BodyInstance;
namespace phys {
class Collidable;
class RigidBody;
} // namespace phys

struct CollisionPart {
    const char* name;       // the bone's name
    s32 bone;               // the bone index in the body
    phys::RigidBody* body;  // not owned: the ragdoll's
};

// The instance's parts in bone order: every bone of its ragdoll that has a body. Empty without a
// ragdoll.
std::vector<CollisionPart> collisionPartsOf(const BodyInstance& instance);

// Each part whose name is one of names gets property key := its index in names. False when the
// instance has no ragdoll (no collision-part system); true otherwise, even when no name matched.
bool tagCollisionParts(BodyInstance& instance, const char* const* names, s32 count, u32 key);

// Puts the parts into the physics world, keyframed on their bones at the scale.
void placeCollisionParts(BodyInstance& instance, f32 scale);

// The index a tagged part carries under key; -1 for a body without it (or that is no rigid body).
s32 collisionPartIndex(const phys::Collidable& body, u32 key);

// Walks the parts for the debug view; the game has no debug shape drawing yet, so nothing shows.
void drawCollisionParts(const BodyInstance& instance);
