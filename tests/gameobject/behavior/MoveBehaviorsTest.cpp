// The turn, slide, path and warp behaviours through the fixed step: behaviour 11 handing its point
// and turn rate to the character control and ending once the control has turned, behaviour 13
// sliding the character through its colliding move, behaviour 15 walking a named path through
// walks of 12, and behaviour 10 placing the character. The character is a test object with a real
// body whose physics frame carries it where it is moved, and either a control that records what it
// is asked or the real two-legged control.
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "control/ZUvoBipedControl.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/FollowPathOnce.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "gameobject/behavior/MoveToPointWithoutWalking.h"
#include "gameobject/behavior/TurnToPoint.h"
#include "gameobject/behavior/WarpTo.h"
#include "physics/PhysicsFrame.h"
#include "render/AIPath.h"
#include "scene/CameraStack.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One step is a sixtieth of a second, so tests turn seconds into frame counts with it: 60 frames
// make one second in the slide speed test.
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr f32 kRunSpeed = 3.0f; // units per second at speed 1
constexpr f32 kPi = 3.14159265f;
// Stands for "asked without a rate". Tests compare it exactly, so a rate used as test input must
// differ from it; the negative rate tested below is -30 for that reason.
constexpr f32 kNoRate = -1.0f;

// Gives the same distinct address for the same n, so tests can compare cells by identity. n must
// be 0 to 3, the size of the static array.
zym::Cell* fakeCell(int n)
{
    static char cells[4];
    return reinterpret_cast<zym::Cell*>(&cells[n]); // only carried, never read
}

class RecordingControl final : public ZUvoCritterControl {
public:
    void moveToward(const Vec3& point) override
    {
        // The latest point also overwrites `wanted`, while `points` keeps the history, so a test
        // can tell one request from several equal ones.
        wanted = point;
        points.push_back(point);
        rate = kNoRate;
    }
    void moveTowardWithTurnRate(const Vec3& point, f32 turnRate) override
    {
        // The plain request resets `rate` to kNoRate, so the rate has to be stored after this
        // call; the other way round it would be lost. Going through it also records the point
        // once.
        moveToward(point);
        rate = turnRate;
    }
    bool isFacingReached() const override { return reached; }
    // The second argument is dropped, so tests can check the fraction alone.
    void setSpeedNow(f32 fraction, bool) override { speed = fraction; }
    void warpTo(const Vec3& position, const Quat& orientation, zym::Cell* cell) override
    {
        warpedTo = position;
        warpedOrientation = orientation;
        warpedCell = cell;
        ++warps;
    }
    // Does nothing, so a turn on this control goes on until the test itself sets `reached`.
    void update(f32) override {}

    Vec3 wanted{};
    std::vector<Vec3> points; // every point asked for, in order
    f32 rate = kNoRate;       // the turn rate of the last request; kNoRate: asked without one
    // The value is below zero as well as unlikely, so Walker::update treats "never asked" as
    // standing still, and the slide test can check that the speed was left alone.
    f32 speed = -99.0f;       // never asked
    bool reached = false;
    Vec3 warpedTo{};
    Quat warpedOrientation = kQuatIdentity;
    zym::Cell* warpedCell = nullptr;
    int warps = 0;
};

// Carries its body to where it is moved, turned as asked, as a physics step would.
class CarryingFrame final : public PhysicsFrame {
public:
    explicit CarryingFrame(AnimatedThing& owner) : PhysicsFrame(nullptr), owner(owner) {}
    void moveTo(const Vec3& target, const Quat& rotation) override
    {
        moves.push_back(target);
        owner.setOrientation(rotation);
        // Translating by the difference lands the owner on the target wherever it stood. The
        // target goes into `moves` as asked, so the size of that list counts the steps taken
        // through this call.
        owner.translate(target - owner.getPosition());
    }
    // This move is relative and leaves height alone. It isn't entered in `moves`, so a behaviour
    // that used it would fail the slide tests' move counts.
    void moveBy2D(f32 dx, f32 dy, const Quat& rotation) override
    {
        owner.setOrientation(rotation);
        owner.translate({dx, dy, 0.0f});
    }

    AnimatedThing& owner;
    std::vector<Vec3> moves;
};

// A character standing where its body stands. Interface 0 (placement) and 2 (control) are its
// control. With `walking` set, each frame carries it towards the recording control's wanted point
// at the asked speed; with the real control, each frame runs the control, which turns it.
class Walker final : public GameObject {
public:
    // Each test changes the fields it needs. `control` does not decide whether a control object
    // exists, just whether queryInterface hands it out; `turnSpeed` is in degrees per second.
    struct Options {
        bool body = true;
        bool control = true;
        bool biped = false;
        f32 turnSpeed = 360.0f;
    };

    Walker() : Walker(Options{}) {}
    // Without a body the constructor stops early and leaves `frame`, `recorder` and `biped` null,
    // so such a walker can't be used with standAt or have its recorder read. With a body, exactly
    // one of `recorder` and `biped` is set.
    explicit Walker(const Options& options) : hasControl(options.control)
    {
        species.turnSpeed = options.turnSpeed;
        // Radius times aspect ratio gives 0.5 * 2 = 1, the height by which the warp tests expect
        // the character to be raised.
        species.baseCollisionRadius = 0.5f;
        species.collisionAspectRatio = 2.0f;
        if (!options.body)
            return;
        AnimatedThingInit init;
        init.species = &species;
        body = std::make_unique<Critter>(init);
        frame = new CarryingFrame(*body);
        body->physicsFrame = frame;
        if (options.biped) {
            biped = new ZUvoBipedControl;
            body->control = biped;
            biped->attach(body.get());
        } else {
            recorder = new RecordingControl;
            body->control = recorder;
            recorder->attach(body.get());
        }
    }

