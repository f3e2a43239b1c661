#include "app/GameHostHooks.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlowCalls.h"
#include "app/GameTasks.h"
#include "app/GameValues.h"
#include "app/MenuInputRows.h"
#include "app/MultiHudRows.h"
#include "app/PauseMenuRows.h"
#include "app/RenderHook.h"
#include "app/SmashHostRows.h"
#include "app/World.h"
#include "app/level/LevelStats.h"
#include "app/level/PlayerCharacter.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "app/states/State_GamePlay.h"
#include "app/states/State_NetMatch.h"
#include "audio/MusicThemeManager.h"
#include "audio/SoundVoicesScript.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "camera/BossIceDragonCameraBehavior.h"
#include "camera/CameraScript.h"
#include "combat/ActorFlyerControl.h"
#include "combat/AttackerObject.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "combat/IceDragonControl.h"
#include "combat/TriggerButtonHooks.h"
#include "combat/ZUvoPadTranslator.h"
#include "control/ControlFactory.h"
#include "core/GameSchedulers.h"
#include "gameobject/Cameraman.h"
#include "gameobject/ContactTriggerThing.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/DecisionTable.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/SmashRound.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "render/particles/EffectCamera.h"
#include "scene/CameraStack.h"
#include "scene/PlayerPose.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "script/commands/CameraCommands.h"
#include "ui/hud/Hud.h"
#include "world/CombatWorldHooks.h"
#include "world/EffectPhysics.h"
#include "world/GOBCombatIcon.h"
#include "world/GOBJumpMagnet.h"
#include "world/WorldHud.h"
#include "world/characters/Actor.h"
#include "world/pickups/FairyDust.h"
#include "world/pickups/PickupHooks.h"
#include "world/projectiles/ProjectileHooks.h"
#include "world/smashables/GOBSmashable.h"
#include "world/triggers/GOBTriggerButton.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool installed = false;

void installChestHostRows();
void clearChestHostRows();
void installWorldHud();

Scheduler* publishedApplicationScheduler()
{
    return applicationScheduler;
}

// The combat damage of other characters scales with the profile's difficulty.
f32 profileAttackScale()
{
    return currentProfile().attackDifficultyScale();
}

u32 profileDifficulty()
{
    return currentProfile().effectiveDifficulty();
}

// A 3D sound plays where the game-object manager's range object, when there is one, accepts it.
bool soundInRange(const Vec3& position)
{
    return GameObjectManager::instance().rangeAccepts(position);
}

bool applicationFrozen()
{
    return g_app && g_app->isFrozen();
}

// The application's time scale is the game speed the combat slows for a heavy blow.
f32 applicationGameSpeed()
{
    return g_app ? g_app->getTimeScale() : 1.0f;
}

void setApplicationGameSpeed(f32 speed)
{
    if (g_app)
        g_app->setTimeScale(&speed);
}

void applicationShake(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f)
{
    if (g_app)
        g_app->rumble.start(a, b, c, d, e, f);
}

f32 applicationFrameStep()
{
    const GameApplication* app = gameApplication();
    return app ? app->stepDelta : 0.0f;
}

bool combatInputOn()
{
    return gameValues().playerControl;
}

void setPlayerControlFlag(bool on)
{
    gameValues().playerControl = on;
}

bool idleActivityOn()
{
    return gameValues().idleActivity;
}

// The sound listener's choice belongs to the camera-man on top of the camera stack; none while no
// camera-man is on top.
u8* topCameraListenFlag()
{
    Cameraman* top = Cameraman::fromCamera(currentCamera());
    return top ? &top->listenFromCamera : nullptr;
}

// The top game state's objects: request 8, the active camera object, is the camera-man on top of
// the camera stack; no other request answers one.
constexpr s32 kActiveCameraRequest = 8;

fw::GameObjectBase* topStateObject(s32 request)
{
    return request == kActiveCameraRequest ? Cameraman::fromCamera(currentCamera()) : nullptr;
}

// The camera script commands start their behaviours on the application's level camera.
fw::GameObjectBase* applicationCameraObject()
{
    return g_app ? g_app->getCameraObject() : nullptr;
}

// The game states show the level through the active camera: its orientation is theirs.
bool topStateOrientation(Quat& out)
{
    const CameraObject* camera = currentCamera();
    if (!camera)
        return false;
    out = camera->orientation();
    return true;
}

