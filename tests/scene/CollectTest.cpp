/*
 * Checks which things, portals and shadows a world lists for drawing when it collects from a
 * camera's cell through the portals. A test builds the cells, places boxes, sets the camera and
 * calls collect(), which clears the lists and fills them again. List 0 is searched for boxes and
 * list 1 for portals and shadow quads. Fading, holding and light changes carry over from one
 * collection to the next, so the number and order of the collect() calls are part of those tests.
 * Boxes that move and lights that change are likewise taken in at the next collection.
 */
#include "scene/World.h"

#include "SceneFixtures.h"
#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/Light.h"
#include "scene/draw/QuadShadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using resbuild::LevelPortal;
using scenetest::box;
using scenetest::BoxThing;
using scenetest::wallPortal;
using zym::Cell;

// Cells along -x from the camera's: 0 (x > 0), 1 (-20 < x < 0), 2 (x < -20), joined by portals at
// x = 0 and x = -20 whose normals point to +x, so the camera's side is each one's front. The
// camera stands in cell 0 looking down -x.
class CollectTest : public testing::Test {
protected:
    void SetUp() override
    {
        scenetest::ensureScratchArea();
        // A set without planes cuts nothing away, so by default only the portals limit what is
        // seen.
        noPlanes.count = 0;
    }
    // The boxes leave their cells while the world is still there.
    void TearDown() override
    {
        for (auto& thing : things)
            thing->setCell(nullptr);
    }

    // The count must cover every cell the portals name, since the check refuses a portal to a
    // missing one; a portal to cell 3 needs four cells.
    void build(std::vector<LevelPortal> portals = {wallPortal(0, 2, 0, 1), wallPortal(-20, 2, 1, 2)},
               int cellCount = 3)
    {
        level = std::make_unique<scenetest::LevelBlock>(std::vector<resbuild::LevelCell>(cellCount), portals);
        ASSERT_EQ(zym::checkLevelCells(level->definition(), level->size), nullptr);
        world.init(level->definition(), 0);
    }

    // The box reaches half a unit each way unless told otherwise, so one centred on x = 5 has its
    // near face at 5.5, which is 4.5 deep from a camera at 10.
    BoxThing* place(u16 cell, const Vec3& centre, f32 half = 0.5f)
    {
        const Vec3 h = {half, half, half};
        things.push_back(std::make_unique<BoxThing>(Aabb{centre - h, centre + h}));
        things.back()->setCell(world.getCellById(cell));
        return things.back().get();
    }

    // Sets the eye in two places that must agree: the position handed to collect() and the frame's
    // camera matrix, which gives the viewing direction. The camera looks against row 2, hence +x
    // there for a view along -x.
    void setCamera(const Vec3& eye)
    {
        camera = eye;
        mat44Identity(gfx::g_frame.camera);
        gfx::g_frame.camera.setRow(0, {0, 1, 0});
        gfx::g_frame.camera.setRow(1, {0, 0, 1});
        gfx::g_frame.camera.setRow(2, {1, 0, 0}); // looks down -x
        gfx::g_frame.camera.setRow(3, eye);
    }

    bool listed(const zym::Renderable* r, int list = 0) const
    {
        const auto& entries = lists.lists[list];
        return std::any_of(entries.begin(), entries.end(),
                           [r](const zym::RenderEntry& e) { return e.renderable == r; });
    }

    // Each call is a new frame. The stamps, fades and holds are counted by these numbers, so an
    // extra call changes the outcome of the tests that rely on them.
    void collect(u16 cell = 0, const PlaneSet* view = nullptr)
    {
        world.collect(++frame, camera, &lists, view ? *view : noPlanes, world.getCellById(cell));
    }

    std::unique_ptr<scenetest::LevelBlock> level;
    zym::World world;
    std::vector<std::unique_ptr<BoxThing>> things;
    zym::RenderLists lists;
    PlaneSet noPlanes{};
    Vec3 camera = {10, 0, 0};
    s32 frame = 0;
};

