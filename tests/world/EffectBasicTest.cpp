/*
 * Checks how long a basic effect object lives and what becomes of the graph instance it plays.
 * Tests spawn an effect directly or through the combat hooks, advance the object manager by hand,
 * then look at both halves: the object through a weak reference, the instance through a raw
 * pointer. An instance is either asked to finish, which lets its ending play, or cut, which makes
 * it dead at once. The raw pointer stays readable after the object has gone because these tests do
 * not run the effect scheduler between the object's end and the checks.
 */
#include "world/EffectBasic.h"

#include "EffectObjectFixture.h"
#include "combat/CombatWorld.h"
#include "core/RTTI.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "tests/support/BasicEffects.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using effecttest::EffectObjectTest;

// The constructor sets up the basic effects on top of the scene from the base fixture. The
// destructor puts default hooks back so that none carry over into another test; it runs before the
// base destructor, so the remaining objects are destroyed with the hooks already reset.
class EffectBasicTest : public EffectObjectTest {
protected:
    EffectBasicTest() { effecttest::useBasicEffects(); }
    ~EffectBasicTest() override { combatWorld::hooks() = combatWorld::Hooks(); }

    // The position has x = 1, which lies on cell 0's side of the portal plane, so cell and
    // position agree.
    EffectBasic* spawn(f32 life, f32 fade, const char* name = "fx/fx_spark", bool followSelf = false)
    {
        return EffectBasic::spawn(name, cell(0), {1, 2, 3}, life, fade, nullptr, followSelf, kQuatIdentity,
                                  1.0f);
    }
    // Updates of the objects only: the instances stay, so a test can look at a cut one.
    static void updates(int count, f32 dt)
    {
        // Unlike step(), this never calls clock.run, so effect instances are neither advanced nor
        // removed here.
        for (int i = 0; i < count; ++i)
            GameObjectManager::instance().updateAll(dt);
    }
};

// Update numbers start at 1, so -1 cannot be mistaken for a real one.
constexpr int kNever = -1;

struct LifeCase {
    // Printed with a failed expectation to tell which row broke.
    const char* what;
    // Seconds until the object ends; 0 means it has no end of its own.
    f32 life;
    // Seconds before the end at which the ending starts. It takes effect only when above 0 and
    // below the life.
    f32 fade;
    int finishUpdate; // the update after which the effect plays its ending; kNever
    int endUpdate;    // the update after which the effect is cut and the object gone; kNever
};

// Updates of a quarter second, which binary fractions count exactly.
constexpr f32 kQuarter = 0.25f;
// In the first row the ending starts at 3 - 1 = 2 s, which is update 8, and the cut comes at 3 s,
// update 12. The NaN row matters because NaN fails every ordered comparison, yet must still behave
// like no fade. In the last row both times fall inside the first update, so the cut wins and no
// finish is seen.
const LifeCase kLifeCases[] = {
    {"a fade inside the life finishes first", 3.0f, 1.0f, 8, 12},
    {"a fade equal to the life has no fade phase", 3.0f, 3.0f, kNever, 12},
    {"a fade longer than the life has none either", 3.0f, 5.0f, kNever, 12},
    {"a fade of 0 has none", 3.0f, 0.0f, kNever, 12},
    {"a fade that is no number has none", 3.0f, std::numeric_limits<f32>::quiet_NaN(), kNever, 12},
    {"life 0 never ends, and its fade is not below it", 0.0f, 1.0f, kNever, kNever},
    {"a life under one update ends at the first", 0.1f, 0.05f, kNever, 1},
};

class EffectBasicLife : public EffectBasicTest, public testing::WithParamInterface<LifeCase> {};

TEST_P(EffectBasicLife, FinishesAndEndsOnTime)
{
    const LifeCase& c = GetParam();
    EffectBasic* object = spawn(c.life, c.fade);
    ASSERT_NE(object, nullptr);
    // Fetched now because the object may be deleted during the loop, while the instance is still
    // needed for the checks.
    NodeGraphInstance* instance = object->effectInstance();
    ASSERT_NE(instance, nullptr);
    // Reads null once the object is deleted, so the loop can detect the end without touching freed
    // memory.
    WeakObjectRef<fw::GameObjectBase> link;
    link.set(object);
    int finishedAt = kNever;
    int endedAt = kNever;
    // Twenty updates cover 5 s, well past the longest finite life of 3 s, so a row that reaches
    // the limit counts as never ending.
    for (int update = 1; update <= 20 && endedAt == kNever; ++update) {
        updates(1, kQuarter);
        // finishing() is false for a dead instance, so an update that cuts the effect cannot also
        // be recorded as its finish.
        if (finishedAt == kNever && finishing(instance))
            finishedAt = update;
        if (!link.target()) {
            endedAt = update;
            EXPECT_TRUE(cut(instance)) << c.what;
        }
    }
    EXPECT_EQ(finishedAt, c.finishUpdate) << c.what;
    EXPECT_EQ(endedAt, c.endUpdate) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Lives, EffectBasicLife, testing::ValuesIn(kLifeCases));

