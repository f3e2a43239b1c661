// Behaviours that level scripts start through messages, through the fixed step: the marker route
// (54) walking a character marker by marker with walks of 12 and running the markers' "onArrive"
// functions, the on-done watcher (55) that reports the end of what a message started, and the two
// small behaviours of placed objects, KillObject (21) and SetProp (29). The character is a test
// object that steps just past the point its control is asked for, so each walk ends in two frames.
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/CallScriptOnDone.h"
#include "gameobject/behavior/FollowMarkerRoute.h"
#include "gameobject/behavior/KillObject.h"
#include "gameobject/behavior/ZUvoSetProperty.h"
#include "script/LuaRef.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

// Starts with speed 0, so a Stepper stands still until a walk asks it to move.
class StepControl final : public ZUvoCritterControl {
public:
    void moveToward(const Vec3& point) override { wanted = point; }
    void setSpeedNow(f32 fraction, bool) override { speed = fraction; }
    void update(f32) override {}

    Vec3 wanted{};
    f32 speed = 0.0f;
};

// While its control asks for speed, each frame puts it a little past the wanted point, along the
// way it came, and notes that point's x when it is a new one.
class Stepper final : public GameObject {
public:
    Stepper()
    {
        AnimatedThingInit init;
        init.species = &bodyKind;
        body = std::make_unique<Critter>(init);
    }

    const char* getTypeName() const override { return "Stepper"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    // Interface 2 is the control, the one thing a walk needs here besides the body; every other
    // number is refused with null.
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        out = interfaceId == 2 ? static_cast<ZUvoCritterControl*>(&control) : nullptr;
        return out != nullptr;
    }
    void getPosition(Vec3& out) const override { out = position; }
    Quat getOrientation() const override { return kQuatIdentity; }

    // Ignores the frame time and jumps. From x = 0 to a wanted 50 it lands on 50 + 50 * (0.1 / 50)
    // = 50.1, past the walk's plane, so the walk finds itself finished the next time it looks.
    void update(f32) override
    {
        // Also keeps the record clean: a finishing walk sets speed 0 and aims far ahead, and
        // without this return that far point would be noted as reached.
        if (control.speed <= 0.0f)
            return;
        Vec3 way = control.wanted - position;
        way.z = 0.0f;
        const f32 length = std::sqrt(way.x * way.x + way.y * way.y);
        if (length > 0.0f)
            position = control.wanted + way * (0.1f / length);
        // The same point stays wanted over several frames and must be noted once. Comparing x
        // alone is enough because the tests give neighbouring points different x values.
        if (reached.empty() || reached.back() != control.wanted.x)
            reached.push_back(control.wanted.x);
    }

    ZUvoSpecies bodyKind;
    std::unique_ptr<Critter> body;
    mutable StepControl control;
    Vec3 position{};
    std::vector<f32> reached;
};

// Takes the base type so the same loop drives both the Stepper and the Lamp.
void runFrames(fw::GameObjectBase& object, int frames)
{
    for (int i = 0; i < frames; ++i)
        object.updateFrame(kFrame);
}

class ScriptedBehaviors : public testing::Test {
protected:
    // The script state has to exist before the recorder of called functions can attach to it.
    void SetUp() override
    {
        prepareBehaviorPools();
        MarkerManager::instance().reset();
        createScriptState();
        scripts.attach(g_luaState);
    }
    // Undoes the setup from the outside in: level objects and markers go first, then the
    // behaviours, and the recorder lets go of the script state before that is closed.
    void TearDown() override
    {
        level.destroyAll();
        MarkerManager::instance().reset();
        destroyBehaviorInstances();
        scripts.detach();
        closeScriptState();
    }

