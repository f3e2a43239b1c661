/*
 * Takes a level from launch through loading, play, death and respawn to its teardown, for story
 * and smash levels alike. prepareLaunch must come first: it sets the mode that launchLevel checks
 * before it starts the loading state. update then moves on to the running phase once the level is
 * up, and runPhase does the work of entering a phase. The colour fade and the exit fade are clocks
 * advanced in update; both write overlayAlpha, which drawOverlay draws and sets back to 0. A
 * respawn is a flag set by the clean-up and carried out by a later update.
 */
#include "app/level/LevelFlow.h"
#include "app/Application.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "app/World.h"
#include "app/level/LevelLaunch.h"
#include "app/level/LevelObjectFlow.h"
#include "app/level/LevelStats.h"
#include "app/level/PlayerCharacter.h"
#include "app/states/LoadingState.h"
#include "combat/Combat.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "core/Quat.h"
#include "gameobject/GameObjectManager.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "physics/PhysicsWorld.h"
#include "render/Draw2D.h"
#include "scene/Node.h"
#include "script/LevelScriptData.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"
#include "script/commands/LevelExitCommands.h"
#include "ui/hud/Hud.h"
#include "world/pickups/FairyDust.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The level data's auto-spawn object groups. The named generators spawn once as the level starts
// (Application::startLevel), not here.
void runAutoSpawns()
{
    if (LevelScriptData* data = levelScriptData())
        data->autoSpawnGroups();
}

// The two floors keep a fade or an exit of zero length from dividing by 0.
constexpr f32 kFadeDivisorFloor = 0.00001f;
constexpr f32 kExitDivisorFloor = 0.0001f;
constexpr f32 kFadeStart = 0.00001f; // a fade's clock starts here so that it counts as running
// The death overlay is full after 3.5 seconds: 3.5 * 2 / 7 = 1.
constexpr f32 kDeathOverlayRate = 2.0f / 7.0f;
constexpr const char* kTitleSpecies = "brolk_troll";
constexpr const char* kDefaultVersion = "default";

f32 clamp01(f32 value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void runFlowScript(const char* name)
{
    if (g_luaState)
        runLevelScript(g_luaState, name);
}

// The string "default_starting_char" of the script table "combat_data_stuff"; "" when missing.
std::string defaultStartingCharacter()
{
    return scriptGlobalFieldText("combat_data_stuff", "default_starting_char");
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Loads the character's resource and creates its species, but of its companion creates the species
// alone; the companion's own companion is not looked up. "royal_chef" creates "royal_chef" and
// "royal_attendant".
void preloadCharacter(const char* name)
{
    loadCharacterResource(name);
    Species::create(name);
    FixedString<64> companion;
    if (companionSpecies(name, companion)) {
        Species::create(companion.c_str());
    }
}

// The level graph's start spot of that name: a locator node; null without a level graph.
const Locator* startSpotLocator(const char* name)
{
    const fw::World* world = fw::gameInstance();
    return world && world->levelGraph ? world->findLocator(name) : nullptr;
}

// Whether the game instance holds a level node graph.
bool hasLevelGraph()
{
    const fw::World* world = fw::gameInstance();
    return world && world->levelGraph;
}

constexpr s32 kUnMakePlayer = 41;
constexpr s32 kGroupCombatCharacters = 12;

// Every fighting character of the level's combat group leaves the world: marked as being removed,
// its attached effects released. The group is copied first, as each removal leaves it.
void removeLevelCharacters()
{
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(kGroupCombatCharacters, group))
        return;
    for (fw::GameObjectBase* object : group)
        if (Combat* character = Combat::of(object))
            character->removeFromWorld();
}

} // namespace

// Writes three values and leaves the alpha to the caller. A number above FADE_GREEN takes
// FADE_GREEN's row, so the index stays inside the table.
void fadeColourValues(u32 colour, f32 out[3])
{
    static const f32 kColours[4][3] = {{0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0.2f, 0.7f, 0.2f}};
    const u32 index = colour > FADE_GREEN ? u32(FADE_GREEN) : colour;
    for (int i = 0; i < 3; ++i) {
        out[i] = kColours[index][i];
    }
}