TEST_F(EffectBasicTest, SpawnPlacesPlaysAndJoinsTheGroup)
{
    // A half turn about z: it negates the x and y axes, so with scale 2 the matrix entry [1][1]
    // becomes -2.
    const Quat turn = {0.0f, 0.0f, 1.0f, 0.0f};
    EffectBasic* object =
        EffectBasic::spawn("fx/fx_spark", cell(1), {-2, 0, 1}, 3.0f, 1.0f, nullptr, false, turn, 2.0f);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->alive);
    // The countdown runs to the start of the ending, life minus fade: 3 - 1 = 2.
    EXPECT_EQ(object->fadeCountdown, 2.0f);
    EXPECT_EQ(object->cellId, 1);
    EXPECT_TRUE(object->cutEffectOnRelease);
    EXPECT_STREQ(object->getClassRecord().name, "GOBEffectBasic");
    EXPECT_EQ(effecttest::liveBasicEffects(), std::vector<EffectBasic*>{object});
    NodeGraphInstance* instance = object->effectInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->owner(), nullptr) << "neither itself nor a source to follow";
    EXPECT_EQ(instance->getMatrix().m[3][0], -2.0f);
    EXPECT_EQ(instance->getMatrix().m[1][1], -2.0f) << "turned half round and scaled by 2";
    EXPECT_EQ(instance->getCells().ids[0], 1);
    EXPECT_EQ(EffectBasic::of(object), object);
    EXPECT_EQ(GOBEffect::of(object), static_cast<GOBEffect*>(object));
}

TEST_F(EffectBasicTest, AMissingEffectStillLivesItsLife)
{
    EffectBasic* object = spawn(1.0f, 0.5f, "fx/absent");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->effectInstance(), nullptr);
    WeakObjectRef<fw::GameObjectBase> link;
    link.set(object);
    // Three updates make 0.75 s, short of the 1 s life; the fourth reaches it. The ending time of
    // 0.5 s passes on the way with no instance to ask, which must do no harm.
    updates(3, kQuarter);
    EXPECT_NE(link.target(), nullptr);
    updates(1, kQuarter);
    EXPECT_EQ(link.target(), nullptr);
}

TEST_F(EffectBasicTest, FollowingItselfTheEffectReadsItsCellAndParameter)
{
    EffectBasic* object = spawn(0.0f, 0.0f, "fx/fx_spark", true);
    NodeGraphInstance* instance = object->effectInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->owner(), &object->effectSource);
    object->parameter = 0.75f;
    object->setPlacement({-3, 0, 0}, kQuatIdentity, nullptr); // into cell 1
    // The cell and parameter reach the instance when it pulls them from its owner, so the sync has
    // to come after both changes.
    instance->syncFromOwner();
    EXPECT_EQ(instance->getCells().ids[0], 1);
    EXPECT_EQ(instance->controlNode()->values[NodeGraphInstance::kFirstEffectInput], 0.75f);
    EXPECT_EQ(instance->getMatrix().m[3][0], -3.0f) << "the source leaves the matrix as placed";

    // With no cell, the source must empty the caller's list, not just add nothing: the 2 put in
    // beforehand has to disappear.
    object->cellId = GOBEffect::kNoCell;
    CellIdList cells;
    cells.add(2);
    object->effectSource.getCells(cells);
    EXPECT_EQ(cells.count(), 0);
}

