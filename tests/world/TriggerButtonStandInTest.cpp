#include "combat/CombatWorld.h"
#include "combat/LeverPullStandIns.h"
#include "world/WorldObjectStandIns.h"

#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class TriggerButtonStandIn : public ScriptFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the script recorder attaches to its Lua state.
        ScriptFixture::SetUp();
        scripts.attach(L);
        savedWorld = combatWorld::hooks();
        savedTrigger = leverPullStandIns::hooks();
        installWorldObjectStandIns();
        pickupSpawnStub::spawned().clear();
        worldStub::requests().clear();
    }
    void TearDown() override
    {
        combatWorld::hooks() = savedWorld;
        leverPullStandIns::hooks() = savedTrigger;
        pickupSpawnStub::spawned().clear();
        worldStub::requests().clear();
        // The recorder lets go of the Lua state before the base tears it down.
        scripts.detach();
        ScriptFixture::TearDown();
    }
    static void setProp(GOBTriggerButton& button, const char* name, const char* text)
    {
        // The length passed leaves out the terminating zero.
        button.setPropString(name, text, int(std::strlen(text)));
    }

    LevelScriptsRan scripts;
    combatWorld::Hooks savedWorld;
    leverPullStandIns::Hooks savedTrigger;
};

TEST_F(TriggerButtonStandIn, FiresAndResetsThroughTheCombatHooksRunningItsScripts)
{
    GOBTriggerButton button({1.0f, 2.0f, 3.0f}, kQuatIdentity, nullptr);
    setProp(button, "onTriggered", "chestOpened");
    setProp(button, "onReset", "chestClosed");
    button.parameters[0] = 0.5f;

    leverPullStandIns::fireTrigger(&button);
    EXPECT_TRUE(button.interacting);
    EXPECT_EQ(button.countdown, 0.0f); // no "timeToReset": it stays used
    leverPullStandIns::setTriggerFirstParam(&button, 1.0f);
    EXPECT_EQ(button.parameters[0], 1.0f);
    leverPullStandIns::resetTrigger(&button);
    EXPECT_FALSE(button.interacting);
    // The reset clears the parameter whatever it held: it went from 0.5 to 1.0 through the hook
    // and is 0 now.
    EXPECT_EQ(button.parameters[0], 0.0f);
    EXPECT_EQ(scripts.ran(), (std::vector<std::string>{"chestOpened", "chestClosed"}));

    Vec3 at{};
    button.getPosition(at);
    EXPECT_EQ(at.y, 2.0f);
}

TEST_F(TriggerButtonStandIn, ResetsItselfWhenItsCountdownRunsOut)
{
    GOBTriggerButton button({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    button.setPropFloat("timeToReset", 0.5f);
    button.fire();
    EXPECT_EQ(button.countdown, 0.5f);
    button.update(0.25f);
    EXPECT_TRUE(button.interacting);
    // Two steps of 0.25 use up the 0.5 exactly, as both values are exact in binary; after the
    // first, 0.25 is left and the button is still in use.
    button.update(0.25f);
    EXPECT_FALSE(button.interacting);
    EXPECT_EQ(button.resetCount, 1);
}

TEST_F(TriggerButtonStandIn, PromptsOnlyWithAHudDisplayAndIgnoresOtherObjects)
{
    GOBTriggerButton silent({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    leverPullStandIns::showTriggerPrompt(&silent, true, false);
    EXPECT_EQ(silent.promptRequests, 0);
    GOBTriggerButton shown({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    shown.hudDisplay = 13;
    leverPullStandIns::showTriggerPrompt(&shown, true, false);
    EXPECT_EQ(shown.promptRequests, 1);
    EXPECT_TRUE(shown.promptFlags[0]);

    // The two flags differ in each call, so the checks show that the first one decides whether
    // physics is in the world.
    combatWorld::setObjectPhysicsInWorld(&shown, false, true);
    EXPECT_FALSE(shown.physicsInWorld);
    combatWorld::setObjectPhysicsInWorld(&shown, true, false);
    EXPECT_TRUE(shown.physicsInWorld);

    // An object that is no button: nothing happens and nothing breaks.
    class Plain : public GameObject {
    public:
        const char* getTypeName() const override { return "Plain"; }
        Quat getOrientation() const override { return kQuatIdentity; }
        zym::Cell* getCell() const override { return nullptr; }
    } plain;
    EXPECT_EQ(GOBTriggerButton::of(&plain), nullptr);
    leverPullStandIns::fireTrigger(&plain);
    leverPullStandIns::resetTrigger(&plain);
    EXPECT_TRUE(scripts.ran().empty());
}

TEST_F(TriggerButtonStandIn, CoinsAreRecordedWithTheirValueAndEffect)
{
    leverPullStandIns::spawnCoin({1.0f, 2.0f, 3.5f}, kQuatIdentity, {2.0f, 0.0f, 3.0f}, nullptr, 10,
                                 "fx/fx_pickup_coin_blue");
    ASSERT_EQ(pickupSpawnStub::spawned().size(), 1u);
    const PickupSpawnStub& coin = pickupSpawnStub::spawned()[0];
    EXPECT_EQ(coin.coinValue, 10u);
    EXPECT_EQ(coin.effectName, "fx/fx_pickup_coin_blue");
    // The two vectors passed differ in z, 3.5 against 3.0, so this tells which became the
    // position.
    EXPECT_EQ(coin.position.z, 3.5f);
}

} // namespace
