// The castle-smash mode with objects of a physics level: the weapon event finds the weapon of the
// event's side and kind, enters the shot state only in play and refuses what no weapon could send;
// a released brick group is pinned again once it rests.
#include "multiplayer/smash/MultiSmashGame.h"

#include "gameobject/GameObjectFactory.h"
#include "multiplayer/net/NetEvent.h"
#include "tests/support/PropSets.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kCatapultSet = "test_event_catapult";

// Both the mode's handler and the tests work on the one record that smashRecord() returns by
// reference, so what a test leaves there would carry over into the next. The constructor therefore
// sets the fields the test depends on, and the destructor takes the match out of play again.
class WeaponEventTest : public effectphysicstest::EffectPhysicsTest {
protected:
    WeaponEventTest()
    {
        GameObjectFactory::registerType(GOBMultiWeapon::kTypeId, GOBMultiWeapon::create);
        // The kind follows the effect's name; no such effect needs to exist.
        sets.push_back(makePropSet(kCatapultSet, "", {{"effectName", "fx/fx_test_catapult"}}, true));
        smash::SmashRecord& r = smash::smashRecord();
        r.active = true;
        r.state = smash::MS_PLAY;
        r.gameType = 0;
        r.shotInFlight = false;
    }
    ~WeaponEventTest() override
    {
        // The objects go first, while the prop sets they were built from still exist. The name
        // table is emptied next, and the sets themselves are freed last, when the member holding
        // them is destroyed after this body.
        GameObjectManager::instance().destroyAll();
        ZUvoGameObjectGenProps::clearNamedSets();
        GameObjectFactory::registry().erase(GOBMultiWeapon::kTypeId);
        smash::SmashRecord& r = smash::smashRecord();
        r.active = false;
        r.state = smash::MS_NONE;
        r.shotInFlight = false;
    }

    // A weapon event that does not fire (action 1), so only the mode's own reaction shows.
    static NetEvent_WeaponEvent event(u32 side, f32 power, bool catapult = true)
    {
        NetEvent_WeaponEvent e;
        e.catapult = catapult ? 1 : 0;
        e.side = side;
        e.action = 1;
        e.power = power;
        return e;
    }

    std::vector<std::unique_ptr<ZUvoGameObjectGenProps>> sets;
};

TEST_F(WeaponEventTest, AShotOfASidesWeaponEntersTheShotStateOnlyInPlay)
{
    // The one weapon built is a catapult on side 0, and the refused cases below are chosen around
    // that.
    if (!GOBMultiWeapon::spawnMultiWeapon(kCatapultSet, Vec3{0.0f, 0.0f, 1.0f}, kQuatIdentity, 0))
        GTEST_SKIP() << "no weapons are built here";
    smash::SmashRecord& r = smash::smashRecord();
    struct Refused {
        const char* what;
        NetEvent_WeaponEvent e;
    };
    // Each row spoils one thing about a shot that would otherwise be taken. The bad powers name
    // the catapult that does exist, so only the power can be the reason. Since 2.0 is accepted at
    // the end and 2.5 is not, the limit lies between them. NaN has its own row because it compares
    // false with everything, so a test for "too low or too high" alone would let it through.
    const Refused refused[] = {
        {"no crossbow on side 0", event(0, 1.0f, false)},
        {"no catapult on side 1", event(1, 1.0f)},
        {"no side 2", event(2, 1.0f)},
        {"a power past a full draw", event(0, 2.5f)},
        {"a negative power", event(0, -0.5f)},
        {"a power that is no number", event(0, std::nanf(""))},
    };
    // The record is not reset between rows, so a shot wrongly taken can make the rows after it
    // fail as well; the first failing row is the one to look at.
    for (const Refused& c : refused) {
        handleWeaponEvent(c.e);
        EXPECT_EQ(r.state, u32(smash::MS_PLAY)) << c.what;
        EXPECT_FALSE(r.shotInFlight) << c.what;
    }

    // From here the same valid event is sent three times and only the record differs. The last one
    // succeeds, which shows that the round's state and the game type held back the first two. It
    // has to come last because it leaves the record in the shot state.
    r.state = smash::MS_ROUND_OVER;
    handleWeaponEvent(event(0, 2.0f));
    EXPECT_EQ(r.state, u32(smash::MS_ROUND_OVER)) << "a draw let go as the round ended";
    r.state = smash::MS_PLAY;
    r.gameType = kGameTypeOnePlayer;
    handleWeaponEvent(event(0, 2.0f));
    EXPECT_EQ(r.state, u32(smash::MS_PLAY)) << "the one-player game has no turns";
    r.gameType = 0;
    handleWeaponEvent(event(0, 2.0f));
    EXPECT_EQ(r.state, u32(smash::MS_SHOT));
    EXPECT_TRUE(r.shotInFlight);
}

