// The light pickups that fly out of a fight or a script spawn (coins and fairy-dust motes): not
// bodies of the physics world, each carries its own ballistic mover, which only casts rays, keeps
// its own position and orientation, and shows itself through an effect emitter placed in a level
// cell. Every pickup is a member of the game-object manager's group 13 from construction to
// destruction. (The walk-in pickups that designers place are world/triggers/ZUvoGOBPickupBase.h.)
#pragma once

#include "combat/KnockbackMover.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectInitData.h"

class OBJFairyDust;
class GOBPickupCoin;

class GOBPickup : public GameObject {
public:
    static constexpr s32 kGroup = 13; // every pickup of this family

    // The mover empty (no steps), joined to group 13.
    GOBPickup();
    ~GOBPickup() override; // out of group 13

    zym::Cell* getCell() const override { return cell; }
    void setCell(zym::Cell* value) override { cell = value; }
    const char* getTypeName() const override { return "GOBPickup"; }
    // The mover's position and orientation are the pickup's own.
    void getPosition(Vec3& out) const override { out = mover.position; }
    Quat getOrientation() const override { return mover.orientation; }
    void setPosition(const Vec3& value) override { mover.position = value; }
    void setOrientation(const Quat& value) override { mover.orientation = value; }
    void* asKind(GameObjectKind kind) override; // Pickup: the object

    virtual OBJFairyDust* asFairyDust() { return nullptr; }
    virtual GOBPickupCoin* asCoin() { return nullptr; }
    // The pickup an object is (the Pickup kind query); null for null and other objects.
    static GOBPickup* of(fw::GameObjectBase* object);

    KnockbackMover mover;
    zym::Cell* cell = nullptr; // not owned
};

// The 16-bit id of the cell an effect emitter records (kNoCellId for none or an unknown cell).
u16 pickupCellId(const zym::Cell* cell);

namespace ObjectSpawnParams {
// The record of a new object of that script name: object id -1, unit scale, no cell, property
// source or defining node, an empty name, the type id of the name (-1 when unknown). Position and
// rotation are the caller's.
void init(fw::GameObjectInitData& record, const char* typeName);
} // namespace ObjectSpawnParams
