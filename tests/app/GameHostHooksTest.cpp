/*
 * Checks that installing the game's hooks joins the rows used by physics, combat, sound, cameras,
 * HUD and dialogue to the game's real state, and that clearing them cuts the link. Each test
 * installs the hooks, calls a row as the lower layer would, compares the answer with game values,
 * level statistics, the profile, the HUD or the camera stack, and clears the hooks again. That
 * state is shared by the whole process, so tests put back the values they borrow. A world or an
 * application is published only where a test needs one, because rows must also answer without
 * them.
 */
#include "app/GameHostHooks.h"

#include "app/Application.h"
#include "app/GameValues.h"
#include "app/World.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "app/states/State_GamePlay.h"
#include "audio/SoundVoicesScript.h"
#include "camera/CameraScript.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "combat/CombatHost.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "scene/CameraStack.h"
#include "script/ScriptState.h"
#include "tests/app/PlayerFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/Scripts.h"
#include "ui/hud/Hud.h"
#include "world/pickups/FairyDust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstdint>

namespace {

// The smallest object derived from GameObject, the kind the owner query answers with; the plain
// test object plays the owner it must turn down.
class PlacedCritter : public GameObject {
public:
    const char* getTypeName() const override { return "critter"; }
};

} // namespace

TEST(GameHostHooks, PhysicsFindsThePlacedObjectOwningASceneObject)
{
    installGameHostHooks();
    GameObjectManager& manager = GameObjectManager::instance();
    auto* placed = new PlacedCritter;
    auto* plain = new objecttest::PlainObject;
    // The manager takes both objects over, so the test never deletes them itself; destroyAll at
    // the end does.
    manager.adopt(placed);
    manager.adopt(plain);
    // Scene objects are only compared by address here.
    constexpr u64 kCritter = 0x1234567890;
    // Both addresses end in the same 32 bits, 0x34567890, and differ only above them. A lookup
    // that cut addresses to 32 bits would mix the two up, and the third check asks for exactly
    // that cut value.
    constexpr u64 kOther = 0x3434567890;
    // The pointers are made from plain numbers and must never be dereferenced; they serve as keys
    // only.
    const auto thingAt = [](u64 address) {
        return reinterpret_cast<const zym::Thing*>(std::uintptr_t(address));
    };
    manager.setThingOwner(thingAt(kCritter), placed);
    manager.setThingOwner(thingAt(kOther), plain);

    EXPECT_EQ(PhysicsWorld::sceneObjectOwner(kCritter), placed);
    EXPECT_EQ(PhysicsWorld::sceneObjectOwner(kOther), nullptr) << "not a placed game object";
    EXPECT_EQ(PhysicsWorld::sceneObjectOwner(kCritter & 0xFFFFFFFFu), nullptr) << "the full address counts";

    // The owner entries go before the objects do, so none is left naming a destroyed object.
    manager.removeThingOwner(thingAt(kCritter));
    manager.removeThingOwner(thingAt(kOther));
    manager.destroyAll();
    clearGameHostHooks();
}

TEST(GameHostHooks, TheCombatReadsAndMovesTheGamesOwnValues)
{
    installGameHostHooks();
    GameValues& values = gameValues();
    EXPECT_TRUE(combatHost::idleActivityAllowed());
    values.idleActivity = false;
    EXPECT_FALSE(combatHost::idleActivityAllowed());
    values.idleActivity = true;
    // Keeps the flag as the test found it; the line after the control checks puts it back for
    // later tests.
    const bool control = values.playerControl;
    values.playerControl = false;
    EXPECT_FALSE(combatHost::combatInputEnabled());
    values.playerControl = true;
    EXPECT_TRUE(combatHost::combatInputEnabled());
    // The first checks change the game's flag and read it through the row; these go the other way,
    // from the row into the game's flag.
    combatHost::setPlayerControlEnabled(false);
    EXPECT_FALSE(values.playerControl) << "the combat code writes the game's own flag";
    combatHost::setPlayerControlEnabled(true);
    EXPECT_TRUE(values.playerControl);
    values.playerControl = control;

    // Starts from 0 so that the full close-up time can only have been set by the row. The
    // comparison is exact because no time passes in between.
    g_closeUpTimer = 0.0f;
    combatHost::startCloseUp();
    EXPECT_EQ(g_closeUpTimer, kMoveCloseUpTime);
    g_closeUpTimer = 0.0f;

    LevelStats& stats = LevelStats::instance();
    // The two goals borrow the first two entries, which are copied here and written back after the
    // counts.
    const AchievementEntry saved[2] = {stats.entries[0], stats.entries[1]};
    stats.entries[0] = AchievementEntry{};
    stats.entries[0].id = ACHIEVEMENT_TROLL_POWER;
    // A target of 3 stays above both counts, 1 and 2, so neither goal is completed during the
    // test.
    stats.entries[0].target = 3;
    stats.entries[1] = AchievementEntry{};
    stats.entries[1].id = ACHIEVEMENT_SPECIAL_MOVE;
    stats.entries[1].target = 3;
    combatHost::countTrollPower();
    combatHost::countSpecialMove();
    combatHost::countSpecialMove();
    // One call against two shows that each row counts into its own goal and not into its
    // neighbour's.
    EXPECT_EQ(stats.entries[0].progress, 1u);
    EXPECT_EQ(stats.entries[1].progress, 2u);
    stats.entries[0] = saved[0];
    stats.entries[1] = saved[1];

    Quat orientation = kQuatIdentity;
    // This test publishes no world or camera, so the row reports failure through its return value,
    // and the object query below answers null.
    EXPECT_FALSE(combatHost::topStateOrientation(orientation)) << "no camera, no view";
    EXPECT_EQ(combatHost::topStateObject(8), nullptr);
    clearGameHostHooks();
}

