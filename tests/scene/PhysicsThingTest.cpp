/*
 * Runs PhysicsThing through movement, collision flags, cells, hosts and creation against a working
 * world, box tree and clock. The fixture's make() fills the parameters, creates the object and
 * gives it the shared scheduler, so the velocities in these tests depend on the tick that inTick()
 * last set. Objects are held by a pointer whose deleter calls PhysicsThing::destroy, so leaving a
 * scope also takes an object through its teardown. Creator registrations outlive a single object,
 * so the test that makes them has to set them back to null before it ends.
 */
#include "scene/PhysicsThing.h"

#include "core/Allocator.h"
#include "core/Scheduler.h"
#include "scene/ThingCategory.h"
#include "scene/World.h"
#include "scene/draw/MeshPart.h"
#include "tests/render/MeshPartFixtures.h"
#include "tests/scene/PhysicsThingFixtures.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using parttest::OwnerNode;
using parttest::PartLayout;

namespace {

constexpr f32 kStep = 0.5f; // seconds per tick

// Writes down host calls in order, "+0" for part 0 added and "-0" for it removed. The thing
// pointer must be set before an object with parts is attached, because index() counts from that
// object's part array.
struct HostJournal : PhysicsThingHost {
    void addPart(MeshPart& part) override { log += "+" + std::to_string(index(part)); }
    void removePart(MeshPart& part) override { log += "-" + std::to_string(index(part)); }
    int index(const MeshPart& part) const { return int(&part - thing->parts()); }

    PhysicsThing* thing = nullptr;
    std::string log;
};

// Lets unique_ptr end an object through the static destroy, the counterpart of create, instead of
// a plain delete.
struct Destroy {
    void operator()(PhysicsThing* thing) const { PhysicsThing::destroy(thing); }
};
using ThingPtr = std::unique_ptr<PhysicsThing, Destroy>;

// A published scene of three cells and a box tree, a scheduler of half-second ticks, inside tick
// 5 unless a test moves it.
class PhysicsThingTest : public testing::Test {
protected:
    // The scratch area comes first and the world is built from the level's definition before the
    // scene points to it. Both step lengths get the same value, so a test sees 0.5 seconds whether
    // scaled or unscaled time is read.
    void SetUp() override
    {
        scenetest::ensureScratchArea();
        level = std::make_unique<scenetest::LevelBlock>(
            std::vector<resbuild::LevelCell>{scenetest::namedCell("a"), scenetest::namedCell("b"),
                                             scenetest::namedCell("c")},
            std::vector<resbuild::LevelPortal>{});
        world.init(level->definition(), 0);
        scene.collisionTree = &tree;
        scene.cellTable = &world;
        clock.secondsPerTick = clock.scaledSecondsPerTick = kStep;
        inTick(5);
    }
    // A nextTick one past currentTick means that a tick is running. Equal values mean the time
    // between runs, which the two-moves test sets by hand.
    void inTick(u32 tick)
    {
        clock.currentTick = tick;
        clock.nextTick = tick + 1;
    }
    // Builds an object from part layouts. An empty list passes a null part pointer with a count of
    // 0. The descriptors are written from the start of the one shared buffer, so each call with
    // parts overwrites those of the call before. The scheduler is set only after creation, and not
    // at all when create returns null.
    ThingPtr make(const std::vector<PartLayout>& parts = {}, u8 flag = 0, Allocator* allocator = nullptr)
    {
        PhysicsThingParams params;
        params.owner = &owner;
        params.partCount = u32(parts.size());
        params.parts = parts.empty() ? nullptr : parttest::writeParts(descriptors.data(), parts);
        params.categoryMask = kCategoryThing;
        params.flag = flag;
        params.allocator = allocator ? allocator : &heap;
        ThingPtr thing(PhysicsThing::create(params));
        if (thing)
            thing->setScheduler(&clock);
        return thing;
    }
    zym::Cell* cell(u16 id) const { return world.getCellById(id); }

