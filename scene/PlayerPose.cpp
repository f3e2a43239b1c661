/*
 * Holds the one process-wide function that supplies the player's pose, with a fixed answer when
 * there is none.
 */
#include "scene/PlayerPose.h"

namespace {

PlayerPoseQuery poseQuery = nullptr;

} // namespace

void setPlayerPoseQuery(PlayerPoseQuery query)
{
    poseQuery = query;
}

PlayerPoseQuery getPlayerPoseQuery()
{
    return poseQuery;
}

bool playerPose(Vec3& position, Quat& orientation)
{
    if (poseQuery && poseQuery(position, orientation))
        return true;
    // A failed query may already have written to the outputs, so both are set here.
    position = {0.0f, 0.0f, 0.0f};
    orientation = kQuatIdentity;
    return false;
}
