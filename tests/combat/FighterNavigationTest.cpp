// A real fighting character walked over a made-up navigation mesh on the control tests' floor by
// behaviour 14 and its walks: its fighting control turns and moves it, and its navigation physics
// frame follows the triangle under it, one fixed step at a time.
#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshPhysics.h"
#include "combat/Combat.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "gameobject/behavior/NavToPoint.h"
#include "physics/NavPhysicsFrame.h"
#include "tests/ai/NavMeshFixture.h"
#include "tests/combat/CombatCharacterFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using controltest::kStep;

class FighterNavigation : public combattest::CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        prepareBehaviorPools();
        NavPhysicsFrame::setNavMesh(&NavMeshPhysics::game());
    }
    void TearDown() override
    {
        CharacterWorld::TearDown();
        destroyBehaviorInstances();
        NavPhysicsFrame::setNavMesh(nullptr);
        NavMesh::instance().clear();
    }

    // One fixed step of the character: its behaviours, its control's step, then the world.
    void step(Combat& c)
    {
        const f32 dt = kStep;
        c.gameObject()->updateFrame(dt);
        if (CombatControl* control = c.control())
            control->tick(&dt);
        frame();
    }

    std::vector<u8> block;
};

TEST_F(FighterNavigation, AFighterIsWalkedRoundAWallToItsPoint)
{
    // Four squares by three; the two bottom middle ones are a wall (area type 2, outside the
    // character's mask). The way from the bottom left square to the bottom right one is over them.
    block = navtest::gridBlock(4, 3, {{1, 0}, {2, 0}});
    ASSERT_TRUE(NavMesh::instance().build(block.data(), block.size()));
    Combat& c = character({0.5f, 0.5f, controltest::kStanding});
    c.controlMode_ = kControlModeAI;
    run(1);
    ASSERT_NE(c.currentTriangle(), nullptr) << "the frame found the triangle under the character";

    const Vec3 target{3.5f, 0.5f, 0.0f};
    BehaviorCommand command(navToPoint::kBehaviorId, nullptr, 1);
    const f32 point[3] = {target.x, target.y, target.z};
    command.addVector(point);
    command.addFloat(0.5f);
    WeakObjectRef<BehaviorBase> navigation = c.gameObject()->startBehavior(command);
    ASSERT_NE(navigation.target(), nullptr);

    int frames = 0;
    f32 highest = 0.0f;
    while (navigation.target() && frames < 1200) {
        step(c);
        ++frames;
        const Vec3 p = c.position();
        ASSERT_FALSE(p.x > 1.0f && p.x < 3.0f && p.y < 1.0f) << "over the wall at frame " << frames;
        highest = std::max(highest, p.y);
    }
    const Vec3 p = c.position();
    EXPECT_EQ(navigation.target(), nullptr)
        << "still on its way after " << frames << " frames, at " << p.x << ", " << p.y;
    EXPECT_GT(highest, 1.0f) << "over the upper rows";
    const f32 dx = target.x - p.x;
    const f32 dy = target.y - p.y;
    EXPECT_LT(dx * dx + dy * dy, navToPoint::kReachSq) << "within reach of the point on the floor";

    for (int i = 0; i < 60; ++i)
        step(c);
    EXPECT_FALSE(c.gameObject()->contains(MoveToPoint::kBehaviorId)) << "the last walk has ended";
    EXPECT_EQ(c.control()->speed, 0.0f) << "and stopped the character";
}

} // namespace
