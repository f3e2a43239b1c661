// The castle-smash props on the physics level (a floor at z = 0), stepped on a fixed step: a
// target tower's collapse watch and fall, a target's death, the ammunition's impact and shot-end
// reports, and the balloons' kinds and pops. The mode's events are read from the smashHost rows.
#include "world/smash/GOBMultiSmash.h"

#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/Props.h"
#include "tests/support/PropSets.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "world/smash/SmashRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;
using effecttest::kStep;

// A recorded game event, holding the three arguments the tests compare.
struct Posted {
    s32 code;
    s32 a;
    s32 b;
};

// A recorded balloon reward: the side that gets it, the flag and the balloon's kind.
struct PowerupPosted {
    s32 side;
    s32 flag;
    s32 kind;
};

// Static storage, because the row callbacks are lambdas without captures and have no other way to
// reach a test's data. The fixture's constructor clears it for each test.
std::vector<Posted>& gameEvents()
{
    static std::vector<Posted> events;
    return events;
}

std::vector<PowerupPosted>& powerupEvents()
{
    static std::vector<PowerupPosted> events;
    return events;
}

// Counts the events with one code, for checks where the order of events does not matter.
s32 countCode(s32 code)
{
    return s32(std::count_if(gameEvents().begin(), gameEvents().end(),
                             [code](const Posted& e) { return e.code == code; }));
}

// A side's castle character: it keeps the dialogue it is told to speak.
class Speaker : public GameObject {
public:
    const char* getTypeName() const override { return "Speaker"; }
    bool handleMessage(const ObjectMessage& message) override
    {
        // The cast holds only for this message id. The text is copied into a string because the
        // narration row reuses one buffer for its results.
        if (message.id == kMessagePlayDialog)
            spoken.emplace_back(static_cast<const PlayDialogMessage&>(message).soundRes);
        return true;
    }
    std::vector<std::string> spoken;
};

// The types the fixture registers. Its destructor unregisters by this list, so a type added in the
// constructor belongs here too.
constexpr s32 kTypes[] = {GOBMultiSmash_Brick::kTypeId, GOBMultiSmash_Target::kTypeId,
                          GOBMultiSmash_Tower::kTypeId, GOBMultiSmash_Ammo::kTypeId,
                          GOBMultiSmash_Powerup::kTypeId};

// Effects of the props: "fx/fx_tower" and its "fx/fx_tower_target" look, six dynamic boxes in a
// row on the floor (x = -5, -3, ... 5), the sixth beyond the five watched pieces; "fx/fx_brick" a
// box; "fx/fx_rock" a ball; every balloon look a ball.
class MultiSmashTest : public EffectPhysicsTest {
protected:
    // Builds the resources first, then the prop sets that name them, then the types and the
    // recording callbacks, so everything a spawn looks up exists before a test body runs.
    MultiSmashTest()
    {
        resbuild::ResourceFileWriter writer;
        resbuild::PhysicsPackfile tower;
        // One shape is shared by the six bodies. Piece i stands at x = 2i - 5, and its centre at
        // 0.5 puts it on the floor.
        const u32 block = tower.addBox(0.5f, 0.5f, 0.5f);
        for (int i = 0; i < 6; ++i)
            tower.addBody(("piece" + std::to_string(i)).c_str(), block, phys::MOTION_DYNAMIC, f32(2 * i - 5),
                          0, 0.5f);
        tower.addSystemOfAll("tower");
        add(writer, "fx/fx_tower", tower);
        // The target look is a separate resource with the same bodies, so becoming a target
        // replaces the tower's physics system with a new one.
        add(writer, "fx/fx_tower_target", tower);
        resbuild::PhysicsPackfile brick;
        brick.addBody("brick", brick.addBox(1.0f, 1.0f, 0.5f), phys::MOTION_DYNAMIC, 0, 0, 0.5f);
        brick.addSystemOfAll("brick");
        add(writer, "fx/fx_brick", brick);
        resbuild::PhysicsPackfile ball;
        ball.addBody("ball", ball.addSphere(0.3f), phys::MOTION_DYNAMIC, 0, 0, 0);
        ball.addSystemOfAll("ball");
        add(writer, "fx/fx_rock", ball);
        // Every kind needs its look to be present, since the kind of a spawned balloon is drawn at
        // random.
        for (s32 kind = GOBMultiSmash_Powerup::kFirstKind; kind <= GOBMultiSmash_Powerup::kLastKind; ++kind)
            add(writer, GOBMultiSmash_Powerup::balloonEffect(kind), ball);
        writeResourceFile("smash-props.res", writer);
        propGroup = createResourceGroup(1 << 20, 8);
        propGroup->load("smash-props.res", false, true);

        sets.push_back(makePropSet("tower_a", "",
                                   {{"effectName", "fx/fx_tower"},
                                    {"frozenInPlace", "never"},
                                    {"hitPoints", "5"},
                                    {"fxDeath", "fx/fx_spark"}},
                                   true));
        sets.push_back(makePropSet(
            "brick_a", "", {{"effectName", "fx/fx_brick"}, {"frozenInPlace", "never"}, {"hitPoints", "3"}},
            true));
        sets.push_back(makePropSet(GOBMultiSmash_Ammo::kDefaultRock, "",
                                   {{"effectName", "fx/fx_rock"}, {"hitPoints", "1"}}, true));
        sets.push_back(makePropSet("multi_smash_ammo_rock_1", "",
                                   {{"effectName", "fx/fx_rock"}, {"hitPoints", "1"}}, true));
        sets.push_back(makePropSet("multi_smash_powerup", "", {{"hitPoints", "1"}}, true));

        GameObjectFactory::registerType(GOBMultiSmash_Brick::kTypeId, GOBMultiSmash_Brick::create);
        GameObjectFactory::registerType(GOBMultiSmash_Target::kTypeId, GOBMultiSmash_Target::create);
        GameObjectFactory::registerType(GOBMultiSmash_Tower::kTypeId, GOBMultiSmash_Tower::create);
        GameObjectFactory::registerType(GOBMultiSmash_Ammo::kTypeId, GOBMultiSmash_Ammo::create);
        GameObjectFactory::registerType(GOBMultiSmash_Powerup::kTypeId, GOBMultiSmash_Powerup::create);

        // Saved before the callbacks below replace them, so the destructor can put the originals
        // back.
        savedRows = smashHost::rows();
        gameEvents().clear();
        powerupEvents().clear();
        smashHost::rows().raiseGameEvent = [](const smashHost::GameEventArgs& args) {
            gameEvents().push_back({args.code, args.a, args.b});
        };
        smashHost::rows().raisePowerupEvent = [](s32 side, s32 flag, s32 kind) {
            powerupEvents().push_back({side, flag, kind});
        };
        resetRecord(true);
        smashHost::rows().getNarrationPath = [](s32 character, const char* line) {
            // The callback returns a bare pointer, so the string has to outlive the call. It stays
            // valid until the next call overwrites it.
            static std::string path;
            path = "voice" + std::to_string(character) + "_" + line;
            return path.c_str();
        };
    }
    ~MultiSmashTest() override
    {
        // Objects go first, then the effect instances, then the prop sets and types, and the
        // resource group last, because each of these uses something released after it.
        GameObjectManager::instance().destroyAll();
        deleteAllInstances(scene.instances);
        ZUvoGameObjectGenProps::clearNamedSets();
        for (s32 type : kTypes)
            GameObjectFactory::registry().erase(type);
        smashHost::rows() = savedRows;
        resetRecord(false);
        propGroup->unloadAll();
        destroyResourceGroup(propGroup);
    }

