/*
 * Drives an animation preview through its layers, clip queues, pauses, effects and level of
 * detail, on resource files written for each test. The fixture installs its own clock as
 * gameScheduler, and load() writes a file and loads it into a group that TearDown destroys. Most
 * queue tests start with loadCharacter(), add layers, queue clips and then count ticks, comparing
 * clips by pointer. The later tests look bodies up through an index that loads files on demand,
 * and check that a damaged index stops the load.
 */
#include "body/AnimBody.h"

#include "core/GameSchedulers.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "tests/body/BodyFixtures.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ListResourceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The single track holds zeros throughout, so the length is what matters to the queue tests.
resbuild::ResourceData clip(f32 length)
{
    resbuild::AnimationDescription description;
    description.length = length;
    description.boneTracks = {bodytest::rawTrack("spine", 0, {60}, {0, 0, 0, 0})};
    return resbuild::writeAnimation(description);
}

class AnimBodyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // At 60 ticks a second, a clip of 0.5 s lasts 30 ticks; the loop counts below rest on
        // this.
        clock.secondsPerTick = 1.0f / 60.0f;
        clock.tickRate = 60.0f;
        gameScheduler = &clock;
    }
    void TearDown() override
    {
        // The preview goes first, while the clock that runs it and the groups holding its body and
        // clips still exist. The global pointers are cleared before the clock and groups they may
        // name are gone.
        preview.reset();
        gameScheduler = nullptr;
        setPermanentGroup(nullptr);
        for (ResourceGroup* group : groups) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
    }

    // The returned group stays in groups, which TearDown unloads and destroys, so callers must not
    // destroy it themselves.
    ResourceGroup* load(const char* file, const resbuild::ResourceFileWriter& writer)
    {
        writeResourceFile(file, writer);
        groups.push_back(createResourceGroup(1 << 20, 8));
        groups.back()->load(file, false, true);
        return groups.back();
    }

    // The index, a body and clips of 0.5 s named a, b, c and d.
    void loadCharacter()
    {
        resbuild::ResourceFileWriter writer;
        // The index has no entries, yet it must be present for layers to be added. The body and
        // clips are found because they are loaded from this same file.
        writer.add(AnimBody::kIndexName, makeResourceTag("minf"), resbuild::writeAnimList({}));
        writer.add("characters/brolk/body", makeResourceTag("body"),
                   resbuild::writeBody(bodytest::fourBoneBody()));
        for (const char* name : {"a", "b", "c", "d"})
            writer.add((std::string("characters/brolk/") + name).c_str(), makeResourceTag("banm"),
                       clip(0.5f));
        load("brolk.res", writer);
        preview = std::make_unique<AnimBody>();
    }

    void tick() { clock.run(clock.currentTick + 1, 1.0f); }

    // The layer must exist, since the result of findById is used unchecked.
    const Animation* playing(s32 layer) const { return preview->findById(layer)->currentEntryOf(0).clip; }

    TempDir dir;
    Scheduler clock;
    std::vector<ResourceGroup*> groups;
    std::unique_ptr<AnimBody> preview;
};

TEST_F(AnimBodyTest, LayersNeedTheIndexAndTheirBody)
{
    preview = std::make_unique<AnimBody>();
    // This preview is made before anything is loaded, so even a well-formed body name gives -1.
    // loadCharacter() then builds a new one with the index in place.
    EXPECT_EQ(preview->addLayer("characters/brolk/body", -1, nullptr), -1) << "no index";
    preview.reset();
    loadCharacter();
    EXPECT_EQ(preview->addLayer("characters/none/body", -1, nullptr), -1);
    EXPECT_EQ(preview->addLayer("characters/brolk/body", -1, nullptr), 0);
    EXPECT_EQ(preview->addLayer("characters/brolk/body", 0, "arm"), 1);
    EXPECT_FALSE(preview->queueAnimation("characters/brolk/none", -1, true));
    // Layer 1 was added with 0 as its second argument, yet it outlives layer 0 and keeps its id.
    preview->removeLayer(0);
    EXPECT_EQ(preview->findLayer(0), nullptr);
    EXPECT_NE(preview->findLayer(1), nullptr);
}