void startMoveCloseUp()
{
    g_closeUpTimer = kMoveCloseUpTime;
}

void countTrollPower()
{
    LevelStats::instance().onTrollPower();
}

void countSpecialMove()
{
    LevelStats::instance().onSpecialMove();
}

// A hit of hit-type flag 23 is a finishing hit: it counts for the level's finisher goal.
void countFinishingHit()
{
    LevelStats::instance().onFinisher();
}

// Each segment the music queues re-applies the volumes, as the game's options set them.
void segmentQueued(const MusicSegment& segment)
{
    if (GameApplication* app = gameApplication())
        app->onMusicThemeStart(&segment);
}

// A rigid body keeps the full address of the scene object it is bound to; the game object that
// owns that scene object, when it is a placed game object.
const GameObject* sceneObjectOwner(u64 sceneObject)
{
    fw::GameObjectBase* owner = nullptr;
    const auto* thing = reinterpret_cast<const zym::Thing*>(std::uintptr_t(sceneObject));
    if (!GameObjectManager::instance().findOwnerOfThing(thing, owner))
        return nullptr;
    return GameObject::of(owner);
}

// The game object listed as the owner of a character body, with its object id.
bool critterOwner(const zym::Thing* thing, fw::GameObjectBase*& ownerOut, s32& idOut)
{
    if (!GameObjectManager::instance().findOwnerOfThing(thing, ownerOut) || !ownerOut)
        return false;
    idOut = ownerOut->objectId;
    return true;
}

s32 decisionTableId(const char* name)
{
    return DecisionTableRegistry::instance().idByName(name);
}

} // namespace

// ---- the fighting character's rows ----
namespace {

const char* profileCostumeBody(const char* name)
{
    return currentProfile().costumeBodyName(name);
}

f32 profileCostumeScale(const char* name)
{
    return currentProfile().costumeScale(name);
}

f32 profileHealthScale()
{
    return currentProfile().statsDifficultyScale();
}

f32 profileFairyScale(const char* name)
{
    return currentProfile().fairyBonusScale(name);
}

void payIntoPurse(u32 coins)
{
    currentProfile().addDinars(coins);
    Hud::instance().coinTimer = 0.0f; // the saved coin total changed
}

// A change of the player's dust meter shows the HUD's gauge in full and restarts its hold.
void startHudDustHighlight()
{
    Hud::instance().meterTimer = 1.0f;
}

f32 profileDamageScale(const char* name)
{
    return currentProfile().damageBonusScale(name);
}

void countEnemyDefeated(const char* characterName)
{
    LevelStats& stats = LevelStats::instance();
    ++stats.opponentsDefeated;
    stats.onCharacterDied(characterName);
}

void countPlayerDefeat()
{
    ++LevelStats::instance().playerRetries;
}

void countPlayerRetry()
{
    ++LevelStats::instance().playerRetries;
}

// The game object a body belongs to, as the game-object manager records it.
const GameObject* thingOwnerObject(const zym::Thing* thing)
{
    fw::GameObjectBase* owner = nullptr;
    if (!GameObjectManager::instance().findOwnerOfThing(thing, owner) || !owner->isZUvoObject())
        return nullptr;
    return static_cast<zuvo::ZUvoGameObject*>(owner)->asGameObject();
}

bool thingOfPlayer(const zym::Thing* thing)
{
    return GameObjectManager::instance().isPlayerThing(thing);
}

void publishPlayerBody(ZUvoCritter* body)
{
    if (fw::World* world = fw::gameInstance()) {
        world->playerWords[0].set(body);
        world->playerWords[1].set(body);
    }
}

// The level's camera control object, when it is a camera-man.
Cameraman* applicationCameraman()
{
    return Cameraman::of(applicationCameraObject());
}

// The boss camera frames the body of the running battle's dragon and the player's character.
bool activeDragonBody(Vec3& out)
{
    const IceDragonControl* dragon = IceDragonControl::current;
    fw::GameObjectBase* body = dragon && dragonBattleActive ? dragon->ownerObject() : nullptr;
    if (!body)
        return false;
    body->getPosition(out);
    return true;
}

fw::GameObjectBase* bossCameraPlayer()
{
    return Combat::findPlayerCombat();
}

void installCharacterRows()
{
    combatHost::CharacterRows& rows = combatHost::characterRows();
    rows.costumeBodyName = profileCostumeBody;
    rows.costumeScale = profileCostumeScale;
    rows.difficultyHealthScale = profileHealthScale;
    rows.fairyBonusScale = profileFairyScale;
    rows.damageBonusScale = profileDamageScale;
    rows.countEnemyDefeated = countEnemyDefeated;
    rows.countPlayerDefeat = countPlayerDefeat;
    rows.setPlayerBody = publishPlayerBody;
    rows.cameraman = applicationCameraman;
    rows.addToPurse = payIntoPurse;
    rows.startDustHighlight = startHudDustHighlight;
    installActorSpawn();
}

// The castle-smash round's split screen: the viewport's rectangle on the application, split
// screen on, and the viewport's camera-man back.
fw::GameObjectBase* smashViewportCamera(s32 viewport, const f32 rectangle[4])
{
    GameApplication* app = gameApplication();
    if (!app || viewport < 0 || viewport >= kViewCameras)
        return nullptr;
    app->setViewCamera(viewport, rectangle);
    app->splitScreen = true;
    return app->viewCameras[viewport].camera.target();
}

} // namespace
// The fighting character's hit rows (at the end of this file).
void installCombatHitRows();
void clearCombatHitRows();

