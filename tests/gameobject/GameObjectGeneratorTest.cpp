/*
 * Builds generator nodes from graph descriptions, runs them on a scheduler one tick at a time and
 * checks when they create objects. Creation goes through the factory to makeThing, which notes
 * each Thing in g_made, while the GameObjectManager singleton owns it. The generator sees a death
 * after the manager's flush and a further tick. The fixture sets gameScheduler and registers the
 * names before a test builds its graph.
 */
#include "gameobject/GameObjectGenerator.h"

#include "core/GameSchedulers.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using objecttest::Journal;
using objecttest::Thing;

namespace {

constexpr s32 kCombatType = 15; // "combat"
Journal g_journal;
// Holds everything made so far in creation order and owns nothing. Entries stay after a death, so
// the size is the total made, and a killed entry must not be dereferenced.
std::vector<Thing*> g_made;

fw::GameObjectBase* makeThing(const fw::GameObjectInitData*)
{
    auto* thing = new Thing(g_journal, "made");
    g_made.push_back(thing);
    return thing;
}

struct Generator : ::testing::Test {
    Generator() : saved(GameObjectFactory::registry())
    {
        registerGameObjectTypeNames();
        registerBehaviorNames();
        GameObjectFactory::registerType(kCombatType, makeThing);
        gameScheduler = &scheduler;
        g_made.clear();
    }
    ~Generator() override
    {
        // The scheduler is a member and dies with the fixture, so the global pointer to it is
        // cleared.
        gameScheduler = nullptr;
        GameObjectManager::instance().destroyAll();
        GameObjectFactory::registry() = saved;
        g_journal.take();
    }

    // Describes a single node named "spawner"; the values set its inputs, and what is left out
    // keeps its default.
    resbuild::NodeGraphDescription graphOf(std::vector<std::pair<std::string, f32>> values,
                                           const char* type = "combat", const char* behaviors = "")
    {
        resbuild::NodeGraphDescription description;
        resbuild::NodeDescription node = graphNode("gameObjectGenerator", "spawner", std::move(values));
        node.objectType = type;
        node.behaviors = behaviors;
        description.nodes.push_back(node);
        return description;
    }
    void tick(int count = 1)
    {
        // Each run advances by one tick, and the tests take the tick just run to be currentTick -
        // 1.
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }
    // deleteObject only queues, so the flush is needed for the object to be gone by the next tick.
    void kill(Thing* thing)
    {
        GameObjectManager::instance().deleteObject(thing);
        GameObjectManager::instance().flushDeletes();
    }

    std::map<s32, GameObjectFactory::CreateFunction> saved;
    Scheduler scheduler;
};

} // namespace

TEST_F(Generator, OneAtATimeWithTheDelayUntilTheLastHasGone)
{
    BuiltGraph built(graphOf({{"maxGenerated", 3.0f}, {"maxAlive", 1.0f}, {"emitDelay", 10.0f}}));
    ASSERT_TRUE(built.built);
    auto* generator = static_cast<GameObjectGenerator*>(built["spawner"]);
    ASSERT_EQ(GameObjectGenerator::find("spawner"), generator);

    tick();
    ASSERT_EQ(g_made.size(), 1u);
    const u32 firstTick = scheduler.currentTick - 1;
    EXPECT_EQ(built.value("spawner", "numGenerated"), 1.0f);
    EXPECT_EQ(built.value("spawner", "numAlive"), 1.0f);
    // Read while the object lives, because the id is compared again after its death.
    const s32 firstId = g_made[0]->objectId;
    EXPECT_EQ(generator->getSpawnedId(0), firstId);
    EXPECT_EQ(generator->getSpawnedId(1), -1);

    tick(3);
    EXPECT_EQ(g_made.size(), 1u) << "one alive at most";
    kill(g_made[0]);
    // If the first object was made in tick T, these are ticks T+4 to T+6, still short of T+10.
    tick(3);
    EXPECT_EQ(g_made.size(), 1u) << "not before ten ticks have passed";
    EXPECT_EQ(built.value("spawner", "numDead"), 1.0f);
    EXPECT_EQ(built.value("spawner", "numAlive"), 0.0f);
    EXPECT_EQ(generator->getSpawnedId(0), firstId) << "also after the object has gone";
    // The limit of 30 ticks ends the loop if the generator never creates again.
    while (g_made.size() < 2 && scheduler.currentTick < firstTick + 30)
        tick();
    ASSERT_EQ(g_made.size(), 2u);
    EXPECT_GE(scheduler.currentTick - 1, firstTick + 10);

    kill(g_made[1]);
    // Twelve ticks are enough to cover the delay of ten.
    tick(12);
    ASSERT_EQ(g_made.size(), 3u);
    kill(g_made[2]);
    // One tick lets the generator notice the third death; with 3 dead out of maxGenerated 3 it
    // leaves the queue.
    tick();
    EXPECT_EQ(built.value("spawner", "numDead"), 3.0f);
    EXPECT_FALSE(generator->isQueued()) << "all three have gone: it stops for good";
    tick(20);
    EXPECT_EQ(g_made.size(), 3u);
    EXPECT_EQ(built.value("spawner", "numGenerated"), 3.0f);
}

