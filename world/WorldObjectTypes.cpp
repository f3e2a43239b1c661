#include "world/WorldObjectTypes.h"

#include "combat/Combat.h"
#include "core/RTTI.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectFactory.h"
#include "world/EffectBasic.h"
#include "world/GOBBlockSliding.h"
#include "world/GOBCombatIcon.h"
#include "world/GOBEffect.h"
#include "world/GOBEffectAnimated.h"
#include "world/GOBEffectConsole.h"
#include "world/GOBEffectPhysicsChain.h"
#include "world/GOBEffectRope.h"
#include "world/GOBJumpMagnet.h"
#include "world/ZUvoGOBEffect.h"
#include "world/characters/Actor.h"
#include "world/characters/EnemyCart.h"
#include "world/characters/GOBCombatGenerator.h"
#include "world/pickups/FairyDust.h"
#include "world/pickups/GOBPickupCoin.h"
#include "world/pickups/GOBPickupCoinPattern.h"
#include "world/pickups/PesterFairy.h"
#include "world/projectiles/ProjectileSimple.h"
#include "world/projectiles/ProjectileWand.h"
#include "world/projectiles/ProjectileWave.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"
#include "world/smashables/GOBSmash_Cannon.h"
#include "world/smashables/GOBSmashable.h"
#include "world/triggers/GOBTriggerButton.h"
#include "world/triggers/GOBTriggerPlayerRegions.h"
#include "world/triggers/GOBTriggerPressurePlate.h"
#include "world/triggers/ZUvoGOBPickupBase.h"
#include "world/triggers/ZUvoGOBTriggerPlane.h"
#include "world/triggers/ZUvoGOBTriggerThing.h"

namespace worldObjectTypes {

namespace {

// A null create function: the class is not built yet. Nothing is registered for such a row, so
// the factory answers null for the id, as for the ids no class is made for.
struct TypeRow {
    s32 typeId;
    GameObjectFactory::CreateFunction create;
};

// The types creatable from the program's start, by id. Ids 1 (Cameraman) and 5 (the platformer
// camera) are registered by their own units' static registrars, which the game's link keeps;
// ids 2, 3, 4 and 10 to 13 name no class.
const TypeRow kStaticTypes[] = {
    {6, ZUvoGOBTriggerThing::create},
    {7, ZUvoGOBTriggerPlane::create},
    {8, ZUvoGOBEffect::create},
    {9, ZUvoGOBPickupBase::create},
    {14, EffectBasic::create}, // no type name: created by id only
    {15, Combat::create},
    {16, GOBCombatIcon::create},
    {17, GOBSmashable::create},
    {20, Actor::create},
    {21, OBJFairyDust::create},
    {26, GOBTriggerPlayerRetry::create},
    {28, ZUvoGOBTriggerPlane_Legacy::create},
    {29, GOBEffectAnimated::create},
    {31, GOBEffectPhysicsChain::create},
    {33, GOBJumpMagnet::create},
    {34, ProjectileWand::create},
    {35, ProjectileSimple::create},
    {36, ProjectileWave::create},
    {37, GOBPickupPuzzleItem::create},
    {40, GOBMultiWeapon::create},
    {41, GOBMultiSmash_Brick::create},
    {43, GOBMultiSmash_Tower::create},
    {44, GOBMultiSmash_Ammo::create},
    {45, GOBMultiSmash_Powerup::create},
    {46, GOBBlockSliding::create},
    {48, GOBPickupCoin::create},
    {49, GOBPickupCoin::create},
};

// The script start-up's types, in its order.
const TypeRow kStartUpTypes[] = {
    {23, GOBTriggerButton::create},
    {47, GOBCombatGenerator::create},
    {38, GOBPickupUnique::create},
    {18, GOBSmash_Cannon::create},
    {19, EnemyCart::create},
    {30, GOBEffectConsole::create},
    {22, PesterFairy::create},
    {24, GOBTriggerButtonPuzzle::create},
    {25, GOBTriggerPressurePlate::create},
    {27, GOBTriggerPlayerTeleport::create},
    {42, GOBMultiSmash_Target::create},
    {32, GOBEffectRope_0::create},
    {39, GOBPickupCoinPattern::create},
};

// The class records of the world-object classes that are built, parents first. Each class keeps
// its own record; naming it here builds it.
using ClassRecordFunction = const fw::RTTI& (*)();
const ClassRecordFunction kClassRecords[] = {
    &zuvo::ZUvoGameObject::classRecord,
    &GameObject::classRecord,
    &ComplexObject::classRecord,
    &GOBEffect::classRecord,
    &EffectBasic::classRecord,
    &Combat::classRecord,
    &ZUvoGOBEffect::classRecord,
    &Actor::classRecord,
    &EnemyCart::classRecord,
    &GOBSmash_Cannon::classRecord,
    &GOBCombatGenerator::classRecord,
    &ZUvoGOBTriggerBase::classRecord,
    &ZUvoGOBTriggerThing::classRecord,
    &ZUvoGOBTriggerPlane::classRecord,
    &ZUvoGOBTriggerPlane_Legacy::classRecord,
    &ZUvoGOBPickupBase::classRecord,
    &GOBTriggerButton::classRecord,
    &GOBSmashable::classRecord,
    &GOBMultiSmash_Brick::classRecord,
    &GOBMultiSmash_Target::classRecord,
    &GOBMultiSmash_Tower::classRecord,
    &GOBMultiSmash_Ammo::classRecord,
    &GOBMultiSmash_Powerup::classRecord,
};

template <size_t N> void registerRows(const TypeRow (&rows)[N])
{
    for (const TypeRow& row : rows)
        if (row.create)
            GameObjectFactory::registerType(row.typeId, row.create);
}

} // namespace

void registerAll()
{
    for (ClassRecordFunction record : kClassRecords)
        record();
    registerRows(kStaticTypes);
}

void registerStartUpTypes()
{
    registerRows(kStartUpTypes);
}

} // namespace worldObjectTypes
