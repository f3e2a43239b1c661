/*
 * Runs the pickup commands as Lua text and reads their effects back from C++. A test enters
 * templates by name, gives some of them a live object, calls the commands through run(), then
 * checks the template's pickupState, the profile, the level statistics, the HUD, the player's dust
 * pouch or the motes spawned. Much of that state sits in global instances, so SetUp() puts it into
 * a known condition and TearDown() clears it before the next test. Sentinel values, such as a
 * large gauge timer, show that a command left something alone.
 */
#include "script/commands/PickupCommands.h"

#include "app/GameApplication.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "combat/CombatHost.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/commands/ScriptCommands.h"
#include "tests/script/ScriptFixture.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/GameObjects.h"
#include "tests/support/PropSets.h"
#include "ui/hud/Hud.h"
#include "world/pickups/FairyDust.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// A pickup lying at (1, 2, 3), turned half about z.
class PickupObject : public objecttest::PlainGameObject {
public:
    // The three coordinates differ, so a swapped one would show; the parchment test reads y back
    // as 2 from a mote.
    void getPosition(Vec3& out) const override { out = {1.0f, 2.0f, 3.0f}; }
    // A half turn has w = 0 and its whole weight in z, so a mote with orientation.z == 1 has taken
    // its rotation from this object.
    Quat getOrientation() const override { return {0.0f, 0.0f, 1.0f, 0.0f}; }
    zym::Cell* getCell() const override { return nullptr; }
};

// The level list places the running level at the menu index in the global menuIndex (5 unless a
// test changes it); level variables live in vars, and level scripts started through the manager
// are noted in ran.
constexpr const char* kLevelScripts =
    "menuIndex = 5 "
    "function levelList_getData_FromLevelFile(file, version) return {chapterIndex = 1, levelIndex = 2} end "
    "function levelList_getMenuIndex_FromIndices(chapter, level) return menuIndex end "
    "vars = {} function levelVariableLookup(n) return vars[n] end "
    "function levelVariableChange(n, v) vars[n] = v end "
    "ran = {} function game_level_scriptManager_runScript(n) ran[#ran + 1] = n end";

// A game application (the level index, the editing mode), the pickup commands on a fresh script
// state, and every stand-in they reach cleared.
// The fairy-dust motes that live now, oldest first.
std::vector<OBJFairyDust*> motes()
{
    std::vector<OBJFairyDust*> found;
    GameObjectManager::ObjectList group;
    // The walk goes over a copied list. Members that are no pickup, or a pickup that is no fairy
    // dust, are left out, so a PickupObject is not counted among the motes.
    GameObjectManager::instance().copyGroup(GOBPickup::kGroup, group);
    for (fw::GameObjectBase* object : group)
        if (GOBPickup* pickup = GOBPickup::of(object); pickup && pickup->asFairyDust())
            found.push_back(pickup->asFairyDust());
    return found;
}

void clearMotes()
{
    // Deletion takes two steps; the flush finishes it at once, so that a later motes() counts only
    // what the commands after this call have spawned.
    GameObjectManager::instance().deleteGroup(GOBPickup::kGroup);
    GameObjectManager::instance().flushDeletes();
}

// The HUD's gauge timer while nothing poked it: hidden.
constexpr f32 kGaugeUntouched = 100000.0f;

// Stands in for the character row's highlight callback. It writes 1, which differs from
// kGaugeUntouched, so meterTimer tells whether the callback ran.
void startHighlight()
{
    Hud::instance().meterTimer = 1.0f;
}

