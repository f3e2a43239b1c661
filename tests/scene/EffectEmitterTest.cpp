/*
 * Exercises emitters that remember a name, a place, a scale and a cell, and start, move and end an
 * effect from them. The order of calls carries the meaning: an emitter has to be placed before it
 * plays, later transforms move the effect that is running, and a full stop makes it unplaced
 * again. The pooled kind also needs a free slot in the shared pool. The tests therefore look both
 * at the emitter's own fields and at the instance behind its effect handle.
 */
#include "scene/EffectEmitter.h"

#include "tests/scene/EffectFixture.h"
#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

namespace {

using scenetest::EffectTest;
using scenetest::near;
using scenetest::translationOf;

class EffectEmitterTest : public EffectTest {
protected:
    // The shared pool is not the fixture's own pool member, so it is emptied here. This destructor
    // runs before the base one, while the instances' resources are still loaded, and no slot
    // carries over into the next test.
    ~EffectEmitterTest() override { DynamicEffectPool::instance().killAll(); }
};

TEST_F(EffectEmitterTest, NothingPlaysBeforeTheEmitterIsPlaced)
{
    loadEffects({"fx/fx_coin"});
    EffectEmitter emitter;
    emitter.play("fx/fx_coin", 0, nullptr);
    EXPECT_TRUE(emitter.effect.isNull());
    // The early call is dropped whole: not even the name is stored for a later play.
    EXPECT_STREQ(emitter.effectName, "");
    emitter.place({1, 2, 3}, kQuatIdentity, 1.0f, kNoCellId);
    emitter.play("fx/fx_coin", 0, nullptr);
    ASSERT_FALSE(emitter.effect.isNull());
    EXPECT_TRUE(near(translationOf(emitter.effect.getInstance()->getMatrix()), {1, 2, 3}));
}

TEST_F(EffectEmitterTest, AScaleOfOneKeepsTheEarlierScale)
{
    EffectEmitter emitter;
    emitter.place({0, 0, 0}, kQuatIdentity, 2.0f, kNoCellId);
    // Passing 1 means no new scale, so the 2 from place() survives while the position changes.
    emitter.setTransform({4, 0, 0}, kQuatIdentity, 1.0f);
    EXPECT_EQ(emitter.scale, 2.0f);
    Matrix44 matrix;
    emitter.placementMatrix(matrix);
    EXPECT_EQ(matrix.m[0][0], 2.0f);
    EXPECT_EQ(matrix.m[2][2], 2.0f);
    EXPECT_TRUE(near(translationOf(matrix), {4, 0, 0})) << "the scale leaves the position";
}

TEST_F(EffectEmitterTest, ThePlayingEffectFollowsAndStopEndsIt)
{
    loadEffects({"fx/fx_trail"});
    EffectEmitter emitter;
    emitter.place({0, 0, 0}, kQuatIdentity, 1.0f, kNoCellId);
    emitter.play("fx/fx_trail", 0, nullptr);
    NodeGraphInstance* instance = emitter.effect.getInstance();
    ASSERT_NE(instance, nullptr);
    emitter.setTransform({0, 5, 0}, kQuatIdentity, 1.0f);
    EXPECT_TRUE(near(translationOf(instance->getMatrix()), {0, 5, 0}));

    // stopNow ends the instance but keeps name and place, which is what lets play(nullptr) start a
    // new one at {0, 5, 0}. stop() below forgets both.
    emitter.stopNow();
    emitter.play(nullptr, 0, nullptr); // the stored name again, at the stored place
    NodeGraphInstance* again = emitter.effect.getInstance();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, instance);
    // The ended instance is dead but not yet deleted, so it can still be asked, and its successor
    // cannot have been given the same address.
    EXPECT_TRUE(instance->isDead());
    EXPECT_TRUE(near(translationOf(again->getMatrix()), {0, 5, 0}));

    emitter.stop();
    EXPECT_TRUE(again->isDead());
    EXPECT_TRUE(emitter.effect.isNull());
    EXPECT_EQ(emitter.placed, 0);
    emitter.play(nullptr, 0, nullptr);
    EXPECT_TRUE(emitter.effect.isNull()) << "unplaced, and the name is gone";
}

// Cell 0 (x > 0) and cell 1 (x < 0) meet at a portal in the plane x = 0.
TEST_F(EffectEmitterTest, CrossingAPortalMovesThePlayingEffectIntoTheNextCell)
{
    loadEffects({"fx/fx_glow"});
    scenetest::LevelBlock level{{scenetest::namedCell("hall"), scenetest::namedCell("yard")},
                                {scenetest::wallPortal(0, 5, 0, 1)}};
    zym::World world;
    world.init(level.definition(), 0);
    scene.cellTable = &world;
    EffectEmitter emitter;
    emitter.place({5, 0, 0}, kQuatIdentity, 1.0f, 0);
    emitter.play("fx/fx_glow", 0, nullptr);
    ASSERT_FALSE(emitter.effect.isNull());
    EXPECT_EQ(emitter.effect.getInstance()->cells.ids[0], 0);

    // The move from x = 5 to x = -2 crosses the portal plane, which takes emitter and instance
    // from cell 0 to cell 1. The new cell replaces the old one, hence the count of 1.
    emitter.setTransform({-2, 0, 0}, kQuatIdentity, 1.0f);
    EXPECT_EQ(emitter.cellId, 1);
    EXPECT_EQ(emitter.getCell(), world.getCellById(1));
    EXPECT_EQ(emitter.effect.getInstance()->cells.ids[0], 1);
    EXPECT_EQ(emitter.effect.getInstance()->cells.count(), 1);
    emitter.stop();
    // The world is a local and the scene context a fixture member that outlives it, so the pointer
    // is cleared before the world goes.
    scene.cellTable = nullptr;
}

TEST_F(EffectEmitterTest, APooledEmitterPlaysNothingWhenFiveAreInUse)
{
    loadEffects({"fx/fx_spark"});
    auto* node = static_cast<NodeGraphResource*>(ResourceManager::find("fx/fx_spark", kNodeGraphTag));
    // Five handles take all the slots that a limit of 5 allows for this graph, leaving the emitter
    // none.
    EffectHandle held[5];
    for (EffectHandle& handle : held)
        DynamicEffectPool::instance().acquire(node, EffectSoundDesc(), CellIdList(), 0, nullptr, nullptr,
                                              &clock, handle, 5, false);
    PooledEffectEmitter emitter;
    emitter.place({0, 0, 0}, kQuatIdentity, 1.0f, kNoCellId);
    emitter.play("fx/fx_spark", 0, nullptr);
    EXPECT_EQ(emitter.slot, nullptr);
    EXPECT_TRUE(emitter.effect.isNull());

    DynamicEffectPool::instance().recycle(*DynamicEffectPool::instance().findSlot(held[0].getInstance()));
    // The refused play still stored its name, so a null name is enough for the second try. It gets
    // the recycled slot with the same instance that held[0] refers to.
    emitter.play(nullptr, 0, nullptr);
    ASSERT_NE(emitter.slot, nullptr) << "a recycled slot is free again";
    EXPECT_EQ(emitter.effect.getInstance(), held[0].getInstance());
    emitter.stop();
    EXPECT_FALSE(emitter.slot->inUse) << "stop recycles the slot at once";
}

} // namespace