TEST_F(Generator, TheDefaultsCreateNothing)
{
    BuiltGraph built(graphOf({}));
    ASSERT_TRUE(built.built);
    tick(5);
    EXPECT_TRUE(g_made.empty()) << "maxAlive 0: alive < maxAlive never holds";
    // It stays queued, waiting, although it cannot create.
    EXPECT_TRUE(static_cast<GameObjectGenerator*>(built["spawner"])->isQueued());
}

TEST_F(Generator, CountValuesConvertSafely)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    struct Case {
        f32 value;
        s32 count;
    };
    // The magnitude is cut to a whole number: -2.5 and 2.9 both give 2. NaN gives 0, and whatever
    // is too large for s32 is held at INT32_MAX, since a plain cast of such floats is undefined.
    const Case cases[] = {{-2.5f, 2},       {2.9f, 2},           {0.0f, 0},         {nan, 0},
                          {inf, INT32_MAX}, {-1e30f, INT32_MAX}, {1e9f, 1000000000}};
    for (const Case& c : cases)
        EXPECT_EQ(GameObjectGenerator::countOf(c.value), c.count) << c.value;

    // A negative maxAlive counts by its magnitude; a NaN delay creates no sooner and breaks nothing.
    BuiltGraph built(graphOf({{"maxGenerated", -3.0f}, {"maxAlive", -2.5f}, {"emitDelay", nan}}));
    tick(4);
    EXPECT_EQ(g_made.size(), 2u);
    // The first graph still runs beside this one but already has its two alive, so the third
    // object comes from here.
    BuiltGraph huge(graphOf({{"maxGenerated", 1e30f}, {"maxAlive", 1.0f}, {"emitDelay", 1e30f}}));
    tick(3);
    EXPECT_EQ(g_made.size(), 3u) << "one more, and after a delay past every tick none again";
}

TEST_F(Generator, AnUnknownTypeFailsAndIsTriedAgain)
{
    BuiltGraph built(graphOf({{"maxAlive", 1.0f}}, "zzzzqqqq"));
    tick(3);
    EXPECT_TRUE(g_made.empty());
    auto* generator = static_cast<GameObjectGenerator*>(built["spawner"]);
    EXPECT_TRUE(generator->isQueued());
    // The name is looked up at each attempt, so correcting it is enough for the next tick to
    // succeed.
    generator->typeName = "combat";
    tick();
    EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(Generator, TheBehaviourTextGivesOneChildCommandPerPart)
{
    // The text splits at semicolons and blank parts are dropped, which leaves two of the four. In
    // each part the first word becomes the id and the rest its values, so the second child reads
    // 1.5 first.
    BuiltGraph built(graphOf({}, "combat", "CameraMove  ; CameraTrackTarget 1.5 \"x\";  ;"));
    auto* generator = static_cast<GameObjectGenerator*>(built["spawner"]);
    ASSERT_EQ(generator->command.children.size(), 2u);
    EXPECT_EQ(generator->command.id, 0);
    EXPECT_EQ(generator->command.children[0]->id, 4);
    EXPECT_TRUE(generator->command.children[0]->values.empty());
    EXPECT_EQ(generator->command.children[1]->id, 2);
    f32 number = 0.0f;
    EXPECT_TRUE(generator->command.children[1]->readFloat(number));
    EXPECT_EQ(number, 1.5f);

    BuiltGraph empty(graphOf({}, "combat", ""));
    EXPECT_TRUE(static_cast<GameObjectGenerator*>(empty["spawner"])->command.children.empty());
}
