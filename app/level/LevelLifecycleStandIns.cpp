#include "app/level/LevelLifecycleStandIns.h"

#include "app/FrameworkStandIns.h"

using standin::note;

namespace objectStub {
void resetPerLevelState()
{
    note("objects.resetPerLevelState");
}
} // namespace objectStub

namespace uiGameStub {
void destroyMenuScreens()
{
    note("ui.destroyMenuScreens");
}
} // namespace uiGameStub

namespace physicsGameStub {
void installEntityRemovalHook()
{
    note("physics.installEntityRemovalHook");
}
} // namespace physicsGameStub