    const char* getTypeName() const override { return "Walker"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        // The hidden control stays on the body. A test with `control` off can therefore still read
        // `recorder` and see that nothing reached it.
        ZUvoCritterControl* control = hasControl && body ? body->control : nullptr;
        // The cast to WarpTarget must come before the pointer becomes void*. A void* carries no
        // type, so a caller reading it back as WarpTarget needs the address of that very base
        // part, which can differ from the address of the control.
        if (interfaceId == 0)
            out = control ? static_cast<WarpTarget*>(control) : nullptr;
        else if (interfaceId == 2)
            out = control;
        else
            out = nullptr;
        return out != nullptr;
    }
    // The warp of the plain behaviour, as the camera-man and every non-game object get it, unless
    // the test asks for the game objects' own.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        // The qualified call skips GameObject's own version for this one id. Other ids, and warps
        // with `plainWarp` off, take the usual way.
        if (command.id == WarpTo::kBehaviorId && plainWarp)
            return fw::GameObjectBase::createBehavior(command, behavior);
        return GameObject::createBehavior(command, behavior);
    }
    void getPosition(Vec3& out) const override { out = body ? body->getPosition() : Vec3{}; }
    Quat getOrientation() const override { return body ? body->getOrientation() : kQuatIdentity; }

    // Needs a body. It moves the body directly, so the placement doesn't show up in
    // `frame->moves`.
    void standAt(const Vec3& at) { body->translate(at - body->getPosition()); }
    Vec3 position() const
    {
        Vec3 out;
        getPosition(out);
        return out;
    }

    void update(f32 dt) override
    {
        if (biped)
            biped->update(dt);
        // A recorder that was never asked for a speed holds -99 and one told to stop holds 0, so
        // both stand still here.
        if (!walking || !recorder || recorder->speed <= 0.0f)
            return;
        Vec3 way = recorder->wanted - position();
        // Walking is flat: dropping the height keeps the walker at its own z, and the distance
        // counts in the ground plane alone.
        way.z = 0.0f;
        const f32 length = std::sqrt(way.x * way.x + way.y * way.y);
        // Standing exactly on the point gives no direction, and the division below would turn the
        // position into NaN.
        if (length == 0.0f)
            return;
        way = way * (1.0f / length);
        // Forward is +y and a left turn is positive: a way of (-1, 0) gives atan2(1, 0), which is
        // 90 degrees. The half angle then builds a quaternion about z.
        const f32 yaw = std::atan2(-way.x, way.y);
        body->setOrientation({0.0f, 0.0f, std::sin(yaw / 2), std::cos(yaw / 2)});
        // At speed 1 a frame covers 3 / 60 = 0.05 units. The step isn't cut short at the point, so
        // the walker can overshoot by up to one step.
        body->translate(way * (recorder->speed * kRunSpeed * dt));
    }

    // Must stay declared before `body`, which is built with a pointer to it. Members are destroyed
    // in reverse order, so the species outlives the body.
    ZUvoSpecies species;
    std::unique_ptr<Critter> body;
    CarryingFrame* frame = nullptr;       // owned by the body
    RecordingControl* recorder = nullptr; // owned by the body; null with the real control
    ZUvoBipedControl* biped = nullptr;    // owned by the body
    bool hasControl;
    bool walking = false;
    bool plainWarp = true;
};

// Returns degrees from -180 to 180, left of +y being positive, the same convention as the yaw in
// Walker::update. It rotates the forward axis and measures that, so tests needn't compare
// quaternion signs.
f32 yawOf(const Quat& q)
{
    Vec3 forward{};
    quatAxisY(forward, q);
    return std::atan2(-forward.x, forward.y) * 180.0f / kPi;
}

void addPoint(BehaviorCommand& command, const Vec3& point)
{
    const f32 values[3] = {point.x, point.y, point.z};
    command.addVector(values);
}

