/*
 * Supplies the fallback answers that a derived game object inherits until it overrides them, and
 * numbers objects from one counter shared by the whole program. Frame control enters through
 * updateFrame, which runs the hosted behaviours before the object's own virtual update, so that
 * update sees what the behaviours did this frame.
 */
#include "gameobject/GameObjectBase.h"

#include "gameobject/behavior/BehaviorPools.h"

namespace fw {

namespace {

// The last object id handed out; ids start at 1 and are never reused.
s32 lastObjectId = 0;

} // namespace

GameObjectBase::GameObjectBase() : objectId(++lastObjectId) {}

GameObjectBase::~GameObjectBase() = default;

bool GameObjectBase::answerWord(s32, u32& out)
{
    out = 0;
    return false;
}

bool GameObjectBase::answerPoint(s32, Vec3&)
{
    return false;
}

bool GameObjectBase::answerBool(s32, bool& out)
{
    out = false;
    return false;
}

bool GameObjectBase::answerObject(s32, QuerySet*&)
{
    return false;
}

bool GameObjectBase::answerList(s32, QueryObjectList&)
{
    return false;
}

bool GameObjectBase::answerInt(s32, s32& out)
{
    out = 0;
    return false;
}

bool GameObjectBase::answerFloat(s32, f32& out)
{
    out = 0.0f;
    return false;
}

bool GameObjectBase::answersItself(s32)
{
    return true;
}

AIQuery* GameObjectBase::createQuery(s32)
{
    return nullptr;
}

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
    // The qualified name is needed: a plain update(dt), as on the next line, means this class's
    // virtual update.
    BehaviorSet::update(dt);
    update(dt);
}

s32 GameObjectBase::peekNextObjectId()
{
    return lastObjectId + 1;
}

} // namespace fw
