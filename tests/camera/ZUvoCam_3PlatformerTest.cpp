#include "camera/ZUvoCam_3Platformer.h"

#include <gtest/gtest.h>

namespace {

TEST(ZUvoCam_3Platformer, DestructionLetsGoOfTheFollowedObjectOnly)
{
    GameObjectStub player;
    WeakObjectRef<GameObjectStub> other(&player);
    const int destroyedBefore = CameramanStub::destroyedCount();
    auto* camera = new ZUvoCam_3Platformer;
    camera->followed.set(&player);
    WeakObjectRef<GameObjectStub> later(&player); // linked in front of the camera's reference
    delete camera;
    EXPECT_EQ(CameramanStub::destroyedCount(), destroyedBefore + 1);
    int linked = 0;
    for (HandleNode* node = player.handles.first; node; node = node->next)
        ++linked;
    EXPECT_EQ(linked, 2);
    EXPECT_EQ(other.target(), &player);
    EXPECT_EQ(later.target(), &player);
}

} // namespace
