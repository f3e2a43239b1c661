#include "gameobject/GameObjectStub.h"

namespace {

int liveFlags = 0;
int camerasDestroyed = 0;

std::map<std::string, s32>& behaviorNames()
{
    static std::map<std::string, s32> names;
    return names;
}

} // namespace

SharedFlagStub* allocSharedFlag()
{
    ++liveFlags;
    return new SharedFlagStub;
}

void releaseSharedFlag(SharedFlagStub* flag)
{
    if (!flag || --flag->references != 0)
        return;
    --liveFlags;
    delete flag;
}

int liveSharedFlagCount()
{
    return liveFlags;
}

GameObjectStub::~GameObjectStub()
{
    for (int i = 0; i < int(started.size()); ++i)
        endBehavior(i);
}

bool GameObjectStub::answerQuery(const char* query, s32) const
{
    auto found = queries.find(query);
    return found != queries.end() && found->second;
}

void GameObjectStub::startBehavior(const BehaviorCommandStub& command)
{
    if (command.sharedFlag)
        ++command.sharedFlag->references;
    started.push_back(command);
}

void GameObjectStub::endBehavior(int index)
{
    releaseSharedFlag(started[index].sharedFlag);
    started[index].sharedFlag = nullptr;
}

CameramanStub::~CameramanStub()
{
    ++camerasDestroyed;
}

int CameramanStub::destroyedCount()
{
    return camerasDestroyed;
}

void BehaviorNamesStub::registerName(const char* name, s32 id)
{
    behaviorNames()[name] = id;
}

s32 BehaviorNamesStub::idFromName(const char* name)
{
    auto found = behaviorNames().find(name ? name : "");
    return found == behaviorNames().end() ? -1 : found->second;
}