    // The record's fields the props read and write; playing: a shot in flight in MS_PLAY.
    static void resetRecord(bool playing)
    {
        smash::SmashRecord& record = smash::smashRecord();
        // Playing means three fields together: active, the MS_PLAY state and a shot in flight.
        // Tests then change single fields to leave that state.
        record.active = playing;
        record.state = playing ? smash::MS_PLAY : smash::MS_NONE;
        record.shotInFlight = playing;
        record.gameType = 0;
        record.hitFlash[0] = record.hitFlash[1] = 0.0f;
        record.sideActor[0].set(nullptr);
        record.sideActor[1].set(nullptr);
    }
    // The ended effects go, as the game's world deletes them after a frame.
    void reap()
    {
        // The dead are gathered first, because erasing from scene.instances while looping over it
        // would invalidate the loop's iterators.
        std::vector<NodeGraphInstance*> dead;
        for (NodeGraphInstance* instance : scene.instances)
            if (instance->isDead())
                dead.push_back(instance);
        for (NodeGraphInstance* instance : dead) {
            scene.instances.erase(std::find(scene.instances.begin(), scene.instances.end(), instance));
            delete instance;
        }
    }
    // A frame of the objects and effects, then of the physics for the same time.
    void frame()
    {
        // Objects move before the physics, so forces and placements set in an update act in the
        // same frame. Ended effects are removed last, after both have finished with them.
        step();
        physics.tick(2);
        reap();
    }
    void run(f32 seconds)
    {
        // Rounds to the nearest frame, since the division can land just below a whole number: 2.9
        // s is 87 frames and not 86.
        for (int i = 0; i < int(seconds / kStep + 0.5f); ++i)
            frame();
    }

    // Spawns a tower and makes it a target, or returns null if the spawn fails. Any body changed
    // before this call is lost with the old look.
    GOBMultiSmash_Tower* targetTower(s32 side, const Vec3& at)
    {
        GOBMultiSmash_Tower* tower =
            GOBMultiSmash_Tower::spawn("tower_a", at, kQuatIdentity, {1, 1, 1}, side);
        if (!tower)
            return nullptr;
        tower->makeTarget();
        reap(); // the old look's bodies go before the physics steps again
        return tower;
    }
    // Moves a watched piece of the tower 3 units sideways, at rest.
    static void knockOut(GOBMultiSmash_Tower& tower, int piece)
    {
        // The index follows the order in which the bodies were added: 0 to 4 are the watched
        // pieces, 5 is not. The tower must have a physics system.
        phys::RigidBody* body = tower.physicsSystem()->system->rigidBodies()[std::size_t(piece)];
        body->setTransform(
            phys::Transform{body->rotation(), body->position() + phys::Vec3{0.0f, 3.0f, 0.0f}});
        // Speeds are cleared so that the piece stays where it was put and does not slide on.
        body->setLinearVelocity({});
        body->setAngularVelocity({});
    }
    static bool inGroup(s32 group, fw::GameObjectBase* object)
    {
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(group, members);
        return std::find(members.begin(), members.end(), object) != members.end();
    }
    // Loaded ammunition, then thrown: its bodies freed and falling from where it is.
    GOBMultiSmash_Ammo* thrownRock(s32 side, const Vec3& at,
                                   const char* definition = GOBMultiSmash_Ammo::kDefaultRock)
    {
        GOBMultiSmash_Ammo* ammo = GOBMultiSmash_Ammo::spawn(kQuatIdentity, side, at, definition, {1, 1, 1});
        if (!ammo)
            return nullptr;
        // Launching is what sets a thrown rock apart from a loaded one, and the tiny downward
        // impulse frees its bodies without adding noticeable speed.
        ammo->launched = true;
        ammo->applyImpulse({0.0f, 0.0f, -0.01f});
        return ammo;
    }