    // Markers 5 to 8 at x = 10 × id in the group "group", each with an "onArrive" function
    // "arrivedN"; marker 3 at x = 30 in a group of its own.
    void defineRoute()
    {
        // These tables become the properties of markers 5 to 8, so they must be defined before the
        // loop below looks them up by name.
        ASSERT_EQ(runScript(g_luaState, "p5 = { onArrive = 'arrived5' } p6 = { onArrive = 'arrived6' }\n"
                                        "p7 = { onArrive = 'arrived7' } p8 = { onArrive = 'arrived8' }\n"),
                  "");
        for (s32 id : {5, 6, 7, 8, 3}) {
            LevelMarkerEntry entry{};
            entry.id = id;
            entry.typeName = "route";
            // With x at ten times the id, the list of reached x values reads as the list of
            // markers: 50, 60 means 5, then 6.
            entry.position[0] = 10.0f * f32(id);
            entry.basisX[0] = entry.basisY[1] = entry.basisZ[2] = 1.0f;
            // Marker 3 is left without properties and so has no function to run on arrival.
            if (id != 3)
                entry.properties = LuaRef::fromGlobalPath(("p" + std::to_string(id)).c_str());
            level.updateMarker(entry);
        }
        LevelMarkerGroupEntry group{};
        group.name = "group";
        // The order here is the order of the route; going backwards runs through it from 8 to 5.
        group.ids = {5, 6, 7, 8};
        level.updateMarkerGroup(group);
        LevelMarkerGroupEntry other{};
        other.name = "other";
        other.ids = {3};
        level.updateMarkerGroup(other);
    }

    // Sends the route as a level script would, by message and not by starting the behaviour
    // directly, so the watcher that runs `onDone` is set up along with the follower.
    static void followRoute(Stepper& stepper, const char* route, bool forward, const char* onDone)
    {
        FollowRouteMessage message;
        setMessageText(message.routeStart, route);
        message.forwardOnRoute = forward ? 1 : 0;
        message.moveSpeed = 1.0f;
        setMessageText(message.onArrive, onDone);
        ASSERT_TRUE(stepper.handleMessage(message));
    }

    LevelObjects level;
    LevelScriptsRan scripts;
};

} // namespace

