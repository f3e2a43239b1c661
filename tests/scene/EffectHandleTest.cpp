/*
 * Covers the life of an effect instance as seen from its two holders, the handle and the pool,
 * along with the rule that turns an effect name into its sound name. Handles play an instance and
 * may be released, or find it deleted under them; the pool counts the slots of each graph against
 * a limit and reuses those whose instance has signalled its end. Instances are listed in the scene
 * and can be deleted from there, so the tests go through both orders of teardown and check that
 * neither handle nor pool keeps hold of a deleted instance.
 */
#include "scene/EffectHandle.h"

#include "core/ResourceManager.h"
#include "tests/scene/EffectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

using scenetest::EffectTest;

struct SoundNameCase {
    const char* effect;
    const char* sound; // "" for none
};

const SoundNameCase kSoundNames[] = {
    {"fx/fx_torch", "sounds/fx_torch"},
    {"fx/fx_block", "sounds/fx_block"},
    {"interface/fx_health", ""},
    {"levels/yard/fx/fx_bell", "levels/yard/sounds/fx_bell"}, // the text before "fx/" is kept
    {"fx/a/fx/b", "sounds/a/fx/b"},                           // only the first "fx/"
    {"", ""},
};

class EffectSoundName : public testing::TestWithParam<SoundNameCase> {};

// The return value says whether a sound name came out. The buffer is written either way and holds
// an empty string when there is none, as for a name without an "fx/" folder.
TEST_P(EffectSoundName, FirstFxFolderBecomesSounds)
{
    char out[kEffectNameCapacity];
    EXPECT_EQ(effectSoundName(GetParam().effect, out), *GetParam().sound != '\0');
    EXPECT_STREQ(out, GetParam().sound);
}

INSTANTIATE_TEST_SUITE_P(Names, EffectSoundName, testing::ValuesIn(kSoundNames));

