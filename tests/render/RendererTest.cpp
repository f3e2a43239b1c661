/*
 * Runs the renderer on hand-made draw lists and small levels and checks what it draws, in which
 * order and from which camera. Recorders take the place of drawables and append each render call
 * to a log that the test compares. The first tests fill the lists themselves and run the passes or
 * the transparent sort; the later ones load a level, whose cells feed the gather, the view cache
 * and the sky. The sort key flag, depth scale, debug options and frame camera are globals and
 * outlive a renderer.
 */
#include "scene/draw/Renderer.h"
#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"
#include "scene/draw/RenderItemCache.h"
#include "tests/render/LevelFixtures.h"
#include "tests/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace rendertest;

namespace {

// A drawable that notes each render call: its name, the pass mask and whether the key repeated.
class Recorder : public zym::Renderable {
public:
    Recorder(const char* label, u16 passFlags, std::vector<std::string>& out) : name(label), log(&out)
    {
        flags = passFlags;
    }
    int getCells(zym::Cell* const*& out) const override
    {
        out = nullptr;
        return 0;
    }
    const Aabb& getBounds() const override { return renderBounds; }
    void render(s32 pass, const zym::RenderEntry&) override
    {
        // The flag changes from entry to entry, so it is read during the call: "f:4=" is f in pass
        // 4 with a repeated key.
        log->push_back(name + ":" + std::to_string(pass) + (sameSortKeyAsPrevious ? "=" : ""));
    }

    std::string name;
    std::vector<std::string>* log;
};

void setOption(const char* path, s32 value)
{
    findDebugOption(path)->value = value;
}

class RendererPasses : public testing::Test {
protected:
    void TearDown() override { gfx::registerRendererOptions(); }
    std::vector<std::string> log;
    Renderer renderer;
};

TEST_F(RendererPasses, OpaqueByKeyThenPortalsThenTransparentFarthestFirst)
{
    Recorder a("a", kPassOpaque, log), b("b", kPassOpaque, log), c("c", kPassOpaque, log);
    Recorder glowOnly("g", kPassOpaqueGlow, log);
    Recorder portal("p", kPassPortal | kPassTransparent, log), nearer("n", kPassTransparent, log),
        farther("f", kPassTransparent, log);
    // Key 9 is drawn before the 3s, so opaque entries run from high key to low. glowOnly shares
    // key 3 but lacks the opaque flag and is skipped, which leaves three opaque calls, one portal
    // call and three transparent calls: seven.
    renderer.main.lists[kDrawListOpaque] = {
        {&a, 3, 1.0f}, {&b, 9, 1.0f}, {&glowOnly, 3, 1.0f}, {&c, 3, 1.0f}};
    renderer.main.lists[kDrawListTransparent] = {
        {&nearer, 0, 5.0f}, {&portal, 0, 7.0f}, {&farther, 0, 10.0f}};
    renderer.renderScene();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], "b:1");
    EXPECT_EQ(log[1].substr(1), ":1"); // a and c in either order, the second reusing the key
    EXPECT_EQ(log[2].substr(1), ":1=");
    // The portal pass walks the transparent list for entries with the portal flag; p carries both
    // flags and is drawn again in the transparent pass.
    EXPECT_EQ(log[3], "p:128=");
    EXPECT_EQ(log[4], "f:4="); // the previous key starts at 0
    EXPECT_EQ(log[5], "p:4=");
    EXPECT_EQ(log[6], "n:4=");

    log.clear();
    setOption("render/pass/1 opaque", 0);
    setOption("render/pass/2 portals", 0);
    renderer.renderScene();
    EXPECT_EQ(log, (std::vector<std::string>{"f:4=", "p:4=", "n:4="}));
}

TEST_F(RendererPasses, KeyReuseStartsFromZeroAndSkippedEntriesKeepIt)
{
    Recorder zero("z", kPassOpaque, log), other("o", kPassTransparent, log), next("x", kPassOpaque, log);
    sameSortKeyAsPrevious = false;
    renderer.runPass({}, kPassOpaque);
    EXPECT_FALSE(sameSortKeyAsPrevious);
    sameSortKeyAsPrevious = true;
    renderer.runPass({}, kPassOpaque);
    EXPECT_TRUE(sameSortKeyAsPrevious);
    // The entry o has no opaque flag, so its key 7 is not remembered and x still compares with z's
    // key 0. Had 7 been kept, x would log without the equals sign.
    renderer.runPass({{&zero, 0, 0}, {&other, 7, 0}, {&next, 0, 0}}, kPassOpaque);
    EXPECT_EQ(log, (std::vector<std::string>{"z:1=", "x:1="}));
}

