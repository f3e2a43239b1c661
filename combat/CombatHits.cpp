#include "combat/Combat.h"

// Placeholders of the hits section; the hit, block and death reactions replace them.
bool Combat::isTargetable()
{
    return !isDead();
}
bool Combat::isCatchable()
{
    return false;
}
bool Combat::belongsTo(fw::GameObjectBase* object)
{
    return object == gameObject();
}
bool Combat::interceptHit(HitRecord*)
{
    return false;
}
bool Combat::tryBlock(HitRecord*)
{
    return false;
}
bool Combat::onHit(HitRecord* hit)
{
    return applyHit(hit);
}
void Combat::onHitApplied(HitRecord*) {}
void Combat::onDeath(HitRecord* hit)
{
    handleDeath(hit);
}
bool Combat::applyHit(HitRecord*)
{
    return false;
}
bool Combat::handleDeath(HitRecord*)
{
    return false;
}
void Combat::onContact(void*, const void*, void*) {}
void Combat::breakShield() {}
