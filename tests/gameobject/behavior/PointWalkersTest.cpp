// The point walkers through the fixed step: behaviour 12 walking to the plane of its point, and
// behaviour 14 planning over the game's navigation mesh and walking a character round a wall
// through walks of 12. The character is a test object whose control records what it is asked and,
// when the test lets it, carries the object along the asked direction at the asked speed.
#include "ai/navigation/NavMesh.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "gameobject/behavior/NavToPoint.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/ai/NavMeshFixture.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frame counts in these tests are sixtieths of a second, so run(walker, 60) plays one second.
constexpr f32 kFrame = 1.0f / 60.0f;
// Full speed covers 3 / 60 = 0.05 units a frame and half speed 0.025; the frame limits of the
// tests below leave ample room over these steps.
constexpr f32 kRunSpeed = 3.0f; // units per second at speed 1

class RecordingControl final : public ZUvoCritterControl {
public:
    // The latest point overwrites the one before while the counter adds up, so a test can tell a
    // walk that steered once from one that never steered.
    void moveToward(const Vec3& point) override
    {
        wanted = point;
        ++requests;
    }
    // Keeps the fraction exactly as asked, without clamping, so any limit a test sees was applied
    // by the behaviour.
    void setSpeedNow(f32 fraction, bool) override { speed = fraction; }
    void update(f32) override {}

    Vec3 wanted{};
    f32 speed = -99.0f; // never asked
    int requests = 0;
};

// A character standing where the test puts it, on the game mesh's triangle under it. With
// `walking` set, each frame carries it towards the control's wanted point, turning at once.
class Walker final : public GameObject {
public:
    // Either part can be left out: without a body getCritter() answers null, and without a control
    // queryInterface() refuses interface 2, though the control member still exists and can show
    // that nothing was asked of it.
    explicit Walker(bool withBody = true, bool withControl = true) : hasControl(withControl)
    {
        if (withBody) {
            AnimatedThingInit init;
            init.species = &species;
            body = std::make_unique<Critter>(init);
        }
    }

    const char* getTypeName() const override { return "Walker"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    // Writes out in both cases, null on refusal. The cast to the interface type comes before the
    // conversion to void*, because the receiver can get back only the exact pointer type that was
    // stored.
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        out = interfaceId == 2 && hasControl ? static_cast<ZUvoCritterControl*>(&control) : nullptr;
        return out != nullptr;
    }
    void getPosition(Vec3& out) const override { out = position; }
    Quat getOrientation() const override { return orientation; }
    const NavTriangle* currentTriangle() const override { return triangle; }
    u32 areaMask() const override { return 1; }
    f32 radius() const override { return clearance; }

    // Places the character and looks up its triangle again. When no triangle lies under the new
    // place the previous one is kept, so a step just off the mesh doesn't lose it, and a character
    // that was never on the mesh keeps null.
    void standAt(const Vec3& at)
    {
        position = at;
        if (const NavTriangle* under = NavMesh::instance().findContainingTriangle(at, areaMask()))
            triangle = under;
    }

    // Carries the character in a straight line at the asked speed, so a behaviour's steering shows
    // up as real movement. Tests that leave `walking` false set the position by hand and it stays
    // there.
    void update(f32 dt) override
    {
        if (!walking || control.speed <= 0.0f)
            return;
        Vec3 way = control.wanted - position;
        // The step is flat: height is dropped before the length is taken, so a point above or
        // below neither slows the walk nor changes the character's z.
        way.z = 0.0f;
        const f32 length = std::sqrt(way.x * way.x + way.y * way.y);
        // Standing exactly on the wanted point leaves no direction, and the division below would
        // give no usable numbers.
        if (length == 0.0f)
            return;
        way = way * (1.0f / length);
        // Facing the way it goes: +y turned about z.
        const f32 yaw = std::atan2(-way.x, way.y);
        // A turn about z has sin and cos of half the angle in z and w. Going along -x, yaw is
        // atan2(1, 0) = 90 degrees, so both come to sqrt(0.5).
        orientation = {0.0f, 0.0f, std::sin(yaw / 2), std::cos(yaw / 2)};
        standAt(position + way * (control.speed * kRunSpeed * dt));
    }

    // Declared ahead of the body, so it is destroyed after the Critter that was given its address.
    ZUvoSpecies species;
    std::unique_ptr<Critter> body;
    mutable RecordingControl control;
    bool hasControl;
    bool walking = false;
    f32 clearance = 0.2f;
    Vec3 position{};
    Quat orientation = kQuatIdentity;
    // Null until standAt() finds a triangle; setting `position` directly leaves it untouched,
    // which is how a test gets a character that is off the mesh.
    const NavTriangle* triangle = nullptr;
};