    AabbTree tree; // before the objects
    // Declared ahead of the world, so the definition the world was initialised from is destroyed
    // after it.
    std::unique_ptr<scenetest::LevelBlock> level;
    zym::World world;
    scenetest::SceneContextScope scene;
    Scheduler clock;
    OwnerNode owner;
    HeapAllocator heap;
    std::vector<u32> descriptors = std::vector<u32>(512);
};

Matrix44 translation(f32 x, f32 y, f32 z)
{
    Matrix44 m;
    mat44FromTranslation(m, {x, y, z});
    return m;
}

// The place goes into row 3, since these matrices keep their translation in the last row. With 90
// degrees the point (1, 0, 0) lands on (0, 1, 0).
Matrix44 turnAboutZ(f32 degrees, const Vec3& at = {0.0f, 0.0f, 0.0f})
{
    Matrix44 m;
    mat44FromAxisAngle(m, {0.0f, 0.0f, 1.0f}, degrees * 3.14159265f / 180.0f);
    m.setRow(3, at);
    return m;
}

void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(PhysicsThingTest, ConstructionDefaults)
{
    ThingPtr thing = make();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->group(), SCHED_BEFORE_CRITTER);
    EXPECT_TRUE(thing->isPhysical());
    EXPECT_EQ(thing->ownerId(), 0);
    CollisionInfo info;
    thing->getCollisionInfo(info);
    EXPECT_EQ(info.flags, 0x8000u);
    EXPECT_EQ(thing->transformStamp(), 0u);
    EXPECT_EQ(thing->partCount(), 0u);
    EXPECT_EQ(thing->categories, kCategoryThing);
    Vec3 velocity;
    thing->getVelocity(velocity);
    expectNear(velocity, {0, 0, 0}, "never moved");

    // The info read above is changed and written back, so its flags stay 0x8000 and only the owner
    // id differs.
    info.ownerId = 42;
    thing->setCollisionInfo(info);
    EXPECT_EQ(thing->ownerId(), 42);
}

// Only the first move of a tick saves the old matrix. Here x goes from 1 to 2 to 4 within tick 6,
// so the saved x is 1 and the velocity covers 3 units in 0.5 seconds, which gives 6.
TEST_F(PhysicsThingTest, TwoMovesInOneTickMeasureFromTheMatrixBeforeTheFirst)
{
    ThingPtr thing = make();
    thing->setTransform(translation(1, 0, 0)); // tick 5
    inTick(6);
    thing->setTransform(translation(2, 0, 0));
    thing->setTransform(translation(4, 0, 0)); // the same tick: the previous matrix stays
    EXPECT_EQ(thing->previousMatrix()(3, 0), 1.0f);
    EXPECT_EQ(thing->transformStamp(), 6u);

    Vec3 velocity;
    thing->getVelocity(velocity);
    expectNear(velocity, {6, 0, 0}, "(4 - 1) / 0.5");
    // With both counters at 7 the last processed tick is 6, equal to the transform stamp, so the
    // move still counts.
    clock.currentTick = clock.nextTick = 7; // between runs the last processed tick counts
    thing->getVelocity(velocity);
    expectNear(velocity, {6, 0, 0}, "after the run");
    Vec3 point;
    thing->getPointVelocity(point, {4, 3, 0});
    expectNear(point, {6, 0, 0}, "a translation moves every point alike");

    // The stamp is still 6 while tick 8 runs, so the difference between the two matrices no longer
    // counts as movement.
    inTick(8); // not moved in this tick
    thing->getVelocity(velocity);
    expectNear(velocity, {0, 0, 0}, "unmoved");
    thing->getPointVelocity(point, {4, 3, 0});
    expectNear(point, {0, 0, 0}, "unmoved point");

    // The object does move here, from x 4 to 5, so only the zero step length can make the result
    // zero.
    clock.secondsPerTick = clock.scaledSecondsPerTick = 0.0f; // a clock that never ran
    thing->setTransform(translation(5, 0, 0));
    thing->getVelocity(velocity);
    expectNear(velocity, {0, 0, 0}, "no step time: no velocity rather than an infinite one");
}

