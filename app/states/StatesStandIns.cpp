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
namespace {
bool multiplayerHud = false;
} // namespace

bool multiplayerHudActive()
{
    return multiplayerHud;
}
void multiplayerHudBegin()
{
    multiplayerHud = true;
    standin::note("multiplayerHud.begin");
}
void multiplayerHudEnd()
{
    multiplayerHud = false;
    standin::note("multiplayerHud.end");
}
void multiplayerHudUpdate(f32)
{
    standin::note("multiplayerHud.update");
}
void multiplayerHudDraw()
{
    standin::note("multiplayerHud.draw");
}
void multiplayerHudDrawView()
{
    standin::note("multiplayerHud.drawView");
}
bool errorMessageBusy()
{
    return false;
}
bool castleSmashActive()
{
    return false;
}
void castleSmashDraw() {}
void castleSmashReset()
{
    standin::note("castleSmash.reset");
}
void castleSmashStart()
{
    standin::note("castleSmash.start");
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