TEST_F(AnimBodyTest, AQueueWithoutPausesLoops)
{
    loadCharacter();
    ASSERT_EQ(preview->addLayer("characters/brolk/body", -1, nullptr), 0);
    ASSERT_TRUE(preview->queueAnimation("characters/brolk/a", 0, false));
    ASSERT_TRUE(preview->queueAnimation("characters/brolk/b", 0, false));
    const Animation* a = AnimBody::findAnimLazy("characters/brolk/a", AnimBody::kIndexName);
    const Animation* b = AnimBody::findAnimLazy("characters/brolk/b", AnimBody::kIndexName);
    tick();
    EXPECT_EQ(playing(0), a);
    // The first tick started a; 31 more make 32, just past its 30-tick length, so b is playing.
    // Another 31 make 63, past the end of both clips, and the queue has wrapped round to a.
    for (int i = 0; i < 31; ++i)
        tick();
    EXPECT_EQ(playing(0), b);
    for (int i = 0; i < 31; ++i)
        tick();
    EXPECT_EQ(playing(0), a) << "back to the first";
}

TEST_F(AnimBodyTest, LayersWaitAtTheirPausesUntilAllHaveReachedThem)
{
    loadCharacter();
    ASSERT_EQ(preview->addLayer("characters/brolk/body", -1, nullptr), 0);
    ASSERT_EQ(preview->addLayer("characters/brolk/body", -1, nullptr), 1);
    // Layer 0 has 30 ticks of clips before its pause and layer 1 has 90. After 41 ticks the first
    // is waiting and the second is in its middle clip, with about 50 ticks still to play.
    preview->queueAnimation("characters/brolk/a", 0, false);
    preview->addPause(0);
    for (const char* name : {"characters/brolk/b", "characters/brolk/c", "characters/brolk/d"})
        preview->queueAnimation(name, 1, false);
    preview->addPause(1);
    const Animation* a = AnimBody::findAnimLazy("characters/brolk/a", AnimBody::kIndexName);
    const Animation* b = AnimBody::findAnimLazy("characters/brolk/b", AnimBody::kIndexName);
    tick();
    // Layer 0 ends its one clip after half a second and waits; layer 1 plays on through three.
    for (int i = 0; i < 40; ++i)
        tick();
    EXPECT_EQ(preview->findLayer(0)->state, LAYER_AT_PAUSE);
    EXPECT_EQ(preview->findLayer(1)->state, LAYER_TO_PAUSE);
    int ticks = 0;
    // The limit of 200 ends the loop if layer 0 never leaves its pause, so the test fails instead
    // of hanging.
    while (preview->findLayer(0)->state == LAYER_AT_PAUSE && ticks < 200) {
        tick();
        ++ticks;
    }
    EXPECT_GT(ticks, 40) << "waited for the other layer";
    EXPECT_EQ(playing(0), a);
    EXPECT_EQ(playing(1), b) << "both start again on the same tick";
}

TEST_F(AnimBodyTest, TheEffectIsLookedUpFromTheLastSlashBack)
{
    loadCharacter();
    resbuild::NodeGraphDescription effect;
    effect.nodes.push_back(graphNode("locator", "spark"));
    resbuild::ResourceData graph;
    std::string error;
    ASSERT_TRUE(resbuild::writeNodeGraph(effect, graph, error)) << error;
    resbuild::ResourceFileWriter writer;
    // Splitting characters/brolk/a at its last slash gives characters/brolk/fx/fx_a, which does
    // not exist here. Splitting one slash earlier leaves characters and brolk/a, hence this name.
    writer.add("characters/fx/fx_brolk/a", makeResourceTag("node"), graph);
    load("fx.res", writer);
    ASSERT_EQ(preview->addLayer("characters/brolk/body", -1, nullptr), 0);
    ASSERT_TRUE(preview->queueAnimation("characters/brolk/a", 0, true));
    const AnimQueueEntry* entry = preview->findLayer(0)->queue;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->effect, ResourceManager::find("characters/fx/fx_brolk/a", makeResourceTag("node")))
        << "the second name tried, the first being characters/brolk/fx/fx_a";
}

