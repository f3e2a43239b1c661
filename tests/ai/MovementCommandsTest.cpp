// Go to point, navigate to point and patrol on a real fighting character walking between the
// level's markers: which marker a location or route start picks, the walks and the level scripts
// run on arrival, the home point following the walk, and the warnings of the commands that find
// nowhere to go.
#include "ai/MovementCommands.h"

#include "core/Log.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "tests/ai/AICommandFixture.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using aitest::kStanding;

// The two behaviours are told apart by id: go to point and patrol use the first, navigate to point
// the second.
constexpr s32 kWalk = MoveToPoint::kBehaviorId;
constexpr s32 kNavigate = navToPointBrolk3::kBehaviorId;

// The log hook is a plain function with no object to reach, so the lines live in a static shared
// by the whole program. They outlast a test, and SetUp has to clear them.
std::vector<std::string>& logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void keepLine(const char* text)
{
    logged().emplace_back(text);
}

class Movement : public aitest::CommandWorld {
protected:
    void SetUp() override
    {
        CommandWorld::SetUp();
        useOpenGround();
        // Cleared after the world is set up and before the hook goes in, so a test sees only the
        // lines logged from here on.
        logged().clear();
        setLogHook(keepLine);
    }
    void TearDown() override
    {
        // The hook goes first, so nothing logged while the world is taken down is kept.
        setLogHook(nullptr);
        CommandWorld::TearDown();
    }

    // Markers 7, 8 and 9 at (15, 18), (18, 18) and (18, 15), each with an "onArrive" property
    // "atN", in the group "yard"; marker 12 at (12, 12) in no group; the group "empty".
    void defineMarkers()
    {
        marker(7, {15.0f, 18.0f, kStanding}, "at7");
        marker(8, {18.0f, 18.0f, kStanding}, "at8");
        marker(9, {18.0f, 15.0f, kStanding}, "at9");
        marker(12, {12.0f, 12.0f, kStanding});
        // The order of the ids is the order of the route: positions 0, 1 and 2 are markers 7, 8
        // and 9. Marker 12 stays out, so that a location can be shown to find a marker that
        // belongs to no group.
        route("yard", {7, 8, 9});
        route("empty", {});
    }

    // Builds a command from Lua text that sets the global params. T must be the type the maker
    // really creates, since the cast is unchecked, and c must be set beforehand. The caller owns
    // the result; as a local of the test body it is destroyed before TearDown runs.
    template <typename T>
    std::unique_ptr<T> make(AICommand* (*maker)(const LuaRef&, AIBrain&), const char* params)
    {
        AICommand* made = maker(table("params", params), brainOf(*c));
        return std::unique_ptr<T>(static_cast<T*>(made));
    }

    // The marker the walk of behaviour 12 heads for; 0 for none or another point.
    s32 walkedMarker() const
    {
        const auto* walk = dynamic_cast<const MoveToPoint*>(c->ComplexObject::firstById(kWalk));
        // A character without the walk gives null here. The navigate behaviour has another id, so
        // a walk made by it also answers 0.
        if (!walk)
            return 0;
        for (const auto& [id, m] : MarkerManager::instance().markers()) {
            const Vec3 at = m->getPosition();
            // Height is left out of the comparison, so a marker matches by its place on the ground
            // alone.
            if (std::fabs(at.x - walk->target.x) < 1e-4f && std::fabs(at.y - walk->target.y) < 1e-4f)
                return id;
        }
        return 0;
    }

    // Frames with the command until the test answers true, at most limit; the markers walked to in
    // order.
    template <typename Done> std::vector<s32> walkUntil(AICommand& command, int limit, Done done)
    {
        std::vector<s32> walked;
        // The test is asked before each frame, so a command that is already done costs no frame.
        // Reaching the limit is no failure here; callers check the state afterwards.
        for (int i = 0; i < limit && !done(); ++i) {
            frame({&command});
            const s32 now = walkedMarker();
            // A marker is noted only when it differs from the last one noted, so a walk of many
            // frames counts once. Frames without a walk add nothing.
            if (now != 0 && (walked.empty() || walked.back() != now))
                walked.push_back(now);
        }
        return walked;
    }

