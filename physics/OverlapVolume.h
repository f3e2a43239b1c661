// Which bodies a sphere or a swept sphere touches at a moment, for hit resolution, attacks,
// projectiles and special moves: the query against the physics world with a temporary shape that
// never joins it, and the small body lists it fills. Every live list is kept in a process-wide
// registry so that the exit path can free them all.
#pragma once

#include "core/Vector.h"

namespace phys {
class Collidable;
class Shape;
} // namespace phys

// The collidables found, in the order found, without repeats.
struct BodyList {
    BodyList* next;
    BodyList* prev;
    const phys::Collidable** bodies; // count entries of capacity
    u32 count;
    u32 capacity;

    bool contains(const phys::Collidable* body) const;
};

BodyList* createBodyList();           // empty and registered; exhaustion is fatal
void releaseBodyList(BodyList* list); // null does nothing
void releaseAllBodyLists();           // at exit
int liveBodyListCount();

// A sphere of radius at a when a and b are equal, else the capsule of radius around a..b; then
// collectOverlaps. A radius at or below zero finds nothing.
bool overlapSphereOrCapsule(const Vec3& a, const Vec3& b, f32 radius, BodyList* list);
// Appends every collidable of the game's physics world that penetrates the shape placed at point,
// unless the list holds it already; true when the list grew.
bool collectOverlaps(phys::Shape* shape, const Vec3& point, BodyList* list);
