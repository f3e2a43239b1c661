/*
 * Checks the free functions that prepare a level's objects and keep them running: the list of
 * species to load ahead, the cell spawn indicators, the late updates, the warp of the player and
 * the making of the level camera. The species tests place templates, which the functions find
 * through g_gameObjTemplMgr, and compare the resulting steps as one line of text. The other tests
 * work on the shared GameObjectManager or on a local fw::World set as the game instance. Since
 * that state outlives a test, each of them empties the manager or puts the earlier instance back
 * before it ends.
 */
#include "app/level/LevelObjectFlow.h"

#include "app/World.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/World.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One object as a level file would place it: its name, its type and its text properties as key and
// value pairs.
struct Template {
    const char* name;
    const char* type;
    std::vector<std::pair<const char*, const char*>> values;
};

class LevelObjectFlowTest : public ::testing::Test {
protected:
    void TearDown() override { g_gameObjTemplMgr.reset(); }

    // Nothing here hands the template to the manager explicitly, yet the species list finds it
    // afterwards. The fixture owns the template, so it has to stay in templates for as long as the
    // list is asked for.
    void place(const Template& entry)
    {
        auto templ = std::make_unique<GameObjTempl>();
        templ->init(entry.name, entry.type, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        for (const auto& [key, value] : entry.values)
            templ->props.setString(key, value, 64);
        templates.push_back(std::move(templ));
    }

    // Flattens the list into one string, in order, so that a case can state names, order and load
    // flags at once. A step with loadResource set gets the prefix: pirate_3 with the flag and
    // pirate_1 without give "load:pirate_3 pirate_1".
    static std::string steps()
    {
        std::string out;
        for (const SpeciesPreload& step : speciesOfLevelObjects(g_gameObjTemplMgr))
            out += (out.empty() ? "" : " ") + std::string(step.loadResource ? "load:" : "") + step.name;
        return out;
    }

    std::vector<std::unique_ptr<GameObjTempl>> templates;
};

TEST_F(LevelObjectFlowTest, SpeciesPreloadFollowsTheTypeAndTheCharacterName)
{
    // The type decides which property names the species: character for the combat types,
    // resourceName for the actors, modelRes for the carts. The named species is loaded first, its
    // everyday relative follows, and a spawnEffect adds its prop. An actor with only a character,
    // or a pickup, reads nothing and gives an empty list.
    const struct {
        Template entry;
        const char* expected;
    } cases[] = {
        {{"a", "combat_soldier", {{"character", "pirate_3"}}}, "load:pirate_3 pirate_1"},
        {{"a", "combat_soldier", {{"character", "brolk_knight"}, {"spawnEffect", "rope_descent"}}},
         "load:brolk_knight brolk_troll rope"},
        {{"a", "enemy_pirate_boss", {{"character", "captain"}, {"spawnEffect", "broom_descent"}}},
         "load:captain broom"},
        {{"a", "combatant", {{"character", "lirra_funeral"}}}, "load:lirra_funeral lirra_troll"},
        {{"a", "actor_walker", {{"resourceName", "sleeping_maiden_funeral"}}},
         "load:sleeping_maiden_funeral sleeping_maiden"},
        {{"a", "actor", {{"resourceName", "royal_chef"}}}, "load:royal_chef royal_attendant"},
        {{"a", "enemy_cart_fast", {{"modelRes", "donkey"}}}, "load:donkey peasants_cart"},
        {{"a", "enemy_cart", {}}, "peasants_cart"},
        // A numbered variant brings the first of its line, not the costume's everyday species.
        {{"a", "combat", {{"character", "brolk_5"}}}, "load:brolk_5 brolk_1"},
        {{"a", "combat", {{"character", "brolk_1"}}}, "load:brolk_1 brolk_troll"},
        {{"a", "pickup_coin", {{"character", "pirate_3"}}}, ""},
        {{"a", "actor", {{"character", "pirate_3"}}}, ""},
    };
    for (const auto& c : cases) {
        place(c.entry);
        EXPECT_EQ(steps(), c.expected) << c.entry.type;
        // Drops this case's template, so that the next case's expected text holds the steps of one
        // object only.
        templates.clear();
    }
}

TEST_F(LevelObjectFlowTest, SpeciesNamesKeepAtMost63Characters)
{
    // The name has 64 characters, one more than a step keeps. The second name would be the same
    // line's number 1, but its digit is the 64th character as well, so both come out as the same
    // 63 letters.
    const std::string longName = std::string(63, 'x') + "4"; // as long as a property text gets
    place({"a", "combat", {{"character", longName.c_str()}}});
    const std::vector<SpeciesPreload> out = speciesOfLevelObjects(g_gameObjTemplMgr);
    ASSERT_EQ(out.size(), 2u);
    // Both names lose their last character, the digit.
    EXPECT_EQ(out[0].name, std::string(63, 'x'));
    EXPECT_EQ(out[1].name, std::string(63, 'x'));
}

TEST_F(LevelObjectFlowTest, SpawnIndicatorsFillTheGameInstanceAndEmptyAtTeardown)
{
    fw::World world;
    // The world below is local to the test, so the earlier instance is remembered and put back
    // before the world goes out of scope.
    fw::World* earlier = fw::gameInstance();
    fw::setGameInstance(&world);
    collectCellSpawnIndicators(); // no cells: nothing to name
    EXPECT_TRUE(world.cellSpawnVolumes.volumes.empty());
    // The filled state is set by hand, two volumes and the built mark, because without cells the
    // collecting step leaves nothing to clear.
    world.cellSpawnVolumes.volumes.resize(2);
    world.cellSpawnVolumes.built = 1;
    clearCellSpawnIndicators();
    EXPECT_TRUE(world.cellSpawnVolumes.volumes.empty());
    EXPECT_EQ(world.cellSpawnVolumes.built, 0);
    fw::setGameInstance(earlier);
}

// Counts its late updates and keeps what a WarpTo asks of it.
class Walker : public objecttest::PlainObject {
public:
    void lateUpdate(f32 dt) override { lateTime += dt; }
    // Records the command instead of making a behaviour: the output stays null and the result is
    // false. The three reads take the parameters in the order they were written, position,
    // orientation, cell, so swapping them would mix up the values.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        behavior = nullptr;
        // The comparison adds 1 for a command with id 10 and 0 for another one, so other commands
        // do not count as warps.
        warps += command.id == 10;
        command.readVector(position);
        command.readVector4(orientation);
        command.readPointer(cell);
        return false;
    }
    f32 lateTime = 0.0f;
    int warps = 0;
    f32 position[3] = {};
    f32 orientation[4] = {};
    void* cell = nullptr;
};