void addPoint(BehaviorCommand& command, const Vec3& point)
{
    const f32 values[3] = {point.x, point.y, point.z};
    command.addVector(values);
}

class PointWalkers : public testing::Test {
protected:
    void SetUp() override { prepareBehaviorPools(); }
    // The walkers are locals of the test bodies and are gone by now. The mesh is shared by the
    // whole process, so it is cleared here to keep one test's triangles out of the next.
    void TearDown() override
    {
        destroyBehaviorInstances();
        NavMesh::instance().clear();
    }

    // Moves the bytes into the fixture before building, because the mesh is handed a pointer into
    // them; the member outlives the clear() in TearDown().
    void buildMesh(std::vector<u8> bytes)
    {
        block = std::move(bytes);
        ASSERT_TRUE(NavMesh::instance().build(block.data(), block.size()));
    }

    // Goes through updateFrame() and not update(), so the behaviours of the character run as well
    // as its own movement.
    static void run(Walker& walker, int frames)
    {
        for (int i = 0; i < frames; ++i)
            walker.updateFrame(kFrame);
    }

    std::vector<u8> block;
};

TEST_F(PointWalkers, AWalkEndsOnlyOnceThePointsPlaneIsBehindTheCharacter)
{
    Walker walker;
    // Starting from a number other than zero shows that the walk adds one to the cursor and
    // doesn't set it to a fixed value.
    walker.path->cursor = 3;
    BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
    // The height of 5 is there to be ignored. From the origin the flat direction is +x, so the
    // plane is x = 2. Were height part of the direction, (2, 7, -3) would give 5 * (-3 - 5) = -40
    // and the crossing at x = 2.01 would never register.
    addPoint(command, {2.0f, 0.0f, 5.0f});
    command.addFloat(0.5f);
    WeakObjectRef<BehaviorBase> walk = walker.startBehavior(command);
    ASSERT_NE(walk.target(), nullptr);
    EXPECT_STREQ(walk.target()->getName(), "MoveToPoint");
    // No frame has run yet, so this request came from startBehavior() itself.
    EXPECT_EQ(walker.control.requests, 1) << "steered at once";
    EXPECT_EQ(walker.control.wanted.x, 2.0f);

    run(walker, 1);
    EXPECT_EQ(walker.control.speed, 0.5f);
    // Exactly on the plane (d = 0) and beside the point: still walking.
    walker.position = {2.0f, 7.0f, -3.0f};
    run(walker, 3);
    EXPECT_NE(walk.target(), nullptr);
    EXPECT_EQ(walker.control.speed, 0.5f);
    EXPECT_EQ(walker.path->cursor, 3);

    // Just across: stopped, the crossing counted on the path, and aimed far along its heading
    // (facing -x after a half turn about z).
    walker.position = {2.01f, 7.0f, -3.0f};
    // The sine and cosine of 45 degrees make a turn of 90 degrees, taking +y to -x. The aim
    // expected below is therefore 1000 units along -x from where the character stands, not from
    // the point it walked to.
    walker.orientation = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    run(walker, 1);
    EXPECT_EQ(walker.control.speed, 0.0f);
    EXPECT_EQ(walker.path->cursor, 4);
    EXPECT_NEAR(walker.control.wanted.x, 2.01f - 1000.0f, 0.01f);
    EXPECT_NEAR(walker.control.wanted.y, 7.0f, 0.01f);
    // The stop and the end are checked one frame apart: the frame that finds the crossing sets the
    // speed to 0, and by the next the weak reference must be empty.
    run(walker, 1);
    EXPECT_EQ(walk.target(), nullptr);
    EXPECT_FALSE(walker.contains(MoveToPoint::kBehaviorId));
}

// With the point directly over the start, the flat direction from one to the other is zero, so no
// place counts as past it. Sixty frames at three places far apart leave the walk running.
TEST_F(PointWalkers, APointStraightAboveGivesNoPlaneToCross)
{
    Walker walker;
    walker.position = {1.0f, 1.0f, 0.0f};
    BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
    addPoint(command, {1.0f, 1.0f, 4.0f});
    WeakObjectRef<BehaviorBase> above = walker.startBehavior(command);
    for (const Vec3& at : {Vec3{1.0f, 1.0f, 0.0f}, Vec3{9.0f, -9.0f, 0.0f}, Vec3{-50.0f, 3.0f, 8.0f}}) {
        walker.position = at;
        run(walker, 20);
        EXPECT_NE(above.target(), nullptr) << at.x;
        // The command holds the point alone, so the speed falls back to 1.
        EXPECT_EQ(walker.control.speed, 1.0f) << "the default speed";
    }
}

