#include "camera/ZUvoCam_3Platformer.h"

#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

namespace {

TEST(ZUvoCam_3Platformer, DestructionLetsGoOfTheFollowedObjectOnly)
{
    objecttest::PlainGameObject player;
    WeakObjectRef<fw::GameObjectBase> other(&player);
    const int destroyedBefore = Cameraman::destroyedCount();
    auto* camera = new ZUvoCam_3Platformer;
    camera->Cameraman::setTarget(&player);
    camera->previousTarget.set(&player);
    WeakObjectRef<fw::GameObjectBase> later(&player); // linked in front of the camera's reference
    delete camera;
    EXPECT_EQ(Cameraman::destroyedCount(), destroyedBefore + 1);
    int linked = 0;
    for (HandleNode* node = player.handles.first; node; node = node->next)
        ++linked;
    EXPECT_EQ(linked, 2) << "the target and the previous target go with the camera";
    EXPECT_EQ(other.target(), &player);
    EXPECT_EQ(later.target(), &player);
}

} // namespace
