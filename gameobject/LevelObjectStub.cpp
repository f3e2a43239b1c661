/*
 * Level object creation is handed to one process-wide hook; until a hook is set, or after it is
 * set to null, creating yields null.
 */
#include "gameobject/LevelObjectStub.h"

namespace {

GameObjectFactoryStub::CreateHook createHook = nullptr;

} // namespace

void GameObjectFactoryStub::setCreateHook(CreateHook hook)
{
    createHook = hook;
}

GameObjectFactoryStub::CreateHook GameObjectFactoryStub::getCreateHook()
{
    return createHook;
}

fw::GameObjectBase* GameObjectFactoryStub::createWithAttributes(const GameObjectInitData& data)
{
    return createHook ? createHook(data) : nullptr;
}
