#include "gameobject/GameObjectBase.h"

#include "gameobject/behavior/BehaviorPools.h"

namespace fw {

namespace {

// The last object id handed out; ids start at 1 and are never reused.
s32 lastObjectId = 0;

} // namespace

GameObjectBase::GameObjectBase() : objectId(++lastObjectId) {}

GameObjectBase::~GameObjectBase() = default;

bool GameObjectBase::handleMessage(const ObjectMessage&)
{
    return false;
}

bool GameObjectBase::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    return createRootBehavior(*this, command, behavior);
}

void GameObjectBase::updateFrame(f32 dt)
{
    BehaviorSet::update(dt);
    update(dt);
}

s32 GameObjectBase::peekNextObjectId()
{
    return lastObjectId + 1;
}

} // namespace fw