    bool loggedSomething(const char* part) const
    {
        for (const std::string& line : logged())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Set by each test before it makes a command; the pointer does not own the character.
    Combat* c = nullptr;
};

// ---- the location ----

struct LocationCase {
    const char* location; // null: no key
    s32 marker;           // 0: none
};

// Only the digits after the last point matter. "yard.12" finds marker 12 although it is not in the
// group "yard", and "a.b.8" finds 8. Without a point, as in "12", or with no number or an unknown
// one after it, there is no marker.
const LocationCase kLocations[] = {
    {"yard.12", 12}, {".12", 12},    {"a.b.8", 8}, {"12", 0},
    {"yard.", 0},    {"yard.99", 0}, {"", 0},      {nullptr, 0},
};

class MovementLocation : public Movement, public testing::WithParamInterface<LocationCase> {};

TEST_P(MovementLocation, TheNumberAfterTheLastPointNamesTheMarker)
{
    const LocationCase& k = GetParam();
    defineMarkers();
    c = &enemy(15.0f, 15.0f);
    const std::string params =
        k.location ? std::string("params = { location = '") + k.location + "' }" : std::string("params = {}");
    // The command is never started: the marker is looked up, and its absence logged, while the
    // command is made.
    auto command = make<AICommand_Go_To_Point>(aiCommands::makeGoToPoint, params.c_str());
    const Marker* found = command->marker.target();
    EXPECT_EQ(found ? found->id : 0, k.marker);
    // Holds both ways: a missing marker must be logged, and a found one must not be.
    EXPECT_EQ(loggedSomething("finds no marker"), k.marker == 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, MovementLocation, testing::ValuesIn(kLocations));

// ---- go to point and navigate to point ----

struct PointCase {
    const char* name;
    AICommand* (*maker)(const LuaRef&, AIBrain&);
    s32 type;
    s32 behavior;
};

const PointCase kPointCommands[] = {
    {"GoToPoint", aiCommands::makeGoToPoint, AICOMMAND_GO_TO_POINT, kWalk},
    {"NavigateToPoint", aiCommands::makeNavigateToPoint, AICOMMAND_NAVIGATE_TO_POINT, kNavigate},
};

class PointCommand : public Movement, public testing::WithParamInterface<PointCase> {};

// Both commands share the base's states, so one test covers them and only the expected type and
// behaviour differ.
TEST_P(PointCommand, WalksToTheMarkerRunsOnArriveOnceAndCarriesTheHomePoint)
{
    const PointCase& k = GetParam();
    defineMarkers();
    c = &enemy(15.0f, 15.0f);
    run(2);
    auto command = make<AIPointCommand>(k.maker, "params = { location = 'yard.7', onArrive = 'arrived' }");
    ASSERT_EQ(command->getType(), k.type);
    command->start();
    frame({command.get()});
    EXPECT_TRUE(runs(*c, k.behavior));
    EXPECT_EQ(command->moveState, AIPointCommand::MOVE_MOVING);
    // The returned markers are ignored, because walkedMarker does not see the navigate behaviour.
    // The assert after it catches a walk that ran out of frames.
    walkUntil(*command, 300, [&] { return command->moveState == AIPointCommand::MOVE_ARRIVED; });
    ASSERT_EQ(command->moveState, AIPointCommand::MOVE_ARRIVED);
    // The walk starts at y = 15 and marker 7 is at y = 18, so the character must have covered at
    // least two units; arrival need not be exact.
    EXPECT_NEAR(c->position().y, 18.0f, 1.0f);
    // Thirty frames more give a repeated arrival the chance to show. The list must hold the one
    // script, which also shows that marker 7's own "at7" is not run by a point command.
    run(30, {command.get()});
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"arrived"});
    const Vec3 at = c->position();
    // Compared exactly, since the home point is meant to be the character's position itself and
    // not a value near it.
    EXPECT_EQ(c->homePoint.x, at.x);
    EXPECT_EQ(c->homePoint.y, at.y);
}

INSTANTIATE_TEST_SUITE_P(Commands, PointCommand, testing::ValuesIn(kPointCommands), caseNameOf<PointCase>);