// Commands name a pickup by its template, so the helpers build in that order: templateNamed()
// enters the template and livePickup() adds the object behind it. Using the first alone gives the
// case of a template with nothing spawned.
class PickupCommandsTest : public ScriptFixture {
protected:
    commandfighters::CommandFighters fighters;

    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The two values describe the same rate, 30 ticks a second, and have to be changed
        // together.
        scheduler.secondsPerTick = 1.0f / 30.0f;
        scheduler.tickRate = 30.0f;
        answerScriptSchedulers(scheduler, false);
        game = std::make_unique<GameApplication>();
        game->setLevelName("levels/forest");
        // The global only borrows the application; the fixture owns it through game, which is why
        // TearDown() clears the global before it frees the object.
        g_app = game.get();
        registerPickupCommands(L);
        // run() answers an empty string on success and the error text otherwise, so a failed
        // assertion prints the Lua message.
        ASSERT_EQ(run(kLevelScripts), "");
        LevelStats::instance() = LevelStats();
        currentProfile().reset();
        fighters.declare(L);
        // Neither 0 nor the 1 of startHighlight(), so a test can see that no command touched the
        // gauge.
        Hud::instance().meterTimer = kGaugeUntouched;
        Hud::instance().setPuzzlePickupCounter(false, false, 0, nullptr, nullptr, nullptr, nullptr);
        // The commands' motes are made through the factory under this type id, and motes() then
        // finds them in the pickup group.
        GameObjectFactory::registerType(OBJFairyDust::kTypeId, OBJFairyDust::create);
        combatHost::characterRows().startDustHighlight = startHighlight;
        clearMotes();
        LevelStats::instance().parchmentFound = 0;
        Hud::instance().coinTimer = 100000.0f;
    }
    void TearDown() override
    {
        // Pending script work goes first, while the application and the Lua state still stand; the
        // base fixture is torn down last, as it was set up first.
        scheduler.clear();
        cancelAllScriptTasks();
        scriptHost() = ScriptHost{};
        g_app = nullptr;
        game.reset();
        templates.clear();
        // The row table is global, so the pointer to this file's callback is taken out again.
        combatHost::characterRows().startDustHighlight = nullptr;
        GameObjectManager::instance().destroyAll();
        g_gameObjTemplMgr.reset();
        // Only after destroyAll(): the pickup objects point into these sets without owning them.
        propSets.clear();
        currentProfile().reset();
        LevelStats::instance() = LevelStats();
        fighters.forget();
        ScriptFixture::TearDown();
    }

    // The player: a walker whose dust pouch collects dust; the fairy-dust levels end at 100.
    Combat* makePlayer()
    {
        Combat* player = commandfighters::CommandFighters::player("walker", {0.0f, 0.0f, 0.0f});
        // A function that returns a value cannot use a fatal ASSERT, so the callers check the
        // pointer again before they use it.
        EXPECT_NE(player, nullptr);
        return player;
    }

    // Moves the scheduler on one tick number at a time instead of jumping by count, so work that
    // one tick starts can be run by the next.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    // The level's template of that name, entered on first use.
    GameObjTempl& templateNamed(const char* name)
    {
        // Asking twice for a name gives the same template, with its pickupState and spawned link
        // kept. The lookup ignores case, as the coin test shows with 'COIN01' for \"Coin01\".
        if (GameObjTempl* known = g_gameObjTemplMgr.findGameObjTempl(name))
            return *known;
        auto templ = std::make_unique<GameObjTempl>();
        // init() also enters the template in the global manager, which is how the commands find
        // it; the fixture keeps the ownership.
        templ->init(name, "pickup", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        templates.push_back(std::move(templ));
        return *templates.back();
    }

    // A template with a live object whose property set holds the given strings.
    GameObjTempl& livePickup(const char* name, std::initializer_list<PropText> properties = {})
    {
        GameObjTempl& templ = templateNamed(name);
        auto* object = new PickupObject;
        GameObjectManager::instance().adopt(object); // the manager destroys it
        // With no properties the object keeps its default props and no set is made; the \"plain\"
        // and \"untyped\" pickups rely on this.
        if (properties.size() != 0) {
            const std::string setName = std::string(name) + "_props";
            propSets.push_back(makePropSet(setName.c_str(), "", properties));
            object->props = propSets.back().get(); // not the object's own
        }
        // This link is what makes the pickup live for the commands. A test that calls
        // spawned.reset() cuts it, while the object itself stays with the manager.
        templ.spawned.set(object);
        return templ;
    }

    // An achievement slot of the level counting that kind, far from its target.
    void countAchievement(int slot, u32 kind)
    {
        // The target of 100 is far above the 3 that the tests reach, so progress stays a plain
        // count and no achievement completes.
        LevelStats::instance().entries[slot].id = kind;
        LevelStats::instance().entries[slot].target = 100;
    }
    u32 progress(int slot) const { return LevelStats::instance().entries[slot].progress; }

    // The boolean a verification command answers, or its error text.
    std::string answer(const char* call)
    {
        // An error text is returned in place of the boolean, so a failing call can match neither
        // \"true\" nor \"false\" and its message appears in the test output.
        const std::string code = std::string("answer = ") + call;
        const std::string error = run(code.c_str());
        return error.empty() ? global("answer") : error;
    }

    Scheduler scheduler;
    std::unique_ptr<GameApplication> game;
    std::vector<std::unique_ptr<ZUvoGameObjectGenProps>> propSets;
    // Held by pointer, so references handed out by templateNamed() stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<GameObjTempl>> templates;
};

