/*
 * Drives level entries through a LevelObjects into the global template and marker managers, then
 * checks lookups, groups, spawning and markers there. Spawned Things belong to the
 * GameObjectManager singleton, so a deletion shows up in the journal as "~name" only after
 * flushDeletes. The managers, the counters and the journal are shared by the tests, so the fixture
 * clears them around each one.
 */
#include "gameobject/GameObjTempl.h"

#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

using objecttest::Journal;
using objecttest::Thing;

namespace {

// Spawn hooks the tests set: each spawn makes a Thing named after the template, handed to the
// game-object manager; the journal outlives every object.
Journal g_journal;
// Counts calls of the spawn hook, refused ones included, so a test can tell a spawn that was
// skipped from one that was tried.
int g_spawns = 0;
bool g_refuse = false;

// After adopt the manager owns the Thing, so tests delete it through the manager or a despawn, not
// with delete. The returned pointer is what the template then refers to.
fw::GameObjectBase* spawnThing(GameObjTempl& templ)
{
    ++g_spawns;
    if (g_refuse)
        return nullptr;
    auto* thing = new Thing(g_journal, templ.name);
    GameObjectManager::instance().adopt(thing);
    return thing;
}

int g_despawns = 0;
// With this hook installed the deletion is the hook's job, so it queues the object itself.
void countDespawn(GameObjTempl& templ)
{
    ++g_despawns;
    GameObjectManager::instance().deleteObject(templ.getSpawned_GameObject());
}

// Level entries hold vectors as plain float arrays, so x, y and z go to slots 0, 1 and 2.
void put(f32 out[3], const Vec3& value)
{
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
}

struct Templates : ::testing::Test {
    void SetUp() override
    {
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
        g_gameObjTemplMgr.setSpawnHook(spawnThing);
        g_spawns = 0;
        g_despawns = 0;
        g_refuse = false;
    }
    void TearDown() override
    {
        // The order matters: destroying the templates queues their objects, the flush runs the
        // destructors, and take then discards the entries those wrote. Emptying the journal
        // earlier would leave "~" entries for the next test.
        level.destroyAll();
        GameObjectManager::instance().flushDeletes();
        g_journal.take();
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
    }

    // Takes the same route as level data, so defining a known name updates that template. Only the
    // X row varies; Y and Z are unit axes. The result comes from a fresh lookup, which lets tests
    // compare pointers for identity.
    GameObjTempl* define(const char* name, const char* type = "Thing", Vec3 basisX = {1, 0, 0})
    {
        LevelTemplateEntry entry{};
        entry.name = name;
        entry.typeName = type;
        put(entry.basisX, basisX);
        entry.basisY[1] = 1.0f;
        entry.basisZ[2] = 1.0f;
        level.updateTemplate(entry);
        return g_gameObjTemplMgr.findGameObjTempl(name);
    }
    // Members are given by name and need not be defined as templates yet.
    GameObjTemplGroup* group(const char* name, std::vector<std::string> members, bool autoSpawn = false)
    {
        LevelObjectGroupEntry entry{};
        entry.name = name;
        entry.visible = true;
        entry.autoSpawn = autoSpawn;
        entry.members = std::move(members);
        level.updateObjectGroup(entry);
        return g_gameObjTemplMgr.findGroupByName(name);
    }
    // A repeated id reaches the existing marker, and the orientation is the identity.
    Marker* marker(s32 id, const char* type, Vec3 position)
    {
        LevelMarkerEntry entry{};
        entry.id = id;
        entry.typeName = type;
        put(entry.position, position);
        entry.basisX[0] = entry.basisY[1] = entry.basisZ[2] = 1.0f;
        level.updateMarker(entry);
        return MarkerManager::instance().findById(id);
    }

    LevelObjects level;
};

} // namespace