// ---- the piece sampler on castle bricks ----

std::vector<f32> g_healths; // the health reports raised, in order

void recordHealth(const NetEvent_GameEvent& event)
{
    if (event.code != 1)
        return;
    f32 health;
    // The health travels as the raw bits of an event word, so they are copied into a float, not
    // converted as a number.
    std::memcpy(&health, &event.word4, sizeof health);
    g_healths.push_back(health);
}

class BrickSampleTest : public effectphysicstest::EffectPhysicsTest {
protected:
    BrickSampleTest()
    {
        GameObjectFactory::registerType(GOBMultiSmash_Brick::kTypeId, GOBMultiSmash_Brick::create);
        // The brick's first body is the crate, 0.5 above its origin.
        sets.push_back(makePropSet("test_sampled_brick", "", {{"effectName", "fx/fx_props"}}, true));
        g_healths.clear();
        setGameEventTap(recordHealth);
    }
    ~BrickSampleTest() override
    {
        // The tap is removed before the objects are destroyed, so nothing raised during the
        // teardown reaches the recorder.
        setGameEventTap(nullptr);
        GameObjectManager::instance().destroyAll();
        ZUvoGameObjectGenProps::clearNamedSets();
        GameObjectFactory::registry().erase(GOBMultiSmash_Brick::kTypeId);
        smash::SmashRecord& r = smash::smashRecord();
        for (smash::PieceSlot& slot : r.pieces[0])
            slot = smash::PieceSlot{};
        // The sampler keeps its place and its clock in the shared record; both go back to zero so
        // that a later test starts at the first piece.
        r.sampleCursor = 0;
        r.sampleClock = 0.0f;
    }
    // One visit of the sampler to side 0's first piece, which reads whole before it.
    std::vector<f32> sample()
    {
        // Health is put back to whole and old reports are dropped, so each call stands alone: an
        // empty result means no loss was reported, and {0} means exactly one report of zero.
        smash::smashRecord().pieces[0][0].health = 1.0f;
        g_healths.clear();
        MultiSmashGame::instance().samplePieces(0.2f);
        return g_healths;
    }

    std::vector<std::unique_ptr<ZUvoGameObjectGenProps>> sets;
};

TEST_F(BrickSampleTest, ABrickCountsWhileItsBodyIsNearItsHomeAndUpright)
{
    GOBMultiSmash_Brick* brick =
        GOBMultiSmash_Brick::spawn("test_sampled_brick", Vec3{0.0f, 0.0f, 0.0f}, kQuatIdentity, {1, 1, 1}, 0);
    if (!brick)
        GTEST_SKIP() << "no castle bricks are built here";
    ASSERT_NE(brick->getFirstBody(), nullptr);
    // The key matches the group id given to addPiece on the next line, which is what ties this
    // brick to the piece.
    brick->pinKey = 5;
    MultiSmashGame::instance().addPiece(true, 0, 5, Vec3{}, kQuatIdentity);
    EXPECT_TRUE(sample().empty()) << "as built: whole";

    phys::RigidBody& body = *brick->getFirstBody();
    // The body's home is (0, 0, 0.5), so only y changes here: 0.8 away still counts and 1.1 does
    // not, which puts the limit between them.
    body.setTransform({{}, {0.0f, 0.8f, 0.5f}});
    EXPECT_TRUE(sample().empty()) << "0.8 away is still home";
    body.setTransform({{}, {0.0f, 1.1f, 0.5f}});
    EXPECT_EQ(sample(), (std::vector<f32>{0.0f})) << "knocked off its place";
    // The square root of one half as both x and w is a quarter turn about x. The position is home
    // again, so the tilt alone decides.
    const f32 half = 0.70710677f;
    body.setTransform({{half, 0.0f, 0.0f, half}, {0.0f, 0.0f, 0.5f}});
    EXPECT_EQ(sample(), (std::vector<f32>{0.0f})) << "home but on its side";
    // An x of 0.3 is the sine of half the angle, a lean of about 35 degrees.
    body.setTransform({{0.3f, 0.0f, 0.0f, 0.9539392f}, {0.0f, 0.0f, 0.5f}});
    EXPECT_TRUE(sample().empty()) << "a slight lean still stands";

    // The body keeps the lean that just passed, so only the changed key can explain the loss.
    brick->pinKey = 6;
    EXPECT_EQ(sample(), (std::vector<f32>{0.0f})) << "no brick of the piece's group is left";
}