// Names the second species that preloadCharacter creates along with this one. out is written only
// when the result is true; a null or empty name gives false.
bool companionSpecies(const char* name, FixedString<64>& out)
{
    const size_t length = name ? std::strlen(name) : 0;
    if (length == 0) {
        return false;
    }
    const char last = name[length - 1];
    // Numbered variants share the companion that ends in 1: "gnome_3" gives "gnome_1". Only the
    // last character is looked at, and this test comes first, so "brolk_2" would give "brolk_1"
    // and not "brolk_troll".
    if (last >= '2' && last <= '9') {
        std::string first = name;
        first.back() = '1';
        out.assign(first.c_str());
        return true;
    }
    static const char* const kPairs[][2] = {
        {"lirra_funeral", "lirra_troll"},
        {"sleeping_maiden_funeral", "sleeping_maiden"},
        {"royal_chef", "royal_attendant"},
    };
    if (startsWith(name, "brolk_")) {
        out.assign("brolk_troll");
        return true;
    }
    for (const auto& pair : kPairs) {
        if (std::strcmp(name, pair[0]) == 0) {
            out.assign(pair[1]);
            return true;
        }
    }
    return false;
}

// The type name decides which properties are read. spawnEffect is read for the combat types alone,
// so rope and broom are created just for those. Both texts are held at once, so property must keep
// the first one valid through the second call.
void preloadObjectSpecies(const char* typeName, ObjectProperty property, void* object)
{
    const char* character = nullptr;
    const char* spawnEffect = nullptr;
    if (startsWith(typeName, "combat") || std::strcmp(typeName, "enemy_pirate_boss") == 0) {
        character = property("character", object);
        spawnEffect = property("spawnEffect", object);
    } else if (startsWith(typeName, "actor")) {
        character = property("resourceName", object);
    } else if (startsWith(typeName, "enemy_cart")) {
        character = property("modelRes", object);
        Species::create("peasants_cart");
    }
    if (character && *character) {
        preloadCharacter(character);
    }
    if (spawnEffect && std::strcmp(spawnEffect, "rope_descent") == 0) {
        Species::create("rope");
    } else if (spawnEffect && std::strcmp(spawnEffect, "broom_descent") == 0) {
        Species::create("broom");
    }
}

LevelFlow& LevelFlow::instance()
{
    static LevelFlow flow;
    return flow;
}

// Puts every field back to its default, the mode and the phase included.
void LevelFlow::reset()
{
    *this = LevelFlow();
}

// Clears what the last run left and starts with an opaque overlay. checkpointCharacter is not
// touched here: a smash start keeps it, while a story start clears it in resetRunValues.
void LevelFlow::prepareLaunch(bool smash)
{
    smashMode = smash ? 1 : 0;
    phase = LEVEL_PHASE_NONE;
    deadTime = aliveTime = 0.0f;
    exitRemaining = exitDuration = 0.0f;
    onFadedOut.clear();
    onFadedBackIn.clear();
    onReSpawn.clear();
    overlayAlpha = 1.0f;
    checkpointValid = 0;
    autoSpawnOnRespawn = 1;
    checkpointCell = nullptr;
    respawnPending = 0;
    if (PhysicsWorld* physics = fw::gamePhysicsWorld())
        physics->castleSmashFlag = smash ? 1 : 0;
    active = 1;
}

bool LevelFlow::launchLevel(bool smash, const char* levelPath)
{
    // A launch in the other mode is refused before anything is changed.
    if ((smashMode != 0) != smash) {
        return false;
    }
    // The state name and the path are set before changeState, so they are in place when the
    // loading state takes over. update later waits for this same name, "game play", on top.
    setNextStateName("game play");
    setNextLevelPath(levelPath);
    if (g_gameFlow) {
        g_gameFlow->changeState("loading", 0.0f, false);
    }
    runPhase(LEVEL_PHASE_LOADING);
    return true;
}

bool LevelFlow::launchSmashLevel(const char* levelPath)
{
    return launchLevel(true, levelPath);
}

bool LevelFlow::launchStoryLevel(const char* levelPath)
{
    return launchLevel(false, levelPath);
}

void LevelFlow::startFade(f32 outTime, f32 inTime, u32 colour, const char* fadedOut, const char* fadedBackIn)
{
    fadeElapsed = kFadeStart;
    fadeOutTime = outTime;
    fadeInTime = inTime;
    fadeColour = colour;
    onFadedOut.assign(fadedOut ? fadedOut : "");
    onFadedBackIn.assign(fadedBackIn ? fadedBackIn : "");
}

// Ends the fade without running either script; an overlayAlpha already set is still drawn once.
void LevelFlow::cancelFade()
{
    fadeElapsed = 0.0f;
    onFadedOut.clear();
    onFadedBackIn.clear();
}

void LevelFlow::setOnReSpawn(const char* name)
{
    onReSpawn.assign(name ? name : "");
}