// The function of a marker runs as the route moves on from it, so the last one reached runs none;
// `done` follows instead, from the watcher. For `group` forwards that gives arrived5 to arrived7
// and then done, without arrived8.
TEST_F(ScriptedBehaviors, ARouteWalksItsMarkersAndRunsEachReachedOnesArriveButTheLasts)
{
    defineRoute();
    struct Case {
        const char* route;
        bool forward;
        std::vector<f32> reached;
        std::vector<std::string> ran;
    };
    // The second row also shows that letter case doesn't matter in the group name. A name ending
    // in a dot, or in a number no marker has, finds nothing, yet its end is still reported.
    const Case cases[] = {
        {"group", true, {50, 60, 70, 80}, {"arrived5", "arrived6", "arrived7", "done"}},
        {"GROUP", false, {80, 70, 60, 50}, {"arrived8", "arrived7", "arrived6", "done"}},
        // From the marker the name ends in, in the group holding it, whatever the text before.
        {"group.7", false, {70, 60, 50}, {"arrived7", "arrived6", "done"}},
        {"anything.6", true, {60, 70, 80}, {"arrived6", "arrived7", "done"}},
        {"other", false, {30}, {"done"}},
        // Nothing found: the follower ends at its first update, and the watcher reports it.
        {"nowhere", true, {}, {"done"}},
        {"group.99", true, {}, {"done"}},
        {"group.", true, {}, {"done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        Stepper stepper;
        followRoute(stepper, c.route, c.forward, "done");
        // Walks take about two frames each and the longest route has four markers, so 40 frames
        // leave plenty to spare.
        runFrames(stepper, 40);
        EXPECT_FALSE(stepper.contains(BEHFollow_Marker_Group::kBehaviorId));
        EXPECT_FALSE(stepper.contains(BEHCallCndScr_OnDone_Beh::kBehaviorId));
        EXPECT_EQ(stepper.reached, c.reached);
        EXPECT_EQ(scripts.ran(), c.ran);
        // All cases share one script state; without emptying the list, the next case would see the
        // names from this one.
        runScript(g_luaState, "ran = {}");
    }
}

TEST_F(ScriptedBehaviors, AMarkerRemovedOnTheWayEndsTheRouteAtIt)
{
    defineRoute();
    Stepper stepper;
    followRoute(stepper, "group", true, "done");
    // Stops on the very frame the second marker is noted, while the route is still on it. More
    // frames would take the character on to marker 7 before it could be removed.
    for (int i = 0; i < 10 && stepper.reached.size() < 2; ++i)
        runFrames(stepper, 1);
    ASSERT_EQ(stepper.reached, (std::vector<f32>{50, 60}));
    // Marker 7 is the next stop. The follower has to find out when it steps on, and must end there
    // and not skip ahead to 8, whose x of 80 would appear in the record.
    MarkerManager::instance().unregisterMarker(MarkerManager::instance().findById(7));
    runFrames(stepper, 20);
    EXPECT_EQ(stepper.reached, (std::vector<f32>{50, 60}));
    EXPECT_EQ(scripts.ran(), (std::vector<std::string>{"arrived5", "done"}))
        << "marker 6's function waits for the next step, which never comes";
}

// A new walk by message takes the place of whatever was moving the character. Neither `arrived6`
// nor `done` may run, which shows that the route's own watcher went with it.
TEST_F(ScriptedBehaviors, AWalkSentDuringARouteStopsTheRouteItsWalkAndItsFunctions)
{
    defineRoute();
    Stepper stepper;
    followRoute(stepper, "group", true, "done");
    for (int i = 0; i < 10 && stepper.reached.size() < 2; ++i)
        runFrames(stepper, 1);
    PointMessage walk(kMessageMoveToPoint);
    walk.point = {-5.0f, 0.0f, 0.0f};
    walk.speed = 1.0f;
    setMessageText(walk.onArrive, "elsewhere");
    ASSERT_TRUE(stepper.handleMessage(walk));
    // Checked before another frame runs, so the route has to be gone by the time the message has
    // been handled.
    EXPECT_FALSE(stepper.contains(BEHFollow_Marker_Group::kBehaviorId));
    runFrames(stepper, 20);
    EXPECT_EQ(stepper.reached, (std::vector<f32>{50, 60, -5}));
    EXPECT_EQ(scripts.ran(), (std::vector<std::string>{"arrived5", "elsewhere"}));
}

TEST_F(ScriptedBehaviors, AWatcherRunsItsFunctionOnceWhenTheWatchedBehaviourEndsAndNotWhenReplaced)
{
    Stepper stepper;
    PointMessage first(kMessageMoveToPoint);
    first.point = {5.0f, 0.0f, 0.0f};
    first.speed = 1.0f;
    setMessageText(first.onArrive, "first");
    ASSERT_TRUE(stepper.handleMessage(first));
    // One frame is too few for the first walk to end and be reported, so its watcher is still
    // waiting when the second message comes.
    runFrames(stepper, 1);
    EXPECT_TRUE(stepper.contains(BEHCallCndScr_OnDone_Beh::kBehaviorId));

    // A new walk replaces the first: its watcher goes with it, having run nothing.
    PointMessage second(kMessageMoveToPoint);
    second.point = {-5.0f, 0.0f, 0.0f};
    second.speed = 1.0f;
    setMessageText(second.onArrive, "second");
    ASSERT_TRUE(stepper.handleMessage(second));
    // Enough frames for the second walk to end and for its watcher to run and then leave.
    runFrames(stepper, 30);
    EXPECT_FALSE(stepper.contains(BEHCallCndScr_OnDone_Beh::kBehaviorId));
    EXPECT_EQ(scripts.ran(), (std::vector<std::string>{"second"}));
    runScript(g_luaState, "ran = {}");

    // Without a behaviour to watch, or with an empty name, a watcher ends at once and runs nothing.
    BehaviorCommand bare(BEHCallCndScr_OnDone_Beh::kBehaviorId, nullptr, 1);
    // Has a function name but no behaviour to watch. The list of run functions was emptied just
    // above, so even one call would show.
    bare.addString("never");
    stepper.startBehavior(bare);
    runFrames(stepper, 2);
    EXPECT_FALSE(stepper.contains(BEHCallCndScr_OnDone_Beh::kBehaviorId));
    EXPECT_TRUE(scripts.ran().empty());
}

namespace {

// A placed object that notes every appearance-parameter message and the number it carries.
class Lamp final : public GameObject {
public:
    const char* getTypeName() const override { return "Lamp"; }
    // Checks the id before the cast, since the id is what tells which kind of message this is.
    // Others go on to the base class, so behaviours and the rest of the object still get theirs.
    bool handleMessage(const ObjectMessage& message) override
    {
        if (message.id != kMessageAppearanceParam)
            return GameObject::handleMessage(message);
        const auto& parameter = static_cast<const AppearanceParamMessage&>(message);
        // Stays -1 when the message has no command or no number can be read from it, which sets a
        // missing value apart from any the test sends.
        f32 value = -1.0f;
        if (parameter.command)
            parameter.command->readFloat(value);
        sent.push_back({parameter.subId, value});
        return true;
    }

    struct Sent {
        s32 property;
        f32 value;
    };
    std::vector<Sent> sent;
};

} // namespace

// A missing delay and one that isn't a number both count as none, so the object goes after a
// single frame.
TEST_F(ScriptedBehaviors, KillObjectDeletesItsObjectOnceItsDelayHasPassed)
{
    struct Case {
        const char* name;
        int valueKind; // 0 none, 1 a number, 2 a string
        f32 delay;
        int aliveAfter; // frames it is still there after
        int goneBy;
    };
    // 0.25 seconds is 15 frames. The object must still be there after 10 and gone after 20, which
    // leaves five frames either side for rounding in the summed steps.
    const Case cases[] = {
        {"no value", 0, 0.0f, 0, 1},
        {"not a number", 2, 0.0f, 0, 1},
        {"a quarter second", 1, 0.25f, 10, 20},
    };
    GameObjectManager& manager = GameObjectManager::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made with new because the manager takes it over and deletes it; the weak reference is
        // how the test learns that this has happened.
        auto* lamp = new Lamp;
        manager.adopt(lamp);
        WeakObjectRef<fw::GameObjectBase> alive(lamp);
        BehaviorCommand command(KillObject::kBehaviorId, nullptr, 1);
        if (c.valueKind == 1)
            command.addFloat(c.delay);
        if (c.valueKind == 2)
            command.addString("soon");
        BehaviorBase* kill = lamp->startBehavior(command).target();
        ASSERT_NE(kill, nullptr);
        EXPECT_STREQ(kill->getName(), "KillObject");
        runFrames(*lamp, c.aliveAfter);
        // Flushing before the check makes it strict: an object already marked for deletion too
        // early would be gone here.
        manager.flushDeletes();
        ASSERT_NE(alive.target(), nullptr);
        // Frames go on running on the object after its delay has passed. That works because it is
        // destroyed in flushDeletes() and not in the middle of a frame.
        runFrames(*lamp, c.goneBy - c.aliveAfter);
        manager.flushDeletes();
        EXPECT_EQ(alive.target(), nullptr);
        // Reached with a live object only if the check above failed; it is removed so that it
        // can't disturb the next case.
        if (alive.target())
            manager.destroyAll();
    }
}

TEST_F(ScriptedBehaviors, SetPropSendsTheNamedPropertysMessageOnlyWhenANameComesFirst)
{
    // Ties the name to property number 3, the number the message has to carry when the script
    // names `routeTestGlow`.
    propertyNames().registerName(3, "routeTestGlow", "");
    struct Case {
        const char* name;
        bool withName;
        bool withValue;
        std::size_t sent;
    };
    // The name decides whether anything is sent. A name without a value still sends its message,
    // while a value without a name is dropped.
    const Case cases[] = {
        {"name and value", true, true, 1},
        {"name alone", true, false, 1},
        {"value alone", false, true, 0},
        {"nothing", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lamp lamp;
        BehaviorCommand command(ZUvoSetProperty::kBehaviorId, nullptr, 1);
        if (c.withName)
            command.addString("routeTestGlow");
        if (c.withValue)
            command.addFloat(0.75f);
        lamp.startBehavior(command);
        runFrames(lamp, 1);
        EXPECT_FALSE(lamp.contains(ZUvoSetProperty::kBehaviorId)) << "ended at once";
        // Has to stop the test on a mismatch, because the lines below read the first entry.
        ASSERT_EQ(lamp.sent.size(), c.sent);
        if (c.sent) {
            EXPECT_EQ(lamp.sent[0].property, 3);
            // The message passes on the command it came from, read up to the name, so the receiver
            // finds 0.75 next. With the name alone nothing is left to read and the Lamp's -1
            // stays.
            EXPECT_EQ(lamp.sent[0].value, c.withValue ? 0.75f : -1.0f) << "read from the same command";
        }
    }
}