// The two forms of the command treat a negative speed differently: -2 given as a plain value
// becomes 0, while -2 in a table reaches the control as -2. Leaving the speed out gives 1 in both
// forms.
TEST_F(PointWalkers, SpeedsFromValuesAreClampedAndFromATableKeptAsGiven)
{
    createScriptState();
    ASSERT_EQ(runScript(g_luaState, "negative = { targetVector = { 1, 2, 3 }, speed = -2 }\n"
                                    "bare = { }\n"),
              "");
    // `speed` is sent only when `withSpeed` is set. `target` is sent in the positional cases, but
    // for a table it is just the point expected from the script.
    struct Case {
        const char* name;
        const char* table; // a global of the script above; null: positional values
        bool withSpeed;
        f32 speed;
        f32 expected;
        Vec3 target;
    };
    // An empty table is still a valid command: its missing vector reads as the origin and its
    // missing speed as 1.
    const Case cases[] = {
        {"positional negative", nullptr, true, -2.0f, 0.0f, {5.0f, 0.0f, 0.0f}},
        {"positional given", nullptr, true, 0.25f, 0.25f, {5.0f, 0.0f, 0.0f}},
        {"positional missing", nullptr, false, 0.0f, 1.0f, {5.0f, 0.0f, 0.0f}},
        {"table negative", "negative", false, 0.0f, -2.0f, {1.0f, 2.0f, 3.0f}},
        {"table empty", "bare", false, 0.0f, 1.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker;
        // Off every target in the table, including the origin that the empty table yields, so each
        // walk has a direction and can't be over before its speed is read.
        walker.position = {-1.0f, -1.0f, 0.0f};
        BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
        if (c.table) {
            command.addTable(LuaRef::fromGlobalPath(c.table));
        } else {
            const f32 point[3] = {c.target.x, c.target.y, c.target.z};
            command.addVector(point);
            if (c.withSpeed)
                command.addFloat(c.speed);
        }
        ASSERT_NE(walker.startBehavior(command).target(), nullptr);
        // Speed is looked at after a frame, unlike the point, which the walk asks for as soon as
        // it starts.
        run(walker, 1);
        EXPECT_EQ(walker.control.speed, c.expected);
        EXPECT_EQ(walker.control.wanted.x, c.target.x);
        EXPECT_EQ(walker.control.wanted.y, c.target.y);
        EXPECT_EQ(walker.control.wanted.z, c.target.z);
    }
    // Comes after the loop, when the commands and their references into the script state have gone
    // out of scope.
    closeScriptState();
}

// Each form must come to a place in the world and not a local one: `post` sits at x = 1 under
// `yard` at (2, 3), so both its name and its node give (3, 3, 0).
TEST_F(PointWalkers, APointIsAVectorALocatorOfTheLevelByNameOrANodesPlace)
{
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    resbuild::NodeDescription post = graphNode("locator", "post", {{"localPositionX", 1.0f}});
    post.parent = "yard";
    description.nodes = {graphNode("transform", "yard", {{"translateX", 2.0f}, {"translateY", 3.0f}}), post,
                         graphNode("transform", "pole", {{"translateX", -2.0f}, {"translateY", 4.0f}})};
    BuiltGraph level(description);
    ASSERT_TRUE(level.built);
    // A locator name is looked up in the scene's level graph, so the context has to point at it
    // before any walk starts. Declared after the graph, the context is taken down first.
    scenetest::SceneContextScope scene;
    scene.levelGraph = &level.graph;
    struct Case {
        const char* name;
        const char* locator; // by name, else the node of `node` as a node value
        const char* node;
        Vec3 expected;
    };
    const Case cases[] = {
        {"locator by name", "post", nullptr, {3.0f, 3.0f, 0.0f}},
        {"transform node", nullptr, "pole", {-2.0f, 4.0f, 0.0f}},
        {"locator node", nullptr, "post", {3.0f, 3.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker;
        BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
        // A name goes in as a string and has to be searched for; the other branch hands over the
        // node itself.
        if (c.locator)
            command.addString(c.locator);
        else
            command.addNode(level[c.node]);
        ASSERT_NE(walker.startBehavior(command).target(), nullptr);
        EXPECT_EQ(walker.control.requests, 1);
        EXPECT_NEAR(walker.control.wanted.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(walker.control.wanted.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(walker.control.wanted.z, c.expected.z, 1e-5f);
    }
}

// Takes away one need at a time. The control is inspected even when the character refused to offer
// it, and must be untouched: no point asked for and the speed still at its starting mark.
TEST_F(PointWalkers, AWalkWithoutControlCharacterOrPlaceEndsAtOnce)
{
    struct Case {
        const char* name;
        bool body;
        bool control;
        bool byName; // the point is a locator name that names nothing
    };
    const Case cases[] = {
        {"no control", true, false, false},
        {"no character", false, true, false},
        {"unknown locator", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker(c.body, c.control);
        BehaviorCommand command(MoveToPoint::kBehaviorId, nullptr, 1);
        if (c.byName) {
            command.addString("nowhere");
        } else {
            const f32 point[3] = {3.0f, 0.0f, 0.0f};
            command.addVector(point);
        }
        WeakObjectRef<BehaviorBase> walk = walker.startBehavior(command);
        run(walker, 1);
        EXPECT_EQ(walk.target(), nullptr);
        EXPECT_EQ(walker.control.speed, -99.0f) << "never asked to move";
        EXPECT_EQ(walker.control.requests, 0);
    }
}

// The reach test is on the squared flat distance, and the search, if there is one, happens while
// the behaviour starts.
TEST_F(PointWalkers, ANavigationWithinReachEndsWithoutSearching)
{
    buildMesh(navtest::stripBlock(3));
    struct Case {
        const char* name;
        Vec3 target;
        bool searches;
    };
    // From (0.25, 0.5) the first point is 0.3 off, 0.09 squared. The second is 0.5 off on both
    // axes, 0.25 + 0.25 = 0.5, which already counts as out of reach.
    const Case cases[] = {
        {"0.3 away", {0.55f, 0.5f, 0.0f}, false},
        {"0.5 squared: not within", {0.75f, 1.0f, 0.0f}, true},
        {"far", {2.5f, 0.5f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker;
        walker.standAt({0.25f, 0.5f, 0.0f});
        // The mesh and its counter are shared, so only a change from this reading says whether the
        // start made a search.
        const u16 before = NavMesh::instance().searchCounter();
        BehaviorCommand command(navToPoint::kBehaviorId, nullptr, 1);
        addPoint(command, c.target);
        WeakObjectRef<BehaviorBase> navigation = walker.startBehavior(command);
        // Even a navigation that is already within reach starts as a live behaviour; it is the
        // first frame that ends it.
        ASSERT_NE(navigation.target(), nullptr);
        EXPECT_STREQ(navigation.target()->getName(), "navToPoint");
        EXPECT_EQ(NavMesh::instance().searchCounter() != before, c.searches);
        run(walker, 1);
        EXPECT_EQ(navigation.target() != nullptr, c.searches) << "ended at once when within reach";
        EXPECT_EQ(walker.contains(MoveToPoint::kBehaviorId), c.searches);
    }
}

TEST_F(PointWalkers, ANavigationWithoutAPathEndsAtOnce)
{
    // The strip's middle square is a wall: the far end cannot be reached.
    buildMesh(navtest::stripBlock(3, {{2, 2}, {3, 2}}));
    Walker onMesh;
    onMesh.standAt({0.2f, 0.5f, 0.0f});
    Walker offMesh;
    // Set directly and not through standAt(), so its triangle stays null and there is nothing to
    // plan from, while the first walker has a start triangle but no way through.
    offMesh.position = {0.2f, 5.0f, 0.0f};
    for (Walker* walker : {&onMesh, &offMesh}) {
        BehaviorCommand command(navToPoint::kBehaviorId, nullptr, 1);
        addPoint(command, {2.5f, 0.5f, 0.0f});
        WeakObjectRef<BehaviorBase> navigation = walker->startBehavior(command);
        run(*walker, 1);
        EXPECT_EQ(navigation.target(), nullptr);
        EXPECT_FALSE(walker->contains(MoveToPoint::kBehaviorId));
    }
}

// Once the path has run out, reaching the point ends the navigation, and so does losing the walk
// that was heading for it. The second ending matters because no further walk would be started.
TEST_F(PointWalkers, WithItsPointInSightANavigationEndsOnArrivalOrWithItsLastWalk)
{
    buildMesh(navtest::stripBlock(4));
    for (bool walkStopped : {false, true}) {
        SCOPED_TRACE(walkStopped);
        Walker walker;
        walker.walking = true;
        walker.standAt({0.25f, 0.5f, 0.0f});
        const Vec3 target{3.5f, 0.5f, 0.0f};
        BehaviorCommand command(navToPoint::kBehaviorId, nullptr, 1);
        addPoint(command, target);
        WeakObjectRef<BehaviorBase> navigation = walker.startBehavior(command);
        // Five frames at 0.05 cover at most 0.25 of the 3.25 units, enough to use up the path but
        // far from arriving.
        run(walker, 5);
        ASSERT_GE(walker.path->cursor, walker.path->count()) << "the point is in sight: the path has run out";
        ASSERT_NE(navigation.target(), nullptr) << "still on its way";
        EXPECT_EQ(walker.control.wanted.x, target.x) << "the last walk heads for the point itself";
        if (walkStopped) {
            // Stops the walk from outside, far from the point, so reach can't be the reason the
            // navigation ends.
            walker.killById(MoveToPoint::kBehaviorId);
            run(walker, 2);
            EXPECT_EQ(navigation.target(), nullptr) << "ends with its last walk";
            continue;
        }
        int frames = 0;
        // The weak reference empties when the navigation ends. The limit turns one that never ends
        // into a failed check instead of an endless loop; 600 frames would cover 30 units.
        while (navigation.target() && frames < 600) {
            run(walker, 1);
            ++frames;
        }
        const Vec3 d = target - walker.position;
        EXPECT_LT(d.x * d.x + d.y * d.y, navToPoint::kReachSq) << "ended within reach after " << frames;
    }
}

TEST_F(PointWalkers, ANavigationTakesTheCharacterRoundAWallToItsPoint)
{
    // Three squares by two; the bottom middle one is a wall. The character goes from the bottom
    // left square to the bottom right one over the top row. A narrow one cuts corners where it
    // sees past them; a wide one keeps clear of every border corner and sees no further than the
    // next triangle.
    buildMesh(navtest::gridBlock(3, 2, {{1, 0}}));
    // Both sizes must arrive by the same way round, since the walls don't depend on how far the
    // character can see.
    for (f32 radius : {0.2f, 1.5f}) {
        SCOPED_TRACE(radius);
        Walker walker;
        walker.walking = true;
        walker.clearance = radius;
        walker.standAt({0.3f, 0.3f, 0.0f});
        const Vec3 target{2.6f, 0.3f, 0.0f};
        BehaviorCommand command(navToPoint::kBehaviorId, nullptr, 1);
        addPoint(command, target);
        command.addFloat(0.5f);
        WeakObjectRef<BehaviorBase> navigation = walker.startBehavior(command);
        ASSERT_NE(navigation.target(), nullptr);

        int frames = 0;
        int walkingFrames = 0;
        f32 highest = 0.0f;
        while (navigation.target() && frames < 1200) {
            run(walker, 1);
            ++frames;
            const Vec3& p = walker.position;
            // The blocked square spans x from 1 to 2 and y from 0 to 1. The comparisons are
            // strict, so touching its border on the way past is allowed.
            ASSERT_FALSE(p.x > 1.0f && p.x < 2.0f && p.y < 1.0f) << "inside the wall at frame " << frames;
            highest = std::max(highest, p.y);
            // Counted each frame, because a walk left behind by a replaced one would show only
            // while the character is still moving.
            const int walks = walker.countById(MoveToPoint::kBehaviorId);
            EXPECT_LE(walks, 1) << "an earlier walk is replaced, never piled up";
            walkingFrames += walks;
        }
        EXPECT_EQ(navigation.target(), nullptr) << "arrived within " << frames << " frames";
        EXPECT_GT(highest, 1.0f) << "over the top row";
        EXPECT_GT(walkingFrames, 0);
        const Vec3 d = target - walker.position;
        EXPECT_LT(d.x * d.x + d.y * d.y, navToPoint::kReachSq);

        // The last walk goes on to its plane and stops the character there.
        run(walker, 60);
        EXPECT_FALSE(walker.contains(MoveToPoint::kBehaviorId));
        EXPECT_EQ(walker.control.speed, 0.0f);
        const Vec3 rest = target - walker.position;
        // The walk stops on crossing a plane, not on touching the point, so the character may rest
        // somewhat to the side of it.
        EXPECT_LT(std::sqrt(rest.x * rest.x + rest.y * rest.y), 0.75f);
    }
}

} // namespace