// A loose prop of the level, its bodies dynamic, released under a group's key.
class SettlingTest : public effectphysicstest::EffectPhysicsTest {
protected:
    SettlingTest()
    {
        smash::SmashRecord& r = smash::smashRecord();
        r.active = true;
        r.state = smash::MS_PLAY;
        r.gameType = 0;
        // Far longer than the 8.1 seconds the test advances in total, so the power-up timer does
        // not run out during it.
        r.powerupTimer = 1000.0f;
        // With the table emptied, the group the test schedules lands in entry 0, where the test
        // looks for it.
        for (smash::PendingActivation& entry : r.pendingActivations)
            entry = smash::PendingActivation{};
    }
    ~SettlingTest() override
    {
        GameObjectManager::instance().destroyAll();
        smash::SmashRecord& r = smash::smashRecord();
        r.active = false;
        r.state = smash::MS_NONE;
        for (smash::PendingActivation& entry : r.pendingActivations)
            entry = smash::PendingActivation{};
    }

    GOBSmashable* looseProp(s32 groupId)
    {
        resbuild::AttributeBlockWriter writer;
        writer.addText("frozenInPlace", "never");
        writer.addText("effectName", "fx/fx_loose");
        block = writer.build();
        // The definition points into the block, so both are members and outlive this call. A
        // second call would replace the block under the first prop.
        definition.attributeBlock = block.data();
        definition.attributeBlockSize = u32(block.size());
        fw::GameObjectInitData record;
        record.typeId = GOBSmashable::kTypeId;
        record.cell = cell(0);
        record.definition = &definition;
        record.setName("brick");
        GOBSmashable* prop = GOBSmashable::of(GOBSmashable::create(&record));
        // The prop is created directly, without the factory, and handed to the manager here, so
        // the destructor's destroyAll removes it.
        GameObjectManager::instance().adopt(prop);
        prop->pinKey = groupId;
        return prop;
    }

    std::vector<u8> block;
    ObjectDefinitionNode definition;
};

TEST_F(SettlingTest, AMovingGroupIsLookedAtAgainEveryTwoSecondsUntilItRests)
{
    GOBSmashable* prop = looseProp(7);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->getFirstBody(), nullptr);
    ASSERT_FALSE(prop->pinned);
    prop->getFirstBody()->setLinearVelocity({0.0f, 3.0f, 0.0f});

    MultiSmashGame& game = MultiSmashGame::instance();
    game.scheduleActivation(7);
    // A reference into the shared record, so the checks below see what each update leaves there.
    smash::PendingActivation& entry = smash::smashRecord().pendingActivations[0];
    game.update(4.0f);
    EXPECT_EQ(entry.groupId, 7u);
    EXPECT_FLOAT_EQ(entry.delay, 2.0f) << "still moving: looked at again in 2 s";
    EXPECT_FALSE(prop->pinned);
    // The wait of 2.0 is used up exactly, and reaching zero already counts as elapsed: the group
    // is looked at and the delay starts again at 2.0.
    game.update(2.0f);
    EXPECT_FLOAT_EQ(entry.delay, 2.0f) << "and again";

    prop->getFirstBody()->setLinearVelocity({0.0f, 0.0f, 0.0f});
    prop->getFirstBody()->setAngularVelocity({0.0f, 0.0f, 0.0f});
    // Of the 2.0 seconds, 1.9 leave about 0.1, so the resting prop is not yet looked at. The next
    // 0.2 pass the end of the wait and it is pinned.
    game.update(1.9f);
    EXPECT_FALSE(prop->pinned);
    game.update(0.2f);
    EXPECT_TRUE(prop->pinned) << "at rest: its bodies are held again";
    EXPECT_EQ(prop->pinKey, 7);
    // A group id of 0 marks the entry as free again.
    EXPECT_EQ(entry.groupId, 0u);
}

} // namespace