void installGameHostHooks()
{
    ScriptHost& script = scriptHost();
    script.applicationScheduler = publishedApplicationScheduler;
    script.gameScheduler = fw::currentGameScheduler;
    script.isFrozen = applicationFrozen;
    musicSegmentHook = segmentQueued;
    SoundScriptHost& sound = soundScriptHost();
    sound.rangeAccepts = soundInRange;
    sound.cameraListenFlag = topCameraListenFlag;
    setCurrentCameraQuery(applicationCameraObject);
    PhysicsWorld::setSceneObjectOwner(sceneObjectOwner);
    ZUvoSpecies::setCategoryIdQuery(decisionTableId);
    ZUvoCritter::setOwnerQuery(critterOwner);
    ZUvoCritter::setControlMaker(createControl);
    installRagdollOwnerQuery();
    setEffectCameraQuery(fw::effectCameraView);
    playerInputMappingHook = playerInputMapping;
    setPlayerPoseQuery(playerCharacter::pose);
    registerContactTrigger();
    combatHost::setDifficultyScale(profileAttackScale);
    // The castle-smash set-up event's lobby: the set-up screen's re-check and set-setting.
    netLobbyHost() = {netMatchLobby::validateSettings, netMatchLobby::setSetting};
    combatHost::setDifficulty(profileDifficulty);
    combatHost::setGameSpeedHooks(applicationGameSpeed, setApplicationGameSpeed);
    combatHost::setShake(applicationShake);
    combatHost::setFrameStep(applicationFrameStep);
    combatHost::setFlowSuspended(applicationFrozen);
    combatHost::setCombatInput(combatInputOn);
    combatHost::setIdleActivity(idleActivityOn);
    combatHost::setPlayerControlSetter(setPlayerControlFlag);
    combatHost::setPlayerCharacterName(playerCharacter::speciesName);
    combatHost::setTopStateHooks(topStateObject, topStateOrientation);
    combatHost::setStartCloseUp(startMoveCloseUp);
    combatHost::setCountHooks(countTrollPower, countSpecialMove);
    combatHost::setPlayerRetryCount(countPlayerRetry);
    combatHost::setHudMessage(hudHost::addMessage);
    combatHost::setTrollPowerHudEffect(hudHost::scheduleShake);
    thingOwnerQueries() = {thingOwnerObject, thingOfPlayer};
    registerCombatControlType();
    registerActorFlyerControlType();
    registerIceDragonControlType();
    combatIcons::install();
    installPickupHooks();
    GOBSmashable::installCombatHooks();
    GOBJumpMagnet::installCombatHooks();
    projectileHooks::install();
    installEffectHooks();
    installEffectHitListeners();
    installCharacterRows();
    installChestHostRows();
    installCombatHitRows();
    installWorldHud();
    installPauseMenuRows();
    installMenuInputRows();
    installMultiHudRows();
    installSmashHostRows();
    bossCamera::hooks() = {activeDragonBody, bossCameraPlayer};
    smashRound::appRows() = {smashViewportCamera};
    installed = true;
}