TEST_F(RendererPasses, DistanceScaleAndFog)
{
    // A scale of 0 is raised to 1/1024, so its inverse stays finite at 1024.
    renderer.distanceScale = 0.0f;
    renderer.renderScene();
    EXPECT_EQ(zym::g_depthScale, 0.0009765625f);
    EXPECT_EQ(inverseDistanceScale, 1024.0f);
    renderer.distanceScale = 2.0f;
    renderer.renderScene();
    EXPECT_EQ(zym::g_depthScale, 2.0f);
    EXPECT_EQ(inverseDistanceScale, 0.5f);
    zym::g_depthScale = 1.0f;

    // The start may not pass the end: 80 with an end of 30 becomes 30, and 10 with an end of -1
    // becomes -1.
    renderer.setFog({0, 80.0f, 30.0f, {0.1f, 0.2f, 0.3f, 1.0f}});
    EXPECT_EQ(renderer.fogStart, 30.0f);
    EXPECT_EQ(renderer.fogEnd, 30.0f);
    EXPECT_EQ(renderer.fogColour[2], 0.3f);
    renderer.setFog({0, 10.0f, -1.0f, {}});
    EXPECT_EQ(renderer.fogStart, -1.0f);
    EXPECT_FALSE(renderer.fogEnd > 0.0f);
}

// Transparent sorting: boxes given as (min, max) with their depths; the camera height decides the
// sides of a plane, the depths decide only where there is none.
struct SplitCase {
    const char* what;
    f32 eyeZ;
    std::vector<Aabb> boxes;
    std::vector<f32> depths;
    std::vector<int> order; // indices into boxes, drawing order
};

// An entry splits the list when it is wider than 12 and lower than 2. The water is 20 wide and 1
// high; the other two boxes lie wholly above its top at 1 and below its bottom at 0.
const Aabb kAbove = {{0, 0, 2}, {1, 1, 3}};
const Aabb kWater = {{-10, -10, 0}, {10, 10, 1}};
const Aabb kBelow = {{0, 0, -3}, {1, 1, -2}};

// Depths 9, 1 and 5 alone give {0, 2, 1}, as in the two rows whose box just misses a limit. With a
// real plane the far side comes first, then the plane, then the eye's side: {2, 1, 0} from above.
// An eye at 1, level with the water's top, still counts as above.
const SplitCase kSplitCases[] = {
    {"no plane: back to front", 5.0f, {kAbove, kAbove}, {1, 2}, {1, 0}},
    {"camera above: below the water first", 5.0f, {kAbove, kWater, kBelow}, {9, 1, 5}, {2, 1, 0}},
    {"camera below: above the water first", -5.0f, {kAbove, kWater, kBelow}, {1, 9, 5}, {0, 1, 2}},
    {"camera at the plane's top is not below", 1.0f, {kAbove, kWater, kBelow}, {9, 1, 5}, {2, 1, 0}},
    {"exactly 12 wide is no plane", 5.0f, {kAbove, {{-6, -10, 0}, {6, 10, 1}}, kBelow}, {9, 1, 5}, {0, 2, 1}},
    {"exactly 2 high is no plane",
     5.0f,
     {kAbove, {{-10, -10, 0}, {10, 10, 2}}, kBelow},
     {9, 1, 5},
     {0, 2, 1}},
};

class TransparentSort : public testing::TestWithParam<SplitCase> {};

TEST_P(TransparentSort, SplitsAtTheFirstWideFlatEntry)
{
    const SplitCase& row = GetParam();
    Renderer renderer;
    renderer.eyePosition = {0.0f, 0.0f, row.eyeZ};
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Recorder>> items;
    std::vector<DrawListEntry> list;
    for (std::size_t i = 0; i < row.boxes.size(); ++i) {
        // Labels are the box indices, which lets the sorted order be read back from the names. The
        // unique_ptr keeps each recorder at a fixed address while items grows, as the list holds
        // plain pointers.
        items.push_back(std::make_unique<Recorder>(std::to_string(i).c_str(), kPassTransparent, log));
        items.back()->renderBounds = row.boxes[i];
        list.push_back({items.back().get(), 0, row.depths[i]});
    }
    renderer.sortTransparent(list.data(), list.data() + list.size());
    std::vector<int> order;
    for (const DrawListEntry& entry : list)
        order.push_back(std::stoi(static_cast<Recorder*>(entry.renderable)->name));
    EXPECT_EQ(order, row.order) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, TransparentSort, testing::ValuesIn(kSplitCases));