TEST(EffectSoundNameBounds, AResultPastTheBufferFindsNothing)
{
    char out[kEffectNameCapacity];
    // The result grows by four characters, "fx/" being 3 long and "sounds/" 7. With 252 letters it
    // fills 259 characters plus the terminator, and one more letter no longer fits and gives an
    // empty result instead of a cut-off name.
    const std::string fits = "fx/" + std::string(kEffectNameCapacity - 1 - 7, 'a'); // 259 with "sounds/"
    EXPECT_TRUE(effectSoundName(fits.c_str(), out));
    EXPECT_EQ(std::strlen(out), size_t(kEffectNameCapacity - 1));
    EXPECT_FALSE(effectSoundName((fits + "a").c_str(), out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(effectSoundName(nullptr, out));
}

TEST_F(EffectTest, PlayingByNameFindsTheGraphOfTheName)
{
    loadEffects({"fx/fx_torch", "interface/fx_health"}, "sounds/fx_torch");
    // Only the first name has a matching sound in the file; the second must play just the same.
    for (const char* name : {"fx/fx_torch", "interface/fx_health"}) {
        EffectHandle handle;
        playEffect(name, handle, CellIdList(), 0, nullptr, nullptr);
        ASSERT_FALSE(handle.isNull()) << name;
        EXPECT_EQ(handle.getInstance()->resource, ResourceManager::find(name, kNodeGraphTag)) << name;
        EXPECT_EQ(handle.getInstance()->group(), int(SCHED_FX));
    }
    EffectHandle none;
    playEffect("fx/fx_missing", none, CellIdList(), 0, nullptr, nullptr);
    playEffect("", none, CellIdList(), 0, nullptr, nullptr);
    EXPECT_TRUE(none.isNull());
}

TEST_F(EffectTest, ReleaseActsOnItsFlags)
{
    NodeGraphResource* node = plain();
    scenetest::TestOwner owner;
    EffectHandle unload, keep, detach;
    unload.play(node, nullptr, CellIdList(), EffectHandle::kUnloadOnRelease, nullptr, nullptr, &clock,
                SCHED_FX);
    keep.play(node, nullptr, CellIdList(), 0, nullptr, nullptr, &clock, SCHED_FX);
    detach.play(node, nullptr, CellIdList(), EffectHandle::kDetachOnRelease, &owner, nullptr, &clock,
                SCHED_FX);
    // The raw pointers are taken first because release() empties the handle whatever its flags,
    // and the instances are still examined afterwards.
    NodeGraphInstance* unloaded = unload.getInstance();
    NodeGraphInstance* kept = keep.getInstance();
    NodeGraphInstance* detached = detach.getInstance();
    ASSERT_TRUE(unloaded && kept && detached);
    unload.release();
    keep.release();
    detach.release();
    EXPECT_TRUE(unload.isNull() && keep.isNull() && detach.isNull());
    // The unload request is checked after a scheduler run, while the other two must come through
    // the same run alive.
    tick();
    EXPECT_TRUE(unloaded->isDead());
    EXPECT_FALSE(kept->isDead());
    EXPECT_TRUE(kept->isQueued()) << "flags 0: it keeps running unseen";
    EXPECT_EQ(detached->owner(), nullptr);
    EXPECT_FALSE(detached->isDead());
}

TEST_F(EffectTest, AHandleReadsEmptyOnceTeardownDeletedItsInstance)
{
    EffectHandle handle;
    scenetest::TestOwner owner;
    handle.play(plain(), nullptr, CellIdList(),
                EffectHandle::kUnloadOnRelease | EffectHandle::kUnloadWhenOwnerLost, &owner, nullptr, &clock,
                SCHED_FX);
    ASSERT_FALSE(handle.isNull());
    // This flag given to the handle is passed on to the instance.
    EXPECT_NE(handle.getInstance()->flags & NodeGraph::kUnloadWhenOwnerLost, 0u);
    deleteAllInstances(scene.instances);
    EXPECT_TRUE(handle.isNull());
    // Calls on a handle whose instance is gone must do nothing, or return null where a node is
    // asked for.
    handle.release(); // nothing to act on
    handle.requestUnload(false);
    EXPECT_EQ(handle.findLinkNode("x"), nullptr);
}

TEST_F(EffectTest, APoolRefusesTheSixthOfFiveAndRecyclesWhenAutoUnloadRises)
{
    NodeGraphResource* node = controlled();
    std::vector<DynamicEffectSlot*> slots;
    for (int i = 0; i < 5; ++i)
        slots.push_back(spawn(node));
    EXPECT_EQ(std::count(slots.begin(), slots.end(), nullptr), 0);
    EXPECT_EQ(spawn(node), nullptr) << "all five in use";
    EXPECT_EQ(pool.slotsOf(node)->size(), 5u);

    tick();
    Node* ctl = slots[2]->getInstance()->controlNode();
    // Raising this value on the control node is how an instance reports that it has finished; the
    // pool's watching task sees it in the next tick and recycles the slot.
    ctl->values[NodeGraphInstance::kAutoUnload] = 1.0f;
    tick();
    EXPECT_FALSE(slots[2]->inUse);
    EXPECT_FALSE(slots[2]->getInstance()->isQueued()) << "parked";
    // Were the value left at 1, the slot would count as finished again as soon as it was reused.
    EXPECT_EQ(ctl->values[NodeGraphInstance::kAutoUnload], 0.0f) << "reset to its initial values";
    EXPECT_TRUE(
        scenetest::near(scenetest::translationOf(slots[2]->getInstance()->getMatrix()), {-1, -1, -100}));
    // One task watches each slot in use, so five slots less the recycled one leave four.
    EXPECT_EQ(pool.runningTasks().size(), 4u);

    EXPECT_EQ(spawn(node), slots[2]) << "the free slot is taken again";
    EXPECT_TRUE(slots[2]->inUse);
    EXPECT_EQ(pool.slotsOf(node)->size(), 5u);
}

TEST_F(EffectTest, ASlotWhoseInstanceWasDeletedElsewhereNoLongerCounts)
{
    NodeGraphResource* node = controlled();
    std::vector<DynamicEffectSlot*> slots;
    for (int i = 0; i < 5; ++i)
        slots.push_back(spawn(node));
    // The instance is now dead but still exists, so its slot still counts towards the five and the
    // next spawn is refused.
    slots[1]->getInstance()->requestUnload(true);
    EXPECT_EQ(spawn(node), nullptr);
    // Deleting an instance takes it out of scene.instances, so the loop walks a copy; walking the
    // list itself would break its iterators.
    for (NodeGraphInstance* instance : std::vector<NodeGraphInstance*>(scene.instances))
        if (instance->isDead())
            delete instance; // as the game's purge does
    ASSERT_EQ(scene.instances.size(), 4u);
    EXPECT_NE(spawn(node), nullptr) << "the purged instance's slot is dropped, not counted";
    // Four surviving slots plus the new one: the count would be 6 had the slot of the deleted
    // instance stayed in the list.
    EXPECT_EQ(pool.slotsOf(node)->size(), 5u);
    EXPECT_EQ(pool.runningTasks().size(), 5u);
}

// Without a control node there is no autoUnload to raise, so ticks alone never free the slot and a
// limit of 1 stays used up.
TEST_F(EffectTest, AnInstanceThatNeverSignalsKeepsItsSlot)
{
    NodeGraphResource* node = plain(); // no control node
    DynamicEffectSlot* slot = spawn(node, 1);
    ASSERT_NE(slot, nullptr);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(slot->inUse);
    EXPECT_TRUE(slot->getInstance()->isQueued());
    EXPECT_EQ(spawn(node, 1), nullptr);
}

TEST_F(EffectTest, KillAllAndTeardownDeleteEachInstanceOnce)
{
    NodeGraphResource* node = controlled();
    EffectHandle held;
    // A limit of 0 does not refuse the acquire: this instance is one of the three counted below.
    pool.acquire(node, EffectSoundDesc(), CellIdList(), 0, nullptr, nullptr, &clock, held, 0, false);
    spawn(node);
    EffectHandle played;
    played.play(plain(), nullptr, CellIdList(), 0, nullptr, nullptr, &clock, SCHED_FX);
    ASSERT_EQ(scene.instances.size(), 3u);

    killAllDynamicGraphs(pool);
    EXPECT_TRUE(held.isNull());
    // killAll drops the graph's whole entry, so the lookup gives null. After purgeDead further
    // down the entry is still there, only empty.
    EXPECT_EQ(pool.slotsOf(node), nullptr);
    EXPECT_TRUE(pool.runningTasks().empty());
    ASSERT_EQ(scene.instances.size(), 1u) << "the pooled ones left the list";
    EXPECT_EQ(scene.instances[0], played.getInstance());

    // The other order: teardown first, then the pool finds only empty slots.
    spawn(node);
    deleteAllInstances(scene.instances);
    EXPECT_TRUE(played.isNull());
    pool.purgeDead();
    EXPECT_TRUE(pool.slotsOf(node)->empty());
    EXPECT_TRUE(pool.runningTasks().empty()) << "the task watching the dropped slot went with it";
    // With the instances already deleted by the teardown, this must find nothing left to delete a
    // second time.
    killAllDynamicGraphs(pool);
}

} // namespace