TEST_F(PickupCommandsTest, CoinsAndDinarsPayAndMarkTheirTemplate)
{
    GameObjTempl& coin = livePickup("Coin01");
    livePickup("dinar01");
    currentProfile().dinars = 7;
    // Any value but 0 would do; the payout has to set the timer back to 0.
    Hud::instance().coinTimer = 42.0f;
    ASSERT_EQ(run("cPickup_Coin('COIN01') cPickup_Dinar('dinar01')"), "");
    // 7 to begin with, 3 for the coin and 10 for the dinar make 20, while the level statistics
    // count one piece of each.
    EXPECT_EQ(currentProfile().dinars, 7u + 3u + 10u);
    EXPECT_EQ(LevelStats::instance().coins, 1u);
    EXPECT_EQ(LevelStats::instance().dinars, 1u);
    EXPECT_EQ(Hud::instance().coinTimer, 0.0f);
    EXPECT_EQ(coin.pickupState, kPickupCollected);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("dinar01")->pickupState, kPickupCollected);
}

// Payment hangs on the live object, not on the collected mark: two calls pay 3 + 3 = 6, and the
// third, after the link is cut, adds neither money nor a coin to the statistics.
TEST_F(PickupCommandsTest, ACoinPaysAgainOnlyWhileItsObjectLives)
{
    GameObjTempl& coin = livePickup("coin01");
    ASSERT_EQ(run("cPickup_Coin('coin01') cPickup_Coin('coin01')"), "");
    EXPECT_EQ(currentProfile().dinars, 6u);
    coin.spawned.reset();
    ASSERT_EQ(run("cPickup_Coin('coin01')"), "");
    EXPECT_EQ(currentProfile().dinars, 6u);
    EXPECT_EQ(LevelStats::instance().coins, 2u);
    EXPECT_EQ(coin.pickupState, kPickupCollected);
}

TEST_F(PickupCommandsTest, MoneyNeedsALiveObjectAndSaturates)
{
    templateNamed("unspawned");
    // One below the largest u32. Adding the 10 of a dinar without a limit would wrap around to 8.
    currentProfile().dinars = 4294967294u;
    Hud::instance().coinTimer = 9.0f;
    // Four ways to have no live object: a template with nothing spawned, an unknown name, no
    // argument, and a number that no template is named after yet.
    ASSERT_EQ(run("cPickup_Coin('unspawned') cPickup_Coin('nothing') cPickup_Coin() cPickup_Dinar(12)"), "");
    EXPECT_EQ(currentProfile().dinars, 4294967294u);
    EXPECT_EQ(Hud::instance().coinTimer, 9.0f);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("unspawned")->pickupState, 0);
    livePickup("12"); // a number names the template of its text
    // The dinar already reaches the limit of 4294967295; the coin after it finds the purse full
    // and must leave it there.
    ASSERT_EQ(run("cPickup_Dinar(12) cPickup_Coin('12')"), "");
    EXPECT_EQ(currentProfile().dinars, 4294967295u);
    EXPECT_EQ(LevelStats::instance().dinars, 1u);
}