TEST_F(LevelObjectFlowTest, LateUpdatesReachGroupEightAndWarpsReachThePlayer)
{
    GameObjectManager& manager = GameObjectManager::instance();
    auto* walker = new Walker;
    auto* other = new Walker;
    // The manager takes over both raw pointers; the test never deletes them and relies on
    // destroyAll at its end.
    manager.adopt(walker);
    manager.adopt(other);
    // Only walker joins the group. The other one is the counterexample: it is adopted too, but its
    // lateTime has to stay 0.
    manager.addToGroup(kGroupLateUpdate, walker);
    runLateUpdates(0.5f);
    EXPECT_FLOAT_EQ(walker->lateTime, 0.5f);
    EXPECT_FLOAT_EQ(other->lateTime, 0.0f);

    warpPlayer({1, 2, 3}, kQuatIdentity, nullptr); // no player: nothing
    EXPECT_EQ(walker->warps + other->warps, 0);
    manager.player.set(walker);
    auto* cell = reinterpret_cast<zym::Cell*>(walker); // any address: the behaviour only carries it
    warpPlayer({1, 2, 3}, {0, 0, 1, 0}, cell);
    EXPECT_EQ(walker->warps, 1);
    EXPECT_FLOAT_EQ(walker->position[2], 3.0f);
    EXPECT_FLOAT_EQ(walker->orientation[2], 1.0f);
    EXPECT_EQ(walker->cell, cell);
    manager.destroyAll();
}

TEST_F(LevelObjectFlowTest, LevelCameraComesFromTheFactoryMarked)
{
    // The cameras are asked for by type name, so the names have to be registered before the first
    // createLevelCamera.
    registerGameObjectTypeNames();
    fw::World world;
    fw::World* earlier = fw::gameInstance();
    fw::setGameInstance(&world);
    fw::GameObjectBase* camera = createLevelCamera("Cameraman");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->typeId, 1);
    EXPECT_TRUE(camera->hasFlag(kLevelCameraFlag));
    // The neighbouring number must answer no, which shows that the mark is this one flag and not a
    // yes to everything.
    EXPECT_FALSE(camera->hasFlag(kLevelCameraFlag - 1));
    EXPECT_EQ(GameObjectManager::instance().findObject(camera->objectId), camera);
    fw::GameObjectBase* platformer = createLevelCamera("ZUvoCam_3Platformer");
    ASSERT_NE(platformer, nullptr);
    EXPECT_EQ(platformer->typeId, 5);
    EXPECT_EQ(ZUvoCam_3Platformer::of(platformer), platformer) << "answers kind 8";
    EXPECT_EQ(ZUvoCam_3Platformer::of(camera), nullptr) << "a plain camera-man does not";
    EXPECT_TRUE(platformer->hasFlag(kLevelCameraFlag));
    // The follow camera's first frame with a target puts it behind the player; a plain camera-man
    // has no follow camera to ask.
    EXPECT_EQ(ZUvoCam_3Platformer::of(platformer)->snapRequest, 1);
    EXPECT_EQ(createLevelCamera("no such camera"), nullptr);
    GameObjectManager::instance().destroyAll();
    fw::setGameInstance(earlier);
}

// The level camera starts in the level's first cell, where the level's start puts it: a camera in
// no cell sees nothing of the level.
TEST_F(LevelObjectFlowTest, LevelCameraStartsInTheFirstCell)
{
    registerGameObjectTypeNames();
    scenetest::LevelBlock level{{scenetest::namedCell("gate"), scenetest::namedCell("hall")},
                                {scenetest::wallPortal(0, 50, 0, 1)}};
    zym::World cells;
    cells.init(level.definition(), 0);
    fw::World world;
    // The cell table has to be in place before a camera is made, since the camera takes its first
    // cell from it.
    world.cellTable = &cells;
    fw::World* earlier = fw::gameInstance();
    fw::setGameInstance(&world);
    for (const char* type : {"Cameraman", "ZUvoCam_3Platformer"}) {
        SCOPED_TRACE(type);
        Cameraman* camera = Cameraman::of(createLevelCamera(type));
        ASSERT_NE(camera, nullptr);
        // Checked apart from the comparison below, which two null pointers would also satisfy.
        EXPECT_NE(camera->getCell(), nullptr);
        EXPECT_EQ(camera->getCell(), cells.getCellById(0));
    }
    // The cameras go first, while the cells they stand in and the world they were made in still
    // exist.
    GameObjectManager::instance().destroyAll();
    fw::setGameInstance(earlier);
    world.cellTable = nullptr;
}

} // namespace