// The fighting character's hit rows: a finishing hit counts for the level's finisher goal and the
// fairy dust makes the motes and their sound; the rumble without the game's rumble task does
// nothing; cleared, nothing answers.
TEST(GameHostHooks, TheHitRowsReachTheGame)
{
    installGameHostHooks();
    LevelStats& stats = LevelStats::instance();
    const AchievementEntry saved = stats.entries[0];
    stats.entries[0] = AchievementEntry{};
    stats.entries[0].id = ACHIEVEMENT_FINISHER;
    stats.entries[0].target = 3;
    combatHost::countFlaggedHit();
    EXPECT_EQ(stats.entries[0].progress, 1u);

    // The program's start-up does not run here, so the test registers the type of the motes
    // itself.
    GameObjectFactory::registerType(OBJFairyDust::kTypeId, OBJFairyDust::create);
    // A cool-down left by an earlier test could hold the sound back, so all of them start at rest.
    FairyDust::resetSoundCooldowns();
    combatHost::playFairyDustOut({1.0f, 2.0f, 3.0f});
    // The cool-down at its full interval is the trace that the spill sound was started.
    EXPECT_FLOAT_EQ(FairyDust::soundCooldowns()[1], FairyDust::kSpillSoundInterval);
    // A negative group size counts as 0. Taken as it is, -1 would make the later check expect 1
    // mote instead of 2.
    const s32 before13 = std::max(GameObjectManager::instance().groupSize(GOBPickup::kGroup), 0);
    combatHost::spawnFairyDust({1.0f, 2.0f, 3.0f}, kQuatIdentity, nullptr, 2, 0.3f, true);
    EXPECT_EQ(GameObjectManager::instance().groupSize(GOBPickup::kGroup), before13 + 2) << "two motes";
    // Deleting the group only marks its objects; flushDeletes removes them, so no motes stay
    // behind for other tests.
    GameObjectManager::instance().deleteGroup(GOBPickup::kGroup);
    GameObjectManager::instance().flushDeletes();
    FairyDust::resetSoundCooldowns();

    combatHost::clearLastRumble();
    combatHost::rumble(0, {0.0f, 1.0f, 0.1f, 0.05f});
    // The strength asked for was 1.0. The host's own record still reads 0 because the installed
    // row received the rumble in its place.
    EXPECT_EQ(combatHost::lastRumble(0).high, 0.0f) << "the game's row took it";
    EXPECT_FALSE(combatHost::runLevelScript("")) << "an empty name runs nothing";

    clearGameHostHooks();
    // With the rows cleared the count is asked for once more and must change nothing: the progress
    // stays at 1.
    EXPECT_EQ(combatHost::hitHooks().rumble, nullptr);
    combatHost::countFlaggedHit();
    EXPECT_EQ(stats.entries[0].progress, 1u);
    stats.entries[0] = saved;
}

