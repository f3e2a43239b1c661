/*
 * Checks how a position or a placed object is matched to a cell, and how a level placement becomes
 * a game object. The fixture publishes a three-cell world and a camera stack through a scene
 * context, so the free lookup functions find them without arguments. Boxes added to cells act as
 * floors and crates; when none decides, the answer falls back to the cell of the top camera. The
 * later tests build spawn volumes from templates and swap in a recording creator to see what a
 * placement hands to the object factory. Much of this state is shared between tests, so the
 * teardown has to put it back.
 */
#include "scene/CellLookup.h"

#include "SceneFixtures.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelPlacement.h"
#include "gameobject/ScriptNames.h"
#include "scene/CameraStack.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"
#include "tests/support/PropSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using scenetest::box;
using scenetest::BoxThing;
using zym::Cell;

// Reports whatever cell the test assigns, so the fallback can be steered without moving a real
// camera.
class FixedCamera : public CameraObject {
public:
    Cell* currentCell() const override { return cell; }
    Cell* cell = nullptr;
};

// Cells 0 (x > 0, named "yard") and 1 (x < 0, "hall") joined at x = 0; cell 2 ("cellar") joined
// to nothing. The camera stands in cell 0.
class CellLookupTest : public testing::Test {
protected:
    // The cells must be initialised before the camera takes its cell from them, and the scene
    // context must exist before its pointers are filled in.
    void SetUp() override
    {
        scenetest::ensureScratchArea();
        registerGameObjectTypeNames();
        cells.init(level.definition(), 0);
        scene = std::make_unique<scenetest::SceneContextScope>();
        scene->cellTable = &cells;
        scene->cameraStack = &stack;
        camera.cell = cells.getCellById(0);
        stack.push(&camera);
    }
    // Members leave their cells while the world still exists. The named sets, the objects, the
    // templates and the factory entry outlive the fixture, so each is cleared or restored for the
    // next test.
    void TearDown() override
    {
        for (auto& member : members)
            member->setCell(nullptr);
        scene.reset();
        ZUvoGameObjectGenProps::clearNamedSets();
        GameObjectManager::instance().destroyAll();
        g_gameObjTemplMgr.reset();
        // Without this condition a test that never replaced the creator would overwrite the
        // registered one with null.
        if (recording)
            GameObjectFactory::registerType(kSpawnerType, earlierCreate);
    }

    // Type 12's objects come from recordCreation until the test ends.
    void recordCreations()
    {
        auto& registry = GameObjectFactory::registry();
        const auto found = registry.find(kSpawnerType);
        earlierCreate = found == registry.end() ? nullptr : found->second;
        GameObjectFactory::registerType(kSpawnerType, recordCreation);
        recording = true;
    }

    static constexpr s32 kSpawnerType = 12; // "PickupSpawner"
    // The creator is a plain function with no fixture instance, so what it saw goes into statics.
    // They keep their values from one test to the next.
    static fw::GameObjectInitData lastCreated;
    static fw::GameObjectBase* lastObject;
    static fw::GameObjectBase* recordCreation(const fw::GameObjectInitData* record)
    {
        // Copied, so that a test can still read the record after the creation has returned.
        lastCreated = *record;
        lastObject = new objecttest::PlainObject;
        return lastObject;
    }
    GameObjectFactory::CreateFunction earlierCreate = nullptr;
    bool recording = false;

    // The fixture owns the box; the returned pointer stays good until the fixture is destroyed,
    // also when the vector grows.
    BoxThing* add(u16 cell, const Aabb& bounds)
    {
        members.push_back(std::make_unique<BoxThing>(bounds));
        members.back()->setCell(cells.getCellById(cell));
        return members.back().get();
    }

    Cell* cell(u16 id) { return cells.getCellById(id); }

    scenetest::LevelBlock level{
        {scenetest::namedCell("yard"), scenetest::namedCell("hall"), scenetest::namedCell("cellar")},
        {scenetest::wallPortal(0, 50, 0, 1)}};
    zym::World cells;
    CameraStack stack;
    FixedCamera camera;
    std::unique_ptr<scenetest::SceneContextScope> scene;
    std::vector<std::unique_ptr<BoxThing>> members;
};