TEST(TransparentSortTest, SecondPlaneSplitsInsideItsGroup)
{
    Renderer renderer;
    renderer.eyePosition = {0, 0, 10};
    std::vector<std::string> log;
    Recorder top("top", kPassTransparent, log), water("water", kPassTransparent, log),
        floorPlane("floor", kPassTransparent, log), deep("deep", kPassTransparent, log);
    // From z 10 the eye is above both planes: the floor and deep lie under the water, and deep
    // lies under the floor, so drawing runs from the bottom up.
    top.renderBounds = {{0, 0, 5}, {1, 1, 6}};
    water.renderBounds = {{-20, -20, 0}, {20, 20, 1}};
    floorPlane.renderBounds = {{-20, -20, -5}, {20, 20, -4}};
    deep.renderBounds = {{0, 0, -9}, {1, 1, -8}};
    std::vector<DrawListEntry> list = {{&top, 0, 4}, {&water, 0, 9}, {&floorPlane, 0, 14}, {&deep, 0, 18}};
    renderer.sortTransparent(list.data(), list.data() + list.size());
    std::vector<std::string> names;
    for (const DrawListEntry& entry : list)
        names.push_back(static_cast<Recorder*>(entry.renderable)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"deep", "floor", "water", "top"}));
}

// ---- Levels.

resbuild::LevelDescription cellsLevel(int cellCount)
{
    resbuild::LevelDescription level;
    level.cells.resize(std::size_t(cellCount));
    return level;
}

class RendererLevel : public testing::Test {
protected:
    // A second load builds the new block before the assignment frees the old one. The renderer is
    // declared after the block and so is destroyed first, while the level still exists.
    void load(const resbuild::LevelDescription& description) { block = loadLevel(renderer, description); }
    std::unique_ptr<LevelBlock> block;
    Renderer renderer;
};

TEST_F(RendererLevel, FlatSkyGivesTheBackgroundColourAndGeometrySkyDoesNot)
{
    resbuild::LevelDescription level = cellsLevel(2);
    level.skyCell = 1;
    level.skyOrigin = {100.0f, -200.0f, 50.0f};
    level.cells[1].colour[0] = 0.5f;
    level.cells[1].colour[3] = 0.75f;
    load(level);
    EXPECT_TRUE(renderer.hasBackgroundColour);
    EXPECT_EQ(renderer.backgroundColour[0], 0.5f);
    EXPECT_EQ(renderer.backgroundColour[3], 0.75f);
    // Loading divides level units by 100, so -200 becomes -2.
    EXPECT_FLOAT_EQ(renderer.skyOrigin.y, -2.0f);
    EXPECT_EQ(renderer.skyCellId, 1);

    level.models.push_back(quadModel(0, 0, 1, 1, 0, 0xFFFFFFFF, shaderOfColour(1, 1, 1)));
    level.meshes.push_back(meshOf(0, {1}));
    load(level);
    EXPECT_FALSE(renderer.hasBackgroundColour);
    EXPECT_EQ(renderer.levelMeshCount, 1);

    renderer.releaseLevel();
    EXPECT_EQ(renderer.skyCellId, zym::kNoCell);
    EXPECT_EQ(renderer.levelMeshCount, 0);
    EXPECT_EQ(renderer.cellTable, nullptr);
    EXPECT_EQ(renderItemCache().size(), 0u);
    renderer.releaseLevel(); // twice is harmless
}

TEST_F(RendererLevel, ViewCacheReplacesRoundRobin)
{
    load(cellsLevel(5));
    zym::Cell* cells[5];
    for (u16 i = 0; i < 5; ++i)
        cells[i] = renderer.cellTable->getCellById(i);
    // The cache has four entries, so these draws fill it and the round-robin index wraps to 0. The
    // fifth cell below then misses, takes entry 0 and moves the index to 1.
    for (int i = 0; i < 4; ++i)
        renderer.drawCellView(cells[i], {0, 0, 0}, false);
    renderer.drawCellView(cells[1], {0, 0, 0}, false); // a hit changes nothing
    EXPECT_EQ(renderer.currentView, 1);
    EXPECT_EQ(renderer.nextVictim, 0);
    renderer.drawCellView(cells[4], {0, 0, 0}, false);
    EXPECT_EQ(renderer.viewCacheKeys[0], cells[4]); // the round-robin entry, not the oldest use
    EXPECT_EQ(renderer.viewCacheKeys[1], cells[1]);
    EXPECT_EQ(renderer.nextVictim, 1);
    renderer.gather(nullptr);
    for (zym::Cell* key : renderer.viewCacheKeys)
        EXPECT_EQ(key, nullptr);
    EXPECT_EQ(renderer.nextVictim, 0);
}

} // namespace