    // The side's character, speaking with the character id 7 + side.
    Speaker* speakerFor(s32 side)
    {
        auto* speaker = new Speaker;
        // The manager takes ownership, which is why the plain new has no matching delete here;
        // destroyAll removes the speaker.
        GameObjectManager::instance().adopt(speaker);
        smash::smashRecord().sideActor[side].set(speaker);
        // The id ends up in the narration path: side 0 speaks as "voice7_..." and side 1 as
        // "voice8_...".
        smash::smashRecord().character[side] = u32(7 + side);
        return speaker;
    }

    ResourceGroup* propGroup = nullptr;
    // The fixture owns the prop sets. The destructor clears the table of named sets in its body,
    // before this vector frees them.
    std::vector<std::unique_ptr<ZUvoGameObjectGenProps>> sets;
    smashHost::Rows savedRows;

private:
    static void add(resbuild::ResourceFileWriter& writer, const char* name,
                    const resbuild::PhysicsPackfile& bodies)
    {
        // A function of its own because of the assertion below: a fatal gtest assertion returns
        // from the function it is in and cannot be used in a constructor.
        resbuild::NodeGraphDescription description;
        description.nodes = {graphNode("transform", "root")};
        description.physics = bodies;
        resbuild::ResourceData graph;
        std::string error;
        ASSERT_TRUE(resbuild::writeNodeGraph(description, graph, error)) << error;
        writer.add(name, kNodeGraphTag, graph);
    }
};

// ---- towers ----

// In a play state the fall posts game event 3 once, with the side's other standing target
// towers; in any other state the tower falls all the same and posts nothing.
struct FallCase {
    u32 state;
    // Whether the fall is reported; the tower must fall in each state.
    bool posts;
};

class TowerFall : public MultiSmashTest, public testing::WithParamInterface<FallCase> {};

TEST_P(TowerFall, TwoPiecesOutForThreeSecondsBringTheTowerDown)
{
    // Set before anything moves, so the whole collapse happens in the state under test.
    smash::smashRecord().state = GetParam().state;
    GOBMultiSmash_Tower* tower = targetTower(1, {0.0f, 0.0f, 0.0f});
    // A second standing target on the same side, 10 units away: it gives the event a count other
    // than zero and shows that one fall leaves its neighbour alone.
    GOBMultiSmash_Tower* other = targetTower(1, {0.0f, 10.0f, 0.0f});
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(tower->isTarget);
    ASSERT_TRUE(tower->active);
    EXPECT_EQ(GOBMultiSmash_Tower::countStanding(1, false), 2u);
    EXPECT_EQ(GOBMultiSmash_Tower::countStanding(0, false), 0u);

    // One piece out never brings it down, and the sixth body is not watched.
    knockOut(*tower, 0);
    knockOut(*tower, 5);
    // 8 s go past the first check at 5 s, so the tower has been examined with one piece out and
    // not merely left unchecked.
    run(8.0f);
    // Intactness is 1.0 with every watched piece in place, 0.5 with one out and 0.1 with two. The
    // displaced sixth body does not lower it.
    EXPECT_FLOAT_EQ(tower->intactness(), 0.5f);
    EXPECT_FALSE(tower->fallen);
    EXPECT_EQ(tower->collapseTime, 0.0f);

    knockOut(*tower, 1);
    EXPECT_FLOAT_EQ(tower->intactness(), 0.1f);
    // With the flag set only intact towers are counted, so the damaged one drops out although it
    // still stands.
    EXPECT_EQ(GOBMultiSmash_Tower::countStanding(1, true), 1u) << "no longer intact";
    // The next check comes within 0.6 s; 3 s of collapse follow it.
    run(2.9f);
    EXPECT_FALSE(tower->fallen);
    EXPECT_FALSE(tower->isDead());
    const WeakObjectRef<fw::GameObjectBase> alive(tower);
    // 2.9 + 0.75 = 3.65 s, just over the longest case of 0.6 s until the check and 3 s of
    // collapse.
    run(0.75f);
    ASSERT_NE(alive.target(), nullptr) << "its death effect plays on";
    EXPECT_TRUE(tower->fallen);
    EXPECT_FALSE(tower->active);
    EXPECT_TRUE(tower->isDead()) << "dead from the fall on";
    EXPECT_EQ(tower->intactness(), 0.0f);
    EXPECT_EQ(GOBMultiSmash_Tower::countStanding(1, false), 1u);
    EXPECT_EQ(GOBMultiSmash_Tower::countStanding(1, true), 1u);
    // Another second with the fallen tower present, in which a second report would show.
    run(1.0f);
    // An assertion, because the entry is read by index below.
    ASSERT_EQ(gameEvents().size(), GetParam().posts ? 1u : 0u);
    if (GetParam().posts) {
        EXPECT_EQ(gameEvents()[0].code, 3);
        EXPECT_EQ(gameEvents()[0].a, 1);
        EXPECT_EQ(gameEvents()[0].b, 1) << "the other tower stands";
    }
    EXPECT_FALSE(other->fallen);
}