TEST_F(CellLookupTest, TheHighestTopAtOrBelowThePointDecides)
{
    add(1, box(-6, -6, -1, 6, 6, 0));    // a floor in the hall, top 0
    add(0, box(-1, -1, 0, 1, 1, 3));     // a crate in the yard, top 3
    add(2, box(-9, -9, -9, 9, 9, 4.5f)); // not reachable through portals
    // From z = 5 the crate's top is 2 below and the floor's 5 below, so the yard wins. The
    // cellar's top is only 0.5 below but its cell cannot be reached from the camera's.
    EXPECT_EQ(zym::findCellAt({0, 0, 5}), cell(0));
    EXPECT_EQ(zym::findCellAt({0, 3, 5}), cell(1)); // off the crate
    EXPECT_EQ(zym::findCellAt({0, 0, 2}), cell(0)); // inside the crate: distance 0
}

TEST_F(CellLookupTest, EqualDistancesGoToTheSmallerBoxThenTheFirstFound)
{
    add(1, box(-6, -6, -1, 6, 6, 0));
    // Both tops lie 1 below the point, so size decides: 2 by 2 across against the floor's 12 by
    // 12.
    add(0, box(-1, -1, -2, 1, 1, 0)); // same top, smaller
    EXPECT_EQ(zym::findCellAt({0, 0, 1}), cell(0));
    add(1, box(-0.5f, -0.5f, -1, 0.5f, 0.5f, 0)); // smaller still
    EXPECT_EQ(zym::findCellAt({0, 0, 1}), cell(1));
}

TEST_F(CellLookupTest, NothingBelowGivesTheCameraCell)
{
    // The top is 150 below the point, past the limit, so the hall is not chosen and the camera's
    // cell shows through.
    add(1, box(-6, -6, -200, 6, 6, -150)); // more than 100 below
    EXPECT_EQ(zym::findCellAt({0, 0, 0}), cell(0));
    camera.cell = cell(2);
    EXPECT_EQ(zym::findCellAt({0, 0, 0}), cell(2));
}

TEST_F(CellLookupTest, NoCameraCellGivesNoCell)
{
    // The fallback can fail at three levels, tried in turn: a camera without a cell, an empty
    // stack, and no scene context at all.
    camera.cell = nullptr;
    EXPECT_EQ(zym::findCellAt({0, 0, 0}), nullptr);
    stack.clear();
    EXPECT_EQ(zym::findCellAt({0, 0, 0}), nullptr);
    scene.reset();
    EXPECT_EQ(zym::findCellAt({0, 0, 0}), nullptr);
}

// A template of the level as the level script enters it, with text properties set on it.
std::unique_ptr<GameObjTempl> placement(const char* name, const char* type, const Vec3& position,
                                        std::initializer_list<PropText> values = {},
                                        const Vec3& scale = {1, 1, 1})
{
    auto templ = std::make_unique<GameObjTempl>();
    // The three rows are the object's axes. With the scale on the diagonal the placement is scaled
    // but not turned.
    templ->init(name, type, position, {scale.x, 0, 0}, {0, scale.y, 0}, {0, 0, scale.z}, nullptr);
    for (const PropText& value : values)
        templ->props.setString(value.first, value.second, 64);
    return templ;
}