TEST_F(PhysicsThingTest, PointVelocityOfATurnAndTheRotatedLocalVelocity)
{
    ThingPtr thing = make();
    thing->setTransform(turnAboutZ(0));
    inTick(6);
    thing->setTransform(turnAboutZ(90));
    Vec3 point;
    // In 0.5 seconds the point went from (1, 0, 0) to (0, 1, 0), a change of (-1, 1, 0), which
    // gives (-2, 2, 0) per second.
    thing->getPointVelocity(point, {0, 1, 0}); // was at (1, 0, 0) a tick ago
    expectNear(point, {-2, 2, 0}, "turned point");

    CollisionInfo info;
    // The local velocity is given in the object's own axes. The quarter turn makes (1, 0, 0) into
    // (0, 1, 0), and adding that to (-2, 2, 0) gives (-2, 3, 0).
    info.flags = kCollisionLocalVelocity;
    info.localVelocity = {1, 0, 0};
    thing->setCollisionInfo(info);
    thing->getPointVelocity(point, {0, 1, 0});
    expectNear(point, {-2, 3, 0}, "plus the local velocity turned by the matrix");
    inTick(7);
    thing->getPointVelocity(point, {0, 1, 0});
    expectNear(point, {0, 1, 0}, "unmoved: the turned local velocity only");
    Vec3 velocity;
    thing->getVelocity(velocity);
    expectNear(velocity, {0, 0, 0}, "getVelocity has no local part");

    Vec3 local;
    thing->worldToLocal(local, {0, 1, 0});
    expectNear(local, {1, 0, 0}, "worldToLocal");
    Vec3 back;
    thing->localToWorld(back, local);
    expectNear(back, {0, 1, 0}, "localToWorld");
    Quat q;
    thing->getOrientation(q);
    // A quaternion and its negative are the same rotation, so the sign is dropped. For 90 degrees
    // about z the z part is sin 45 degrees, about 0.7071.
    EXPECT_NEAR(std::abs(q.z), 0.70710678f, 1e-4f);
}

// The object belongs in the box tree when a flag outside 0x8005 is set. So 0x8005 itself stays
// out, while 0x8007 enters because of bit 0x2. The obstacle category follows bit 0x10 alone.
TEST_F(PhysicsThingTest, CollisionFlagsDecideTheBoxTreeAndTheObstacleCategory)
{
    struct Case {
        u32 flags;
        bool inTree;
    };
    const Case cases[] = {{0x8000, false}, {0x1, false},    {0x4, false},   {0x8005, false}, {0x0, false},
                          {0x2, true},     {0x8002, true},  {0x8007, true}, {0xC000, true},  {0x8, true},
                          {0x10, true},    {0x8004, false}, {0x10000, true}};
    // One object goes through all cases in turn, so the table also covers leaving the tree, as
    // from 0x10 to 0x8004, and entering it again.
    ThingPtr thing = make();
    for (const Case& c : cases) {
        CollisionInfo info;
        info.flags = c.flags;
        thing->setCollisionInfo(info);
        EXPECT_EQ(thing->ownerTree == &tree, c.inTree) << std::hex << c.flags;
        EXPECT_EQ((thing->categories & kCategoryObstacle) != 0, (c.flags & 0x10) != 0) << std::hex << c.flags;
        // The category given at creation must survive, whatever the flags do to the obstacle bit.
        EXPECT_EQ(thing->categories & kCategoryThing, kCategoryThing);
    }
}

