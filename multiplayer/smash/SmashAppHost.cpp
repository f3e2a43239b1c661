/*
 * Forwards each call to a function pointer in one shared table, testing that pointer on every
 * call, so rows can be installed, replaced or cleared singly and in any order.
 */
#include "multiplayer/smash/SmashAppHost.h"

namespace smashAppHost {

Rows& rows()
{
    // Built on the first call, so code running during another file's static initialisation already
    // finds a constructed table with null rows.
    static Rows installed;
    return installed;
}

void endSplitScreen()
{
    if (rows().endSplitScreen)
        rows().endSplitScreen();
}

void setNextLevelPath(const char* path)
{
    if (rows().setNextLevelPath)
        rows().setNextLevelPath(path);
}

void setNextLevelVersion(const char* version)
{
    if (rows().setNextLevelVersion)
        rows().setNextLevelVersion(version);
}

void setNextStateName(const char* name)
{
    if (rows().setNextStateName)
        rows().setNextStateName(name);
}

void loadNextLevel()
{
    // With no row set this returns normally, and the caller gets no sign that nothing was started.
    if (rows().loadNextLevel)
        rows().loadNextLevel();
}

void changeState(const char* name, f32 delay, bool clearQueue)
{
    if (rows().changeState)
        rows().changeState(name, delay, clearQueue);
}

void teardownLevel()
{
    if (rows().teardownLevel)
        rows().teardownLevel();
}

void gotoNextLevel(bool skipMenus)
{
    if (rows().gotoNextLevel)
        rows().gotoNextLevel(skipMenus);
}

PadState* playerPad(s32 player)
{
    // Null can come from an unset row or from the row itself, so callers test the result either
    // way.
    return rows().playerPad ? rows().playerPad(player) : nullptr;
}

MenuInput* playerMenu(s32 player)
{
    return rows().playerMenu ? rows().playerMenu(player) : nullptr;
}

void startRumble(s32 player, f32 left, f32 right, f32 holdTime, f32 fadeTime)
{
    if (rows().startRumble)
        rows().startRumble(player, left, right, holdTime, fadeTime);
}

} // namespace smashAppHost
