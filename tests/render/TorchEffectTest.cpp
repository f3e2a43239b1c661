#include "render/TorchEffect.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TorchEffect, StartsUnplacedWithNoCellAndNoMotion)
{
    auto torch = std::make_unique<TorchEffect>();
    EXPECT_EQ(torch->cellId, 0xffff);
    EXPECT_FLOAT_EQ(torch->scale, 1.0f);
    EXPECT_EQ(torch->flag, 0);
    EXPECT_EQ(torch->placed, 0);
    EXPECT_TRUE(torch->effect.empty());
    EXPECT_EQ(torch->age, 0.0f);
    EXPECT_EQ(torch->velocity.x, 0.0f);
    EXPECT_EQ(torch->acceleration.z, 0.0f);
}

TEST(TorchEffect, ResetLetsTheEffectGo)
{
    int running = 0;
    TorchEffect torch;
    torch.effect.instance = &running;
    torch.flag = 1;
    torch.placed = 1;
    torch.poolIndex = 7;
    torch.reset();
    EXPECT_TRUE(torch.effect.empty());
    EXPECT_EQ(torch.flag, 0);
    EXPECT_EQ(torch.placed, 0);
    EXPECT_EQ(torch.poolIndex, 7u);
}

} // namespace