TEST_F(CollectTest, ListsTheMembersSeenThroughOpenPortals)
{
    build();
    setCamera({10, 0, 0});
    BoxThing* near = place(0, {5, 0, 0});
    BoxThing* next = place(1, {-5, 0, 0});
    BoxThing* far = place(2, {-30, 0, 0});
    // A leftover entry in a list this scene does not otherwise use, to show that clearing covers
    // more than the lists being filled.
    lists.lists[2].push_back({near, 0, 0});
    collect();
    EXPECT_TRUE(listed(near));
    EXPECT_TRUE(listed(next));
    EXPECT_TRUE(listed(far));
    EXPECT_TRUE(lists.lists[2].empty()); // every list is cleared first
    EXPECT_EQ(near->lastCollectedFrame, frame);
    // The listed distance is the depth of the box's nearest corner along the view.
    const auto entry = std::find_if(lists.lists[0].begin(), lists.lists[0].end(),
                                    [next](const zym::RenderEntry& e) { return e.renderable == next; });
    EXPECT_FLOAT_EQ(entry->distance, 10.0f - (-4.5f));
    EXPECT_EQ(entry->key, -1);

    // Closing the portal at x = -20 cuts off cell 2 only; cell 1 is reached through the other one.
    world.portals[1].portalFlags |= zym::kPortalClosed;
    collect();
    EXPECT_TRUE(listed(next));
    EXPECT_FALSE(listed(far));
}

TEST_F(CollectTest, APortalIsPassedOnlyFromItsFacingSide)
{
    // Cell 3 lies behind a portal at x = 5 whose front (+x) is the camera's side but whose first
    // cell is the far one: from cell 0 it is entered only when the camera is behind it.
    build({wallPortal(0, 2, 0, 1), wallPortal(-20, 2, 1, 2), wallPortal(5, 2, 3, 0)}, 4);
    setCamera({10, 0, 0});
    BoxThing* beyond = place(3, {8, 0, 0});
    collect();
    EXPECT_FALSE(listed(beyond));
    // Now 1 behind the plane at x = 5, so the way leads to the portal's first cell, 3. From x = 10
    // it led to the second, cell 0, where the camera already stood.
    setCamera({4, 0, 0});
    collect();
    EXPECT_TRUE(listed(beyond));
}

TEST_F(CollectTest, NearAPortalPlaneTheWayIsAlwaysTowardsItsSecondCell)
{
    build();
    BoxThing* inFirst = place(0, {5, 0, 0});
    setCamera({-0.5f, 0, 0}); // in cell 1, well behind the plane: passes towards cell 0
    collect(1);
    EXPECT_TRUE(listed(inFirst));
    // Only 0.05 behind the plane, so the side no longer counts and the way leads to cell 1, where
    // the collection began. Cell 0 is not entered.
    setCamera({-0.05f, 0, 0}); // within 0.1: towards the second cell, the one it came from
    collect(1);
    EXPECT_FALSE(listed(inFirst));
}

TEST_F(CollectTest, StandingInAPortalKeepsTheWholeVolume)
{
    build();
    BoxThing* aside = place(1, {-5, 8, 0}); // seen past the portal's edge only from inside it
    // From x = 3 the line to the box's centre crosses x = 0 at y = 3, past the portal's edge at 2.
    setCamera({3, 0, 0});
    collect();
    EXPECT_FALSE(listed(aside));
    setCamera({0.5f, 0, 0});
    collect();
    EXPECT_TRUE(listed(aside));
}