void expectNear(const Vec3& actual, const Vec3& expected, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class MoveBehaviors : public testing::Test {
protected:
    // Runs before each test, and its counterpart after each. Walkers are locals of the test
    // bodies, so they are gone by the time the behaviour instances are destroyed.
    void SetUp() override { prepareBehaviorPools(); }
    void TearDown() override { destroyBehaviorInstances(); }

    static void run(Walker& walker, int frames)
    {
        for (int i = 0; i < frames; ++i)
            walker.updateFrame(kFrame);
    }
    // Frames until the behaviour has gone, at most limit.
    static int runUntilGone(Walker& walker, const WeakObjectRef<BehaviorBase>& behaviour, int limit)
    {
        // Returns 0 if the behaviour has already gone, and `limit` if it is still there at the
        // end. The count alone can't tell a late finish from a timeout, so callers check the
        // target afterwards.
        int frames = 0;
        while (behaviour.target() && frames < limit) {
            run(walker, 1);
            ++frames;
        }
        return frames;
    }
};

// --- TurnToPoint ---

TEST_F(MoveBehaviors, ATurnMessageAsksThreeHundredTimesItsNumberClampedToTheSpeciesTurnSpeed)
{
    struct Case {
        f32 turnSpeed;
        f32 expectedRate;
    };
    // With speed 0.5 the message asks for 0.5 * 300 = 150 degrees per second. A species limit of
    // 720 leaves that as it is, while a limit of 90 cuts it to 90.
    for (const Case& c : {Case{720.0f, 150.0f}, Case{90.0f, 90.0f}}) {
        SCOPED_TRACE(c.turnSpeed);
        Walker::Options options;
        options.biped = true;
        options.turnSpeed = c.turnSpeed;
        Walker walker(options);
        PointMessage turn(kMessageTurnToPoint);
        turn.point = {-4.0f, 0.0f, 0.0f}; // a quarter turn to the left of +y
        turn.speed = 0.5f;
        ASSERT_TRUE(walker.handleMessage(turn));
        EXPECT_FLOAT_EQ(walker.biped->turnRate, c.expectedRate);
        EXPECT_FALSE(walker.biped->facingReached);
        ASSERT_TRUE(walker.contains(TurnToPoint::kBehaviorId));

        // 90 degrees at the rate: the turn takes 90 / rate seconds, and the behaviour ends with it.
        const int expectedFrames = int(std::ceil(90.0f / c.expectedRate / kFrame));
        int frames = 0;
        // The cap of 1000 keeps a turn that doesn't end from hanging the test; the frame count
        // check then fails instead.
        while (walker.contains(TurnToPoint::kBehaviorId) && frames < 1000) {
            run(walker, 1);
            ++frames;
            // Leaves out the last frames, where the yaw may rightly be close to 90. At rate 90
            // each frame turns 1.5 degrees, so the last one checked, frame 58, stands at 87; at
            // rate 150 frame 34 stands at 85.
            if (frames < expectedFrames - 1)
                EXPECT_LT(yawOf(walker.getOrientation()), 89.0f) << "not faster than the rate";
        }
        EXPECT_NEAR(frames, expectedFrames, 2);
        EXPECT_NEAR(yawOf(walker.getOrientation()), 90.0f, 0.01f);
    }
}

TEST_F(MoveBehaviors, ATurnEndsOnlyOnceTheControlReportsItDone)
{
    Walker walker;
    BehaviorCommand command(TurnToPoint::kBehaviorId, nullptr, 1);
    addPoint(command, {1.0f, 2.0f, 3.0f});
    WeakObjectRef<BehaviorBase> turn = walker.startBehavior(command);
    ASSERT_NE(turn.target(), nullptr);
    EXPECT_STREQ(turn.target()->getName(), "TurnToPoint");
    expectNear(walker.recorder->wanted, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(walker.recorder->rate, kNoRate) << "no rate given: the control keeps its own";
    // Ten frames pass with `reached` false, which shows that the behaviour waits for the control
    // and not for a time of its own.
    run(walker, 10);
    EXPECT_NE(turn.target(), nullptr);
    walker.recorder->reached = true;
    // Two frames leave room for one update that sees the finished turn and one by which the
    // behaviour is gone.
    run(walker, 2);
    EXPECT_EQ(turn.target(), nullptr);
    EXPECT_EQ(walker.recorder->points.size(), 1u) << "the turn is asked once; the control does it";
}

TEST_F(MoveBehaviors, ATurnReadsItsPointAndRateFromValuesOrATable)
{
    createScriptState();
    GameObjectManager& manager = GameObjectManager::instance();
    struct Marker final : objecttest::PlainObject {
        void getPosition(Vec3& out) const override { out = {7.0f, -2.0f, 1.0f}; }
    };
    // Handed to the manager, which is how the script's targetObjectID can be resolved to this
    // object; destroyAll at the end of the test disposes of it.
    auto* marker = new Marker;
    manager.adopt(marker);
    // The id is known just at run time, so the script text is put together around it. `byObject`
    // also carries a vector of nines, which shows that the object's place wins when both are
    // given.
    const std::string script = "byObject = { targetObjectID = " + std::to_string(marker->objectId) +
                               ", targetVector = { 9, 9, 9 }, speed = 45 }\n"
                               "unknownObject = { targetObjectID = 987654 }\n"
                               "byVector = { targetVector = { 1, 2, 3 }, speed = 0 }\n"
                               "bare = { }\n";
    ASSERT_EQ(runScript(g_luaState, script.c_str()), "");

    struct Case {
        const char* name;
        const char* table; // a global of the script; null: positional values
        bool withRate;
        f32 positionalRate;
        bool runs;
        Vec3 target;
        f32 rate;
    };
    // A rate of 0 in a table counts as no rate, so the control is asked through the plain call and
    // records kNoRate. The negative rate must arrive unchanged, sign included. An empty table
    // still turns, towards the origin.
    const Case cases[] = {
        {"values with a rate", nullptr, true, -30.0f, true, {5.0f, 0.0f, 0.0f}, -30.0f},
        {"values without a rate", nullptr, false, 0.0f, true, {5.0f, 0.0f, 0.0f}, kNoRate},
        {"an object's place", "byObject", false, 0.0f, true, {7.0f, -2.0f, 1.0f}, 45.0f},
        {"a vector, rate 0", "byVector", false, 0.0f, true, {1.0f, 2.0f, 3.0f}, kNoRate},
        {"empty table", "bare", false, 0.0f, true, {0.0f, 0.0f, 0.0f}, kNoRate},
        {"an id of no object", "unknownObject", false, 0.0f, false, {}, kNoRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker;
        BehaviorCommand command(TurnToPoint::kBehaviorId, nullptr, 1);
        if (c.table) {
            command.addTable(LuaRef::fromGlobalPath(c.table));
        } else {
            // For positional cases `target` is both the input and the expected result; for table
            // cases it is just the expectation.
            addPoint(command, c.target);
            if (c.withRate)
                command.addFloat(c.positionalRate);
        }
        WeakObjectRef<BehaviorBase> turn = walker.startBehavior(command);
        run(walker, 1);
        // The control doesn't report the turn done, so a turn that started properly must still be
        // there after one frame. One that is gone was refused.
        EXPECT_EQ(turn.target() != nullptr, c.runs);
        if (!c.runs) {
            EXPECT_TRUE(walker.recorder->points.empty()) << "never asked to turn";
            continue;
        }
        ASSERT_EQ(walker.recorder->points.size(), 1u);
        expectNear(walker.recorder->wanted, c.target);
        EXPECT_EQ(walker.recorder->rate, c.rate);
    }
    manager.destroyAll();
    closeScriptState();
}

TEST_F(MoveBehaviors, ATurnWithoutControlOrWithAPointThatNamesNothingEndsUntouched)
{
    // The two rounds fail for different reasons: the first has a good point but no control to be
    // found, the second has a control but a string that names no place.
    for (bool withControl : {false, true}) {
        SCOPED_TRACE(withControl);
        Walker::Options options;
        options.control = withControl;
        Walker walker(options);
        BehaviorCommand command(TurnToPoint::kBehaviorId, nullptr, 1);
        if (withControl)
            command.addString("no such locator");
        else
            addPoint(command, {1.0f, 0.0f, 0.0f});
        WeakObjectRef<BehaviorBase> turn = walker.startBehavior(command);
        run(walker, 1);
        EXPECT_EQ(turn.target(), nullptr);
        // The recorder exists in both rounds, even where queryInterface hides it, so this also
        // catches a request that got to the control some other way.
        EXPECT_TRUE(walker.recorder->points.empty());
    }
}

// --- MoveToPointWithoutWalking ---

TEST_F(MoveBehaviors, ASlideMovesBySpeedTimesTimeAndEndsPastThePointsPlane)
{
    Walker walker;
    BehaviorCommand command(MoveToPointWithoutWalking::kBehaviorId, nullptr, 1);
    // The unit direction is (0.6, 0, 0.8), which is where the factors in the position checks below
    // come from.
    addPoint(command, {3.0f, 0.0f, 4.0f}); // 5 away, climbing
    command.addFloat(2.2f);
    WeakObjectRef<BehaviorBase> slide = walker.startBehavior(command);
    ASSERT_NE(slide.target(), nullptr);
    EXPECT_STREQ(slide.target()->getName(), "MoveToPointWithoutWalking");

    run(walker, 1);
    // 2.2 / 60 is about 0.0367, and 5 / 0.0367 is about 136.4. A whole number would put a step
    // right on the plane, where rounding decides the frame count.
    const f32 step = 2.2f * kFrame; // 5 is no whole number of steps
    expectNear(walker.position(), {0.6f * step, 0.0f, 0.8f * step});
    // The 1 is the frame already run above for the first step check.
    const int frames = 1 + runUntilGone(walker, slide, 1000);
    EXPECT_EQ(slide.target(), nullptr);
    // Moving until past the plane at 5 units: one step beyond it, then the end.
    EXPECT_EQ(frames, int(std::floor(5.0f / step)) + 2);
    const Vec3 end = walker.position();
    EXPECT_GT(end.x, 3.0f);
    EXPECT_LE(end.x, 3.0f + 0.6f * step + 1e-4f);
    EXPECT_NEAR(end.z / end.x, 4.0f / 3.0f, 1e-4f) << "straight along the way, height included";
    // The last frame ends the behaviour without moving, hence one move fewer than frames: 137.
    EXPECT_EQ(walker.frame->moves.size(), size_t(frames - 1)) << "every step through the colliding move";
    EXPECT_TRUE(walker.recorder->points.empty()) << "no walking asked of the control";
    EXPECT_EQ(walker.recorder->speed, -99.0f);
}

TEST_F(MoveBehaviors, ASlideSpeedIsClampedAndDefaultsToOne)
{
    struct Case {
        bool withSpeed;
        f32 speed;
        f32 perSecond;
    };
    // No speed given means 1 unit per second, a negative one is raised to 0 and the walker stays
    // put, and 0.5 passes unchanged. The point is 10 units away, so none of these arrive within
    // the 60 frames and the distance covered equals the speed.
    for (const Case& c : {Case{false, 0.0f, 1.0f}, Case{true, -3.0f, 0.0f}, Case{true, 0.5f, 0.5f}}) {
        SCOPED_TRACE(c.speed);
        Walker walker;
        BehaviorCommand command(MoveToPointWithoutWalking::kBehaviorId, nullptr, 1);
        addPoint(command, {0.0f, 10.0f, 0.0f});
        if (c.withSpeed)
            command.addFloat(c.speed);
        walker.startBehavior(command);
        run(walker, 60);
        EXPECT_NEAR(walker.position().y, c.perSecond, 1e-4f);
    }
}

TEST_F(MoveBehaviors, ASlidePointIsAVectorOrANodesPlaceAndAnyOtherNodeEndsIt)
{
    // The node types have to be there before the graph below is built from them.
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    // Its parent `yard` stands at (2, 3), so its own (1, 2) must come out as (3, 5). Reading the
    // local place alone would give the wrong target.
    resbuild::NodeDescription gate =
        graphNode("transform", "gate", {{"translateX", 1.0f}, {"translateY", 2.0f}});
    gate.parent = "yard";
    resbuild::NodeDescription post = graphNode("locator", "post", {{"localPositionX", 1.0f}});
    post.parent = "yard";
    description.nodes = {graphNode("transform", "yard", {{"translateX", 2.0f}, {"translateY", 3.0f}}), gate,
                         post};
    BuiltGraph level(description);
    ASSERT_TRUE(level.built);
    // Declared after `level`, so it is destroyed first and doesn't outlast the graph it points to.
    scenetest::SceneContextScope scene;
    scene.levelGraph = &level.graph;

    struct Case {
        const char* name;
        const char* byName; // a node name; else the node value of `node`; neither: no point
        const char* node;
        bool runs;
        Vec3 target;
    };
    // A transform serves as a point both by name and as a node value. The locator exists in the
    // same graph yet is refused both ways, and a command with no value at all aims at the origin.
    const Case cases[] = {
        {"nested transform by name", "gate", nullptr, true, {3.0f, 5.0f, 0.0f}},
        {"transform node value", nullptr, "yard", true, {2.0f, 3.0f, 0.0f}},
        {"no point: the origin", nullptr, nullptr, true, {0.0f, 0.0f, 0.0f}},
        {"unknown name", "nowhere", nullptr, false, {}},
        {"locator by name", "post", nullptr, false, {}},
        {"locator node value", nullptr, "post", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker;
        // Off all the targets, the origin included. A slide that starts on its point ends at once,
        // so from the origin the "no point" case would show no movement.
        walker.standAt({-1.0f, -1.0f, 0.0f});
        BehaviorCommand command(MoveToPointWithoutWalking::kBehaviorId, nullptr, 1);
        if (c.byName)
            command.addString(c.byName);
        else if (c.node)
            command.addNode(level[c.node]);
        WeakObjectRef<BehaviorBase> slide = walker.startBehavior(command);
        if (!c.runs) {
            run(walker, 1);
            EXPECT_EQ(slide.target(), nullptr);
            EXPECT_TRUE(walker.frame->moves.empty()) << "never moved";
            continue;
        }
        ASSERT_NE(slide.target(), nullptr);
        expectNear(static_cast<MoveToPointWithoutWalking*>(slide.target())->target, c.target);
        // At the default speed of 1 the longest way, from (-1, -1) to (3, 5), is about 7.2 units
        // or 433 frames, well inside the limit.
        runUntilGone(walker, slide, 2000);
        EXPECT_EQ(slide.target(), nullptr);
        // The slide stops up to one step of 1/60 past the point, so the tolerance is one and a
        // half steps.
        expectNear(walker.position(), c.target, 1.5f * kFrame);
    }
}

TEST_F(MoveBehaviors, ASlideStraightUpOrDownEndsPastThePointsHeightAndOneOnThePointAtOnce)
{
    struct Case {
        const char* name;
        Vec3 target;
        int moves; // steps of 1/60 at speed 3
    };
    // A step is 3 / 60 = 0.05, and 0.53 / 0.05 = 10.6, so the 11th step is the first past the
    // height, at 0.55. With no distance there is no way to go, and not even one move is made.
    const Case cases[] = {
        {"up", {1.0f, 1.0f, 0.53f}, 11},
        {"down", {1.0f, 1.0f, -0.53f}, 11},
        {"on the point", {1.0f, 1.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker;
        walker.standAt({1.0f, 1.0f, 0.0f});
        BehaviorCommand command(MoveToPointWithoutWalking::kBehaviorId, nullptr, 1);
        addPoint(command, c.target);
        command.addFloat(3.0f);
        WeakObjectRef<BehaviorBase> slide = walker.startBehavior(command);
        runUntilGone(walker, slide, 600);
        EXPECT_EQ(slide.target(), nullptr);
        EXPECT_EQ(int(walker.frame->moves.size()), c.moves);
        EXPECT_NEAR(walker.position().z, c.target.z, 3.0f * kFrame);
        // Exact on purpose: a vertical way has no sideways part, so x must not drift at all.
        EXPECT_EQ(walker.position().x, 1.0f);
    }
}

TEST_F(MoveBehaviors, ASlideWithoutACharacterEndsAtOnce)
{
    Walker::Options options;
    // With no body, `frame` and `recorder` are null as well, so the test can look at the behaviour
    // alone.
    options.body = false;
    Walker walker(options);
    BehaviorCommand command(MoveToPointWithoutWalking::kBehaviorId, nullptr, 1);
    addPoint(command, {1.0f, 0.0f, 0.0f});
    WeakObjectRef<BehaviorBase> slide = walker.startBehavior(command);
    run(walker, 1);
    EXPECT_EQ(slide.target(), nullptr);
}

// --- FollowPathOnce ---

class FollowPaths : public MoveBehaviors {
protected:
    void TearDown() override
    {
        // The tests rely on a destroyed path leaving the registry. Clearing here keeps a name such
        // as "lane", which two tests use, from reaching into the next one.
        paths.clear();
        MoveBehaviors::TearDown();
    }
    PointPath& addPath(const char* name, std::vector<Vec3> points)
    {
        // The registry is given the bare address. Holding each path through a unique_ptr keeps
        // that address good when the vector grows.
        paths.push_back(std::make_unique<PointPath>(std::move(points)));
        AIPath::registerPath(name, paths.back().get());
        return *paths.back();
    }
    static WeakObjectRef<BehaviorBase> follow(Walker& walker, const char* name)
    {
        BehaviorCommand command(FollowPathOnce::kBehaviorId, nullptr, 1);
        command.addString(name);
        return walker.startBehavior(command);
    }

    std::vector<std::unique_ptr<PointPath>> paths;
};

TEST_F(FollowPaths, APathWithNoPointsOrAnUnknownNameEndsAtOnce)
{
    addPath("empty", {});
    // One name is registered with a path of no points, the other isn't registered at all; both
    // must end without starting a walk or asking the control for anything.
    for (const char* name : {"empty", "unregistered"}) {
        SCOPED_TRACE(name);
        Walker walker;
        WeakObjectRef<BehaviorBase> path = follow(walker, name);
        run(walker, 1);
        EXPECT_EQ(path.target(), nullptr);
        EXPECT_FALSE(walker.contains(MoveToPoint::kBehaviorId));
        EXPECT_TRUE(walker.recorder->points.empty());
    }
}

TEST_F(FollowPaths, APathIsWalkedPointByPointInOrderThroughOneWalkAtATime)
{
    // The legs are 2, 2 and 3 units long. At speed 1 and 0.05 units a frame that is 140 frames, so
    // the limit of 2000 is a guard against a walk that doesn't end.
    const std::vector<Vec3> points = {{0.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {2.0f, -1.0f, 0.0f}};
    addPath("lane", points);
    Walker walker;
    // Without this the body would stay where it is, and the first walk could not arrive.
    walker.walking = true;
    WeakObjectRef<BehaviorBase> path = follow(walker, "lane");
    ASSERT_NE(path.target(), nullptr);
    EXPECT_STREQ(path.target()->getName(), "FollowPathOnce");

    int frames = 0;
    int walkingFrames = 0;
    while (path.target() && frames < 2000) {
        run(walker, 1);
        ++frames;
        // Counted after each frame. The sum over frames shows that walks really ran, since a path
        // that skipped straight to its end would also pass the "at most one" check.
        const int walks = walker.countById(MoveToPoint::kBehaviorId);
        ASSERT_LE(walks, 1) << "each walk waits for the one before";
        walkingFrames += walks;
    }
    ASSERT_EQ(path.target(), nullptr) << "still walking after " << frames << " frames";
    EXPECT_GT(walkingFrames, 0);
    EXPECT_FALSE(walker.contains(MoveToPoint::kBehaviorId)) << "ends after its last walk";
    // The points asked for, without repeats and without the far aims that keep the heading.
    std::vector<Vec3> asked;
    for (const Vec3& p : walker.recorder->points) {
        const bool far = std::fabs(p.x) > 100.0f || std::fabs(p.y) > 100.0f;
        // Drops a point just when it equals the one before it, bit for bit. Going back to an
        // earlier point would still add an entry and fail the size check below.
        if (!far && (asked.empty() || std::memcmp(&asked.back(), &p, sizeof p) != 0))
            asked.push_back(p);
    }
    // Has to stop the test on a mismatch, because the loop below indexes `asked` by the size of
    // `points`.
    ASSERT_EQ(asked.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        expectNear(asked[i], points[i]);
    EXPECT_EQ(walker.recorder->speed, 0.0f) << "stopped at the end";
    expectNear(walker.position(), points.back(), 0.1f);
}

TEST_F(FollowPaths, APathThatLeavesTheRegistryMidWalkEndsTheWalkUnread)
{
    addPath("lane", {{0.0f, 2.0f, 0.0f}, {0.0f, 4.0f, 0.0f}});
    Walker walker;
    walker.walking = true;
    WeakObjectRef<BehaviorBase> path = follow(walker, "lane");
    // Three frames cover about 0.15 units at speed 1, so the walker is still on its way to the
    // first point, 2 units off, when the path goes.
    run(walker, 3);
    ASSERT_NE(path.target(), nullptr);
    paths.clear(); // the level's path node goes
    runUntilGone(walker, path, 600);
    EXPECT_EQ(path.target(), nullptr);
    // Just the second point has y = 4, so this value among the requests would mean it was read
    // after the path had gone.
    for (const Vec3& p : walker.recorder->points)
        EXPECT_NE(p.y, 4.0f) << "the second point was never read";
}

// --- WarpTo ---

TEST_F(MoveBehaviors, AWarpPlacesTheCharacterRaisedByItsCollisionHalfHeight)
{
    // An object value stands for its cell.
    struct CellHolder final : objecttest::PlainObject {
        zym::Cell* getCell() const override { return fakeCell(2); }
    };
    CellHolder holder;
    // A quarter turn about z: the sine and cosine of the half angle, 45 degrees, are both the
    // square root of 0.5.
    const Quat turned = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    const f32 turn[4] = {turned.x, turned.y, turned.z, turned.w};
    enum Cell { kPointer, kObject, kNone };
    struct Case {
        const char* name;
        bool fourNumbers; // the orientation as four numbers, else one four-float vector
        Cell cellAs;
        zym::Cell* cell;
    };
    // The two orientation forms and the three cell forms are spread over three cases. The object
    // case expects fakeCell(2), the cell its holder reports, and not the holder's own address.
    const Case cases[] = {
        {"vector4 and a cell address", false, kPointer, fakeCell(1)},
        {"four numbers and an object", true, kObject, fakeCell(2)},
        {"no cell", true, kNone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker walker;
        BehaviorCommand command(WarpTo::kBehaviorId, nullptr, 1);
        addPoint(command, {4.0f, 5.0f, 6.0f});
        if (c.fourNumbers)
            for (f32 component : turn)
                command.addFloat(component);
        else
            command.addVector4(turn);
        // For kNone nothing is added, so the command ends after the orientation and the warp must
        // pass a null cell on.
        if (c.cellAs == kPointer)
            command.addPointer(c.cell);
        else if (c.cellAs == kObject)
            command.addObject(&holder);
        WeakObjectRef<BehaviorBase> warp = walker.startBehavior(command);
        ASSERT_NE(warp.target(), nullptr);
        EXPECT_STREQ(warp.target()->getName(), "WarpTo");
        EXPECT_EQ(walker.recorder->warps, 0) << "placed on the first update";
        run(walker, 1);
        EXPECT_EQ(walker.recorder->warps, 1);
        // Height 6 plus radius 0.5 times aspect ratio 2 gives 7.
        expectNear(walker.recorder->warpedTo, {4.0f, 5.0f, 6.0f + 0.5f * 2.0f});
        EXPECT_EQ(walker.recorder->warpedOrientation.z, turned.z);
        EXPECT_EQ(walker.recorder->warpedOrientation.w, turned.w);
        EXPECT_EQ(walker.recorder->warpedCell, c.cell);
        run(walker, 1);
        EXPECT_EQ(warp.target(), nullptr);
        EXPECT_EQ(walker.recorder->warps, 1) << "once only";
    }
}

TEST_F(MoveBehaviors, AWarpWithoutBothFieldsOrAPlacementWarpsNowhere)
{
    createScriptState();
    ASSERT_EQ(runScript(g_luaState, "both = { targetVector = { 1, 2, 3 }, targetOrient = { 0, 0, 1, 0 } }\n"
                                    "onlyVector = { targetVector = { 8, 8, 8 } }\n"
                                    "onlyOrient = { targetOrient = { 0, 0, 1, 0 } }\n"
                                    "vectorNotTable = { targetVector = 5, targetOrient = { 0, 0, 1, 0 } }\n"),
              "");
    Walker walker;
    // All tables go to the same walker, so `warps` adds up over the calls. Two frames are run, one
    // for the warp and one by which the behaviour must be gone.
    auto warpWith = [&](const char* table) {
        BehaviorCommand command(WarpTo::kBehaviorId, nullptr, 1);
        command.addTable(LuaRef::fromGlobalPath(table));
        walker.startBehavior(command);
        run(walker, 2);
        EXPECT_FALSE(walker.contains(WarpTo::kBehaviorId));
    };
    // A full table first, so that the pooled instance the others reuse has held a point.
    warpWith("both");
    ASSERT_EQ(walker.recorder->warps, 1);
    // The table's height of 3 is raised by 1, as for positional values.
    expectNear(walker.recorder->warpedTo, {1.0f, 2.0f, 4.0f});
    EXPECT_EQ(walker.recorder->warpedOrientation.z, 1.0f);
    for (const char* table : {"onlyVector", "onlyOrient", "vectorNotTable"}) {
        SCOPED_TRACE(table);
        warpWith(table);
        // The count must stay at the 1 left by the full table. A half-filled table that picked up
        // the earlier point or orientation would raise it to 2.
        EXPECT_EQ(walker.recorder->warps, 1) << "warped nowhere";
    }
    closeScriptState();

    struct Case {
        const char* name;
        bool control;
        bool orientation;
    };
    // Each case lacks one thing: the first has both values but finds no placement through
    // interface 0, the second has a placement but no orientation.
    for (const Case& c : {Case{"no placement", false, true}, Case{"no orientation", true, false}}) {
        SCOPED_TRACE(c.name);
        Walker::Options options;
        options.control = c.control;
        Walker other(options);
        BehaviorCommand command(WarpTo::kBehaviorId, nullptr, 1);
        addPoint(command, {1.0f, 1.0f, 1.0f});
        if (c.orientation)
            command.addVector4(std::array<f32, 4>{0.0f, 0.0f, 0.0f, 1.0f}.data());
        WeakObjectRef<BehaviorBase> warp = other.startBehavior(command);
        run(other, 1);
        EXPECT_EQ(warp.target(), nullptr);
        EXPECT_EQ(other.recorder->warps, 0);
    }
}

TEST_F(MoveBehaviors, AWarpPlacesACameramansCameraAndKeepsItsCellWithoutOne)
{
    CameraStack stack;
    scenetest::SceneContextScope scene;
    scene.cameraStack = &stack;
    Cameraman camera;
    const f32 turn[4] = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    struct Case {
        Vec3 to;
        zym::Cell* given;
        zym::Cell* expected;
    };
    // The order matters. Both cases use the same camera, so the second, given a null cell, must
    // still find the fakeCell(1) left by the first.
    for (const Case& c : {Case{{1.0f, 2.0f, 3.0f}, fakeCell(1), fakeCell(1)},
                          Case{{4.0f, 5.0f, 6.0f}, nullptr, fakeCell(1)}}) {
        SCOPED_TRACE(c.to.x);
        BehaviorCommand command(WarpTo::kBehaviorId, nullptr, 1);
        addPoint(command, c.to);
        command.addVector4(turn);
        // The null pointer is added as a value of its own, unlike the "no cell" case above, where
        // the command simply has no such value.
        command.addPointer(c.given);
        WeakObjectRef<BehaviorBase> warp = camera.startBehavior(command);
        ASSERT_NE(warp.target(), nullptr);
        camera.updateFrame(kFrame);
        camera.updateFrame(kFrame);
        EXPECT_EQ(warp.target(), nullptr);
        Vec3 position;
        camera.getPosition(position);
        expectNear(position, c.to); // no character: not raised
        EXPECT_NEAR(yawOf(camera.getOrientation()), 90.0f, 0.01f);
        EXPECT_EQ(camera.getCell(), c.expected);
    }
}

// A camera-man that keeps the messages it is sent.
class ListeningCamera final : public Cameraman {
public:
    // The id is checked before the cast, since it is what tells the message's real type. Nothing
    // is passed on to Cameraman, and false is returned for every message.
    bool handleMessage(const ObjectMessage& message) override
    {
        if (message.id == kMessageCameraCell) {
            const auto& cellMessage = static_cast<const CameraCellMessage&>(message);
            heard.push_back({cellMessage.object, cellMessage.cell});
        }
        return false;
    }
    std::vector<std::pair<fw::GameObjectBase*, zym::Cell*>> heard;
};

TEST_F(MoveBehaviors, AGameObjectsWarpTellsTheCameraFollowingItWhichCellItEnters)
{
    CameraStack stack;
    scenetest::SceneContextScope scene;
    scene.cameraStack = &stack;
    ListeningCamera camera;
    Walker bystander;
    enum Follows { kTheWalker, kAnother, kNoCamera };
    struct Case {
        const char* name;
        Follows follows;
        bool hears;
    };
    for (const Case& c :
         {Case{"following the walker", kTheWalker, true}, Case{"following another", kAnother, false},
          Case{"no current camera", kNoCamera, false}}) {
        SCOPED_TRACE(c.name);
        Walker walker;
        // Lets the command through to GameObject::createBehavior, which makes the warp named
        // ZUvoWarpTo.
        walker.plainWarp = false;
        // The camera outlives the rounds, so messages from the round before have to be dropped.
        camera.heard.clear();
        // The cast gives both branches a common pointer type. With no current camera the target
        // doesn't matter, as nobody is there to be told.
        camera.setTarget(c.follows == kTheWalker ? static_cast<fw::GameObjectBase*>(&walker) : &bystander);
        GameObjectManager::instance().activeCamera.set(c.follows == kNoCamera ? nullptr : &camera);
        BehaviorCommand command(WarpTo::kBehaviorId, nullptr, 1);
        addPoint(command, {4.0f, 5.0f, 6.0f});
        command.addVector4(std::array<f32, 4>{0.0f, 0.0f, 0.0f, 1.0f}.data());
        command.addPointer(fakeCell(3));
        WeakObjectRef<BehaviorBase> warp = walker.startBehavior(command);
        ASSERT_NE(warp.target(), nullptr);
        EXPECT_STREQ(warp.target()->getName(), "ZUvoWarpTo");
        run(walker, 1);
        EXPECT_EQ(walker.recorder->warps, 1) << "the warp itself as the plain one";
        EXPECT_EQ(walker.recorder->warpedCell, fakeCell(3));
        using Heard = std::vector<std::pair<fw::GameObjectBase*, zym::Cell*>>;
        // The message must name the warping walker itself together with the cell it was given,
        // exactly once.
        const Heard expected = c.hears ? Heard{{&walker, fakeCell(3)}} : Heard{};
        EXPECT_EQ(camera.heard, expected);
        // A second frame gives a repeated message the chance to show up, and the warp the time to
        // go.
        run(walker, 1);
        EXPECT_EQ(warp.target(), nullptr);
        EXPECT_EQ(camera.heard.size(), c.hears ? 1u : 0u) << "once";
    }
    // The manager is shared and outlives this test, while the camera is a local, so its place as
    // active camera is given up here.
    GameObjectManager::instance().activeCamera.set(nullptr);
}

} // namespace
