#include "world/triggers/ZUvoGOBTriggerPlane.h"

#include "TriggerFixture.h"
#include "core/RTTI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using triggertest::Properties;
using triggertest::TriggerTest;

using Names = std::vector<std::string>;

const Properties kSideScripts = {{"onTriggered0", "front"},
                                 {"onTriggered1", "back"},
                                 {"onReset0", "front armed"},
                                 {"onReset1", "back armed"}};

// A gate at x = 5 facing +X, 4 wide and 4 high; its X scale sets the legacy slabs apart.
Matrix44 gate(f32 xScale)
{
    return placement({xScale, 0, 0}, {0, 4, 0}, {0, 0, 4}, {5, 0, 1});
}

class PlaneTriggerTest : public TriggerTest {
protected:
    // The walker moves at 4 units a second for the seconds along (dx, dy).
    void walk(f32 dx, f32 dy, f32 seconds)
    {
        setVelocity(0, {dx * 4, dy * 4, 0});
        step(int(seconds * 60 + 0.5f));
        setVelocity(0, {0, 0, 0});
    }
};

TEST_F(PlaneTriggerTest, CrossingEachWayStartsThatSidesScript)
{
    make<ZUvoGOBTriggerPlane>(kSideScripts, gate(2));
    walker({3, 0, 0.75f});
    walk(1, 0, 1.25f); // back to front, to x = 8
    EXPECT_EQ(scripts.ran(), Names{"front"});
    walk(-1, 0, 1.25f); // and back
    EXPECT_EQ(scripts.ran(), (Names{"front", "back"}));
}

TEST_F(PlaneTriggerTest, TurningBackOrStartingPastThePlaneStartsNothing)
{
    make<ZUvoGOBTriggerPlane>(kSideScripts, gate(2));
    walker({3, 0, 0.75f});
    walk(1, 0, 0.45f); // into the box, short of the plane
    walk(-1, 0, 0.5f); // out the way he came
    // Standing past the plane from his first measured step on: no change of side.
    walker({5.3f, 1, 0.75f});
    setVelocity(1, {4, 0, 0});
    step(30);
    EXPECT_EQ(scripts.ran(), Names{});
}

TEST_F(PlaneTriggerTest, LeavingHalfwayForgetsTheFirstHalf)
{
    ZUvoGOBTriggerPlane* plane = make<ZUvoGOBTriggerPlane>(kSideScripts, gate(2));
    walker({3, 0, 0.75f});
    walk(1, 0, 0.42f); // inside, behind the plane
    EXPECT_LT(plane->lastSide, 0.0f);
    walk(0, 1, 1.0f); // out sideways
    EXPECT_EQ(plane->lastSide, 0.0f);
    walk(1, 0, 0.15f); // past the plane, outside the box
    walk(0, -1, 1.0f); // back in, in front of it
    EXPECT_GT(plane->lastSide, 0.0f);
    EXPECT_EQ(scripts.ran(), Names{});
}

TEST_F(PlaneTriggerTest, LegacySlabsLatchInTurn)
{
    ZUvoGOBTriggerPlane_Legacy* legacy = make<ZUvoGOBTriggerPlane_Legacy>(kSideScripts, gate(4));
    // X scale 4: the slabs' centres 1.9 in front of and behind the centre.
    EXPECT_NEAR(legacy->sides.volumes[0]->phantom->transform().translation.x, 6.9f, 1e-5f);
    EXPECT_NEAR(legacy->sides.volumes[1]->phantom->transform().translation.x, 3.1f, 1e-5f);

    walker({1, 0, 0.75f});
    walk(1, 0, 0.5f); // onto the back slab only: side 1 starts latched
    EXPECT_EQ(scripts.ran(), Names{});
    walk(1, 0, 1.5f); // through to the front slab and beyond
    EXPECT_EQ(scripts.ran(), (Names{"front", "back armed"}));
    // Back onto the front slab, the side last passed into, and away: nothing more.
    walk(-1, 0, 0.4f);
    walk(1, 0, 0.4f);
    EXPECT_EQ(scripts.ran(), (Names{"front", "back armed"}));
    // The other way through.
    walk(-1, 0, 2.0f);
    EXPECT_EQ(scripts.ran(), (Names{"front", "back armed", "back", "front armed"}));
    EXPECT_TRUE(legacy->latched[1]);
    EXPECT_FALSE(legacy->latched[0]);
}

TEST_F(PlaneTriggerTest, TheGatesNameTheirClassesAndRecords)
{
    ZUvoGOBTriggerPlane* plane = make<ZUvoGOBTriggerPlane>({}, gate(2));
    ZUvoGOBTriggerPlane_Legacy* legacy = make<ZUvoGOBTriggerPlane_Legacy>({}, gate(2));
    EXPECT_STREQ(plane->getTypeName(), "ZUvoGOBTriggerPlane");
    EXPECT_STREQ(plane->getClassRecord().baseName, "ZUvoGOBTriggerBase");
    EXPECT_STREQ(legacy->getTypeName(), "ZUvoGOBTriggerPlane_Legacy");
    EXPECT_STREQ(legacy->getClassRecord().name, "ZUvoGOBTriggerPlane_Legacy");
    EXPECT_EQ(&legacy->getClassRecord(), fw::RTTI::findByName("ZUvoGOBTriggerPlane_Legacy"));
    // The box is a unit thick, whatever the placement's X scale.
    EXPECT_NEAR(plane->phantom->phantom->shape().halfExtents().x, 0.5f, 1e-5f);
}

} // namespace