// The first three are play states, in which the fall is reported; in the other two the tower falls
// silently.
const FallCase kFallCases[] = {
    {smash::MS_PLAY, true},        {smash::MS_SHOT, true},       {smash::MS_TURN_RELEASE, true},
    {smash::MS_ROUND_OVER, false}, {smash::MS_COUNTDOWN, false},
};

INSTANTIATE_TEST_SUITE_P(States, TowerFall, testing::ValuesIn(kFallCases));

TEST_F(MultiSmashTest, ATowerWatchesNothingUntilMadeATargetAndWaitsFiveSeconds)
{
    GOBMultiSmash_Tower* plain = GOBMultiSmash_Tower::spawn("tower_a", {}, kQuatIdentity, {1, 1, 1}, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(inGroup(GOBMultiSmash_Tower::kGroupTowers, plain));
    EXPECT_NE(plain->asMultiBrick(), nullptr);
    // A tower counts as a brick but not as a GOBMultiSmash_Target, even though it can be made a
    // target.
    EXPECT_EQ(plain->asMultiTarget(), nullptr);
    knockOut(*plain, 0);
    knockOut(*plain, 1);
    // Longer than the 5 s first delay, so an unchanged timer shows that it never ran.
    run(6.0f);
    EXPECT_EQ(plain->checkTimer, GOBMultiSmash_Tower::kFirstCheck) << "not a target: never examined";
    EXPECT_EQ(GOBMultiSmash_Tower::countStanding(0, false), 0u) << "only targets count";
    plain->makeTarget();
    reap();
    knockOut(*plain, 0); // the target look brought bodies of its own
    knockOut(*plain, 1);
    // 4.9 s end just before the first check and the next 0.2 s pass it. The collapse time starts
    // to grow only once a check finds two pieces out.
    run(4.9f);
    EXPECT_EQ(plain->collapseTime, 0.0f) << "the first check comes 5 s after";
    run(0.2f);
    EXPECT_GT(plain->collapseTime, 0.0f);
}

TEST_F(MultiSmashTest, ATowerOutOfHitPointsStandsUntilItFalls)
{
    GOBMultiSmash_Tower* tower = targetTower(0, {});
    ASSERT_NE(tower, nullptr);
    // For a tower kill() does not mean death; what brings it down is the collapse, so it stays in
    // its group and still counts as standing.
    tower->kill();
    EXPECT_FALSE(tower->isDead());
    EXPECT_FALSE(tower->target.isDead());
    run(0.5f);
    EXPECT_TRUE(inGroup(GOBMultiSmash_Tower::kGroupTowers, tower)) << "not removed";
    EXPECT_EQ(GOBMultiSmash_Tower::countStanding(0, false), 1u);
}

TEST_F(MultiSmashTest, ARaisedTowerRisesFifteenInTwoSecondsOutOfTheWorld)
{
    GOBMultiSmash_Tower* tower =
        GOBMultiSmash_Tower::spawn("tower_a", {0.0f, 0.0f, -15.0f}, kQuatIdentity, {1, 1, 1}, 1);
    ASSERT_NE(tower, nullptr);
    tower->raise();
    PhysicsSystemEntry* entry = tower->physicsSystem();
    ASSERT_NE(entry, nullptr);
    // Out of the physics world while it rises, so the fixed floor cannot push against its bodies.
    EXPECT_EQ(entry->world, nullptr);
    run(1.0f);
    Vec3 at;
    tower->getPosition(at);
    // 15 units in 2 s are 7.5 a second, so after 1 s it has covered half the way. The tolerance of
    // 0.3 is a little over one frame's 0.25.
    EXPECT_NEAR(at.z, -7.5f, 0.3f);
    EXPECT_EQ(entry->world, nullptr) << "still rising";
    run(1.1f);
    tower->getPosition(at);
    EXPECT_NEAR(at.z, 0.0f, 1e-3f);
    EXPECT_EQ(entry->world, physics.world->kitWorld());
    // Back in the world the bodies are fixed, so the tower stands firm when it arrives.
    EXPECT_EQ(entry->system->rigidBodies()[0]->motionType(), phys::MOTION_FIXED);
    // The rest position has to be taken at the top, 0 + 0.5. One kept from the start would be 15
    // lower, and every piece would then seem to be out of place.
    EXPECT_NEAR(tower->pieces[0].restPosition.z, 0.5f, 1e-3f) << "the bodies rose with it";
    EXPECT_FLOAT_EQ(tower->intactness(), 1.0f);
}

// ---- targets and bricks ----

TEST_F(MultiSmashTest, ATargetsDeathPostsTheSidesLivingTargetsWhilePlaying)
{
    GOBMultiSmash_Target* first =
        GOBMultiSmash_Target::spawn("brick_a", {0, 0, 0}, kQuatIdentity, {1, 1, 1}, 1);
    GOBMultiSmash_Target* second =
        GOBMultiSmash_Target::spawn("brick_a", {0, 5, 0}, kQuatIdentity, {1, 1, 1}, 1);
    GOBMultiSmash_Target* enemy =
        GOBMultiSmash_Target::spawn("brick_a", {0, -5, 0}, kQuatIdentity, {1, 1, 1}, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(first->asMultiBrick(), first);
    // The dying target is already left out of the count, so of the side's two targets the event
    // reports one.
    first->kill();
    ASSERT_EQ(gameEvents().size(), 1u);
    EXPECT_EQ(gameEvents()[0].code, 3);
    EXPECT_EQ(gameEvents()[0].a, 1);
    EXPECT_EQ(gameEvents()[0].b, 1) << "the other side's target does not count";
    // The second target dies outside the play states, so the number of events must not change.
    smash::smashRecord().state = smash::MS_ROUND_OVER;
    second->kill();
    EXPECT_EQ(gameEvents().size(), 1u) << "not in a play state";
}

TEST_F(MultiSmashTest, ABrickRemembersItsPlacementAndReadsItsFirstBody)
{
    // A quarter turn about z, which leaves the up axis as it is; the check on spawnUp relies on
    // that.
    const Quat quarter = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    // spawnNamed takes the scale before the rotation, the other way round from spawn.
    GOBMultiSmash_Brick* brick = GOBMultiSmash_Brick::spawnNamed("brick_a", {2, 3, 0}, {1, 1, 1}, quarter);
    ASSERT_NE(brick, nullptr);
    EXPECT_FLOAT_EQ(brick->spawnPosition.y, 3.0f);
    EXPECT_NEAR(brick->spawnUp.z, 1.0f, 1e-5f);
    Vec3 at;
    Quat turn;
    ASSERT_TRUE(brick->getFirstBodyTransform(at, turn));
    EXPECT_NEAR(at.z, 0.5f, 1e-4f);
    // Once the effect has ended there is no body to read, and the call says so by returning false.
    brick->endEffect();
    EXPECT_FALSE(brick->getFirstBodyTransform(at, turn)) << "stopped";
    // An unknown set still gives an object, but one without physics, so callers must test
    // physicsEntry before using it.
    EXPECT_EQ(GOBMultiSmash_Brick::spawn("no_such_set", {}, kQuatIdentity, {1, 1, 1}, 0)->physicsEntry,
              nullptr);
}

// ---- ammunition ----

// A rock dropped on the floor: the first contact reports the impact against the other side and
// the shot's end (the floor is no smashable); rolling into a brick later reports nothing more, nor
// does its breaking.
TEST_F(MultiSmashTest, OnlyTheFirstContactOfAShotReportsAndTheShotEndsOnce)
{
    GOBMultiSmash_Ammo* rock = thrownRock(0, {0.0f, 0.0f, 3.0f});
    ASSERT_NE(rock, nullptr);
    EXPECT_TRUE(inGroup(GOBMultiSmash_Ammo::kGroupAmmo, rock));
    EXPECT_TRUE(rock->isDefaultRock);
    GOBMultiSmash_Brick* brick =
        GOBMultiSmash_Brick::spawn("brick_a", {3, 0, 0}, kQuatIdentity, {1, 1, 1}, 1);
    ASSERT_NE(brick, nullptr);
    // The rock breaks and is deleted during the test, so its presence is read through this
    // reference and the raw pointer is used only before that.
    const WeakObjectRef<fw::GameObjectBase> alive(rock);
    run(1.0f);
    ASSERT_EQ(rock->contactCount, 1) << "landed";
    // Rolled into a castle brick: a later contact, with a smashable this time.
    rock->getFirstBody()->setLinearVelocity({5.0f, 0.0f, 0.0f}); // below the speed that hurts
    run(0.3f);
    ASSERT_NE(alive.target(), nullptr);
    EXPECT_GT(rock->contactCount, 1);
    // The runs so far add up to 1.3 s, so the flight time has gone on counting after the landing.
    EXPECT_GT(rock->flightTime, 1.2f);
    EXPECT_GT(rock->timeTillDeath, 0.0f) << "its one hit point: it breaks soon after landing";
    // It breaks, and goes, without another report.
    run(2.0f);
    EXPECT_EQ(alive.target(), nullptr);
    // Code 10 is the impact report and code 14 the end of the shot; each may come once for a shot,
    // whatever it touches later.
    EXPECT_EQ(countCode(10), 1);
    EXPECT_EQ(countCode(14), 1);
    ASSERT_EQ(gameEvents().size(), 2u);
    EXPECT_EQ(gameEvents()[0].code, 14) << "the shot's end first, then the impact";
    EXPECT_EQ(gameEvents()[1].a, 1) << "the side shot at";
}

TEST_F(MultiSmashTest, ARockBreakingOnABrickEndsTheShotOnceFromItsUpdate)
{
    GOBMultiSmash_Brick* brick = GOBMultiSmash_Brick::spawn("brick_a", {}, kQuatIdentity, {1, 1, 1}, 1);
    ASSERT_NE(brick, nullptr);
    GOBMultiSmash_Ammo* rock = thrownRock(0, {0.0f, 0.0f, 5.0f}, "multi_smash_ammo_rock_1");
    ASSERT_NE(rock, nullptr);
    EXPECT_FALSE(rock->isDefaultRock);
    const WeakObjectRef<fw::GameObjectBase> alive(rock);
    run(1.5f);
    EXPECT_EQ(countCode(10), 1);
    EXPECT_LT(brick->hitPoints, 3.0f) << "the prop's own handling struck the brick";
    // Touching a castle piece does not itself end the shot, so here the report can only come from
    // the rock's breaking.
    EXPECT_EQ(countCode(14), 1) << "the rock broke on the brick: its update ends the shot";
    EXPECT_EQ(alive.target(), nullptr);
}

TEST_F(MultiSmashTest, LaterContactsStillReachThePropsOwnHandling)
{
    GOBMultiSmash_Brick* brick =
        GOBMultiSmash_Brick::spawn("brick_a", {0, 4, 0}, kQuatIdentity, {1, 1, 1}, 1);
    GOBMultiSmash_Ammo* rock =
        GOBMultiSmash_Ammo::spawn(kQuatIdentity, 0, {0, 0, 0.3f}, "multi_smash_ammo_rock_1", {1, 1, 1});
    ASSERT_NE(brick, nullptr);
    ASSERT_NE(rock, nullptr);
    // Enough for the rock to outlast both contacts; with its single hit point it could break after
    // the first.
    rock->hitPoints = rock->maxHitPoints = 10.0f;
    // Read before any contact, because the first one lowers the limit to a tenth.
    const f32 fastest = rock->getFirstBody()->maxLinearVelocity();
    // The contact is built by hand and passed straight to the listener, so the test does not
    // depend on the physics bringing the two together.
    phys::ContactPointEvent event{rock->getFirstBody(), brick->getFirstBody(), {}};
    event.point.separatingNormal = {0.0f, 1.0f, 0.0f, 0.0f};
    // The rock has not been thrown, so its body is made dynamic here for it to take a speed.
    rock->getFirstBody()->setMotionType(phys::MOTION_DYNAMIC);
    for (int i = 0; i < 2; ++i) {
        // Set again for each pass, so that both contacts arrive with the same commanded speed.
        rock->getFirstBody()->setLinearVelocity({0.0f, 9.0f, 0.0f});
        rock->contacts.contactPointAdded(event);
        brick->update(0.2f);
    }
    EXPECT_EQ(countCode(10), 1);
    EXPECT_EQ(countCode(14), 0) << "the shot struck a castle piece";
    // The brick starts with 3 hit points and loses one for each contact, leaving 1.
    EXPECT_FLOAT_EQ(brick->hitPoints, 1.0f) << "both contacts hit the brick";
    EXPECT_FLOAT_EQ(rock->getFirstBody()->maxLinearVelocity(), 0.1f * fastest) << "slowed once, at the first";
}

TEST_F(MultiSmashTest, NoShotEndInTheOnePlayerGameOrWithNoShotInFlight)
{
    f32 x = -5.0f;
    // Each pair blocks the end of the shot in one way: game type 2 with a shot in flight, and game
    // type 0 with none.
    for (const auto& [gameType, inFlight] : {std::pair<u32, bool>{2, true}, {0, false}}) {
        gameEvents().clear();
        smash::smashRecord().gameType = gameType;
        smash::smashRecord().shotInFlight = inFlight;
        // x grows by 5 on each pass, so the second rock lands at 5, clear of the first at 0.
        GOBMultiSmash_Ammo* rock = thrownRock(1, {x += 5.0f, 0.0f, 2.0f});
        ASSERT_NE(rock, nullptr);
        run(1.0f);
        // Breaking is the other way a shot can end, so the rock is killed as well, to show that
        // neither way reports.
        rock->kill();
        run(0.2f);
        EXPECT_EQ(countCode(10), 1) << gameType;
        EXPECT_EQ(countCode(14), 0) << gameType;
        EXPECT_EQ(gameEvents()[0].a, 0) << "side 1 shoots at side 0";
    }
}

TEST_F(MultiSmashTest, AShotReachingTheOtherPlayerSpotFlashesThatSideAndEndsOnce)
{
    GOBMultiSmash_Ammo* rock = thrownRock(0, {0.0f, 0.0f, 10.0f});
    ASSERT_NE(rock, nullptr);
    // The rock starts 6 above the spot and is caught once it is closer than 5, so it has to fall
    // more than one unit.
    rock->enemySpot = {0.0f, 0.0f, 4.0f};
    rock->hasEnemySpot = true;
    const WeakObjectRef<fw::GameObjectBase> alive(rock);
    run(0.3f);
    EXPECT_NE(alive.target(), nullptr) << "still 5 or more from the spot";
    run(0.4f);
    EXPECT_EQ(alive.target(), nullptr) << "deleted at the spot";
    // The flash belongs to the side that was reached, 1, and not to the thrower's side, 0.
    EXPECT_EQ(smash::smashRecord().hitFlash[1], 1.0f);
    EXPECT_EQ(smash::smashRecord().hitFlash[0], 0.0f);
    EXPECT_EQ(countCode(14), 1);
    EXPECT_EQ(countCode(10), 0) << "it touched nothing";
}

// The level's world reaches 35 to either side along x: within 6 of that, a thrown rock's countdown
// is cut to 0.1 s; a loaded rock has none, and none is started.
TEST_F(MultiSmashTest, AShotNearTheWorldsEdgeBreaksWithinATenthOfASecond)
{
    // The limit is 35 - 6 = 29, so x = 30 lies past it and the rock at 28 does not.
    GOBMultiSmash_Ammo* thrown = thrownRock(0, {30.0f, 0.0f, 5.0f});
    GOBMultiSmash_Ammo* loaded = GOBMultiSmash_Ammo::spawn(kQuatIdentity, 0, {-30.0f, 0.0f, 5.0f},
                                                           GOBMultiSmash_Ammo::kDefaultRock, {1, 1, 1});
    GOBMultiSmash_Ammo* inside = thrownRock(0, {28.0f, 0.0f, 5.0f});
    ASSERT_NE(thrown, nullptr);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(inside, nullptr);
    // A long countdown on both thrown rocks, so a cut to 0.1 s stands out clearly from a normal
    // frame's loss.
    thrown->timeTillDeath = inside->timeTillDeath = 8.0f;
    frame();
    EXPECT_LE(thrown->timeTillDeath, 0.1f);
    EXPECT_GT(thrown->timeTillDeath, 0.0f);
    // Zero means that no countdown is running; being near the edge must not start one on a loaded
    // rock.
    EXPECT_EQ(loaded->timeTillDeath, 0.0f);
    EXPECT_GT(inside->timeTillDeath, 7.0f);
    const WeakObjectRef<fw::GameObjectBase> breaking(thrown);
    run(0.2f);
    EXPECT_EQ(breaking.target(), nullptr);
    // Only the rock at the edge has broken; the one at 28 still has most of its 8 s left.
    EXPECT_EQ(countCode(14), 1) << "its breaking ended the shot";
}

// A normal rock whose first contact is with an enemy target tower, landing between 6.5 and 10.5
// above the tower's origin, makes its thrower's character speak "multiplayer_6".
struct TopHitCase {
    const char* what;
    const char* rock;
    bool target;
    s32 towerSide;
    // The rock's height above the tower's origin. The limits are exclusive: 6.5 and 10.5
    // themselves do not count.
    f32 height;
    bool speaks;
};

// The first row meets every condition and each later row breaks one of them, so a failure points
// to the rule concerned.
const TopHitCase kTopHitCases[] = {
    {"on top", GOBMultiSmash_Ammo::kDefaultRock, true, 1, 8.0f, true},
    {"too low", GOBMultiSmash_Ammo::kDefaultRock, true, 1, 6.5f, false},
    {"too high", GOBMultiSmash_Ammo::kDefaultRock, true, 1, 10.5f, false},
    {"a gold rock", "multi_smash_ammo_rock_1", true, 1, 8.0f, false},
    {"not a target", GOBMultiSmash_Ammo::kDefaultRock, false, 1, 8.0f, false},
    {"its own tower", GOBMultiSmash_Ammo::kDefaultRock, true, 0, 8.0f, false},
};

class TopHit : public MultiSmashTest, public testing::WithParamInterface<TopHitCase> {};

TEST_P(TopHit, MakesTheThrowerSpeak)
{
    const TopHitCase& c = GetParam();
    // The rock is thrown by side 0, so that side's character is the one listening.
    Speaker* thrower = speakerFor(0);
    GOBMultiSmash_Tower* tower =
        GOBMultiSmash_Tower::spawn("tower_a", {}, kQuatIdentity, {1, 1, 1}, c.towerSide);
    ASSERT_NE(tower, nullptr);
    if (c.target)
        tower->makeTarget();
    // Spawned right at the height under test; nothing steps before the contact, so the rock is
    // still exactly there.
    GOBMultiSmash_Ammo* rock =
        GOBMultiSmash_Ammo::spawn(kQuatIdentity, 0, {0, 0, c.height}, c.rock, {1, 1, 1});
    ASSERT_NE(rock, nullptr);
    // The contact point is left empty, since the height is judged from the rock and the tower.
    phys::ContactPointEvent event{rock->getFirstBody(), tower->getFirstBody(), {}};
    rock->contacts.contactPointAdded(event);
    EXPECT_EQ(thrower->spoken,
              c.speaks ? std::vector<std::string>{"voice7_multiplayer_6"} : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(countCode(10), 1) << c.what;
    EXPECT_EQ(countCode(14), 0) << c.what << ": the shot struck a castle piece";
}

INSTANTIATE_TEST_SUITE_P(Cases, TopHit, testing::ValuesIn(kTopHitCases));

// ---- balloons ----

struct KindCase {
    // The inputs to the choice: the game type, whether the side is behind, and the random draw.
    u32 gameType;
    bool trailing;
    // The random draw, passed in so that each boundary of the table can be hit exactly.
    f32 r;
    s32 kind;
};

// The boundaries of each game type's table; the first test that holds decides.
const KindCase kKindCases[] = {
    {0, false, 0.0f, 3}, {0, false, 0.2f, 5},  {0, true, 0.2f, 3},  {0, false, 0.35f, 2}, {0, true, 0.5f, 2},
    {0, true, 0.51f, 3}, {0, false, 0.55f, 4}, {0, false, 0.7f, 5}, {0, false, 0.85f, 6}, {0, true, 0.99f, 3},
    {1, false, 0.1f, 7}, {1, true, 0.1f, 8},   {1, true, 0.4f, 2},  {1, false, 0.5f, 4},  {1, false, 0.7f, 5},
    {1, true, 0.9f, 6},  {2, true, 0.0f, 4},   {2, false, 0.3f, 5}, {2, false, 0.7f, 6},  {7, false, 0.1f, 4},
};

class BalloonKind : public testing::TestWithParam<KindCase> {};

TEST_P(BalloonKind, ComesFromTheGameTypeTheTrailAndTheDraw)
{
    const KindCase& c = GetParam();
    // In game type 0 a draw of 0.2 gives kind 5, but kind 3 to a trailing side. Type 7, which has
    // no table of its own in these cases, gives 4 for a draw of 0.1, as type 2 does for 0.
    EXPECT_EQ(GOBMultiSmash_Powerup::chooseKind(c.gameType, c.trailing, c.r), c.kind)
        << "game type " << c.gameType << " trailing " << c.trailing << " r " << c.r;
}

INSTANTIATE_TEST_SUITE_P(Table, BalloonKind, testing::ValuesIn(kKindCases));

TEST_F(MultiSmashTest, ABalloonShowsItsKindsLookAndRises)
{
    // Game type 1 is where the points balloon depends on the trail: a draw of 0.1 gives 7, or 8 to
    // a trailing side.
    smash::smashRecord().gameType = 1;
    smashHost::rows().isSideTrailing = [](s32 side) { return side == 1; };
    GOBMultiSmash_Powerup* balloon =
        GOBMultiSmash_Powerup::spawn("multi_smash_powerup", 1, {0, 0, 5}, kQuatIdentity, {1, 1, 1});
    ASSERT_NE(balloon, nullptr);
    // The kind is random here, so the test can only rule out 7 and compare the look with whichever
    // kind was drawn.
    EXPECT_NE(balloon->kind, 7) << "a trailing side's points balloon is worth 1000";
    EXPECT_STREQ(balloon->getPropString("effectName", ""),
                 GOBMultiSmash_Powerup::balloonEffect(balloon->kind));
    ASSERT_NE(balloon->getFirstBody(), nullptr);
    run(4.0f);
    Vec3 at;
    balloon->getPosition(at);
    // 3 s speeding up (4.5 units), then 3 units a second.
    EXPECT_NEAR(at.z, 5.0f + 4.5f + 3.0f, 0.2f);
    EXPECT_NEAR(balloon->getFirstBody()->position().z, at.z, 1e-3f) << "its body moves with it";
}

// A brick falling on one balloon leaves it whole; a rock falling on another pops it: the side
// gets the reward, once, and the popped balloon falls and goes.
TEST_F(MultiSmashTest, OnlyAmmunitionPopsABalloon)
{
    GOBMultiSmash_Powerup* hitByBrick =
        GOBMultiSmash_Powerup::spawn("multi_smash_powerup", 0, {-6, 0, 2}, kQuatIdentity, {1, 1, 1});
    GOBMultiSmash_Powerup* hitByRock =
        GOBMultiSmash_Powerup::spawn("multi_smash_powerup", 1, {6, 0, 2}, kQuatIdentity, {1, 1, 1});
    ASSERT_NE(hitByBrick, nullptr);
    ASSERT_NE(hitByRock, nullptr);
    // The listener is on the balloon's side, 1, although side 0 throws the rock.
    Speaker* side1 = speakerFor(1);
    GOBMultiSmash_Brick* brick =
        GOBMultiSmash_Brick::spawn("brick_a", {-6, 0, 3.4f}, kQuatIdentity, {1, 1, 1}, 0);
    ASSERT_NE(brick, nullptr);
    GOBMultiSmash_Ammo* rock = thrownRock(0, {6.0f, 0.0f, 6.0f});
    ASSERT_NE(rock, nullptr);
    // Thrown down hard, so that the rock reaches the balloon within the half second that follows.
    rock->getFirstBody()->setLinearVelocity({0.0f, 0.0f, -12.0f});
    const WeakObjectRef<fw::GameObjectBase> popped(hitByRock);
    const s32 rockBalloonKind = hitByRock->kind; // the popped balloon may be gone after the run
    run(0.5f);
    // Shows that the brick really touched the balloon; without this, an unpopped balloon could
    // just mean a miss.
    EXPECT_GT(hitByBrick->contactCount, 0) << "the brick touched it";
    EXPECT_FALSE(hitByBrick->popped);
    ASSERT_EQ(powerupEvents().size(), 1u);
    // The reward goes to the side that owns the balloon, not to the one that threw the rock.
    EXPECT_EQ(powerupEvents()[0].side, 1);
    EXPECT_EQ(powerupEvents()[0].flag, 0);
    EXPECT_EQ(powerupEvents()[0].kind, rockBalloonKind);
    EXPECT_EQ(side1->spoken, std::vector<std::string>{"voice8_multiplayer_7"});
    // The order matters: hitByRock is read only if the weak reference shows that the balloon still
    // exists.
    EXPECT_TRUE(!popped.target() || hitByRock->isDead()) << "the rock's blow broke it";
    run(2.0f);
    // Two more seconds with the rock and the falling balloon must not bring a second reward.
    EXPECT_EQ(powerupEvents().size(), 1u);
    EXPECT_EQ(popped.target(), nullptr) << "fallen below its start, or its look ended";
    EXPECT_FALSE(hitByBrick->isDead());
}

} // namespace