TEST_F(PhysicsThingTest, PartsEnterTheirCellsUnlessFlaggedAndFollowSetCellIds)
{
    // The second part carries flag 0x1, which is what makes anyPartFlagged() true for the pair,
    // and it uses just one of its two cell slots.
    const std::vector<PartLayout> parts = {PartLayout{.flags = 0, .cells = {0, 1}},
                                           PartLayout{.flags = 0x1, .cells = {2, zym::kNoCell}}};
    ThingPtr level = make(parts, 0);
    ASSERT_EQ(level->partCount(), 2u);
    EXPECT_TRUE(cell(1)->contains(&level->parts()[0]));
    EXPECT_TRUE(cell(2)->contains(&level->parts()[1]));
    EXPECT_TRUE(level->anyPartFlagged());

    // With flag 1 the part's own cell list is not used at creation. The part stays out of the
    // cells until setCellIds() is called.
    ThingPtr instance = make({parts[0]}, 1);
    EXPECT_FALSE(cell(0)->contains(&instance->parts()[0]));
    EXPECT_FALSE(instance->anyPartFlagged());
    CellIdList ids;
    ids.ids[0] = 2;
    ids.ids[1] = 1;
    instance->setCellIds(ids);
    EXPECT_TRUE(cell(2)->contains(&instance->parts()[0]));
    EXPECT_TRUE(cell(1)->contains(&instance->parts()[0]));
    // The first id in the list decides the current cell, here 2 and not the lower number 1.
    EXPECT_EQ(instance->currentCell, cell(2));
    // A default list names no cell, so it takes the parts out and clears the current cell.
    instance->setCellIds(CellIdList());
    EXPECT_EQ(instance->currentCell, nullptr);
    EXPECT_FALSE(cell(2)->contains(&instance->parts()[0]));
}

TEST_F(PhysicsThingTest, AMoveReachesEveryPartAndTheObjectsBounds)
{
    ThingPtr thing = make({PartLayout{}, PartLayout{.box = {0, 0, 0, 2, 2, 2}}});
    CollisionInfo solid;
    // Both 0x4000 and 0x10 lie outside 0x8005, so the object is in the box tree and the query
    // below can find it.
    solid.flags = 0xC010;
    thing->setCollisionInfo(solid);
    thing->setTransform(translation(10, 0, 0));
    for (u32 i = 0; i < 2; ++i) {
        const MeshPart& part = thing->parts()[i];
        EXPECT_EQ(part.worldMatrix(3, 0), 10.0f) << i;
        EXPECT_EQ(part.flags & 0x602, 0x602) << i;
    }
    // The bounds are the union of the moved part boxes. The second part spans 10 to 12 in x, so
    // the 9 has to come from the first part and the 12 from the second.
    EXPECT_EQ(thing->box.min.x, 9.0f);
    EXPECT_EQ(thing->box.max.x, 12.0f);
    EXPECT_EQ(thing->position.x, 10.0f);
    ScratchArray<zym::Thing*> found;
    EXPECT_EQ(zym::queryBox(tree, {11, 1, 1}, 0.5f, found), 1u);

    // The last part is checked, as a setter that stopped at the first one would leave it
    // unchanged.
    thing->setPartFloatA(0.5f);
    thing->setPartFloatB(0.25f);
    thing->setPartBaseValue(3.0f);
    EXPECT_EQ(thing->parts()[1].fadeA, 0.5f);
    EXPECT_EQ(thing->parts()[1].fadeB, 0.25f);
    EXPECT_EQ(thing->parts()[1].baseValue(), 3.0f);
}

TEST_F(PhysicsThingTest, HostsTakeThePartsAndLeaveThemOnDestruction)
{
    HostJournal first;
    HostJournal second;
    ThingPtr thing = make({PartLayout{}, PartLayout{}});
    ThingPtr other = make();
    // Both journals count from the same object. The other object has no parts, so attaching it
    // logs nothing and needs no index.
    first.thing = second.thing = thing.get();
    thing->attachToHost(&first);
    other->attachToHost(&first);
    EXPECT_EQ(first.log, "+0+1");
    // New objects go to the front of the host's list, so the one attached last is first.
    EXPECT_EQ(first.firstThing, other.get());
    // Attaching to a second host first has to undo the attachment to the old one. The object sits
    // behind the head of that list, so the head stays and its next pointer becomes null.
    thing->attachToHost(&second);
    EXPECT_EQ(first.log, "+0+1-0-1");
    EXPECT_EQ(second.log, "+0+1");
    EXPECT_EQ(first.firstThing, other.get());
    EXPECT_EQ(other->nextOnHost, nullptr);
    EXPECT_EQ(second.firstThing, thing.get());
    // Destroying an attached object must remove its parts from the host and unlink it, or the host
    // would keep a dangling pointer.
    thing.reset();
    EXPECT_EQ(second.log, "+0+1-0-1");
    EXPECT_EQ(second.firstThing, nullptr);
    other->attachToHost(nullptr);
    EXPECT_EQ(first.firstThing, nullptr);
}

