/*
 * Checks the state a new torch starts in, and that stop() clears the placed flag and the name but
 * not the pool index.
 */
#include "scene/draw/TorchEffect.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TorchEffect, StartsUnplacedWithNoCellAndNoMotion)
{
    auto torch = std::make_unique<TorchEffect>();
    EXPECT_EQ(torch->cellId, 0xffff);
    EXPECT_FLOAT_EQ(torch->scale, 1.0f);
    EXPECT_EQ(torch->placed, 0);
    EXPECT_TRUE(torch->effect.isNull());
    EXPECT_STREQ(torch->effectName, "");
    EXPECT_EQ(torch->age, 0.0f);
    EXPECT_EQ(torch->velocity.x, 0.0f);
    EXPECT_EQ(torch->acceleration.z, 0.0f);
}

TEST(TorchEffect, StopUnplacesAndForgetsTheName)
{
    TorchEffect torch;
    torch.place({1, 2, 3}, kQuatIdentity, 1.0f, 4);
    torch.setName("fx/fx_torch");
    torch.poolIndex = 7;
    torch.stop();
    EXPECT_TRUE(torch.effect.isNull());
    EXPECT_EQ(torch.placed, 0);
    EXPECT_STREQ(torch.effectName, "");
    // Unlike the name, the index outlives a stop, so the torch still knows its number in the pool.
    EXPECT_EQ(torch.poolIndex, 7u);
}

} // namespace