TEST_F(CellLookupTest, SpawnVolumesNameTheirCellInBuildOrder)
{
    // The manager walks its templates by name: "a..." is built before "b...".
    const auto toHall =
        placement("a_toHall", "cell_spawn_indicator", {0, 0, 0}, {{"cellName", "hall"}}, {4, 4, 4});
    const auto toCellar =
        placement("b_toCellar", "cell_spawn_indicator", {1, 0, 0}, {{"cellName", "cellar"}}, {4, 4, 4});
    const auto toNowhere =
        placement("c_toNowhere", "cell_spawn_indicator", {20, 0, 0}, {{"cellName", "attic"}}, {4, 4, 4});
    const auto torch = placement("d_torch", "torch", {30, 0, 0}, {{"cellName", "cellar"}}, {4, 4, 4});
    zym::CellSpawnVolumes volumes;
    EXPECT_TRUE(buildCellSpawnVolumes(volumes, g_gameObjTemplMgr, cells));
    EXPECT_EQ(volumes.built, 1);
    // Two of the four templates drop out: "attic" names no cell and a torch is not a spawn volume.
    ASSERT_EQ(volumes.volumes.size(), 2u);
    EXPECT_FLOAT_EQ(volumes.volumes[0].volume.halfExtents.y, 2.0f);
    EXPECT_EQ(volumes.findCell({0.5f, 0, 0}), cell(1)); // in both: the first built
    // Scale 4 gives half extents of 2, so the first volume ends at x = 2 and the second, centred
    // on 1, reaches 3.
    EXPECT_EQ(volumes.findCell({2.5f, 0, 0}), cell(2));
    EXPECT_EQ(volumes.findCell({20, 0, 0}), cell(0)); // in none: the position lookup
}

fw::GameObjectInitData CellLookupTest::lastCreated;
fw::GameObjectBase* CellLookupTest::lastObject = nullptr;

TEST_F(CellLookupTest, PlacementsFindTheirTypeAlongDerivedSets)
{
    recordCreations();
    // The type is found by following the base names: goldChest, bigChest, then PickupSpawner,
    // which is type 12. The barrel has no set to follow, and the two loop sets name each other, so
    // the search must stop by itself.
    const auto goldChest = makePropSet("goldChest", "bigChest", {}, true);
    const auto bigChest = makePropSet("bigChest", "PickupSpawner", {}, true);
    const auto loopA = makePropSet("loopA", "loopB", {}, true);
    const auto loopB = makePropSet("loopB", "loopA", {}, true);

    fw::GameObjectBase* chest = createFromPlacement(*placement("chest", "goldChest", {0, 0, 0}));
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest, lastObject);
    EXPECT_EQ(chest->typeId, kSpawnerType);
    EXPECT_EQ(GameObjectManager::instance().findObject(chest->objectId), chest); // the manager has it
    EXPECT_EQ(lastCreated.typeId, 12);
    EXPECT_EQ(lastCreated.secondId, -1);
    EXPECT_EQ(createFromPlacement(*placement("barrel", "barrel", {0, 0, 0})), nullptr);
    EXPECT_EQ(createFromPlacement(*placement("loop", "loopA", {0, 0, 0})), nullptr); // ends
}

TEST_F(CellLookupTest, PlacementsTakeScaleRotationAndCell)
{
    recordCreations();
    add(1, box(-6, -6, -1, 6, 6, 0));
    // Turned a quarter about z and scaled 2, 3, 4.
    GameObjTempl turned;
    // The scale is the length of each axis row: 2, 3 and 4. What is left after dividing it out is
    // the quarter turn.
    turned.init("turned", "PickupSpawner", {0, 3, 1}, {0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, nullptr);
    ASSERT_NE(createFromPlacement(turned), nullptr);
    EXPECT_FLOAT_EQ(lastCreated.scale.x, 2);
    EXPECT_FLOAT_EQ(lastCreated.scale.z, 4);
    EXPECT_GE(lastCreated.orientation.w, 0.0f);
    // Only the size of z is checked, as its sign depends on the direction of the turn; w is
    // checked as not negative.
    EXPECT_NEAR(std::fabs(lastCreated.orientation.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(lastCreated.orientation.w, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(lastCreated.cell, cell(1)); // from the position: above the hall's floor

    // The named cell wins over the position, which is still above the hall's floor.
    createFromPlacement(*placement("inCellar", "PickupSpawner", {0, 3, 1}, {{"cell", "cellar"}}));
    EXPECT_EQ(lastCreated.cell, cell(2));
    // No such cell: the position decides.
    createFromPlacement(*placement("inAttic", "PickupSpawner", {0, 3, 1}, {{"cell", "attic"}}));
    EXPECT_EQ(lastCreated.cell, cell(1));
}

} // namespace