TEST_F(EffectBasicTest, KillHeldEndsAtOnceAndClearsThePointer)
{
    EffectBasic* held = spawn(0.0f, 0.0f);
    NodeGraphInstance* instance = held->effectInstance();
    WeakObjectRef<fw::GameObjectBase> link;
    link.set(held);
    // Takes the caller's pointer by reference and nulls it. The cut and the exit from the group
    // are immediate, but the object's deletion is only checked after flushDeletes.
    EffectBasic::killHeld(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(cut(instance));
    EXPECT_TRUE(effecttest::liveBasicEffects().empty());
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(link.target(), nullptr);
    EffectBasic::killHeld(held); // null: nothing
}

TEST_F(EffectBasicTest, GoingWhileAliveCutsTheEffectAndADeathRequestLetsItFinish)
{
    EffectBasic* cutOne = spawn(0.0f, 0.0f);
    NodeGraphInstance* first = cutOne->effectInstance();
    EffectBasic* askedOne = spawn(0.0f, 0.0f);
    NodeGraphInstance* second = askedOne->effectInstance();
    // A death request removes the object yet leaves its instance playing the ending, whereas
    // destroyAll below catches the other object still alive and so cuts its effect.
    ASSERT_TRUE(askedOne->handleMessage(ObjectMessage(GOBEffect::kMessageDeathRequest)));
    GameObjectManager::instance().flushDeletes();
    EXPECT_TRUE(finishing(second));
    EXPECT_EQ(effecttest::liveBasicEffects(), std::vector<EffectBasic*>{cutOne});
    GameObjectManager::instance().destroyAll();
    EXPECT_TRUE(cut(first));
}

TEST_F(EffectBasicTest, TheSourceGoesWithTheObject)
{
    EffectBasic* object = spawn(0.0f, 0.0f, "fx/fx_spark", true);
    NodeGraphInstance* instance = object->effectInstance();
    GameObjectManager::instance().destroyAll();
    // The source is a member of the object, so an instance still naming it as owner would hold a
    // dangling pointer.
    EXPECT_EQ(instance->owner(), nullptr);
}

// ---- the combat code's hooks ----

TEST_F(EffectBasicTest, CombatSpawnsTakeAScaleOfOneWhenGivenNone)
{
    // A scale of 0 stands for none given and becomes 1; the 0.5 of the next call is kept.
    combatWorld::spawnBasicEffect("fx/fx_spark", cell(0), {1, 0, 0}, kQuatIdentity, 3.0f, 1.0f, 0.0f);
    combatWorld::spawnBasicEffect("fx/fx_plain", cell(0), {1, 0, 0}, kQuatIdentity, 3.0f, 1.0f, 0.5f);
    const std::vector<EffectBasic*> effects = effecttest::liveBasicEffects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->scale, 1.0f);
    EXPECT_EQ(effects[0]->fadeCountdown, 2.0f);
    EXPECT_EQ(effects[1]->scale, 0.5f);
}

TEST_F(EffectBasicTest, AHeldEffectKeepsToItsObjectThenStopsOrIsReleased)
{
    objecttest::PlainGameObject followed;
    followed.setLocation(new ZUvoLocation({2, 0, 0}, kQuatIdentity, cell(0)));
    GameObjectManager::instance().removeFromGroup(1, &followed);

    fw::GameObjectBase* dust =
        combatWorld::spawnFollowingEffect("fx/fx_spark", cell(0), {2, 0, 0}, kQuatIdentity, &followed, 0.0f);
    EffectBasic* effect = EffectBasic::of(dust);
    ASSERT_NE(effect, nullptr);
    NodeGraphInstance* instance = effect->effectInstance();
    followed.setPosition({-4, 0, 0});
    followed.setCell(cell(1));
    // Objects update before the effects run, so a single step carries the followed object's move
    // into the effect object and on into the instance's matrix.
    step();
    EXPECT_EQ(effect->position.x, -4.0f);
    EXPECT_EQ(effect->cellId, 1);
    EXPECT_EQ(instance->getMatrix().m[3][0], -4.0f);

    combatWorld::stopEffect(dust, 0.25f);
    EXPECT_TRUE(finishing(instance)) << "stopping lets the graph wind down";
    WeakObjectRef<fw::GameObjectBase> link;
    link.set(dust);
    // At 1/30 s a step, seven updates give about 0.233 s, still under the 0.25 s delay; the eighth
    // gives about 0.267 s and passes it.
    updates(7, effecttest::kStep);
    EXPECT_NE(link.target(), nullptr);
    updates(1, effecttest::kStep);
    EXPECT_EQ(link.target(), nullptr) << "gone 0.25 s after the stop";

    fw::GameObjectBase* other =
        combatWorld::spawnFollowingEffect("fx/fx_spark", cell(0), {2, 0, 0}, kQuatIdentity, &followed, 0.0f);
    NodeGraphInstance* otherInstance = EffectBasic::of(other)->effectInstance();
    // Release cuts at once, without the wind-down of stopEffect, and only marks the object for
    // deletion, so it can still be read until the flush. The flush also removes it before the
    // followed object, a local, goes out of scope.
    combatWorld::releaseEffect(other);
    EXPECT_TRUE(cut(otherInstance));
    EXPECT_TRUE(other->pendingDelete);
    GameObjectManager::instance().flushDeletes();
}

} // namespace
