#include "ai/AIMover.h"

#include "ai/AIBrain.h"

// Placeholder bodies: the mover is filled in next.

AIMover::AIMover(AIBrain& brain, f32 speedFactor) : speedFactor(speedFactor), brain(&brain) {}
AIMover::~AIMover() = default;
void AIMover::update(f32) {}
void AIMover::activate()
{
    active = true;
    arrived = facing = false;
}
void AIMover::deactivate()
{
    active = false;
}
void AIMover::updateFacePoint() {}
void AIMover::checkFacing() {}
void AIMover::stopNavigation()
{
    navigating = false;
}
Combat& AIMover::owner() const
{
    return *brain->owner;
}
void AITargetMover::updateGoal() {}
void AITargetMover::checkArrival() {}