namespace {

// A recorder entered in a cell, so that the gather finds it.
class CellRecorder : public Recorder {
public:
    CellRecorder(const char* label, u16 passFlags, std::vector<std::string>& out)
        : Recorder(label, passFlags, out)
    {
        renderBounds = {{-1, -1, -1}, {1, 1, 1}};
    }
    int getCells(zym::Cell* const*& out) const override
    {
        // The result points at the member itself and stays valid as long as the recorder; with no
        // cell set, the count of 0 tells the caller there is nothing to read.
        out = &cell;
        return cell ? 1 : 0;
    }
    void render(s32 pass, const zym::RenderEntry& entry) override
    {
        Recorder::render(pass, entry);
        // Row 3 of the camera matrix is its position. It is noted at draw time because the
        // renderer moves the camera for the sky and puts it back afterwards.
        eyes.push_back(gfx::g_frame.camera.row(3));
    }
    zym::Cell* cell = nullptr;
    std::vector<Vec3> eyes;
};

TEST_F(RendererLevel, CellViewsDrawTheGlowListsOnlyWhenAskedAndGlowIsOn)
{
    load(cellsLevel(1));
    zym::Cell* cell = renderer.cellTable->getCellById(0);
    renderer.drawCellView(cell, {0, 0, 0}, false); // gathers the empty cell once
    std::vector<std::string> log;
    Recorder opaque("o", kPassOpaque, log), transparent("t", kPassTransparent | kPassPortal, log),
        opaqueGlow("g", kPassOpaqueGlow, log), transparentGlow("h", kPassTransparentGlow, log);
    // The first draw gathered this view and made it current, so recorders put in its lists by hand
    // are what the later, cached draws find.
    DrawLists& lists = renderer.viewCache[renderer.currentView].lists;
    lists.lists[kDrawListOpaque] = {{&opaque, 1, 0}};
    lists.lists[kDrawListTransparent] = {{&transparent, 1, 0}};
    lists.lists[kDrawListOpaqueGlow] = {{&opaqueGlow, 1, 0}};
    lists.lists[kDrawListTransparentGlow] = {{&transparentGlow, 1, 0}};
    renderer.drawCellView(cell, {0, 0, 0}, true);               // cached: the lists stay
    EXPECT_EQ(log, (std::vector<std::string>{"g:16", "h:32"})); // each pass starts from key 0
    log.clear();
    renderer.glowEnabled = false;
    renderer.drawCellView(cell, {0, 0, 0}, true);
    EXPECT_EQ(log, (std::vector<std::string>{"o:1", "t:4"})); // no portal pass in cell views
}

TEST_F(RendererLevel, TheSkyIsDrawnFirstFromItsOriginAndTheCameraComesBack)
{
    resbuild::LevelDescription level = cellsLevel(2);
    level.skyCell = 1;
    level.skyOrigin = {0, 0, 1000}; // 10 once scaled
    load(level);
    std::vector<std::string> log;
    CellRecorder sky("sky", kPassOpaque | kPassOpaqueGlow, log);
    sky.cell = renderer.cellTable->getCellById(1);
    sky.cell->addThing(&sky);
    Recorder room("room", kPassOpaque, log);

    gfx::setFrustum(-1, 1, -1, 1, 0.1f, 1000.0f);
    gfx::setCamera({0, 0, 0, 1}, {0, 0, 0});
    renderer.gather(nullptr);
    renderer.main.lists[kDrawListOpaque] = {{&room, 5, 0}};
    renderer.renderScene();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "sky:1");
    EXPECT_EQ(log[1], "room:1");
    ASSERT_EQ(sky.eyes.size(), 1u);
    EXPECT_EQ(sky.eyes[0].z, 10.0f);
    EXPECT_EQ(gfx::g_frame.camera.row(3).z, 0.0f);
    // The sky's glow flag is reported without a glow draw: the log holds only its pass 1 call.
    EXPECT_TRUE(renderer.skyHasGlow);
    // The cell was given the address of a local, which must be taken out before the recorder goes
    // out of scope.
    sky.cell->removeThing(&sky);
}

} // namespace