// The answer is false only for a template marked as collected; an unknown or missing name passes
// as true.
TEST_F(PickupCommandsTest, VerifyPickupRefusesOnlyACollectedTemplate)
{
    livePickup("coin01");
    EXPECT_EQ(answer("cPickup_VerifyPickup(0, 'coin01')"), "true");
    EXPECT_EQ(answer("cPickup_VerifyPickup(0, 'unknown')"), "true");
    EXPECT_EQ(answer("cPickup_VerifyPickup()"), "true");
    ASSERT_EQ(run("cPickup_Coin('coin01')"), "");
    EXPECT_EQ(answer("cPickup_VerifyPickup(0, 'Coin01')"), "false");
    EXPECT_EQ(answer("cPickup_VerifyPickup('coin01')"), "true"); // the name is argument 2
    // In this mode the same collected coin is accepted again, whatever its mark says.
    game->cindralMode = true;
    EXPECT_EQ(answer("cPickup_VerifyPickup(0, 'coin01')"), "true");
    // select('#') counts the returned values, so the command has to push exactly one.
    EXPECT_EQ(run("assert(select('#', cPickup_VerifyPickup(0, 'coin01')) == 1)"), "");
}

// Pairs a command with the achievement kind it has to raise. The rows of kTreasures each run the
// test below once, so a new treasure needs only a new row.
struct TreasureCase {
    const char* what;
    const char* command;
    u32 kind;
};

const TreasureCase kTreasures[] = {
    {"hook", "cPickup_PirateHook", ACHIEVEMENT_PIRATE_HOOKS},
    {"trophy", "cPickup_Trophy", ACHIEVEMENT_TROPHY},
    {"cap", "cPickup_SnowmanCap", ACHIEVEMENT_SNOWCAPS},
    {"pegleg", "cPickup_PegLeg", ACHIEVEMENT_PEGLEGS},
    {"apple", "cPickup_PoisonApple", ACHIEVEMENT_POISON_APPLES},
    {"toy", "cPickup_Toy", ACHIEVEMENT_TOYS},
    {"ticket", "cPickup_TheaterTicket", ACHIEVEMENT_THEATER_TICKETS},
    {"crowns", "cPickup_Crowns", ACHIEVEMENT_CROWNS},
};

class PickupTreasureTest : public PickupCommandsTest, public testing::WithParamInterface<TreasureCase> {};

// The kind is counted whatever the template; a template without a live object is still marked.
TEST_P(PickupTreasureTest, CountsItsKindAndMarksTheTemplate)
{
    const TreasureCase& c = GetParam();
    countAchievement(0, c.kind);
    countAchievement(1, ACHIEVEMENT_FOOD); // another kind stays untouched
    GameObjTempl& templ = templateNamed("treasure01");
    // For the toy this gives cPickup_Toy('treasure01') cPickup_Toy('no such') cPickup_Toy(), so
    // the count reaches 3 though only one call names a template.
    const std::string code =
        std::string(c.command) + "('treasure01') " + c.command + "('no such') " + c.command + "()";
    ASSERT_EQ(run(code.c_str()), "");
    EXPECT_EQ(progress(0), 3u);
    EXPECT_EQ(progress(1), 0u);
    // Unlike money, a treasure marks its template with nothing spawned, and the verification then
    // refuses it.
    EXPECT_EQ(templ.pickupState, kPickupCollected);
    EXPECT_EQ(answer("cPickup_VerifyPickup(0, 'treasure01')"), "false");
}

INSTANTIATE_TEST_SUITE_P(Treasures, PickupTreasureTest, testing::ValuesIn(kTreasures),
                         caseName<TreasureCase>);