TEST_F(Movement, GoToPointReplacesAWalkInProgressAndAResumedOneCountsAsArrived)
{
    defineMarkers();
    c = &enemy(15.0f, 15.0f);
    run(2);
    // A walk to a point that is no marker is already going on. After one frame of the command the
    // target must be marker 12, so the earlier walk did not hold it up.
    aiCommands::startWalk(*c, kWalk, {5.0f, 5.0f, kStanding}, 1.0f);
    auto command = make<AIPointCommand>(aiCommands::makeGoToPoint,
                                        "params = { location = '.12', onArrive = 'arrived' }");
    command->start();
    frame({command.get()});
    EXPECT_EQ(walkedMarker(), 12);
    // Stopping ends the walk but not the command's moving state. On the next start it finds no
    // walk running and takes that as arrival, so the script runs although the character has hardly
    // left (15, 15) and marker 12 is at (12, 12).
    command->stop();
    EXPECT_FALSE(runs(*c, kWalk));
    command->start();
    frame({command.get()});
    EXPECT_EQ(command->moveState, AIPointCommand::MOVE_ARRIVED);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"arrived"});
}

TEST_F(Movement, APointCommandWithoutAMarkerStaysIdle)
{
    defineMarkers();
    c = &enemy(15.0f, 15.0f);
    const Vec3 home = {1.0f, 2.0f, kStanding};
    c->homePoint = home;
    auto command = make<AIPointCommand>(aiCommands::makeNavigateToPoint,
                                        "params = { location = 'yard.5', onArrive = 'x' }");
    EXPECT_TRUE(loggedSomething("\"yard.5\" finds no marker"));
    command->start();
    run(10, {command.get()});
    EXPECT_FALSE(runs(*c, kWalk));
    EXPECT_FALSE(runs(*c, kNavigate));
    // Without a marker the state does not change even after a start, so the arrival script cannot
    // run either.
    EXPECT_EQ(command->moveState, AIPointCommand::MOVE_NOT_STARTED);
    EXPECT_TRUE(scripts.ran().empty());
}

// ---- patrol ----

struct PatrolCase {
    const char* name;
    const char* params;
    std::vector<s32> walked; // the markers headed for, in order, over the first 600 frames
    std::vector<std::string> ran;
};

// Along the way each marker's own script runs; at the last one the command's onArrive runs in its
// place, so a full forward walk gives at7, at8, done and no at9. Backward in a loop, position 0
// wraps to position 2, which gives 7, 9, 8, 7, 9. Rows without a loop key loop by default.
const PatrolCase kPatrols[] = {
    {"OnceForward",
     "params = { routeStart = 'yard', loop = false, onArrive = 'done' }",
     {7, 8, 9},
     {"at7", "at8", "done"}},
    // Backward from position 0 without a loop: the first marker is also the last.
    {"OnceBackward",
     "params = { routeStart = 'yard', loop = false, forwardOnRoute = false, onArrive = 'done' }",
     {7},
     {"done"}},
    // From the marker the text ends in, in the group that holds it.
    {"FromAMarker",
     "params = { routeStart = 'anything.8', loop = false, onArrive = 'done' }",
     {8, 9},
     {"at8", "done"}},
    {"LoopingBackward",
     "params = { routeStart = 'yard', forwardOnRoute = false, onArrive = 'never' }",
     {7, 9, 8, 7, 9},
     {}},
    {"Looping", "params = { routeStart = 'yard', onArrive = 'never' }", {7, 8, 9, 7, 8}, {}},
};

class Patrol : public Movement, public testing::WithParamInterface<PatrolCase> {};

TEST_P(Patrol, WalksTheRouteRunningEachMarkersArriveAndItsOwnAtTheEnd)
{
    const PatrolCase& k = GetParam();
    defineMarkers();
    c = &enemy(15.0f, 15.0f);
    run(2);
    auto command = make<AICommand_Patrol>(aiCommands::makePatrol, k.params);
    ASSERT_EQ(command->getType(), AICOMMAND_PATROL);
    ASSERT_EQ(command->patrolState, AICommand_Patrol::PATROL_NOT_STARTED);
    command->start();
    // A loop never reaches the done state and uses all the frames, so its walk may be longer than
    // the row lists.
    const std::vector<s32> walked =
        walkUntil(*command, 900, [&] { return command->patrolState == AICommand_Patrol::PATROL_DONE; });
    // Has to be an assert: the next line takes an iterator that many places in, which would run
    // past the end of a shorter walk.
    ASSERT_GE(walked.size(), k.walked.size());
    EXPECT_EQ(std::vector<s32>(walked.begin(), walked.begin() + k.walked.size()), k.walked);
    const std::vector<std::string> ran = scripts.ran();
    // The flag is read from the command, so the default for a missing loop key decides the branch.
    // A looping row's own list of scripts is not compared.
    if (command->loop) {
        EXPECT_EQ(std::count(ran.begin(), ran.end(), std::string("never")), 0) << "a loop never ends";
        EXPECT_NE(command->patrolState, AICommand_Patrol::PATROL_DONE);
    } else {
        EXPECT_EQ(ran, k.ran);
        EXPECT_EQ(command->patrolState, AICommand_Patrol::PATROL_DONE);
    }
    EXPECT_EQ(c->homePoint.x, c->position().x);
    EXPECT_EQ(c->homePoint.y, c->position().y);
}