TEST_F(AnimBodyTest, LabelBitsPastTheSetAreIgnored)
{
    // Valid label bits run from 0 to 127; setting 128 or -1 changes nothing and reading them gives
    // false.
    AnimBodyLayer layer;
    layer.setVisible(127, true);
    layer.setVisible(128, true);
    layer.setVisible(-1, true);
    EXPECT_TRUE(layer.isVisible(127));
    EXPECT_FALSE(layer.isVisible(128));
    EXPECT_FALSE(layer.isVisible(-1));
}

TEST_F(AnimBodyTest, TheIndexLoadsOnlyFilesInsideTheDataFolder)
{
    // The body lives in a file of its own that only the index names.
    resbuild::ResourceFileWriter bodyFile;
    bodyFile.add("characters/far/body", makeResourceTag("body"),
                 resbuild::writeBody(bodytest::fourBoneBody()));
    writeResourceFile("far.res", bodyFile);
    resbuild::ResourceFileWriter writer;
    writer.add("animlist", makeResourceTag("minf"),
               resbuild::writeAnimList(
                   {{"characters/far/body", "far.res", {}}, {"characters/up/body", "../far.res", {}}}));
    setPermanentGroup(load("index.res", writer));
    EXPECT_EQ(AnimBody::findBodyLazy("characters/up/body", "animlist"), nullptr) << "outside: not loaded";
    // No loaded group holds this body until the lookup, so a result shows that far.res was loaded
    // on demand.
    EXPECT_NE(AnimBody::findBodyLazy("characters/far/body", "animlist"), nullptr);
    EXPECT_EQ(AnimBody::findBodyLazy("characters/none/body", "animlist"), nullptr);
}

TEST(AnimBodyDeathTest, AnIndexWhoseRecordsLeaveItIsRefusedAsItsFileLoads)
{
    TempDir dir;
    resbuild::ResourceData index =
        resbuild::writeAnimList({{"characters/a/body", "a.res", {"characters/a/walk"}}});
    // The body's record count, after the table, its one entry and its name, now claims 1000.
    const u32 recordCount = 16 + 12 + 20 + 4;
    // The offset is 52 bytes. Checking for the known count of 1 first makes a changed layout fail
    // here rather than let the next line damage some other field.
    ASSERT_EQ(index.u32At(recordCount), 1u);
    index.setU32(recordCount, 1000);
    resbuild::ResourceFileWriter writer;
    writer.add("animlist", makeResourceTag("minf"), index);
    writeResourceFile("index.res", writer);
    // The load ends the process with code 3, so the death test runs it in a child process and
    // matches the message against its error output.
    EXPECT_EXIT(loadResourceFile("index.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "load of \"index.res\" failed: animation index: an entry's record slots lie outside it");
}

TEST_F(AnimBodyTest, ManualLevelOfDetailServesWithoutACamera)
{
    loadCharacter();
    preview->manualLod = 1;
    g_animBodyLod = 1.0f;
    // With autoLod off the distance plays no part and the level stays at 1.
    EXPECT_EQ(preview->updateLod(0.0f), 1.0f);
    preview->autoLod = true;
    Scheduler* frame = Scheduler::instance();
    const f32 saved = frame->tickRate;
    // Easing takes its rate from Scheduler::instance(), not the fixture's clock. At 30 ticks a
    // second one call moves 2 / 30 = 1/15 of a level, from 1 toward 2. The rate and g_animBodyLod
    // are global, so both are put back for later tests.
    frame->tickRate = 30.0f;
    EXPECT_NEAR(preview->updateLod(25.0f), 1.0f + 1.0f / 15.0f, 1e-5f) << "eased toward level 2";
    frame->tickRate = saved;
    g_animBodyLod = 0.0f;
}

} // namespace