TEST(GameHostHooks, TheCameraRowsAnswerTheCameramanOnTopAndTheApplicationsCamera)
{
    installGameHostHooks();
    CameraStack stack;
    fw::World world;
    world.cameraStack = &stack;
    // Publishing the world lets the rows find its camera stack, which is still empty for the two
    // checks that follow.
    fw::setGameInstance(&world);
    EXPECT_EQ(soundScriptHost().cameraListenFlag(), nullptr) << "no camera-man on top";
    EXPECT_EQ(combatHost::topStateObject(8), nullptr);
    {
        // Neither camera is pushed by hand: building them while the world is published puts them
        // on its stack, so the one built last is on top. The inner block destroys both before the
        // world is withdrawn.
        Cameraman below;
        ZUvoCam_3Platformer top;
        EXPECT_EQ(soundScriptHost().cameraListenFlag(), &top.listenFromCamera);
        EXPECT_EQ(combatHost::topStateObject(8), &top);
        EXPECT_EQ(combatHost::topStateObject(7), nullptr) << "only the active camera is answered";

        ASSERT_NE(currentCameraQuery(), nullptr);
        // The first call fetches the installed row and the second runs it; after the clearing at
        // the end the fetch itself gives null.
        EXPECT_EQ(currentCameraQuery()(), nullptr) << "no application";
        fw::Application app;
        g_app = &app;
        // The application gets the lower camera on purpose. If it were the top one, the test could
        // not tell the application's camera from the stack's.
        app.setCameraObject(&below);
        EXPECT_EQ(currentCameraQuery()(), &below) << "the level's camera, not the top of the stack";
        EXPECT_EQ(combatHost::characterRows().cameraman(), &below);
        // The application is local to this block, so the global pointer must let go of it before
        // the block ends.
        g_app = nullptr;
    }
    // The world and the stack are local too, and are withdrawn before they go out of scope.
    fw::setGameInstance(nullptr);
    world.cameraStack = nullptr;
    clearGameHostHooks();
    EXPECT_EQ(currentCameraQuery(), nullptr);
}