TEST_F(CollectTest, AFarMemberFadesOutAndComesBackAtOnce)
{
    build();
    setCamera({10, 0, 0});
    BoxThing* member = place(0, {5, 0, 0});
    member->distance = 2.0f; // depth 4.5 is beyond it
    collect();
    EXPECT_FALSE(listed(member)); // fade 0 cannot drop further
    member->fade = 1.0f;
    int listedCollections = 0;
    // The limit of 40 only stops the loop should the fade never end. Steps of 1/30 from 1 need
    // about 30 collections, and rounding decides the last one, hence the range of 28 to 30 below.
    for (; listedCollections < 40; ++listedCollections) {
        const f32 before = member->fade;
        collect();
        if (!listed(member)) {
            EXPECT_EQ(member->fade, before); // the value stays
            EXPECT_EQ(member->lastCollectedFrame, frame);
            break;
        }
        EXPECT_NEAR(member->fade, before - 1.0f / 30, 1e-5f);
    }
    EXPECT_GE(listedCollections, 28);
    EXPECT_LE(listedCollections, 30);
    // Half of 10 is 5 and the box is 4.5 deep, so the fade jumps back to 1 in a single collection
    // without climbing in steps.
    member->distance = 10.0f; // within half of it
    collect();
    EXPECT_TRUE(listed(member));
    EXPECT_FLOAT_EQ(member->fade, 1.0f);
    EXPECT_TRUE(member->flags & zym::kRenderChanged);
}

TEST_F(CollectTest, ASeenMemberStaysListedForFourToSevenFrames)
{
    build();
    setCamera({10, 0, 0});
    std::vector<BoxThing*> members;
    for (int i = 0; i < 6; ++i)
        members.push_back(place(0, {5, f32(i) * 3, 0}));
    PlaneSet everything{};
    everything.count = 1;
    // A plane keeps the points where normal times position plus its distance is not negative: x +
    // 100 >= 0 here, and -x - 1000 >= 0 below.
    everything.planes[0] = {{1, 0, 0}, 100}; // x >= -100
    PlaneSet nothing{};
    nothing.count = 1;
    nothing.planes[0] = {{-1, 0, 0}, -1000}; // x <= -1000: none of them
    // One collection that sees the boxes starts their holds. The ten after it see none, so every
    // further listing comes from the hold alone.
    collect(0, &everything);
    std::vector<int> framesHeld(members.size(), 0);
    for (int f = 0; f < 10; ++f) {
        collect(0, &nothing);
        for (std::size_t i = 0; i < members.size(); ++i)
            if (listed(members[i]))
                ++framesHeld[i];
    }
    for (int held : framesHeld) {
        EXPECT_GE(held, 4);
        EXPECT_LE(held, 7);
    }
    // The counter staggers them: not all are held equally long.
    EXPECT_NE(*std::min_element(framesHeld.begin(), framesHeld.end()),
              *std::max_element(framesHeld.begin(), framesHeld.end()));
}

TEST_F(CollectTest, AMemberInsideAnOcclusionVolumeIsHidden)
{
    LevelPortal occluder = wallPortal(2, 3, 0, 0xffff);
    occluder.flags = 0x8;
    build({occluder}, 1);
    setCamera({10, 0, 0});
    // Seen from x = 10, the occluder of half size 3 at x = 2 covers about 4.5 to each side at x =
    // -2. This box fits within that, and the one at y = 10 lies outside.
    BoxThing* hidden = place(0, {-2, 0, 0}, 0.5f);
    BoxThing* visible = place(0, {-2, 10, 0}, 0.5f);
    hidden->visibilityHold = 5; // held visible, yet hidden
    collect();
    EXPECT_FALSE(listed(hidden));
    EXPECT_TRUE(listed(visible));
    ASSERT_EQ(world.getCellById(0)->occlusionVolumes.size(), 1u);
    // The occluder's four edges and its own plane make five.
    EXPECT_EQ(world.getCellById(0)->occlusionVolumes[0].count, 5);
}

TEST_F(CollectTest, ASixteenVertexOccluderHidesNothing)
{
    LevelPortal occluder;
    occluder.firstCell = 0;
    occluder.flags = 0x8;
    for (int i = 0; i < 16; ++i) {
        const f32 a = -f32(i) * 6.2831853f / 16;
        occluder.vertices.push_back({2, 3 * std::cos(a), 3 * std::sin(a)});
    }
    build({occluder}, 1);
    setCamera({10, 0, 0});
    BoxThing* behind = place(0, {-2, 0, 0}, 0.5f);
    collect();
    EXPECT_TRUE(listed(behind));
    // By the same count sixteen edges would need 17 planes. No volume is kept for it, so the box
    // stays visible where a simpler occluder would hide it.
    EXPECT_TRUE(world.getCellById(0)->occlusionVolumes.empty());
}

