/*
 * Checks which lights a renderable selects from its cells and how it and quad shadows keep their
 * links to each other. The light tests link lamps to the room of a one-cell level, call
 * updateLights and look at the sorted result, including when an earlier selection may be kept. The
 * shadow tests work from both ends, since a link is recorded in the shadow's receiver list and
 * counted in the receiver, and the two must agree when either is destroyed.
 */
#include "scene/Renderable.h"

#include "SceneFixtures.h"
#include "core/DebugOption.h"
#include "render/Light.h"
#include "scene/draw/QuadShadow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using scenetest::box;
using scenetest::BoxThing;
using zym::Cell;

// A point light at distance d from the origin along x, enabled, reaching 100 units.
gfx::Light pointLight(f32 d)
{
    gfx::Light light;
    light.init();
    light.type = gfx::kLightPoint;
    light.setPosition(d, 0, 0);
    light.range = 100;
    light.flags = gfx::kLightEnabled;
    return light;
}

// The twelve lamps stand at distances 2 to 13, all within their range of 100, so lamp order is
// also order of strength. Tests must call linkAll() before select(), because the cell array holds
// a null pointer until then.
class LightSelectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        scenetest::ensureScratchArea();
        world.init(level.definition(), 0);
        room = world.getCellById(0);
        // Cells are given the addresses of these lamps, so the vector must not grow once they are
        // linked.
        lamps.reserve(12);
        for (int i = 0; i < 12; ++i)
            lamps.push_back(pointLight(2.0f + f32(i)));
        object.updateRenderBounds();
        object.setCell(room);
    }
    void TearDown() override { object.setCell(nullptr); }

    void select() { object.updateLights(cells, 1); }

    // Selects from the first count lights, settles them and moves on to the next frame, with the
    // object collected in the one before.
    void selectAndMoveOn(int count)
    {
        // Settling the changed lights and clearing the changed flag make later checks see only
        // what the test itself does. Frame 11 with a last collection in frame 10 leaves no gap
        // that would make the old selection stale.
        linkAll(count);
        select();
        room->settleChangedLights();
        world.frameNumber = 11;
        object.lastCollectedFrame = 10;
        object.flags &= u16(~zym::kRenderChanged);
    }

    scenetest::LevelBlock level{{{}}, {}};
    zym::World world;
    Cell* room = nullptr;
    Cell* cells[1] = {};
    std::vector<gfx::Light> lamps;
    BoxThing object{box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)};

    void linkAll(int count)
    {
        cells[0] = room;
        for (int i = 0; i < count; ++i)
            room->addLightRef(&lamps[i]);
    }
};

TEST_F(LightSelectionTest, AFullSelectionKeepsTheEightStrongest)
{
    linkAll(9);
    // Cleared first, so finding it set afterwards shows that the selection raised it.
    object.flags &= u16(~zym::kRenderChanged);
    select();
    EXPECT_EQ(object.lightCount, 8);
    EXPECT_TRUE(object.flags & zym::kRenderChanged);
    EXPECT_FALSE(object.flags & zym::kRenderLightsDirty);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(object.lights[i], &lamps[i]) << i; // nearest first
    // Runs to index 8, one past the eight chosen lights, so the entry that ends the list is
    // compared as well.
    for (int i = 1; i < 9; ++i)
        EXPECT_GE(object.attenuations[i - 1], object.attenuations[i]);
}

TEST_F(LightSelectionTest, FewerLightsEndWithTheSentinel)
{
    linkAll(3);
    select();
    EXPECT_EQ(object.lightCount, 3);
    EXPECT_EQ(object.lights[3], nullptr);
    EXPECT_FLOAT_EQ(object.attenuations[3], -1.0f);
}

