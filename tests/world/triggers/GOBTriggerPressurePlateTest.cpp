/*
 * Presses a plate with made-up hits and follows its height, countdown, scripts and prompt. A hit
 * goes to the plate's combat target, which decides whether to take it; a taken one sinks the plate
 * at once, runs onTriggered and starts the countdown that raises it again, with onReset at the
 * end. The helpers hide that path: strike delivers a hit and tells whether it was taken, depth
 * reads how far the plate has sunk, and seconds lets time pass.
 */
#include "world/triggers/GOBTriggerPressurePlate.h"

#include "combat/CombatAttackData.h"
#include "tests/world/triggers/TriggerObjectFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace triggertest;

using Writer = resbuild::AttributeBlockWriter;

// Plates are placed here and depth measures from here, so the two must stay the same point.
constexpr Vec3 kPlateAt = {5.0f, 0.0f, 0.0f};

class PressurePlateTest : public TriggerObjectTest {
protected:
    // The two attacks differ in the press flag: the stomp carries it and the swing does not. The
    // flag's bit lies above 32, hence the 64-bit shift.
    void SetUp() override
    {
        TriggerObjectTest::SetUp();
        stomp.name = "stomp";
        stomp.hittype = u64(1) << GOBTriggerPressurePlate::kPressFlag;
        swing.name = "swing";
    }

    template <typename Fill> GOBTriggerPressurePlate* plate(Fill more)
    {
        return place<GOBTriggerPressurePlate>(GOBTriggerPressurePlate::kTypeId, kPlateAt, [&](Writer& w) {
            w.addText("onTriggered", "pressed");
            w.addText("onReset", "raised");
            more(w);
        });
    }
    GOBTriggerPressurePlate* plate(f32 timeToReset, f32 down = 0.3f, bool midway = true)
    {
        return plate([&](Writer& w) {
            w.addFloat("timeToReset", timeToReset);
            w.addFloat("downTranslation", down);
            w.addBool("allowMidwayHit", midway);
        });
    }
    // A hit of the attack on the plate, from that character's attacker (none: no attacker).
    static bool strike(GOBTriggerPressurePlate& target, const CombatAttackData* attack,
                       Combat* from = nullptr)
    {
        // A plate without a placement has no combat target; that counts as a hit not taken.
        CombatTarget* t = target.getCombatTarget();
        if (!t)
            return false;
        HitRecord hit;
        hit.hitId = nextHitId();
        hit.attack = attack;
        hit.attacker = from;
        hit.target = t;
        // Only a taken hit sets the time since the last hit back to 0.
        t->timeSinceHit = 1.0f;
        t->deliverHit(hit);
        return t->timeSinceHit == 0.0f;
    }
    // The plate sinks along -z, so a sunk plate gives a positive depth and one at rest gives 0.
    f32 depth(GOBTriggerPressurePlate& p)
    {
        Vec3 at;
        p.getPosition(at);
        return kPlateAt.z - at.z;
    }
    // Rounded, not cut off: a float division such as 0.9 by the step can land just under the whole
    // number, and truncating would lose a frame.
    void seconds(f32 s) { frames(int(std::lround(s / kStep))); }
    int count(const char* script)
    {
        int n = 0;
        for (const std::string& name : scripts.ran())
            n += name == script ? 1 : 0;
        return n;
    }

    CombatAttackData stomp;
    CombatAttackData swing;
};