void LevelFlow::setCheckpoint(bool autoSpawn, const f32 position[3], const f32 orientation[4],
                              const char* respawnScript, zym::Cell* cell)
{
    checkpointValid = 1;
    autoSpawnOnRespawn = autoSpawn ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        checkpointPosition[i] = position[i];
    }
    for (int i = 0; i < 4; ++i) {
        checkpointOrientation[i] = orientation[i];
    }
    setOnReSpawn(respawnScript);
    checkpointCell = cell;
    // Without a current player, the character named by an earlier checkpoint stays.
    if (playerCharacter::current()) {
        checkpointCharacter.assign(playerCharacter::speciesName());
    }
}

bool LevelFlow::spawnPlayer(const f32 spotPosition[3], const f32 spotOrientation[4])
{
    f32 position[3];
    f32 q[4];
    for (int i = 0; i < 3; ++i) {
        // A valid checkpoint overrides the spot passed in, both in position and in facing.
        position[i] = checkpointValid ? checkpointPosition[i] : spotPosition[i];
    }
    for (int i = 0; i < 4; ++i) {
        q[i] = checkpointValid ? checkpointOrientation[i] : spotOrientation[i];
    }
    // The cell is the checkpoint's, or the one found at its position, else the spot's; the scene
    // stand-in places the character by position alone.
    const f32 length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Scaled to unit length, as a rotation needs: (0, 0, 0, 2) becomes (0, 0, 0, 1). All zeros
    // cannot be scaled and become the identity.
    if (length > 0.0f) {
        for (f32& c : q) {
            c /= length;
        }
    } else {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
    }
    // q and -q are the same rotation; the one whose last part is not negative is used, so (0, 0.6,
    // 0, -0.8) becomes (0, -0.6, 0, 0.8).
    if (q[3] < 0.0f) {
        for (f32& c : q) {
            c = -c;
        }
    }
    const std::string species =
        checkpointCharacter.empty() ? defaultStartingCharacter() : std::string(checkpointCharacter.c_str());
    Species::create(species.c_str());
    const Vec3 at = {position[0], position[1], position[2]};
    const Quat facing = {q[0], q[1], q[2], q[3]};
    Combat* character = Combat::setupCharacter(species.c_str(), at, facing, nullptr, nullptr);
    if (!character)
        return false;
    combatGlobals().player.set(static_cast<ComplexObject*>(character));
    Combat::becomePlayer(character, 0, false);
    return true;
}

// Tries "startspot0", then "startspot". With neither, no player is made, even when a checkpoint is
// set; true says that a spot was found.
bool LevelFlow::spawnAtStartSpot()
{
    const Locator* spot = startSpotLocator("startspot0");
    if (!spot)
        spot = startSpotLocator("startspot");
    if (!spot)
        return false;
    Vec3 p;
    spot->getWorldPosition(p);
    Quat q;
    quatFromMatrix(q, spot->getParentMatrix()); // a locator is a point in its parent frame
    f32 position[3] = {p.x, p.y, p.z};
    f32 orientation[4] = {q[0], q[1], q[2], q[3]};
    spawnPlayer(position, orientation);
    return true;
}

// Called from update's phase step, which comes after the respawn step, so the flag set here is
// acted on in the next update. startById reaches the player before removeLevelCharacters takes the
// characters out of the world.
void LevelFlow::startDeathCleanUp()
{
    if (Combat* player = playerCharacter::current())
        player->startById(kUnMakePlayer);
    resetLevelScriptVars(false);
    removeLevelCharacters();
    cleanUpObjectsAfterDeath();
    Hud::instance().setHelpString(nullptr);
    respawnPending = 1;
    fadeElapsed = kFadeStart;
    // With no fade-out time the overlay starts at about full black and clears over kRespawnFadeIn.
    fadeOutTime = 0.0f;
    fadeInTime = kRespawnFadeIn;
    fadeColour = FADE_BLACK;
    onFadedOut.clear();
    onFadedBackIn.clear();
}