INSTANTIATE_TEST_SUITE_P(Routes, Patrol, testing::ValuesIn(kPatrols), caseNameOf<PatrolCase>);

// Tells routes that fail while the command is made from one that fails only when the walk is due
// to begin.
struct IdlePatrolCase {
    const char* name;
    const char* params;
    const char* warning;
    bool startsIdle; // the state is "done" from the start
};

// "yard.99" shows that a number nobody holds does not fall back on the group named before the
// point. "holey" does exist and has entries, so making the command succeeds and the missing marker
// 40 comes to light only on starting out.
const IdlePatrolCase kIdlePatrols[] = {
    {"NoSuchGroup", "params = { routeStart = 'nowhere' }", "\"nowhere\" finds no marker group", true},
    {"NoSuchMarker", "params = { routeStart = 'yard.99' }", "\"yard.99\" finds no marker group", true},
    {"NoRouteStart", "params = {}", "finds no marker group", true},
    {"EmptyGroup", "params = { routeStart = 'empty' }", "\"empty\" has no markers", true},
    {"AMissingMarker", "params = { routeStart = 'holey' }", "names marker 40, which does not exist", false},
};

class IdlePatrol : public Movement, public testing::WithParamInterface<IdlePatrolCase> {};

TEST_P(IdlePatrol, ARouteWithoutAMarkerToWalkToWarnsAndDoesNothing)
{
    const IdlePatrolCase& k = GetParam();
    defineMarkers();
    // Defined before the command is made, because the group is looked up at that time. Marker 7
    // after the missing 40 does exist, yet the patrol ends and does not skip ahead to it.
    route("holey", {40, 7});
    c = &enemy(15.0f, 15.0f);
    auto command = make<AICommand_Patrol>(aiCommands::makePatrol, k.params);
    EXPECT_EQ(command->patrolState == AICommand_Patrol::PATROL_DONE, k.startsIdle);
    command->start();
    run(30, {command.get()});
    EXPECT_TRUE(loggedSomething(k.warning)) << (logged().empty() ? "" : logged().back());
    // Done is reached without any walk, and no arrival script runs on the way there.
    EXPECT_EQ(command->patrolState, AICommand_Patrol::PATROL_DONE);
    EXPECT_FALSE(runs(*c, kWalk));
    EXPECT_TRUE(scripts.ran().empty());
}

INSTANTIATE_TEST_SUITE_P(Routes, IdlePatrol, testing::ValuesIn(kIdlePatrols), caseNameOf<IdlePatrolCase>);

// A patrol resumed after another slot ran finds its walk ended: it runs the arrival of the marker
// it was heading for and walks on to the next.
TEST_F(Movement, APatrolResumedAfterAStopWalksOnToTheNextMarker)
{
    defineMarkers();
    c = &enemy(15.0f, 15.0f);
    run(2);
    auto command = make<AICommand_Patrol>(aiCommands::makePatrol, "params = { routeStart = 'yard' }");
    command->start();
    frame({command.get()});
    ASSERT_EQ(walkedMarker(), 7);
    // Only one frame has passed, so the character is still about three units short of marker 7
    // when its walk is taken away.
    command->stop();
    EXPECT_FALSE(runs(*c, kWalk));
    command->start();
    frame({command.get()});
    // A single frame handles both steps: the arrival at 7 and the start of the walk to 8. The
    // route position has therefore outlived the stop; a patrol begun afresh would head for 7
    // again.
    EXPECT_EQ(walkedMarker(), 8);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"at7"});
}

} // namespace
