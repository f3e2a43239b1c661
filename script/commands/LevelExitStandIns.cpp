#include "script/commands/LevelExitStandIns.h"

#include "app/FrameworkStandIns.h"
#include "script/ScriptCommand.h"

#include <map>

namespace markerRegistryStub {
namespace {
bool active = false;
std::map<s32, MarkerStub>& markers()
{
    static std::map<s32, MarkerStub> byId;
    return byId;
}
} // namespace

bool isActive()
{
    return active;
}
void setActive(bool on)
{
    active = on;
}
void add(const MarkerStub& marker)
{
    markers()[marker.id] = marker;
}
void clear()
{
    markers().clear();
    active = false;
}
const MarkerStub* findMarkerByQualifiedName(const char* name)
{
    const s32 id = markerIdFromQualifiedName(name);
    if (id < 0)
        return nullptr;
    auto found = markers().find(id);
    return found == markers().end() ? nullptr : &found->second;
}
} // namespace markerRegistryStub

namespace playerControlStub {
void requestStop()
{
    standin::note("player.requestStop");
}
void stopMoving()
{
    standin::note("player.stopMoving");
}
} // namespace playerControlStub

namespace hudCoinsStub {
s32& coinCounter()
{
    static s32 counter = 0;
    return counter;
}
void resetCoinCounter()
{
    coinCounter() = 0;
}
} // namespace hudCoinsStub