TEST_F(PhysicsThingTest, OwnerForwardingAndLitAsCritter)
{
    int instance = 0;
    owner.instance = &instance;
    // Set before make(), because the parts take their lighting flag from the owner's node during
    // creation.
    owner.values[kPlatformLightAsCritter] = 1.0f;
    ThingPtr thing = make({PartLayout{}});
    EXPECT_EQ(thing->getOwnerObject(), &instance);
    EXPECT_EQ(thing->parts()[0].litAsCritter, 1);
    zym::ThingEvent event{2, nullptr, {0, 0, 0}, nullptr};
    thing->notifyOwner(event);
    EXPECT_EQ(owner.messages, std::vector<s32>{2});

    owner.values[kPlatformLightAsCritter] = 0.0f;
    // The temporary object lives until the end of the whole expression, so its part can still be
    // read here.
    EXPECT_EQ(make({PartLayout{}})->parts()[0].litAsCritter, 0);
}

PhysicsThing* lastCustom = nullptr;

// Changes the category mask in a copy, as the parameters are const, and remembers the result so
// that the registry test can tell by address which path made an object.
PhysicsThing* customCreator(const PhysicsThingParams& params)
{
    PhysicsThingParams copy = params;
    copy.categoryMask = kCategoryObstacle;
    lastCustom = new PhysicsThing(copy);
    return lastCustom;
}

TEST_F(PhysicsThingTest, TheCreatorRegistryChoosesByKindThenDefaultThenBuiltIn)
{
    PhysicsThing::registerCreator(77, customCreator);
    PhysicsThingParams params;
    params.kind = 77;
    params.allocator = &heap;
    ThingPtr custom(PhysicsThing::create(params));
    EXPECT_EQ(custom.get(), lastCustom);

    params.kind = 78; // no creator: built in, in the allocator's memory
    BudgetAllocator budget(1u << 20);
    params.allocator = &budget;
    // Taken after the budget allocator exists, so the difference measures just the object created
    // next.
    const u32 inUse = allocatorBytesInUse;
    ThingPtr builtIn(PhysicsThing::create(params));
    ASSERT_NE(builtIn, nullptr);
    EXPECT_GT(allocatorBytesInUse, inUse);
    builtIn.reset();
    EXPECT_EQ(allocatorBytesInUse, inUse);

    // Kind 0 serves kinds without a creator of their own. The parameters still ask for 78, so this
    // call now reaches customCreator.
    PhysicsThing::registerCreator(0, customCreator); // the default creator
    ThingPtr byDefault(PhysicsThing::create(params));
    EXPECT_EQ(byDefault.get(), lastCustom);
    PhysicsThing::registerCreator(0, nullptr);
    PhysicsThing::registerCreator(77, nullptr); // a null creator falls through
    params.allocator = &heap;
    // The object in byDefault is still alive, so its address cannot be reused and a different
    // pointer proves the built-in path.
    ThingPtr fallen(PhysicsThing::create(params));
    EXPECT_NE(fallen.get(), lastCustom);
    EXPECT_EQ(PhysicsThing::creatorFor(77), nullptr);
}

TEST_F(PhysicsThingTest, APartArrayThatCannotBeHadLeavesAnObjectWithoutParts)
{
    // The budget covers the object and 64 bytes more, too little for two parts. Creation still
    // succeeds, with a part count of 0 instead of 2.
    BudgetAllocator tight(u32(sizeof(PhysicsThing)) + 64);
    ThingPtr thing = make({PartLayout{}, PartLayout{}}, 0, &tight);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->partCount(), 0u);
    EXPECT_FALSE(thing->anyPartFlagged());
    thing->setTransform(translation(1, 2, 3)); // nothing to move, no fault
}

} // namespace
