// The physics bodies that effect graphs make: moving the physics systems of an effect instance
// and of its nodes' child effects into the world or out of it, resizing their bodies after the
// effect's scale changed, and the contact listener on every combat character's physics frame that
// turns a touch of a hazard's body into a hit.
#pragma once

#include "core/Types.h"

class NodeGraphInstance;
struct PhysicsSystemEntry;

// Nothing for null. inWorld with activate: bodies back to dynamic and the game's contact listener
// on every body neither fixed nor keyframed.
void setObjectPhysicsInWorld(NodeGraphInstance* instance, bool inWorld, bool activate);
// Spheres and boxes scaled by newScale over the scale each body keeps in its property 8 (1.0
// without one); other shapes stay as they are.
void rescalePhysicsSystem(PhysicsSystemEntry& entry, f32 newScale);
void rescaleEffectPhysics(NodeGraphInstance* instance, f32 newScale); // nothing for null