void clearGameHostHooks()
{
    if (!installed)
        return;
    scriptHost() = ScriptHost{};
    musicSegmentHook = nullptr;
    soundScriptHost() = SoundScriptHost{};
    setCurrentCameraQuery(nullptr);
    PhysicsWorld::setSceneObjectOwner(nullptr);
    ZUvoSpecies::setCategoryIdQuery(nullptr);
    ZUvoCritter::setOwnerQuery(nullptr);
    ZUvoCritter::setControlMaker(nullptr);
    setRagdollOwnerQuery(nullptr);
    setEffectCameraQuery(nullptr);
    playerInputMappingHook = nullptr;
    setPlayerPoseQuery(nullptr);
    combatHost::setDifficultyScale(nullptr);
    combatHost::setDifficulty(nullptr);
    combatHost::setGameSpeedHooks(nullptr, nullptr);
    combatHost::setShake(nullptr);
    combatHost::setFrameStep(nullptr);
    combatHost::setFlowSuspended(nullptr);
    combatHost::setCombatInput(nullptr);
    combatHost::setIdleActivity(nullptr);
    combatHost::setPlayerControlSetter(nullptr);
    combatHost::setPlayerCharacterName(nullptr);
    combatHost::setTopStateHooks(nullptr, nullptr);
    combatHost::setStartCloseUp(nullptr);
    combatHost::setCountHooks(nullptr, nullptr);
    combatHost::setPlayerRetryCount(nullptr);
    combatHost::setHudMessage(nullptr);
    combatHost::setTrollPowerHudEffect(nullptr);
    combatHost::setPromptActive(nullptr);
    hudHost::setFrameInputs(nullptr);
    hudHost::setShake(nullptr);
    dialogueHost::setSubtitleRow(nullptr);
    thingOwnerQueries() = ThingOwnerQueries{};
    combatWorld::hooks() = combatWorld::Hooks{};
    netLobbyHost() = NetLobbyHost{};
    combatHost::characterRows() = combatHost::CharacterRows{};
    combatWorld::setSpawnActor(nullptr);
    clearChestHostRows();
    clearCombatHitRows();
    worldHud::hooks() = worldHud::Hooks{};
    clearPauseMenuRows();
    clearMenuInputRows();
    clearMultiHudRows();
    clearSmashHostRows();
    bossCamera::hooks() = bossCamera::Hooks{};
    smashRound::appRows() = smashRound::AppRows{};
    installed = false;
}

// The chest and push behaviours: the application's presence and the trigger button's hooks. The
// application keeps no level folder yet, so the push's rumble (found under it) stays silent.
namespace {

bool applicationPresent()
{
    return g_app != nullptr;
}

void installChestHostRows()
{
    combatHost::setApplicationPresent(applicationPresent);
    installTriggerButtonHooks();
}

void clearChestHostRows()
{
    combatHost::setApplicationPresent(nullptr);
    combatHost::setLevelFolder(nullptr);
    triggerButtonHooks::hooks() = triggerButtonHooks::Hooks{};
}

} // namespace

