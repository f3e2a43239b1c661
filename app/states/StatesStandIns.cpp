#include "app/states/StatesStandIns.h"

#include "app/Application.h"
#include "app/FrameworkStandIns.h"
#include "app/GameApplication.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/states/LoadingState.h"
#include "core/Quat.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceManager.h"
#include "render/Device.h"
#include "render/Draw2D.h"
#include "scene/Node.h"
#include "script/ScriptCall.h"
#include "script/ScriptNumbers.h"

namespace hudStubs {
bool errorMessageBusy()
{
    return false;
}
} // namespace hudStubs

namespace levelObjectsFlowStub {
void runAutoSpawns()
{
    standin::note("objects.runAutoSpawns");
}
void setCastleSmashPhysics(bool)
{
    standin::note("physics.setCastleSmash");
}
} // namespace levelObjectsFlowStub