TEST_F(CollectTest, WideClippedPortalsKeepTheVolumeWithinSixteenPlanes)
{
    LevelPortal wide;
    wide.firstCell = 0;
    wide.secondCell = 1;
    for (int i = 0; i < 16; ++i) {
        const f32 a = f32(i) * 6.2831853f / 16;
        wide.vertices.push_back({0, 3 * std::cos(a), 3 * std::sin(a)});
    }
    build({wide}, 2);
    setCamera({10, 0, 0});
    BoxThing* beyond = place(1, {-5, 0, 0});
    // A view of 16 planes that each cut a corner off the polygon: 32 vertices after clipping.
    PlaneSet view{};
    view.count = 16;
    for (int i = 0; i < 16; ++i) {
        const f32 a = f32(i) * 6.2831853f / 16;
        // The polygon's corners lie at radius 3 and each plane keeps what is within 2.95 in the
        // direction of one corner. It replaces that corner with two, so 16 become 32.
        view.planes[i] = {{0, -std::cos(a), -std::sin(a)}, 2.95f};
    }
    collect(0, &view);
    EXPECT_TRUE(listed(beyond));
}

TEST_F(CollectTest, FadingPortalsAreListedAndHideWhatLiesPastTheirEnd)
{
    LevelPortal fading = wallPortal(0, 2, 0, 1);
    fading.flags = 0x2; // fades towards the second cell
    fading.colour[0] = 0.2f;
    fading.fadeStart = 4;
    fading.fadeEnd = 8;
    build({fading}, 2);
    BoxThing* past = place(1, {-5, 0, 0});
    setCamera({6, 0, 0});
    collect();
    EXPECT_TRUE(listed(past));
    EXPECT_TRUE(listed(&world.portals[0], 1));
    EXPECT_FLOAT_EQ(world.portals[0].distance, 6.0f);
    // Past the fade's end at 8 the portal covers what is behind it, so the cell beyond is left out
    // while the portal itself must still be drawn.
    setCamera({9, 0, 0});
    collect();
    EXPECT_FALSE(listed(past));
    EXPECT_TRUE(listed(&world.portals[0], 1));
}

TEST_F(CollectTest, ThePortalsOptionListsEveryPassedPortalOnce)
{
    build();
    setCamera({10, 0, 0});
    DebugOption* portals = findDebugOption("render/portals");
    ASSERT_NE(portals, nullptr);
    portals->value = 1;
    collect();
    // The option is global, so it goes back before the checks and cannot change a later
    // collection.
    portals->value = 0;
    EXPECT_EQ(std::count_if(lists.lists[1].begin(), lists.lists[1].end(),
                            [&](const zym::RenderEntry& e) { return e.renderable == &world.portals[0]; }),
              1);
    EXPECT_TRUE(listed(&world.portals[1], 1));
}

TEST_F(CollectTest, MovedMembersGetTheirRecordsMovedAtTheNextPreparation)
{
    build();
    setCamera({10, 0, 0});
    BoxThing* member = place(0, {5, 0, 0});
    collect();
    Cell* room = world.getCellById(0);
    EXPECT_EQ(room->dirtyCount, 0u);
    // Moving the box only marks its record as dirty. Until the next collection the cell's tree
    // still holds the old bounds, so a query at the new place finds nothing.
    member->setBounds(box(6, 5, 0, 7, 6, 1));
    EXPECT_EQ(room->dirtyCount, 1u);
    ScratchArray<AabbTreeEntry*> found;
    EXPECT_EQ(room->memberTree.queryBox(box(6.5f, 5.5f, 0.5f, 6.5f, 5.5f, 0.5f), found), 0u);
    collect();
    EXPECT_EQ(room->dirtyCount, 0u);
    EXPECT_FALSE(member->flags & zym::kRenderBoundsDirty);
    EXPECT_EQ(room->memberTree.queryBox(box(6.5f, 5.5f, 0.5f, 6.5f, 5.5f, 0.5f), found), 1u);
}

