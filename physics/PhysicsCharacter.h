// What the physics asks of a character it places and filters: the queries and the placement of
// its animated thing, the species values the frame's shape and teleport use, its body instances'
// markers, its physics frame and what owns it: exactly the members of the animated thing and its
// critter that the physics calls, named as theirs are. The animated thing implements it; tests
// implement it with a plain character.
#pragma once

#include "core/Quat.h"
#include "core/Vector.h"

namespace zym {
class Cell;
}
class GameObject;
class PhysicsFrame;

class PhysicsCharacter {
public:
    virtual ~PhysicsCharacter() = default;

    virtual Vec3 getPosition() const = 0; // the scene position
    virtual Quat getOrientation() const = 0;
    // The collision radius: the species' baseCollisionRadius times the scale, 0 while collision is
    // off (and, for a critter, while its frame is kinematic).
    virtual f32 getRadius() const = 0;
    virtual f32 getCollisionAspectRatio() const = 0; // the species' collisionAspectRatio
    virtual f32 getAnchorZ() const = 0;              // the species' anchorZ
    virtual const char* getSpeciesName() const = 0;

    // Places the thing at (position, orientation): with traceCell its world cell is traced from
    // the previous position to the new one, else it stays in its current cell.
    virtual void setPositionOrientation(const Vec3& position, const Quat& orientation, bool traceCell) = 0;
    virtual zym::Cell* getCurrentCell() const = 0; // null: none
    // Makes cell current, leaving the old cell and entering the new one (setCells).
    virtual void changeCell(zym::Cell* cell) = 0;

    // The first marker of that name on the body instances, searched in list order; null when none.
    virtual const void* findMarker(const char* name) const = 0;
    // The first body instance whose layer id is 0; null when there is none.
    virtual const void* getPrimaryBodyInstance() const = 0;

    virtual s32 getTypeId() const = 0;                   // -1 for an animated character
    virtual PhysicsFrame* getPhysicsFrame() const = 0;   // the critter's frame
    virtual const GameObject* getGameObject() const = 0; // the object that owns the character
    virtual bool isPlayerThing() const = 0;              // its owner occupies a player slot
};