TEST_F(PickupCommandsTest, FoodHealsGivesFairyDustAndCounts)
{
    countAchievement(0, ACHIEVEMENT_FOOD);
    Combat* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->hitPoints = 10;
    player->maxHitPoints = 80;
    player->dustPouch.fairyDust = 1.0f;
    ASSERT_EQ(run("cPickup_Turkey()"), "");
    EXPECT_EQ(player->hitPoints, 80);
    // The turkey adds 33.5 to the 1 already there, and hit points end at the maximum of 80.
    EXPECT_FLOAT_EQ(player->dustPouch.fairyDust, 34.5f);
    EXPECT_EQ(Hud::instance().meterTimer, 1.0f);
    ASSERT_EQ(run("cPickup_Ham() cPickup_Fish()"), "");
    EXPECT_FLOAT_EQ(player->dustPouch.fairyDust, 100.0f); // 167.5 capped at the last level's count
    EXPECT_EQ(progress(0), 3u);

    // The last entry of this list is the cap. With the list empty, the ham's 66.5 goes on top of
    // the 100 unhindered.
    combatGlobals().trollPowerLevels.clear();
    ASSERT_EQ(run("cPickup_Ham()"), "");
    EXPECT_FLOAT_EQ(player->dustPouch.fairyDust, 166.5f) << "no levels: no cap";
}

// Counting comes apart from healing: the turkey with no player and the fish with a dead one both
// raise progress, while the dead player gets neither hit points nor dust.
TEST_F(PickupCommandsTest, FoodWithoutALivingPlayerStillCounts)
{
    countAchievement(0, ACHIEVEMENT_FOOD);
    ASSERT_EQ(run("cPickup_Turkey()"), ""); // no player
    Combat* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->hitPoints = 0;
    ASSERT_EQ(run("cPickup_Fish()"), "");
    EXPECT_EQ(player->hitPoints, 0);
    EXPECT_EQ(player->dustPouch.fairyDust, 0.0f);
    EXPECT_EQ(progress(0), 2u);
}

TEST_F(PickupCommandsTest, TheOnionFillsTheSpecialMeterWhileThePouchCollects)
{
    ASSERT_EQ(run("cPickup_Onion()"), ""); // no player
    Combat* player = makePlayer();
    ASSERT_NE(player, nullptr);
    player->dustPouch.specialCharge = 0.25f;
    // Whatever its name suggests, this flag decides whether the pouch takes anything in: while it
    // is false neither the onion nor the turkey changes the pouch or wakes the gauge.
    player->dustPouch.spillsDust = false;
    ASSERT_EQ(run("cPickup_Onion() cPickup_Turkey()"), "");
    EXPECT_EQ(player->dustPouch.specialCharge, 0.25f);
    EXPECT_EQ(player->dustPouch.fairyDust, 0.0f);
    EXPECT_EQ(Hud::instance().meterTimer, kGaugeUntouched);
    player->dustPouch.spillsDust = true;
    ASSERT_EQ(run("cPickup_Onion()"), "");
    // The onion fills the charge from 0.25 straight to 1 and, unlike food, leaves the gauge timer
    // alone.
    EXPECT_EQ(player->dustPouch.specialCharge, 1.0f);
    EXPECT_EQ(Hud::instance().meterTimer, kGaugeUntouched);
}