// The world objects' HUD: the help prompt and the puzzle-pickup counter are the story HUD's; the
// combat translator's trigger prompt is the HUD's prompt.
namespace {

worldHud::PuzzleCounterReading hudPuzzleCounter()
{
    const Hud& hud = Hud::instance();
    return {hud.pickupIcon, hud.pickupCount, hud.pickupTarget};
}

void clearHudPuzzleCounter()
{
    Hud::instance().setPuzzlePickupCounter(false, false, 0, nullptr, nullptr, nullptr, nullptr);
}

// The two lead characters wear the plain gauge art; their species names start with theirs.
bool isLeadCharacter(const char* species)
{
    for (const char* lead : {"brolk", "lirra"})
        if (species && std::strncmp(species, lead, std::strlen(lead)) == 0)
            return true;
    return false;
}

// What the story HUD reads each frame: the frame time and the level path, the saved coin total,
// the camera zoom, power level 1's dust, and the player's dust, health, power level and control.
void hudFrameInputs(HudFrameInputs& in)
{
    if (g_app) {
        in.frameTime = g_app->getFrameTime();
        in.levelPath = g_app->getLevelName();
    }
    in.coinTotal = currentProfile().dinars;
    in.cameraZoom = g_zoomTarget;
    in.zoomChangedSeconds = g_zoomTargetAge;
    const std::vector<TrollPowerLevel>& levels = combatGlobals().trollPowerLevels;
    if (levels.size() > 1)
        in.powerLevelOneDust = std::max(1.0f, f32(levels[1].count));
    Combat* player = Combat::findPlayerCombat();
    if (!player)
        return;
    in.hasPlayer = true;
    in.dustMeter = player->fairyDust();
    in.leadCharacter = isLeadCharacter(playerCharacter::speciesName());
    in.health = player->hitPoints;
    in.maximumHealth = player->maxHitPoints;
    in.powerLevel = s32(combat::getAttackLevel(player));
    in.powerUse = player->levelDisabled != 0;
    in.playerActive = gameValues().playerControl || player->control() != nullptr;
}

// A spoken line's subtitle, looked up by "locDialog_LookupText" (section "sec_" and the level name
// after its first '/', key the sound name after its first '/') while the profile shows subtitles;
// the text after the first '>' of the answer when it holds one. It lasts as long as the speaker.
void showDialogueSubtitle(const char* soundRes, BehaviorBase* speaker)
{
    lua_State* L = g_luaState;
    if (!L || !g_app || !soundRes || !soundRes[0] || currentProfile().subtitles == 0)
        return;
    const char* level = g_app->getLevelName();
    const char* levelSlash = level ? std::strchr(level, '/') : nullptr;
    if (!levelSlash)
        return;
    const int top = lua_gettop(L);
    scriptGetGlobal(L, "locDialog_LookupText");
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return;
    }
    char section[128];
    std::snprintf(section, sizeof section, "sec_%s", levelSlash + 1);
    const char* soundSlash = std::strchr(soundRes, '/');
    lua_pushstring(L, section);
    lua_pushstring(L, soundSlash ? soundSlash + 1 : "");
    scriptCallOrDie(L, 2, 1);
    if (lua_type(L, -1) == LUA_TSTRING) {
        const char* text = lua_tostring(L, -1);
        const char* mark = std::strchr(text, '>');
        Hud::instance().setSubtitle(mark ? mark + 1 : text, speaker);
    }
    lua_settop(L, top);
}

void installWorldHud()
{
    dialogueHost::setSubtitleRow(showDialogueSubtitle);
    hudHost::setFrameInputs(hudFrameInputs);
    hudHost::setShake(applicationShake);
    worldHud::Hooks& hooks = worldHud::hooks();
    hooks.setHelpPrompt = hudHost::showButtonPrompt;
    hooks.puzzleCounter = hudPuzzleCounter;
    hooks.clearPuzzleCounter = clearHudPuzzleCounter;
    combatWorld::hooks().triggerPromptActive = hudHost::promptActive;
    combatHost::setPromptActive(hudHost::promptActive);
}

} // namespace

// ---- the fighting character's hits: pad 0's rumble, the level goals, level scripts, script
// calls and the fairy dust ----

namespace {

void rumblePad(s32 pad, const combatHost::RumblePulse& pulse)
{
    startRumbleRamp(pad, pulse.low, pulse.high, pulse.hold, pulse.fade);
}

bool runNamedLevelScript(const char* name)
{
    return runLevelScript(g_luaState, name);
}

void countSmashedProp()
{
    ++LevelStats::instance().smashed;
}

void smashedObjective(const char* objectName)
{
    LevelStats::instance().onSmashed(objectName);
}

// The script sees the value as its unsigned word, as every engine-to-script number call does.
void callScriptWithInt(const char* name, s32 value)
{
    callLuaFunction(name, u32(value));
}

} // namespace

void installCombatHitRows()
{
    combatHost::HitHooks& rows = combatHost::hitHooks();
    rows.rumble = rumblePad;
    rows.countFlaggedHit = countFinishingHit;
    rows.runLevelScript = runNamedLevelScript;
    rows.callLuaFunction = callScriptWithInt;
    rows.spawnFairyDust = FairyDust::spawnSpill;
    rows.playFairyDustOut = FairyDust::playOut;
    rows.countSmashed = countSmashedProp;
    rows.onSmashed = smashedObjective;
}

void clearCombatHitRows()
{
    combatHost::hitHooks() = combatHost::HitHooks{};
}