// Group members are kept as a set of lower-case names, so {"DOOR_A", "Door_B"} becomes door_a,
// door_b in sorted order. Index 0 therefore resolves to door, while index 1 names a member without
// a template.
TEST_F(Templates, NamesMatchWithoutLetterCaseAndARedefinitionUpdatesInPlace)
{
    GameObjTempl* door = define("Door_A", "Thing");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("door_a"), door);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("DOOR_A"), door);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl(nullptr), nullptr);

    // Returning the same pointer matters because code may hold on to a template while the level
    // data redefines it.
    EXPECT_EQ(define("door_a", "Crate"), door) << "the same template, updated";
    EXPECT_EQ(door->typeName, "Crate");
    EXPECT_EQ(g_gameObjTemplMgr.templates().size(), 1u);

    GameObjTemplGroup* doors = group("Doors", {"DOOR_A", "Door_B"});
    EXPECT_EQ(g_gameObjTemplMgr.findGroupByName("doors"), doors);
    EXPECT_TRUE(doors->contains("door_b"));
    EXPECT_EQ(doors->members, (std::set<std::string>{"door_a", "door_b"}));
    EXPECT_EQ(g_gameObjTemplMgr.findGroupOfTemplate(door), doors);
    EXPECT_EQ(g_gameObjTemplMgr.getTemplateByIndex(doors, 0), door);
    EXPECT_EQ(g_gameObjTemplMgr.getTemplateByIndex(doors, 1), nullptr) << "door_b is not defined";
    EXPECT_EQ(g_gameObjTemplMgr.getTemplateByIndex(doors, 2), nullptr) << "past the end";

    g_gameObjTemplMgr.reset();
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("door_a"), nullptr) << "an inactive manager finds nothing";
}

TEST_F(Templates, SpawnKeepsOneLiveObjectUnlessForced)
{
    GameObjTempl* door = define("door");
    g_gameObjTemplMgr.spawn(door, false);
    fw::GameObjectBase* first = door->getSpawned_GameObject();
    ASSERT_NE(first, nullptr);
    g_gameObjTemplMgr.spawn(door, false);
    EXPECT_EQ(g_spawns, 1) << "its object still lives";
    EXPECT_EQ(door->getSpawned_GameObject(), first);

    // Forcing skips the check for a live object, so the hook runs a second time.
    g_gameObjTemplMgr.spawn(door, true);
    EXPECT_EQ(g_spawns, 2);
    EXPECT_NE(door->getSpawned_GameObject(), first) << "forced: the template refers to the new object";

    // The hook now returns null, and the forced spawn must keep the earlier reference instead of
    // overwriting it with null.
    g_refuse = true;
    fw::GameObjectBase* second = door->getSpawned_GameObject();
    g_gameObjTemplMgr.spawn(door, true);
    EXPECT_EQ(door->getSpawned_GameObject(), second) << "a hook that makes nothing changes nothing";
}

TEST_F(Templates, DespawnDeletesThroughTheManagerOrHandsToTheHook)
{
    GameObjTempl* door = define("door");
    g_gameObjTemplMgr.spawn(door, false);
    // No despawn hook is set here, so the manager queues the object itself. The template's
    // reference is already null before the flush.
    g_gameObjTemplMgr.despawn(door);
    EXPECT_EQ(door->getSpawned_GameObject(), nullptr);
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(g_journal.take(), "~door");

    g_gameObjTemplMgr.setDespawnHook(countDespawn);
    g_gameObjTemplMgr.spawn(door, false);
    g_gameObjTemplMgr.despawn(door);
    // The object is queued but not yet destroyed, yet it no longer counts as live, so the hook is
    // not called again.
    g_gameObjTemplMgr.despawn(door);
    EXPECT_EQ(g_despawns, 1) << "only a live object is despawned";
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(g_journal.take(), "~door");
}

TEST_F(Templates, AutoSpawnRespawnsWhatWasDeletedElsewhere)
{
    GameObjTempl* a = define("a");
    GameObjTempl* b = define("b");
    GameObjTempl* c = define("c");
    group("Auto", {"a", "b"}, true);
    group("Manual", {"c"}, false);

    level.autoSpawnGroups();
    EXPECT_NE(a->getSpawned_GameObject(), nullptr);
    EXPECT_NE(b->getSpawned_GameObject(), nullptr);
    EXPECT_EQ(c->getSpawned_GameObject(), nullptr) << "its group does not spawn by itself";
    EXPECT_EQ(g_spawns, 2);

    // The object is deleted without telling the template. Once the flush destroys it the reference
    // reads null, and that is how the next auto-spawn knows that only a is missing: the count goes
    // from 2 to 3.
    GameObjectManager::instance().deleteObject(a->getSpawned_GameObject());
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(a->getSpawned_GameObject(), nullptr) << "the reference follows the object";
    g_gameObjTemplMgr.autoSpawnAll();
    EXPECT_NE(a->getSpawned_GameObject(), nullptr);
    EXPECT_EQ(g_spawns, 3) << "b still lived";

    // An explicit group spawn ignores the autoSpawn flag.
    g_gameObjTemplMgr.spawnGroup(g_gameObjTemplMgr.findGroupByName("manual"));
    EXPECT_NE(c->getSpawned_GameObject(), nullptr);
    // Clears the objects of both groups, but the templates stay: a and c are still queried
    // afterwards.
    level.resetObjectGroups();
    EXPECT_EQ(a->getSpawned_GameObject(), nullptr);
    EXPECT_EQ(c->getSpawned_GameObject(), nullptr);
}