void LevelFlow::update(f32 dt)
{
    FairyDust::updateSoundCooldowns(dt);
    // 1. The colour fade.
    if (fadeElapsed != 0.0f) {
        fadeElapsed += dt;
        // With 0.5 out and 1.0 in, alpha is 0.5 at t = 0.25, again 1 - 0.5 / 1.0 = 0.5 at t = 1.0,
        // and 0 past 1.5, where the fade ends.
        const f32 t = fadeElapsed;
        if (t < fadeOutTime) {
            overlayAlpha = clamp01(t / std::fmax(fadeOutTime, kFadeDivisorFloor));
        } else {
            // Later updates of the fade come through here too, so the name is cleared before the
            // run and the script runs once. A long frame that jumps over the fade-out still gets
            // here.
            if (!onFadedOut.empty()) {
                const std::string script = onFadedOut.c_str();
                onFadedOut.clear();
                runFlowScript(script.c_str());
            }
            if (t < fadeOutTime + fadeInTime) {
                overlayAlpha = 1.0f - clamp01((t - fadeOutTime) / std::fmax(fadeInTime, kFadeDivisorFloor));
            } else {
                overlayAlpha = 0.0f;
            }
        }
        if (t > fadeOutTime + fadeInTime && overlayAlpha == 0.0f) {
            if (!onFadedBackIn.empty()) {
                const std::string script = onFadedBackIn.c_str();
                onFadedBackIn.clear();
                runFlowScript(script.c_str());
            }
            fadeElapsed = 0.0f;
        }
    }

    // 2. The exit fade.
    if (exitRemaining != 0.0f) {
        // Counts down: with 2 seconds in all and 0.5 left, alpha is 0.75. Coming after the colour
        // fade, this replaces its alpha and colour.
        exitRemaining -= dt;
        overlayAlpha = clamp01(1.0f - exitRemaining / std::fmax(exitDuration, kExitDivisorFloor));
        fadeColour = FADE_BLACK;
        if (exitRemaining <= 0.0f) {
            exitRemaining = 0.0f;
            const bool skipMenus = exitSkipMenus != 0;
            gotoNextLevel(&skipMenus);
            // Leaves before the respawn and phase steps, so they do not run on a level that is
            // being left.
            return;
        }
    }

    // 3. The respawn.
    if (respawnPending) {
        // A smash level gets no player from here, and player control is switched off for it below.
        if (!smashMode) {
            spawnAtStartSpot();
        }
        gameValues().playerControl = !smashMode;
        if (autoSpawnOnRespawn) {
            autoRunLevelScripts();
            runAutoSpawns();
        }
        // The name is kept, so the script runs again at later respawns until it is replaced or
        // cleared.
        if (!onReSpawn.empty()) {
            runFlowScript(onReSpawn.c_str());
        }
        respawnPending = 0;
    }

    // 4. The phase step.
    if (phase == LEVEL_PHASE_LOADING) {
        // Loading is over when the level runs, its graph exists and "game play" is the top state;
        // until then the phase stays and the next update asks again.
        const char* top = g_gameFlow ? g_gameFlow->topName() : nullptr;
        if (g_app && g_app->isLevelRunning() && hasLevelGraph() && top &&
            std::strcmp(top, "game play") == 0) {
            runPhase(smashMode ? LEVEL_PHASE_SMASH_RUNNING : LEVEL_PHASE_STORY_RUNNING);
        }
    } else if (phase == LEVEL_PHASE_STORY_RUNNING) {
        if (playerCharacter::alive()) {
            deadTime = 0.0f;
            aliveTime += dt;
            return;
        }
        const f32 before = deadTime;
        deadTime += dt;
        // True just in the update where deadTime crosses the delay, so the clean-up runs once per
        // death although deadTime goes on growing until the player is alive again.
        if (before < kDeathDelay && deadTime >= kDeathDelay) {
            startDeathCleanUp();
        }
        aliveTime = 0.0f;
    }
}

void LevelFlow::resetRunValues(bool keepCharacterAndAutoSpawn)
{
    deadTime = aliveTime = fadeElapsed = overlayAlpha = 0.0f;
    fadeColour = FADE_BLACK;
    exitRemaining = exitDuration = 0.0f;
    onFadedOut.clear();
    onFadedBackIn.clear();
    onReSpawn.clear();
    checkpointValid = 0;
    respawnPending = 0;
    if (!keepCharacterAndAutoSpawn) {
        checkpointCharacter.clear();
        autoSpawnOnRespawn = 1;
    }
}

void LevelFlow::runLoadScripts()
{
    // A null or empty version means "default": a level named "a" then takes its scripts from
    // "a/script/default".
    const char* version = nextLevelVersion();
    if (!version || !*version) {
        version = kDefaultVersion;
    }
    std::string path = g_app ? g_app->getLevelName() : "";
    path += "/script/";
    path += version;
    onLevelLoadedScripts(path.c_str());
    gameValues().levelVersion.assign(version);
}