// The story HUD reads the game's own values each frame: the player fighter, the saved coins, the
// zoom and power level 1's dust; the player's troll power schedules the HUD's shake.
TEST(GameHostHooks, TheHudReadsThePlayerTheCoinsAndTheZoomAndShakesOnTrollPower)
{
    installGameHostHooks();
    ASSERT_NE(hudHost::frameInputsQuery(), nullptr);
    HudFrameInputs in;
    // Without a player the row must still be callable and say so through hasPlayer.
    hudHost::frameInputsQuery()(in);
    EXPECT_FALSE(in.hasPlayer);

    apptest::PlayerSpecies species;
    Combat* hero = apptest::PlayerSpecies::makePlayer("lirra_troll", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    // Health is set to 30, below the maximum, so that swapped health and maximum fields would
    // show.
    hero->hitPoints = 30;
    hero->dustPouch.fairyDust = 42.5f;
    const std::vector<TrollPowerLevel> savedLevels = combatGlobals().trollPowerLevels;
    // The costs 0, 70 and 140 all differ, so the 70 expected below can only come from entry 1.
    combatGlobals().trollPowerLevels = {TrollPowerLevel{0}, TrollPowerLevel{70}, TrollPowerLevel{140}};
    const u32 savedCoins = currentProfile().dinars;
    currentProfile().dinars = 1234;
    g_zoomTarget = kZoomNear;
    g_zoomTargetAge = 0.5f;

    in = HudFrameInputs{};
    // The inputs were reset just before, so each value checked below was filled in by this call.
    hudHost::frameInputsQuery()(in);
    EXPECT_TRUE(in.hasPlayer);
    EXPECT_FLOAT_EQ(in.dustMeter, 42.5f);
    EXPECT_TRUE(in.leadCharacter);
    EXPECT_EQ(in.health, 30);
    EXPECT_EQ(in.maximumHealth, hero->maxHitPoints);
    EXPECT_GT(in.maximumHealth, 30);
    EXPECT_FLOAT_EQ(in.powerLevelOneDust, 70.0f);
    EXPECT_EQ(in.coinTotal, 1234u);
    EXPECT_FLOAT_EQ(in.cameraZoom, kZoomNear);
    EXPECT_FLOAT_EQ(in.zoomChangedSeconds, 0.5f);
    EXPECT_EQ(in.powerLevel, 0);
    EXPECT_TRUE(in.playerActive);

    Hud& hud = Hud::instance();
    hud.shakeDelay = 0.0f;
    combatHost::startTrollPowerHudEffect(1.0f, 0.55f);
    EXPECT_FLOAT_EQ(hud.shakeMagnitude, 1.0f);
    // The stored delay is a ten-thousandth shorter than the one asked for, 0.5499 for 0.55; the
    // tolerance of 1e-6 is fine enough to tell the two apart.
    EXPECT_NEAR(hud.shakeDelay, 0.55f - 0.0001f, 1e-6f) << "the shake waits out its delay";
    hud.shakeDelay = 0.0f;

    // A coin the hero takes goes into the purse and brings the coin counter in.
    hud.coinTimer = 100000.0f;
    // The timer was set far from 0, so its return to 0 must come from this call. The purse goes
    // from 1234 to 1237.
    combatHost::addToPurse(3);
    EXPECT_EQ(currentProfile().dinars, 1237u);
    EXPECT_EQ(hud.coinTimer, 0.0f);

    // Puts back the shared zoom, coins and power levels that other tests read.
    g_zoomTarget = kZoomNormal;
    g_zoomTargetAge = 0.0f;
    currentProfile().dinars = savedCoins;
    combatGlobals().trollPowerLevels = savedLevels;
    clearGameHostHooks();
    EXPECT_EQ(hudHost::frameInputsQuery(), nullptr);
}

// A spoken line shows the subtitle the level's texts give it, when the profile shows subtitles:
// the message handler passes the line and its behaviour to the row the start-up installs.
TEST(GameHostHooks, ASpokenLineShowsItsLookedUpSubtitleWhileSubtitlesAreOn)
{
    installGameHostHooks();
    const dialogueHost::SubtitleFn row = dialogueHost::subtitleRowQuery();
    ASSERT_NE(row, nullptr);
    // The lookup function below is a script global, so a script state must exist before it can be
    // defined.
    createScriptState();
    runScript(g_luaState, "asked = ''\n"
                          "function locDialog_LookupText(section, key) asked = section .. ' ' .. key\n"
                          "  if key == 'plain' then return 'Just words' end\n"
                          "  if key == 'number' then return 5 end\n"
                          "  return '<e:smile>Welcome to the yard' end");
    fw::Application app;
    app.setLevelName("levels/sample");
    Profile& profile = currentProfile();
    const u32 savedSubtitles = profile.subtitles;
    Hud& hud = Hud::instance();
    // An empty "asked" means that the lookup was never called, which sets those cases apart from
    // one whose answer was unusable.
    struct Case {
        const char* name;
        bool application;
        u32 subtitles;
        const char* level;
        const char* sound;
        const char* shown; // null: the subtitle is left as it was
        const char* asked;
    };
    // The section is "sec_" plus the level name after its folder, and the key is the sound name
    // after its folder: "levels/sample" and "keeper/hello" ask for "sec_sample hello". A sound
    // without a folder still asks, with an empty key, which leaves the trailing space. The number
    // 5 is not shown, although Lua could turn it into text.
    const Case cases[] = {
        {"the text after the tag", true, 1, "levels/sample", "keeper/hello", "Welcome to the yard",
         "sec_sample hello"},
        {"a text without a tag", true, 1, "levels/sample", "keeper/plain", "Just words", "sec_sample plain"},
        {"a sound without a folder asks an empty key", true, 1, "levels/sample", "hello",
         "Welcome to the yard", "sec_sample "},
        {"an answer that is no text", true, 1, "levels/sample", "keeper/number", nullptr,
         "sec_sample number"},
        {"subtitles off", true, 0, "levels/sample", "keeper/hello", nullptr, ""},
        {"a level name without a folder", true, 1, "sample", "keeper/hello", nullptr, ""},
        {"no application", false, 1, "levels/sample", "keeper/hello", nullptr, ""},
        {"an empty sound", true, 1, "levels/sample", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runScript(g_luaState, "asked = ''");
        // A known text goes in first, so a case that shows nothing can be checked by finding it
        // unchanged.
        hud.setSubtitle("before", nullptr);
        app.setLevelName(c.level);
        profile.subtitles = c.subtitles;
        g_app = c.application ? &app : nullptr;
        row(c.sound, nullptr);
        // The pointer is withdrawn right after the call, since the application is a local object.
        g_app = nullptr;
        EXPECT_STREQ(hud.subtitleLines[0].c_str(), c.shown ? c.shown : "before");
        EXPECT_EQ(scriptGlobal(g_luaState, "asked"), c.asked);
    }
    // Without the function the row must give up quietly. The other conditions are set to those of
    // the first case, so the missing function is the only difference.
    runScript(g_luaState, "locDialog_LookupText = nil");
    profile.subtitles = 1;
    g_app = &app;
    app.setLevelName("levels/sample");
    hud.setSubtitle("before", nullptr);
    row("keeper/hello", nullptr);
    EXPECT_STREQ(hud.subtitleLines[0].c_str(), "before") << "no lookup function: no subtitle";
    g_app = nullptr;
    hud.setSubtitle(nullptr, nullptr);
    profile.subtitles = savedSubtitles;
    // The script state made by this test is closed again, so the lookup and the "asked" global do
    // not reach other tests.
    closeScriptState();
    clearGameHostHooks();
    EXPECT_EQ(dialogueHost::subtitleRowQuery(), nullptr);
}