TEST_F(Templates, DestroyingATemplateDeletesItsObjectAndClearsItsReferences)
{
    GameObjTempl* door = define("door");
    g_gameObjTemplMgr.spawn(door, false);
    // A weak reference to the template itself, not to its object: it must go null when destroyAll
    // destroys the template, whereas the object is only queued and needs the flush.
    WeakObjectRef<GameObjTempl> reference(door);
    level.destroyAll();
    EXPECT_EQ(reference.target(), nullptr);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("door"), nullptr);
    EXPECT_EQ(g_gameObjTemplMgr.findGroupByName("doors"), nullptr);
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(g_journal.take(), "~door");
}

TEST_F(Templates, BasisRowsAreNormalisedExceptAZeroRow)
{
    // The row (3, 0, 4) has length 5, so it becomes (0.6, 0, 0.8).
    GameObjTempl* scaled = define("scaled", "Thing", {3, 0, 4});
    const Vec3 x = scaled->getBasisX();
    EXPECT_FLOAT_EQ(x.x, 0.6f);
    EXPECT_FLOAT_EQ(x.z, 0.8f);
    EXPECT_FLOAT_EQ(scaled->placement.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(scaled->placement.m[0][3], 0.0f);

    // A zero row has no length to divide by; it must stay zero and not turn into NaN.
    GameObjTempl* flat = define("flat", "Thing", {0, 0, 0});
    const Vec3 zero = flat->getBasisX();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST_F(Templates, MarkersByIdQualifiedNameAndGroup)
{
    Marker* five = marker(5, "route", {1, 2, 3});
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(marker(5, "rail", {4, 5, 6}), five) << "defining 5 again updates the one marker";
    EXPECT_EQ(MarkerManager::instance().markers().size(), 1u);
    EXPECT_EQ(five->typeName, "rail");
    EXPECT_FLOAT_EQ(five->getPosition().x, 4.0f);
    Marker* twelve = marker(12, "route", {0, 0, 0});

    struct Case {
        const char* text;
        Marker* found;
    };
    // The number after the last dot decides. "a.b.5" finds marker 5 although its type is "rail",
    // so the text in front is not compared. A missing dot, missing digits, an unknown id, empty
    // text and null give null.
    const Case cases[] = {
        {"route.12", twelve}, {"a.b.5", five},    {"route.", nullptr},   {"route", nullptr},
        {"", nullptr},        {nullptr, nullptr}, {"route.99", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkerManager::instance().findByQualifiedName(c.text), c.found)
            << (c.text ? c.text : "null");
    EXPECT_EQ(MarkerManager::instance().findById(0), nullptr);

    LevelMarkerGroupEntry entry{};
    entry.name = "Route";
    // Marker groups keep the order given, 12 before 5, unlike the sorted member names of template
    // groups.
    entry.ids = {12, 5};
    level.updateMarkerGroup(entry);
    MarkerGroup* route = MarkerManager::instance().findGroupByName("ROUTE");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->ids, (std::vector<s32>{12, 5}));
    EXPECT_EQ(MarkerManager::instance().findGroupOfMarker(five), route);
    EXPECT_FLOAT_EQ(five->getFloat("speed", 2.5f), 2.5f) << "no props: the caller's default";

    level.destroyAll();
    EXPECT_EQ(MarkerManager::instance().findById(5), nullptr);
    EXPECT_EQ(MarkerManager::instance().findGroupByName("route"), nullptr);
}

TEST_F(Templates, LevelObjectsLogWhatTheManagersHold)
{
    define("door");
    group("doors", {"door"});
    marker(1, "spot", {0, 0, 0});
    marker(2, "spot", {0, 0, 0});
    // Both streams are captured and joined, so the test does not depend on which one the log
    // writes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    logLevelObjects();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Nothing is spawned here, so the one game object is the defined template. The wording also
    // switches between singular and plural.
    EXPECT_NE(out.find("level objects: 1 game object, 1 template group, 2 markers"), std::string::npos)
        << out;
}