// The depth falls in a straight line over the two seconds: 0.3 x 1.5 / 2 = 0.225 after half a
// second and 0.15 after one. At 1.9 seconds onReset has not run yet; at 2.1 it has. The extra
// second at the end shows that the plate stops at its place and does not rise past it.
TEST_F(PressurePlateTest, APressSinksThePlateAtOnceWhichRisesEvenlyOverTimeToReset)
{
    GOBTriggerPressurePlate* p = plate(2.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(inGroup(GOBTriggerPressurePlate::kGroup, p));
    EXPECT_TRUE(strike(*p, &stomp));
    EXPECT_NEAR(depth(*p), 0.3f, 1e-5f);
    EXPECT_EQ(p->countdown, 2.0f);
    seconds(0.5f);
    EXPECT_NEAR(depth(*p), 0.225f, 1e-4f);
    seconds(0.5f);
    EXPECT_NEAR(depth(*p), 0.15f, 1e-4f);
    seconds(0.9f);
    EXPECT_EQ(count("raised"), 0);
    seconds(0.2f);
    EXPECT_NEAR(depth(*p), 0.0f, 1e-4f);
    EXPECT_EQ(p->countdown, 0.0f);
    EXPECT_EQ(count("pressed"), 1);
    EXPECT_EQ(count("raised"), 1);
    seconds(1.0f);
    EXPECT_NEAR(depth(*p), 0.0f, 1e-4f);
}

TEST_F(PressurePlateTest, APressMidwaySinksItBackToTheBottomAndRestartsTheRiseUnlessMidwayHitsAreOff)
{
    for (bool midway : {true, false}) {
        SCOPED_TRACE(midway ? "allowMidwayHit" : "no midway hits");
        GOBTriggerPressurePlate* p = plate(2.0f, 0.3f, midway);
        ASSERT_TRUE(strike(*p, &stomp));
        seconds(1.0f);
        ASSERT_NEAR(depth(*p), 0.15f, 1e-4f);
        // Half way up, at 0.15, the same stomp is taken or refused by allowMidwayHit alone.
        EXPECT_EQ(strike(*p, &stomp), midway);
        if (midway) {
            EXPECT_NEAR(depth(*p), 0.3f, 1e-4f);
            EXPECT_EQ(p->countdown, 2.0f);
            seconds(1.0f);
            EXPECT_NEAR(depth(*p), 0.15f, 1e-4f);
        } else {
            EXPECT_NEAR(depth(*p), 0.15f, 1e-4f);
        }
        // Long enough for both cases to finish. The taken second press cut the first rise short,
        // so onReset still runs once although onTriggered ran twice.
        seconds(2.0f);
        EXPECT_NEAR(depth(*p), 0.0f, 1e-4f);
        EXPECT_EQ(count("pressed"), midway ? 2 : 1);
        EXPECT_EQ(count("raised"), 1);
        GameObjectManager::instance().destroyAll();
        scripts.forget();
    }
}

TEST_F(PressurePlateTest, WithoutTimeToResetOnePressSinksItForGood)
{
    GOBTriggerPressurePlate* p = plate(0.0f, 0.3f, true);
    // The property was written as true, but a plate that does not rise turns it off; otherwise the
    // second stomp below would be taken.
    EXPECT_FALSE(p->allowMidwayHit);
    EXPECT_TRUE(strike(*p, &stomp));
    EXPECT_NEAR(depth(*p), 0.3f, 1e-5f);
    // The countdown takes a small minimum in place of 0. Three seconds later the plate is still
    // down, refuses another press and has not run onReset.
    EXPECT_EQ(p->countdown, GOBTriggerPressurePlate::kMinCountdown);
    seconds(3.0f);
    EXPECT_FALSE(strike(*p, &stomp));
    EXPECT_NEAR(depth(*p), 0.3f, 1e-5f);
    EXPECT_EQ(count("pressed"), 1);
    EXPECT_EQ(count("raised"), 0);
}

TEST_F(PressurePlateTest, OnlyPressingAttacksOfThePlayerOrOfNoOwnerAreTaken)
{
    Combat* hero = player({0.0f, 0.0f, 0.0f});
    Combat* goblin = standing({0.0f, 3.0f, 0.0f}, false);
    struct Case {
        const char* name;
        const CombatAttackData* attack;
        Combat* from;
        bool taken;
    };
    // The rows rule out one condition at a time: no attack data, no press flag, an attacker who is
    // an enemy. A missing attacker is accepted, so the owner is checked just when there is one.
    const Case cases[] = {{"no attack data", nullptr, nullptr, false},
                          {"an attack without flag 46", &swing, hero, false},
                          {"an enemy's stomp", &stomp, goblin, false},
                          {"the player's stomp", &stomp, hero, true},
                          {"a stomp without an attacker", &stomp, nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GOBTriggerPressurePlate* p = plate(2.0f);
        EXPECT_EQ(strike(*p, c.attack, c.from), c.taken);
        EXPECT_NEAR(depth(*p), c.taken ? 0.3f : 0.0f, 1e-5f);
        EXPECT_EQ(count("pressed"), c.taken ? 1 : 0);
        // Just the plate is removed between cases, because the hero and the goblin are still
        // needed as attackers by later rows.
        GameObjectManager::instance().deleteObject(p);
        GameObjectManager::instance().flushDeletes();
        scripts.forget();
    }
}

TEST_F(PressurePlateTest, ThePromptShowsWhileThePlateIsUpAndThePlayerStandsOnIt)
{
    // The player's place lowered by 1 must lie less than 1 from the plate's on every axis.
    Combat* hero = player({kPlateAt.x, kPlateAt.y, 0.0f});
    // The player is left to settle first, since the plates are put relative to the height where he
    // really stands.
    settle();
    const Vec3 standing = hero->position();
    struct Case {
        const char* name;
        Vec3 plateOffset; // from the player's place lowered by 1
        bool shown;
    };
    // The limit of 1 is bracketed by 0.9 and 1.1 to the side, and the last row leaves it along z
    // by 1.2.
    const Case cases[] = {{"centred", {0.0f, 0.0f, 0.0f}, true},
                          {"0.9 aside", {0.9f, 0.0f, 0.0f}, true},
                          {"1.1 aside", {0.0f, 1.1f, 0.0f}, false},
                          {"far below", {0.0f, 0.0f, -1.2f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GOBTriggerPressurePlate* p = plate(2.0f);
        p->setPosition(standing - Vec3{0.0f, 0.0f, 1.0f} + c.plateOffset);
        frames(1);
        EXPECT_EQ(prompts().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(prompts()[0].icon, GOBTriggerPressurePlate::kPromptIcon);
            EXPECT_FALSE(prompts()[0].first);
            EXPECT_FALSE(prompts()[0].second);
            // Not while it rises.
            ASSERT_TRUE(strike(*p, &stomp));
            // The plate starts to rise at once after the press, and with two seconds to go it is
            // still down in this frame, so the prompt must be gone.
            frames(1);
            EXPECT_TRUE(prompts().empty());
        }
        GameObjectManager::instance().deleteObject(p);
        frames(1);
    }
    // Put exactly where the centred case showed a prompt, so showHelpText is what keeps this one
    // silent.
    GOBTriggerPressurePlate* silent = plate([](Writer& w) { w.addBool("showHelpText", false); });
    silent->setPosition(standing - Vec3{0.0f, 0.0f, 1.0f});
    frames(1);
    EXPECT_TRUE(prompts().empty());
}

// A depth of 0 must not upset the rise: the plate still counts down its second and runs both
// scripts, and the depth is compared exactly because it should not change at all.
TEST_F(PressurePlateTest, AZeroDepthPlateRunsItsScriptsButNeverMoves)
{
    GOBTriggerPressurePlate* p = plate(1.0f, 0.0f);
    EXPECT_TRUE(strike(*p, &stomp));
    EXPECT_EQ(depth(*p), 0.0f);
    seconds(1.5f);
    EXPECT_EQ(depth(*p), 0.0f);
    EXPECT_EQ(count("pressed"), 1);
    EXPECT_EQ(count("raised"), 1);
}

// With no placement the plate gets no combat target, so strike stops before it builds a hit. It
// also stays out of the group, and stepping it for a few frames must run no script.
TEST_F(PressurePlateTest, WithoutAPlacementThePlateIsNeverPressed)
{
    GOBTriggerPressurePlate* bare = unplaced<GOBTriggerPressurePlate>(GOBTriggerPressurePlate::kTypeId);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getCombatTarget(), nullptr);
    EXPECT_FALSE(inGroup(GOBTriggerPressurePlate::kGroup, bare));
    EXPECT_FALSE(strike(*bare, &stomp));
    frames(3);
    EXPECT_TRUE(scripts.ran().empty());
}

} // namespace