// For a static object lamps 0, 1 and 2 drop out for three different reasons and lamp 3 remains.
// For a dynamic one the exclusions of lamps 1 and 3 swap.
TEST_F(LightSelectionTest, OnlyQualifyingLightsAreChosen)
{
    lamps[0].flags = 0;                      // disabled
    lamps[1].flags |= gfx::kLightNotStatic;  // not for static objects
    lamps[2].range = 1.0f;                   // reaches 1 unit, from 4 away
    lamps[3].flags |= gfx::kLightNotDynamic; // only excluded for dynamic objects
    linkAll(4);
    select();
    ASSERT_EQ(object.lightCount, 1);
    EXPECT_EQ(object.lights[0], &lamps[3]);
    object.dynamicObject = true; // now the other way round
    // Neither the lights nor the cells have changed, so without this flag the earlier selection
    // would be kept.
    object.flags |= zym::kRenderLightsDirty;
    select();
    ASSERT_EQ(object.lightCount, 1);
    EXPECT_EQ(object.lights[0], &lamps[1]);
}

TEST_F(LightSelectionTest, UnchangedLightsAndCellsKeepTheSelection)
{
    selectAndMoveOn(2);
    // At distance 50 this lamp would fall behind lamp 1, so finding it first proves that nothing
    // was recalculated.
    lamps[0].setPosition(50, 0, 0); // moved, but nothing says so
    world.lightsChanged = 0;
    select();
    EXPECT_EQ(object.lights[0], &lamps[0]);
    EXPECT_FALSE(object.flags & zym::kRenderChanged);

    // The world has changes, but not in this object's cells: still nothing.
    world.lightsChanged = 1;
    select();
    EXPECT_EQ(object.lights[0], &lamps[0]);
}

TEST_F(LightSelectionTest, AChangedLightThatKeepsItsPlaceIsUpdatedInPlace)
{
    selectAndMoveOn(3);
    world.lightsChanged = 1;
    // Light 1 moves a little: still between lights 0 and 2.
    lamps[1].setPosition(3.2f, 0, 0);
    // Releasing and adding the reference again is what announces the move, as setPosition alone
    // does not tell the cell.
    room->releaseLightRef(&lamps[1]);
    room->addLightRef(&lamps[1]);
    ASSERT_TRUE(room->hasChangedLights()); // the link dropped to 0 and went to the changed ring
    select();
    EXPECT_EQ(object.lights[1], &lamps[1]);
    const f32 centre[3] = {0, 0, 0};
    // The order stayed the same but the strength must be fresh, so it is compared with the value
    // at the new distance of 3.2.
    EXPECT_FLOAT_EQ(object.attenuations[1], lamps[1].attenuation(centre));
    EXPECT_FALSE(object.flags & zym::kRenderChanged);

    // Moving past light 0 changes the order: a full selection follows.
    lamps[1].setPosition(1, 0, 0);
    // No new link is needed, since the room has not settled its changed lights. At distance 1 the
    // lamp passes lamp 0 at 2, so updating in place would break the order.
    select();
    EXPECT_EQ(object.lights[0], &lamps[1]);
    EXPECT_TRUE(object.flags & zym::kRenderChanged);
}

// ---- Shadow links.

class ShadowLinkTest : public testing::Test {
protected:
    void SetUp() override { scenetest::ensureScratchArea(); }
};

// A receiver holds at most ten shadow links. The eleventh is refused on both sides, so the shadow
// does not list a receiver that knows nothing of it.
TEST_F(ShadowLinkTest, AnEleventhShadowIsNotLinked)
{
    BoxThing receiver(box(0, 0, 0, 1, 1, 1), nullptr, true);
    std::vector<std::unique_ptr<QuadShadow>> shadows;
    for (int i = 0; i < 11; ++i) {
        shadows.push_back(std::make_unique<QuadShadow>());
        shadows.back()->addReceiver(&receiver);
    }
    EXPECT_EQ(receiver.shadowLinkCount, 10);
    EXPECT_FALSE(receiver.hasShadowLink(shadows[10].get()));
    // The shadow that was declined keeps no pointer to the receiver.
    EXPECT_TRUE(shadows[10]->receivers.empty());
    EXPECT_TRUE(shadows[9]->hasReceiver(&receiver));
}

