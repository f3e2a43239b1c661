#include "app/MultiHudRows.h"

#include "app/Application.h"
#include "app/FrameTimer.h"
#include "app/GameApplication.h"
#include "ui/hud/MultiHud.h"

namespace {

ResourceGroup* resourceGroup(s32 key)
{
    return g_app ? g_app->getResourceGroup(key) : nullptr;
}

f32 framesPerSecond()
{
    return g_frameStatistics.framesPerSecond;
}

// The list's place of the current level; -1 while the list cannot say, which shows the arrows.
s32 levelIndex()
{
    GameApplication* app = gameApplication();
    return app ? app->levelList_getDataFromLevelFile() : -1;
}

} // namespace

void installMultiHudRows()
{
    MultiHudHost& rows = multiHudHost();
    rows.resourceGroup = resourceGroup;
    rows.framesPerSecond = framesPerSecond;
    rows.levelIndex = levelIndex;
}

void clearMultiHudRows()
{
    multiHudHost() = MultiHudHost{};
}