TEST_F(PickupCommandsTest, AParchmentIsRecordedOnceThenTurnsIntoFairyDust)
{
    livePickup("parchment");
    EXPECT_EQ(answer("cPickup_VerifyParchment()"), "true");
    ASSERT_EQ(run("cPickup_Parchment('parchment')"), "");
    // The profile keeps one bit per level, chosen by the menu index: index 5 sets bit 5, the value
    // 32.
    EXPECT_EQ(currentProfile().parchment, 1u << 5);
    EXPECT_EQ(LevelStats::instance().parchmentFound, 1);
    EXPECT_TRUE(motes().empty());
    EXPECT_EQ(answer("cPickup_VerifyParchment()"), "false");
    // Resets the level's statistics but not the profile, so the next pickup finds the bit still
    // set and gives dust without counting a parchment.
    LevelStats::instance().reset(); // the next visit of the level
    EXPECT_EQ(LevelStats::instance().parchmentFound, 0);
    ASSERT_EQ(run("cPickup_Parchment('parchment')"), "");
    EXPECT_EQ(LevelStats::instance().parchmentFound, 0);
    ASSERT_EQ(motes().size(), 3u);
    // The third mote stands for the group: it lies and turns like the pickup object. Each mote
    // carries 1, so the three are worth 3 dust.
    const OBJFairyDust& dust = *motes()[2];
    EXPECT_EQ(dust.mover.position.y, 2.0f);
    EXPECT_EQ(dust.mover.orientation.z, 1.0f);
    EXPECT_EQ(dust.amount, 1.0f);
    EXPECT_EQ(dust.kindValue, f32(kMotePlain));
}

// The profile word has bits 0 to 31, so 32 and -1 have no place in it, and without the lookup
// function there is no index at all. The commands treat such a parchment as already found: three
// motes and no bit written.
TEST_F(PickupCommandsTest, ParchmentsBeyondTheProfilesLevelsCountAsFound)
{
    livePickup("parchment");
    for (const char* index :
         {"menuIndex = 32", "menuIndex = -1", "levelList_getMenuIndex_FromIndices = nil"}) {
        // The row that removes the function has to come last, since setting menuIndex has no
        // effect after it.
        ASSERT_EQ(run(index), "");
        EXPECT_EQ(answer("cPickup_VerifyParchment()"), "false") << index;
        clearMotes();
        ASSERT_EQ(run("cPickup_Parchment('parchment')"), "");
        EXPECT_EQ(motes().size(), 3u) << index;
    }
    EXPECT_EQ(currentProfile().parchment, 0u);
    EXPECT_EQ(LevelStats::instance().parchmentFound, 0);
    // With the object gone there is no place to drop dust, so the count stays at the 3 motes of
    // the last round.
    templateNamed("parchment").spawned.reset();
    ASSERT_EQ(run("cPickup_Parchment('parchment')"), "");
    EXPECT_EQ(motes().size(), 3u);
}

TEST_F(PickupCommandsTest, AChaliceIsRecordedByItsUniqueId)
{
    countAchievement(0, ACHIEVEMENT_EXPLORER);
    // The fraction is dropped: 3.9 means chalice 3, in the property as well as in the argument of
    // the verification.
    livePickup("chalice3", {{"unique_ID", "3.9"}});
    EXPECT_EQ(answer("cPickup_VerifyChalice(3.9)"), "true");
    ASSERT_EQ(run("cPickup_Chalice('chalice3')"), "");
    EXPECT_TRUE(currentProfile().hasChalice(5, 3));
    EXPECT_FALSE(currentProfile().hasChalice(5, 0));
    EXPECT_EQ(LevelStats::instance().chalicesFound, 1u);
    EXPECT_EQ(progress(0), 1u);
    EXPECT_EQ(answer("cPickup_VerifyChalice(3)"), "false");
    // A numeric string is read as its number, so '3' names the same chalice.
    EXPECT_EQ(answer("cPickup_VerifyChalice('3')"), "false");
    EXPECT_EQ(answer("cPickup_VerifyChalice(2)"), "true");

    ASSERT_EQ(run("cPickup_Chalice('chalice3')"), ""); // already in the profile
    // A chalice already owned turns into three motes, and neither the level count nor the
    // achievement moves again.
    EXPECT_EQ(motes().size(), 3u);
    EXPECT_EQ(LevelStats::instance().chalicesFound, 1u);
    EXPECT_EQ(progress(0), 1u);
}

TEST_F(PickupCommandsTest, AChaliceWithoutPropertiesIsChaliceZero)
{
    livePickup("plain");
    ASSERT_EQ(run("cPickup_Chalice('plain')"), "");
    EXPECT_TRUE(currentProfile().hasChalice(5, 0));
    EXPECT_EQ(answer("cPickup_VerifyChalice()"), "false"); // a missing id reads 0
}

