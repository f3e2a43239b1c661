#include "multiplayer/CameramanBehavior63.h"

void CameramanBehavior63::setSide(s32 newSide)
{
    side = newSide;
    playerIndex = newSide;
}

void CameramanBehavior63::setMode(s32 newMode)
{
    mode = newMode;
}