TEST_F(CollectTest, ChangedLightsAreSeenForOneCollection)
{
    build();
    setCamera({10, 0, 0});
    BoxThing* member = place(0, {5, 0, 0});
    gfx::Light lamp;
    lamp.init();
    lamp.type = gfx::kLightPoint;
    lamp.setIntensity(100.0f); // reaches 30 units
    lamp.setPosition(5, 0, 2);
    Cell* room = world.getCellById(0);
    // The new reference puts the link on the changed ring, which is what the first collection
    // notices. Settling it afterwards keeps the second one quiet.
    room->addLightRef(&lamp);
    collect();
    EXPECT_EQ(world.lightsChanged, 1);
    EXPECT_EQ(member->lights[0], &lamp);
    EXPECT_FALSE(room->hasChangedLights()); // settled after the collection
    collect();
    EXPECT_EQ(world.lightsChanged, 0);
}

// A level's lights are linked into their cells before the level graph first powers them: the
// members that chose no light then hear of the change at the next collection, and only at that one.
TEST_F(CollectTest, ALightPoweredAfterItsLinkReachesTheMembersThatPassedItOver)
{
    build();
    setCamera({10, 0, 0});
    BoxThing* member = place(0, {5, 0, 0});
    gfx::Light lamp;
    lamp.init(); // not powered yet
    lamp.type = gfx::kLightPoint;
    lamp.setPosition(5, 0, 2);
    Cell* room = world.getCellById(0);
    room->addLightRef(&lamp);
    // This collection settles the link while the lamp is still dark, so the ring cannot announce
    // the lamp again. What follows has to come from the lamp's own changed flag.
    collect();
    EXPECT_EQ(member->lightCount, 0);
    lamp.setIntensity(100.0f);
    collect();
    EXPECT_EQ(world.lightsChanged, 1);
    ASSERT_EQ(member->lightCount, 1);
    EXPECT_EQ(member->lights[0], &lamp);
    EXPECT_FALSE(lamp.flags & gfx::kLightChanged) << "the collection has taken the change";
    collect();
    EXPECT_EQ(world.lightsChanged, 0);
    lamp.setPosition(5, 0, 3); // moved: seen again
    collect();
    EXPECT_EQ(world.lightsChanged, 1);
    EXPECT_EQ(member->lights[0], &lamp);
}

TEST_F(CollectTest, CastShadowsFallOnTheMembersUnderThem)
{
    build();
    setCamera({10, 0, 0});
    // The ground fills z from -3 to 1 and the caster from 0.5 to 1.5. The shadow's box overlaps
    // both, yet only the ground may turn up as a receiver.
    auto* ground = place(0, {5, 0, -1}, 2.0f);
    ground->takesShadows = true;
    auto* caster = place(0, {5, 0, 1}, 0.5f);
    QuadShadow shadow;
    shadow.dynamic = 1;
    shadow.caster = caster;
    shadow.box = box(4, -1, -3, 6, 1, 1);
    QuadShadow quad;
    quad.drawAsQuad = 1;
    quad.box = box(4, -1, -3, 6, 1, 1);
    Cell* room = world.getCellById(0);
    // One projector of each kind: the first falls on receivers through a texture, the second is
    // drawn itself and so belongs in list 1.
    room->shadowProjectors = {&shadow, &quad};
    collect();
    EXPECT_TRUE(shadow.hasTexture());
    EXPECT_EQ(shadow.stamp, frame);
    EXPECT_TRUE(shadow.hasReceiver(ground));
    EXPECT_FALSE(shadow.hasReceiver(caster));
    EXPECT_TRUE(listed(&quad, 1));
    EXPECT_FALSE(listed(&shadow, 1));

    DebugOption* render = findDebugOption("render/shadows/render shadows");
    // With the option off, a collection must also let go of the receivers gathered before and not
    // just stop adding new ones.
    render->value = 0;
    collect();
    render->value = 1;
    EXPECT_TRUE(shadow.receivers.empty());
    // The cell holds bare pointers to two locals, so they are taken out before the test returns.
    room->shadowProjectors.clear();
}

} // namespace