TEST_F(PickupCommandsTest, ChalicesOutOfRangeCountAsHad)
{
    countAchievement(0, ACHIEVEMENT_EXPLORER);
    livePickup("chalice8", {{"unique_ID", "8"}});
    livePickup("chaliceNeg", {{"unique_ID", "-1"}});
    EXPECT_EQ(answer("cPickup_VerifyChalice(8)"), "false");
    EXPECT_EQ(answer("cPickup_VerifyChalice(-1)"), "false");
    ASSERT_EQ(run("cPickup_Chalice('chalice8') cPickup_Chalice('chaliceNeg')"), "");
    // Two refused chalices of three motes each. Ids 8 and -1 both lie outside the range, which
    // starts at 0.
    EXPECT_EQ(motes().size(), 6u);
    ASSERT_EQ(run("menuIndex = 40"), "");
    EXPECT_EQ(answer("cPickup_VerifyChalice(0)"), "false");
    EXPECT_EQ(LevelStats::instance().chalicesFound, 0u);
    EXPECT_EQ(progress(0), 0u);
    // The raw words are checked because an id out of range could otherwise have set a bit that
    // belongs to another level or chalice.
    for (u32 word : currentProfile().chalices)
        EXPECT_EQ(word, 0u);
}

TEST_F(PickupCommandsTest, PuzzleItemsOfTheCountersTypeAdvanceIt)
{
    Hud& hud = Hud::instance();
    // The counter wants 2 items of type \"Gear\", keeps its count in the level variable \"gears\",
    // runs \"gearTaken\" for each item and \"allGears\" at the last.
    hud.setPuzzlePickupCounter(true, false, 2, "Gear", "gears", "gearTaken", "allGears");
    // The odd spelling shows that the type is compared without regard to case.
    livePickup("gear1", {{"puzzleItemType", "gEAR"}});
    livePickup("gear2", {{"puzzleItemType", "gear"}});
    livePickup("bolt", {{"puzzleItemType", "bolt"}});
    livePickup("untyped");
    // A different type, an object without a type and an unknown template all leave the count at 0.
    ASSERT_EQ(run("cPickup_PuzzleItem('bolt') cPickup_PuzzleItem('untyped') cPickup_PuzzleItem('none')"), "");
    EXPECT_EQ(hud.pickupCount, 0u);
    ASSERT_EQ(run("cPickup_PuzzleItem('gear1')"), "");
    EXPECT_EQ(hud.pickupCount, 1u);
    EXPECT_EQ(run("assert(vars.gears == 1)"), "");
    ASSERT_EQ(run("cPickup_PuzzleItem('gear2')"), "");
    // The variable is written during the command, but the scripts are looked for only after the
    // scheduler has had two ticks to run them.
    tick(2);
    // Two items give gearTaken twice, and the second one completes the counter, so allGears comes
    // third.
    EXPECT_EQ(run("assert(vars.gears == 2 and #ran == 3 and ran[1] == 'gearTaken' and ran[2] == 'gearTaken' "
                  "and ran[3] == 'allGears')"),
              "");
}

TEST_F(PickupCommandsTest, WandAndFairyDustOnlyLookAtTheirObject)
{
    livePickup("wand", {{"wandType", "frost"}});
    livePickup("dust", {{"dustAmount", "25"}});
    Combat* player = makePlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(run("cPickup_Wand('wand') cPickup_FairyDust('dust') cPickup_Wand() cPickup_FairyDust('none')"),
              "");
    // The object's dustAmount of 25 does not reach the pouch, and neither template is marked as
    // collected.
    EXPECT_EQ(player->dustPouch.fairyDust, 0.0f);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("wand")->pickupState, 0);
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("dust")->pickupState, 0);
    EXPECT_EQ(run("assert(select('#', cPickup_Wand('wand')) == 0)"), "");
}

} // namespace