void LevelFlow::runPhase(LevelPhase p)
{
    // Tests the phase being left, before it is overwritten, so the smash game is reset when
    // teardown or a new launch ends it.
    if (phase == LEVEL_PHASE_SMASH_RUNNING) {
        MultiSmashGame::instance().reset();
    }
    phase = p;
    const bool editing = g_app && g_app->isCindralMode();
    if (p == LEVEL_PHASE_STORY_RUNNING || p == LEVEL_PHASE_SMASH_RUNNING)
        deleteLevelCoins();
    if (p == LEVEL_PHASE_STORY_RUNNING) {
        Combat::resetLevelCombatData();
        FairyDust::resetSoundCooldowns();
        loadCombatDataOfLoadedBodies();
        // Clears the checkpoint before spawnAtStartSpot below, so the first spawn uses the start
        // spot and the default character.
        resetRunValues(false);
        // Read as unsigned, a negative index lies above the cap too, so -1 becomes
        // kLevelMenuIndexCap. The :: picks the function over the field of the same name.
        const u32 index = u32(::levelMenuIndex());
        levelMenuIndex = s32(index > u32(kLevelMenuIndexCap) ? u32(kLevelMenuIndexCap) : index);
        gameValues().playerControl = true;
        LevelStats::instance().reset();
        LevelStats::instance().loadFromLevelFile();
        loadCharacterResource(kTitleSpecies);
        Species::create(kTitleSpecies);
        spawnAtStartSpot();
        runLoadScripts();
        preloadSpeciesOfLevelObjects();
        collectCellSpawnIndicators();
        LevelStats::instance().countPickups();
        // While editing, the load scripts above have still run, but no groups spawn and no scripts
        // are auto-run.
        if (!editing) {
            runAutoSpawns();
            autoRunLevelScripts();
        }
        startFade(0.0f, kLevelStartFadeIn, FADE_BLACK, nullptr, nullptr);
        // startFade leaves overlayAlpha as it is; setting it here makes a draw before the next
        // update black.
        overlayAlpha = 1.0f;
    } else if (p == LEVEL_PHASE_SMASH_RUNNING) {
        // Unlike a story start, true keeps checkpointCharacter and autoSpawnOnRespawn.
        resetRunValues(true);
        LevelStats::instance().reset();
        LevelStats::instance().loadFromLevelFile();
        runLoadScripts();
        for (const char* species : {"brolk_knight", "lirra_troll", "captain_barb_02", "cyclops", "gnome_3"}) {
            Species::create(species);
        }
        collectCellSpawnIndicators();
        if (!editing) {
            runAutoSpawns();
            autoRunLevelScripts();
        }
        MultiSmashGame::instance().start();
    }
}

void LevelFlow::drawOverlay()
{
    if (deadTime != 0.0f || overlayAlpha != 0.0f) {
        f32 colour[4];
        fadeColourValues(fadeColour, colour);
        // The stronger of death and fade wins: 1.75 seconds dead give 0.5, so a fade at 0.8 is
        // drawn at 0.8.
        const f32 a = std::fmax(deadTime * kDeathOverlayRate, overlayAlpha);
        colour[3] = a > 1.0f ? 1.0f : a;
        drawSurfaceSprite(nullptr, 0.5f, 0.5f, 0.5f, 0.5f, 0, colour);
        // Cleared once drawn, so a running fade has to write it again in update before the next
        // draw; nothing else needs to switch the overlay off.
        overlayAlpha = 0.0f;
    }
    // The first second alive fades in from black: at 0.25 the alpha is 0.75.
    if (aliveTime != 0.0f && aliveTime < 1.0f) {
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 1.0f - aliveTime};
        drawSurfaceSprite(nullptr, 0.5f, 0.5f, 0.5f, 0.5f, 0, black);
    }
}

void LevelFlow::clearLevelState()
{
    if (Combat* player = playerCharacter::current()) {
        player->startById(kUnMakePlayer);
        player->removeFromWorld();
    }
    checkpointValid = 0;
    autoSpawnOnRespawn = 1;
    onReSpawn.clear();
    checkpointCharacter.clear();
    resetLevelScriptVars(false);
    deleteLevelObjects();
    // The checkpoint is already dropped, so a story respawn uses the start spot. prepareLaunch
    // clears this flag when a new launch comes first.
    respawnPending = 1;
    if (g_app && g_app->isSimulationPaused()) {
        g_app->resumeSimulation();
    }
}

void LevelFlow::teardown()
{
    // Comes first so that a running smash game is reset while the level's objects still exist.
    runPhase(LEVEL_PHASE_NONE);
    clearLevelState();
    combatGlobals().resetForLevel();
    // The tables go after clearLevelState has taken out the player and deleted the level's
    // objects.
    freeLevelCombatTables();
    resetLevelScriptVars(true);
    // Collected after the script variables are reset, so that values they alone held can be freed
    // as well.
    collectScriptGarbageFully();
    // From here on launchSmashLevel returns false until prepareLaunch(true) has run again.
    smashMode = 0;
    phase = LEVEL_PHASE_NONE;
    active = 0;
}