TEST_F(ShadowLinkTest, AReceiverThatDeclinedIsNotLeftBehind)
{
    QuadShadow shadow;
    {
        // The inner block destroys the object before the shadow clears its list. The last
        // argument, false, makes it refuse shadows.
        BoxThing refusing(box(0, 0, 0, 1, 1, 1), nullptr, false);
        shadow.addReceiver(&refusing);
        EXPECT_FALSE(shadow.hasReceiver(&refusing));
    }
    shadow.clearReceivers(); // would touch the dead object if it had been kept
    EXPECT_TRUE(shadow.receivers.empty());
}

TEST_F(ShadowLinkTest, TheCasterAndWhatItRejectsReceiveNothing)
{
    // Refuses one chosen receiver, so the test can separate this rule from the one that a caster
    // never shadows itself.
    class Picky : public BoxThing {
    public:
        Picky() : BoxThing(scenetest::box(0, 0, 0, 1, 1, 1), nullptr, true) {}
        bool rejectsReceiver(const zym::Renderable* r) const override { return r == rejected; }
        const zym::Renderable* rejected = nullptr;
    };
    Picky caster;
    BoxThing other(box(0, 0, 0, 1, 1, 1), nullptr, true);
    caster.rejected = &other;
    QuadShadow shadow;
    shadow.caster = &caster;
    shadow.addReceiver(&caster);
    shadow.addReceiver(&other);
    EXPECT_TRUE(shadow.receivers.empty());
    EXPECT_EQ(other.shadowLinkCount, 0);
}

// The receiver goes first, at the end of the inner block, and must leave the shadow's list. Then
// the shadow goes and must drop its link in the remaining receiver and mark it changed.
TEST_F(ShadowLinkTest, EitherSideGoingAwayUnlinksBoth)
{
    auto shadow = std::make_unique<QuadShadow>();
    BoxThing kept(box(0, 0, 0, 1, 1, 1), nullptr, true);
    {
        BoxThing leaving(box(0, 0, 0, 1, 1, 1), nullptr, true);
        shadow->addReceiver(&leaving);
        shadow->addReceiver(&kept);
        shadow->addReceiver(&kept); // already linked: listed once
        EXPECT_EQ(shadow->receivers.size(), 2u);
    }
    EXPECT_EQ(shadow->receivers, std::vector<zym::Renderable*>{&kept});
    kept.flags &= u16(~zym::kRenderChanged);
    shadow.reset();
    EXPECT_EQ(kept.shadowLinkCount, 0);
    EXPECT_TRUE(kept.flags & zym::kRenderChanged);
}

// Only the first shadow qualifies. Its box, 0 to 2, overlaps the receiver's 1 to 3; the second
// lies at 5 to 6, and the third has a fitting box but is drawn as a quad.
TEST_F(ShadowLinkTest, RelinkingFollowsTheShadowsOfTheCells)
{
    scenetest::LevelBlock level({{}}, {});
    zym::World world;
    world.init(level.definition(), 0);
    Cell* cells[1] = {world.getCellById(0)};
    QuadShadow over;
    over.box = box(0, 0, 0, 2, 2, 2);
    QuadShadow beside;
    beside.box = box(5, 5, 5, 6, 6, 6);
    QuadShadow quad;
    quad.box = over.box;
    quad.drawAsQuad = 1;
    cells[0]->shadowProjectors = {&over, &beside, &quad};
    BoxThing receiver(box(1, 1, 1, 3, 3, 3), nullptr, true);
    receiver.relinkShadows(cells, 1);
    EXPECT_EQ(receiver.shadowLinkCount, 1);
    EXPECT_TRUE(receiver.hasShadowLink(&over));

    DebugOption* single = findDebugOption("render/shadows/single shadow");
    ASSERT_NE(single, nullptr);
    single->value = 1;
    receiver.relinkShadows(cells, 1);
    EXPECT_EQ(receiver.shadowLinkCount, 0);
    // The option is found by name and shared, so it is put back for later tests. It also leaves
    // the dynamic flag as the sole reason for the zero below.
    single->value = 0;

    receiver.dynamicObject = true; // dynamic objects are not relinked
    receiver.relinkShadows(cells, 1);
    EXPECT_EQ(receiver.shadowLinkCount, 0);
    // The shadows are locals declared after the world and die before it, so the cell must give up
    // its pointers to them first.
    cells[0]->shadowProjectors.clear();
}

} // namespace
