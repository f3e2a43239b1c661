// The game's own start-up, run as the program runs it, sets every hook through which the lower
// layers reach the game: the ones the other tests fill in by hand. One table lists them.
#include "ai/AIBrain.h"
#include "ai/navigation/NavMeshPhysics.h"
#include "app/Application.h"
#include "app/DebugMenuHost.h"
#include "app/EntryPoint.h"
#include "app/GameApplication.h"
#include "app/World.h"
#include "app/states/State_GamePlay.h"
#include "app/states/State_NetMatch.h"
#include "audio/MusicThemeManager.h"
#include "audio/SoundVoicesScript.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "camera/BossIceDragonCameraBehavior.h"
#include "camera/CameraBehaviors.h"
#include "camera/CameraScript.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "combat/ActorFlyerControl.h"
#include "combat/Combat.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatKind.h"
#include "combat/CombatWorld.h"
#include "combat/IceDragonControl.h"
#include "combat/TriggerButtonHooks.h"
#include "combat/ZUvoPadTranslator.h"
#include "control/ControlFactory.h"
#include "core/DebugMenu.h"
#include "core/DebugOption.h"
#include "core/GameSchedulers.h"
#include "core/Memory.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/Cameraman.h"
#include "gameobject/ContactTriggerThing.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/NavBehaviorHost.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "input/InputManager.h"
#include "multiplayer/CameramanBehavior63.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/SmashAppHost.h"
#include "multiplayer/smash/SmashRound.h"
#include "physics/NavPhysicsFrame.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "physics/TimingSamples.h"
#include "render/Device.h"
#include "render/Frame.h"
#include "render/particles/EffectCamera.h"
#include "scene/PhysicsThing.h"
#include "scene/PlayerPose.h"
#include "scene/SceneContext.h"
#include "scene/ThingCategory.h"
#include "scene/draw/MeshPart.h"
#include "scene/nodes/GameObjectNode.h"
#include "scene/nodes/NodeTypes.h"
#include "script/LevelScriptData.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "script/commands/GameObjectScriptApi.h"
#include "ui/hud/Hud.h"
#include "ui/hud/MultiHud.h"
#include "ui/hud/PauseMenu.h"
#include "ui/text/TextBoxManager.h"
#include "world/GOBCombatIcon.h"
#include "world/GOBJumpMagnet.h"
#include "world/WorldHud.h"
#include "world/ZUvoGOBEffect.h"
#include "world/projectiles/ProjectileHooks.h"
#include "world/projectiles/ProjectileWand.h"
#include "world/smash/SmashRecord.h"
#include "world/smashables/GOBSmashable.h"

#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/Widget.h"
#include "ui/widgets/WidgetFactory.h"
#include "world/pickups/FairyDust.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using AnyFunction = void (*)();

// A host that gains or loses an entry fails here: set the entry in app/GameHostHooks.cpp and give
// it its row in kStartUpHooks.
static_assert(sizeof(ScriptHost) == 3 * sizeof(AnyFunction));
// The six pointers are the six scriptStateRegistrars rows below. A seventh entry would make the
// struct seven pointers long and stop the build here until its row is added and the number raised.
static_assert(sizeof(ScriptStateRegistrars) == 6 * sizeof(AnyFunction));
// The two pointers are rangeAccepts and cameraListenFlag, each with its own row below.
static_assert(sizeof(SoundScriptHost) == 2 * sizeof(AnyFunction));

// A row's check is a lambda without captures, so it holds no state and reads the live globals each
// time it is called. Rows cleared at shutdown are asked twice, during the game and after the
// application is destroyed. Such a check must therefore guard any pointer that goes away with the
// game, and undo whatever it changes. Where several entries are joined with &&, the answer is true
// only if all are set and false as soon as one is empty.
struct StartUpHook {
    const char* name;
    bool (*isSet)();
    // False only means that the hook is not looked at after the shutdown; it does not demand that
    // the hook stays set.
    bool clearedAtShutdown; // the game's shutdown takes it back with the schedulers it answers
};

// Every hook, function pointer or registrar that tests set by hand, and every other one the game's
// start-up is to set.
const StartUpHook kStartUpHooks[] = {
    {"scriptHost().applicationScheduler", [] { return scriptHost().applicationScheduler != nullptr; }, true},
    {"scriptHost().gameScheduler", [] { return scriptHost().gameScheduler != nullptr; }, true},
    {"scriptHost().isFrozen", [] { return scriptHost().isFrozen != nullptr; }, true},
    {"scriptStateRegistrars().gamestateTable",
     [] { return scriptStateRegistrars().gamestateTable != nullptr; }, false},
    {"scriptStateRegistrars().soundFunctions",
     [] { return scriptStateRegistrars().soundFunctions != nullptr; }, false},
    {"scriptStateRegistrars().musicThemeFunctions",
     [] { return scriptStateRegistrars().musicThemeFunctions != nullptr; }, false},
    {"scriptStateRegistrars().gameObjectInterface",
     [] { return scriptStateRegistrars().gameObjectInterface == registerGameObjectScriptApi; }, false},
    {"scriptStateRegistrars().nodeBinding", [] { return scriptStateRegistrars().nodeBinding != nullptr; },
     false},
    {"scriptStateRegistrars().levelScriptCommands",
     [] { return scriptStateRegistrars().levelScriptCommands != nullptr; }, false},
    {"musicSegmentHook", [] { return musicSegmentHook != nullptr; }, true},
    {"the debug menu's root window, canvas, first pad, freeze and unfreeze",
     [] {
         // One row covers five settings, so a failure names the group and not the missing one.
         const DebugModeController& debug = DebugModeController::instance();
         return debug.createRootWindow && debug.menu.canvas && debug.menu.pad && debug.hooks.freeze &&
                debug.hooks.unfreeze;
     },
     false},
    {"soundScriptHost().rangeAccepts asks the game-object manager's range object",
     [] {
         // This range object turns every distance down. A refusal from the row therefore shows
         // that it asked the object just set in the manager, and did not merely answer by itself.
         struct Nowhere : RangeObject {
             Vec3 rangePosition() const override { return {0.0f, 0.0f, 0.0f}; }
             bool acceptsDistance(f32) const override { return false; }
         } nowhere;
         GameObjectManager& manager = GameObjectManager::instance();
         // The manager's own range object is remembered, because the replacement is local to this
         // check and must not stay behind when it returns.
         RangeObject* const before = manager.rangeObject();
         manager.setRangeObject(&nowhere);
         // The pointer is tested before it is called. After the shutdown it is null, so the result
         // is false, which is the answer that pass expects.
         const bool refused =
             soundScriptHost().rangeAccepts && !soundScriptHost().rangeAccepts({1.0f, 0.0f, 0.0f});
         manager.setRangeObject(before);
         return refused;
     },
     true},
    {"soundScriptHost().cameraListenFlag", [] { return soundScriptHost().cameraListenFlag != nullptr; },
     true},
    {"the camera commands' current camera", [] { return currentCameraQuery() != nullptr; }, true},
    {"PhysicsWorld scene-object owner", [] { return PhysicsWorld::getSceneObjectOwner() != nullptr; }, true},
    {"the species' category query", [] { return ZUvoSpecies::getCategoryIdQuery() != nullptr; }, true},
    {"the character bodies' owner query", [] { return ZUvoCritter::getOwnerQuery() != nullptr; }, true},
    {"the character bodies' control maker", [] { return ZUvoCritter::getControlMaker() != nullptr; }, true},
    {"the physics' ragdoll owner query", [] { return getRagdollOwnerQuery() != nullptr; }, true},
    {"the physics kit's allocation hooks",
     [] { return PhysicsKit::allocationHooks().allocate && PhysicsKit::allocationHooks().release; }, false},
    {"the physics timing display's batch", [] { return timingDisplayBatch() != nullptr; }, false},
    {"the scene's \"body\" node type", [] { return findNodeDefinitionLayout("body") != nullptr; }, false},
    {"the effects' camera query", [] { return effectCameraQuery() != nullptr; }, true},
    {"the translators' player input mapping", [] { return playerInputMappingHook != nullptr; }, true},
    {"the scene's player pose query", [] { return getPlayerPoseQuery() != nullptr; }, true},
    {"the combat's difficulty scale", [] { return combatHost::difficultyScaleQuery() != nullptr; }, true},
    {"the combat's difficulty", [] { return combatHost::difficultyQuery() != nullptr; }, true},
    {"the combat's game speed",
     [] { return combatHost::gameSpeedQuery() != nullptr && combatHost::setGameSpeedQuery() != nullptr; },
     true},
    {"the combat's shake", [] { return combatHost::shakeQuery() != nullptr; }, true},
    {"the combat's frame step", [] { return combatHost::frameStepQuery() != nullptr; }, true},
    {"the combat's flow suspension", [] { return combatHost::flowSuspendedQuery() != nullptr; }, true},
    {"the combat's input switch", [] { return combatHost::combatInputQuery() != nullptr; }, true},
    {"the combat's idle activity flag", [] { return combatHost::idleActivityQuery() != nullptr; }, true},
    {"the combat's top-state object", [] { return combatHost::topStateObjectQuery() != nullptr; }, true},
    {"the combat's top-state orientation", [] { return combatHost::topStateOrientationQuery() != nullptr; },
     true},
    {"the combat's move close-up",
     [] {
         // The check really starts a close-up, so it first makes sure that the row exists; after
         // the shutdown it stops here and leaves the timer alone.
         if (!combatHost::startCloseUpQuery())
             return false;
         // The timer belongs to the running game and is put back, so that asking the question
         // leaves no close-up behind.
         const f32 before = g_closeUpTimer;
         combatHost::startCloseUp();
         const bool started = g_closeUpTimer == kMoveCloseUpTime;
         g_closeUpTimer = before;
         return started;
     },
     true},
    {"the combat's troll-power count", [] { return combatHost::trollPowerCountQuery() != nullptr; }, true},
    {"the combat's special-move count", [] { return combatHost::specialMoveCountQuery() != nullptr; }, true},
    {"the combat's player retry count", [] { return combatHost::playerRetryCountQuery() != nullptr; }, true},
    {"the bodies' owner and player queries",
     [] { return thingOwnerQueries().owner != nullptr && thingOwnerQueries().isPlayer != nullptr; }, true},
    {"the combat's hit rows (rumble, level goals, level scripts, script calls, fairy dust, smashed props)",
     [] {
         // The two fairy-dust entries are compared with the exact functions they must hold; for
         // the others it is enough to be set.
         const combatHost::HitHooks& rows = combatHost::hitHooks();
         return rows.rumble && rows.countFlaggedHit && rows.runLevelScript && rows.callLuaFunction &&
                rows.spawnFairyDust == FairyDust::spawnSpill && rows.playFairyDustOut == FairyDust::playOut &&
                rows.countSmashed && rows.onSmashed;
     },
     true},
    {"the combat's coin pickups: spawnPickupObject's",
     [] { return combatWorld::hooks().spawnPickup != nullptr; }, true},
    {"the fighters' shrink, lever and freeze behaviours (ids 64, 59 and 65)",
     [] {
         // The ids follow the order of the row's name: 64 shrinks, 59 is the lever and 65 the
         // freeze.
         const BehaviorCreateRegistry& registry = BehaviorFactory::registry();
         return registry.find(64) != nullptr && registry.find(59) != nullptr && registry.find(65) != nullptr;
     },
     false},
    {"the combat's player-control writer", [] { return combatHost::playerControlSetterQuery() != nullptr; },
     true},
    {"the combat's player character name", [] { return combatHost::playerCharacterNameQuery() != nullptr; },
     true},
    {"the fighting control's type (\"CombatControl\")",
     [] {
         // Makes a real control by its type name, which shows that the name is registered and that
         // its maker works. The control belongs to this check and is deleted once its class is
         // known.
         ZUvoCritterControl* control = createControl("CombatControl");
         // An unknown name gives null, so the pointer is tested before the class record is read.
         // Deleting null further down does nothing.
         const bool made = control && fw::RTTI::isA(&control->getClassRecord(), "CombatControl");
         delete control;
         return made;
     },
     false},
    {"the flying control's type (\"ActorFlyerControl\")",
     [] {
         ZUvoCritterControl* control = createControl("ActorFlyerControl");
         // The factory name and the class record name differ for this type: it is made as
         // "ActorFlyerControl" but its record is called "Control_Actor_Flyer".
         const bool made = control && fw::RTTI::isA(&control->getClassRecord(), "Control_Actor_Flyer");
         delete control;
         return made;
     },
     false},
    {"the ice dragon's control type (\"IceDragonControl\")",
     [] {
         ZUvoCritterControl* control = createControl("IceDragonControl");
         // Compares the address of the class record, which is stricter than a kind-of test: a
         // control of a derived class with its own record would not pass.
         const bool made = control && &control->getClassRecord() == &IceDragonControl::classRecord();
         delete control;
         return made;
     },
     false},
    {"the combat's HUD notification: the HUD's message slots",
     [] { return combatHost::hudMessageQuery() == hudHost::addMessage; }, true},
    {"the combat's troll-power effect: the HUD's delayed shake",
     [] { return combatHost::trollPowerHudEffectQuery() == hudHost::scheduleShake; }, true},
    {"a spoken line's subtitle: the HUD's", [] { return dialogueHost::subtitleRowQuery() != nullptr; }, true},
    {"the HUD's frame inputs (player, coins, zoom, level, frame time)",
     [] { return hudHost::frameInputsQuery() != nullptr; }, true},
    {"the HUD's camera shake: the combat's",
     [] { return hudHost::shakeQuery() && hudHost::shakeQuery() == combatHost::shakeQuery(); }, true},
    {"the player's control type",
     [] {
         ZUvoCritterControl* control = createControl("CombatControl");
         // The earlier row for the same name asks isA by text; this one requires the record of
         // CombatControl itself.
         const bool made = control && &control->getClassRecord() == &CombatControl::classRecord();
         delete control;
         return made;
     },
     false},
    {"the template manager's despawn hook", [] { return g_gameObjTemplMgr.getDespawnHook() != nullptr; },
     false},
    {"the game-object nodes' spawn hook",
     [] { return GameObjectGeneratorRegistry::instance().getSpawnHook() != nullptr; }, false},
    {"the effect object's factory entry",
     [] { return GameObjectFactory::registry().count(ZUvoGOBEffect::kTypeId) == 1; }, false},
    {"the fighting characters' factory entry (type 15, \"combat\"): a fighting character",
     [] {
         fw::GameObjectInitData record;
         // The type id is the only field set here; the rest of the record keeps its initial
         // values.
         record.typeId = Combat::kTypeId;
         fw::GameObjectBase* object = GameObjectFactory::create(&record);
         // The class is asked while the object still exists, since the block below removes it.
         const bool made = Combat::of(object) != nullptr;
         GameObjectManager& manager = GameObjectManager::instance();
         if (object) {
             // The object leaves by the manager's own route: adopted, marked for deletion, then
             // removed by the flush. The flush also carries out any other deletions waiting at
             // that moment.
             manager.adopt(object);
             manager.deleteObject(object);
             manager.flushDeletes();
         }
         return made;
     },
     false},
    {"the fighting characters' brain and attack-slot makers",
     [] { return combatBrainHost::makeBrainQuery() && combatBrainHost::makeAttackSlotsQuery(); }, false},
    {"the fighting character's rows (profile factors, level statistics, player body, fairy-dust cool-downs, "
     "camera-man)",
     [] {
         // Eleven rows are joined here, and a single empty one makes the whole answer false.
         const combatHost::CharacterRows& rows = combatHost::characterRows();
         return rows.costumeBodyName && rows.costumeScale && rows.difficultyHealthScale &&
                rows.fairyBonusScale && rows.damageBonusScale && rows.countEnemyDefeated &&
                rows.countPlayerDefeat && rows.setPlayerBody && rows.addToPurse && rows.startDustHighlight &&
                rows.cameraman;
     },
     true},
    {"the descents' actor spawn", [] { return combatWorld::spawnActorQuery() != nullptr; }, true},
    {"the combat's basic effects", [] { return combatWorld::hooks().spawnBasicEffect != nullptr; }, true},
    {"the fighters' held effects",
     [] {
         // The three belong together: an effect that follows a fighter has to be started, stopped
         // and finally released.
         const combatWorld::Hooks& hooks = combatWorld::hooks();
         return hooks.spawnFollowingEffect && hooks.stopEffect && hooks.releaseEffect;
     },
     true},
    {"the combat's shots: the simple projectile",
     [] { return combatWorld::hooks().spawnProjectile == projectileHooks::spawnProjectile; }, true},
    {"the combat's waves: the wave projectile",
     [] { return combatWorld::hooks().spawnWave == projectileHooks::spawnWave; }, true},
    {"the combat's thrown props", [] { return combatWorld::hooks().throwCarriedProp != nullptr; }, true},
    {"the combat's carried props: the smashable's",
     [] {
         // The entries come from two tables: the prop functions from the world hooks and
         // contactHit from the hit rows. A change to either table can fail this row.
         const combatWorld::Hooks& hooks = combatWorld::hooks();
         return hooks.isCarriableProp && hooks.runPropOnDeathScript && hooks.dropProp &&
                hooks.setObjectPhysicsInWorld && hooks.setPropTransform && hooks.applyPropImpulse &&
                hooks.propFirstBodyMass && hooks.isThrowTarget && combatHost::hitHooks().contactHit;
     },
     true},
    {"the combat's status icons: GOBCombatIcon",
     [] { return combatWorld::hooks().createCombatIcon == combatIcons::createCombatIcon; }, true},
    {"the combat's wand shots: ProjectileWand's",
     [] { return combatWorld::hooks().fireWand == wandHooks::fireWand; }, true},
    {"the combat's view of shots: the simple projectile's",
     [] { return combatWorld::hooks().projectileView == projectileHooks::viewProjectile; }, true},
    {"the fighters' hazard hit listeners", [] { return combatWorld::hooks().createHitListener != nullptr; },
     true},
    {"the combat's jump magnets: GOBJumpMagnet's",
     [] {
         // All four entries must be the static functions of GOBJumpMagnet, so another function of
         // the same type in their place would be noticed.
         const combatWorld::Hooks& hooks = combatWorld::hooks();
         return hooks.jumpMagnetHasCurrent == GOBJumpMagnet::hasCurrent &&
                hooks.jumpMagnetSelectForJump == GOBJumpMagnet::selectForJump &&
                hooks.jumpMagnetClearCurrent == GOBJumpMagnet::clearCurrent &&
                hooks.jumpMagnetSteer == GOBJumpMagnet::steer;
     },
     true},
    {"the chest's application presence", [] { return combatHost::applicationPresentQuery() != nullptr; },
     true},
    {"the trigger button's fire, reset, parameter, prompt and coins",
     [] {
         // The five entries match the five words of the row's name, in the same order.
         const triggerButtonHooks::Hooks& hooks = triggerButtonHooks::hooks();
         return hooks.fireTrigger && hooks.resetTrigger && hooks.setTriggerFirstParam &&
                hooks.showTriggerPrompt && hooks.spawnCoin;
     },
     true},
    {"the world objects' help prompt: the HUD's",
     [] { return worldHud::hooks().setHelpPrompt == hudHost::showButtonPrompt; }, true},
    {"the world objects' puzzle-pickup counter",
     [] { return worldHud::hooks().puzzleCounter && worldHud::hooks().clearPuzzleCounter; }, true},
    {"the combat translator's trigger prompt: the HUD's",
     [] { return combatWorld::hooks().triggerPromptActive == hudHost::promptActive; }, true},
    {"the combat host's prompt gate: the HUD's",
     [] { return combatHost::promptActiveQuery() == hudHost::promptActive; }, true},
    {"the pause menu's application rows",
     [] {
         // The rows fall into groups: input and display, pausing and resuming, the quest list, and
         // the requests for the menu and for a restart.
         const PauseMenuHost& rows = pauseMenuHost();
         return rows.inputBlocked && rows.castleSmashGameType && rows.cameraMode && rows.framesPerSecond &&
                rows.interfaceGroup && rows.menuInput && rows.isPaused && rows.pause && rows.resume &&
                rows.questPlace && rows.questCount && rows.questSavedDone && rows.questTexts &&
                rows.requestMenuWithSave && rows.requestRestart;
     },
     true},
    {"the castle-smash mode's application rows",
     [] {
         // Covers what the mode asks of the application: the split screen, the choice and loading
         // of the next level, state changes, and each player's pad, menu and rumble.
         const smashAppHost::Rows& rows = smashAppHost::rows();
         return rows.endSplitScreen && rows.setNextLevelPath && rows.setNextLevelVersion &&
                rows.setNextStateName && rows.loadNextLevel && rows.changeState && rows.teardownLevel &&
                rows.gotoNextLevel && rows.playerPad && rows.playerMenu && rows.startRumble;
     },
     true},
    {"what the menus keep from the game",
     [] {
         // The manager is read here without a null test, and this check also runs after the
         // application is destroyed. The input manager must therefore outlive the application.
         const InputManager* input = InputManager::instance();
         // The first entry only has to be set, while the second must be the debug chord's own
         // function.
         return input->menuTakesInput && input->buttonsKeptFromGame == debugChordButtonsKeptFromGame;
     },
     true},
    {"the castle props' rows of the castle-smash mode",
     [] {
         // These rows lead from the props to the running mode: the events they raise, the weapon
         // fired, the score question, narration, camera and pause menu.
         const smashHost::Rows& rows = smashHost::rows();
         return rows.raiseGameEvent && rows.raiseWeaponEvent && rows.raisePowerupEvent &&
                rows.onWeaponFired && rows.isSideTrailing && rows.getNarrationPath && rows.cameraBlendTime &&
                rows.setFollowedObject && rows.pauseMenuShown;
     },
     true},
    {"the smashables' pin-key note: the castle-smash mode's",
     [] { return GOBSmashable::pinKeyDisturbed != nullptr; }, true},
    {"the level script data", [] { return levelScriptData() != nullptr; }, false},
    {"DebugModeController::instance().createRootWindow",
     [] { return DebugModeController::instance().createRootWindow != nullptr; }, false},
    {"the root debug window's \"Dynamic NodeGraph debug...\" entry",
     [] {
         // The type of the create function is long, so it is taken with auto; a null function
         // gives a null window and the check answers false.
         auto create = DebugModeController::instance().createRootWindow;
         DebugMenuWindow* window = create ? create() : nullptr;
         if (!window)
             return false;
         // The window is counted by references. The check takes one of its own while it walks the
         // children and gives it back with release.
         window->addReference();
         bool found = false;
         // Once found is true it stays true, so the order of the entries does not matter.
         for (const DebugMenuItem* item : window->children)
             found = found || std::string(item->label.c_str()) == "Dynamic NodeGraph debug...";
         window->release();
         return found;
     },
     false},
    {"the application scheduler's groupCallback",
     [] { return applicationScheduler && applicationScheduler->groupCallback; }, false},
    {"the game scheduler's groupCallback", [] { return gameScheduler && gameScheduler->groupCallback; },
     false},
    // The level nodes fade, warp and switch levels through the published scene context.
    {"the scene context's screen fader", [] { return sceneContext() && sceneContext()->screenFader; }, false},
    {"the scene context's level request", [] { return sceneContext() && sceneContext()->levelRequest; },
     false},
    {"the moving part objects' kind-3 creator",
     [] { return PhysicsThing::creatorFor(kContactTriggerKind) == &ContactTriggerThing::create; }, false},
    {"the mesh parts' renderer", [] { return meshPartRenderer() != nullptr; }, true},
    {"the physics kit's allocation hooks",
     [] {
         // An earlier row with this name only asks that the hooks exist; this one requires the
         // framework's own allocate and release functions, so that both ends of an allocation
         // belong together.
         return PhysicsKit::allocationHooks().allocate == fw::physicsKitAllocate &&
                PhysicsKit::allocationHooks().release == fw::physicsKitRelease;
     },
     false},
    {"the scene-object category names", [] { return ThingCategory::parseMask("camera") == kCategoryCamera; },
     false},
    {"the scene context's help display: the game's text boxes",
     [] {
         // The instance is tested before its text box is read. After the shutdown there is no
         // instance, so the answer is false without reaching sceneContext.
         return fw::gameInstance() && fw::gameInstance()->helpTextBox &&
                sceneContext()->helpDisplay == fw::gameInstance()->helpTextBox;
     },
     true},
    {"the game instance's overlay", [] { return fw::gameInstance() && fw::gameInstance()->overlay; }, true},
    // The application's constructor registers every widget type the scripts name.
    {"the twenty widget type names",
     [] {
         // Ten containers here and ten children below make up the twenty names. They are kept in
         // two lists because the lookup takes the registry as an argument.
         static const char* const kContainers[] = {"container",
                                                   "horizontalcontainer",
                                                   "verticalcontainer",
                                                   "eventscontainer",
                                                   "grid",
                                                   "root",
                                                   "root3d",
                                                   "popup",
                                                   "pagedcontainer",
                                                   "menupagedcontainer"};
         static const char* const kChildren[] = {
             "button", "buttonmultipleinputs", "checkbox", "effect", "text", "textblock", "texture",
             "line",   "selectable",           "headshot"};
         // The first missing name ends the check, so a failure does not tell which of the twenty
         // was absent.
         for (const char* name : kContainers)
             if (!findWidgetType(WIDGET_REGISTRY_CONTAINER, name))
                 return false;
         for (const char* name : kChildren)
             if (!findWidgetType(WIDGET_REGISTRY_CHILD, name))
                 return false;
         return true;
     },
     false},
    {"the UI globals on the application's manager",
     [] { return g_app && scriptUIManager() == g_app->getUIManager() && scriptUIManager() != nullptr; },
     false},
    {"the text widgets' system font", [] { return textWidgetSystemFont != nullptr; }, true},
    {"the widgets' anamorphic display query", [] { return widgetDisplayIsAnamorphic != nullptr; }, false},
    {"the game instance's collision tree",
     [] { return fw::gameInstance() && fw::gameInstance()->collisionTree != nullptr; }, true},
    // The navigation mesh as the physics frames see it.
    {"the physics frames' navigation mesh: the game's",
     [] { return NavPhysicsFrame::navMesh() == &NavMeshPhysics::game(); }, true},
    // The navigation behaviours.
    {"the complex objects' navigation behaviour makers",
     [] {
         // All four makers must be set: two that go to a target, one of them by the navigation
         // mesh, and two that go to a point.
         const navBehaviorHost::Makers& makers = navBehaviorHost::makers();
         return makers.navToTarget && makers.navToTargetNavMesh && makers.navToPoint && makers.moveToPoint;
     },
     false},
    // The attack slots' debug options, registered statically with the coordinator.
    {"the attack slots' \"_AI_/show group target\" and \"_AI_/show camera distance\"",
     [] {
         // The options are found by their full path, so renaming either of them fails this row.
         // Both pointers are tested before the limits are read.
         const DebugOption* target = findDebugOption("_AI_/show group target");
         const DebugOption* distance = findDebugOption("_AI_/show camera distance");
         return target && distance && target->limit == 2 && distance->limit == 2;
     },
     false},
    // The attack ring's radius follows the distance from the top camera of the published scene.
    {"the scene context's camera stack", [] { return sceneContext() && sceneContext()->cameraStack; }, true},
    // The program's default AI statistics, which lua/init fills before its species.
    {"the script function \"setAIDefaults\"",
     [] {
         // Some tests run with no script state at all, so the state is tested before anything is
         // pushed on its stack.
         if (!g_luaState)
             return false;
         // Pushes exactly one value, nil if the global is missing. Only a C function passes, so a
         // function of the same name written in a script would not count.
         lua_getglobal(g_luaState, "setAIDefaults");
         const bool registered = lua_iscfunction(g_luaState, -1);
         // Takes the pushed value off again, so that repeated checks leave the stack as they found
         // it.
         lua_pop(g_luaState, 1);
         return registered;
     },
     false},
    // The front end's script functions, registered with the application's globals.
    {"the script functions \"menu_SetBckGnd_Image_Index\" and \"enableFlavorDialog\"",
     [] {
         if (!g_luaState)
             return false;
         bool registered = true;
         // Each name is pushed, judged and popped in its own round. The result is gathered instead
         // of returned at once, so that no value can stay on the stack.
         for (const char* name : {"menu_SetBckGnd_Image_Index", "enableFlavorDialog"}) {
             lua_getglobal(g_luaState, name);
             registered = registered && lua_iscfunction(g_luaState, -1);
             lua_pop(g_luaState, 1);
         }
         return registered;
     },
     false},
    // The AI.
    {"the fighting characters' makers: the AI brain and the attack-slot coordinator",
     [] {
         // Stricter than the earlier row for these two makers, which only asks that they are set:
         // here they must be the functions of the AI.
         return combatBrainHost::makeBrainQuery() == aiBrain::makeBrain &&
                combatBrainHost::makeAttackSlotsQuery() == aiBrain::makeAttackSlots;
     },
     false},
    // The character behaviours 24 to 28 ("Idle" to "MoveFaceTarget2D"), made through the registry.
    {"the create functions of behaviours 24 to 28",
     [] {
         // Both ends count, so five ids are looked up.
         for (s32 id = 24; id <= 28; ++id)
             if (!BehaviorFactory::registry().find(id))
                 return false;
         return true;
     },
     false},
    // The cameras.
    {"the camera-man's behaviour maker", [] { return Cameraman::behaviorMaker() == cameraBehaviors::make; },
     false},
    {"the create functions of the camera behaviours 1, 2 and 30 to 34",
     [] {
         // The ids are not one range: 1 and 2 stand apart from 30 to 34, which is why they are
         // listed, seven in all.
         for (s32 id : {1, 2, 30, 31, 32, 33, 34})
             if (!BehaviorFactory::registry().find(id))
                 return false;
         return true;
     },
     false},
    {"the boss camera's create function (behaviour 66)",
     [] { return BehaviorFactory::registry().find(kBossIceDragonCameraBehavior) != nullptr; }, false},
    {"the castle-smash set-up event's lobby rows: the set-up screen's",
     [] {
         // Both entries are compared with the set-up screen's functions, so a leftover from
         // another test would not pass.
         return netLobbyHost().validateSettings == netMatchLobby::validateSettings &&
                netLobbyHost().setSetting == netMatchLobby::setSetting;
     },
     true},
    {"the castle-smash camera's create function (behaviour 63)",
     [] { return BehaviorFactory::registry().find(CameramanBehavior63::kBehaviorId) != nullptr; }, false},
    {"the boss camera's dragon body and player rows",
     [] { return bossCamera::hooks().dragonBody != nullptr && bossCamera::hooks().player != nullptr; }, true},
    {"the castle-smash round's split screen",
     [] { return smashRound::appRows().setViewportCamera != nullptr; }, true},
    {"the platformer camera's factory entry (type 5)",
     [] { return GameObjectFactory::registry().count(ZUvoCam_3Platformer::kTypeId) != 0; }, false},
    {"the class records of the platformer camera's behaviours",
     [] {
         // The records are found by their text names, so renaming a behaviour's record without
         // changing its name here fails this row.
         return fw::RTTI::findByName("ZUvoBeh_Cam_3Platformer") &&
                fw::RTTI::findByName("ZUvoBeh_Cam_ToPoint") && fw::RTTI::findByName("ZUvoBeh_Cam_DoOrient");
     },
     false},
    {"the castle-smash HUD's resource groups, frame rate and level index",
     [] {
         // The castle-smash HUD has its own host table, separate from that of the pause menu,
         // although both ask for the frame rate.
         const MultiHudHost& rows = multiHudHost();
         return rows.resourceGroup && rows.framesPerSecond && rows.levelIndex;
     },
     true},
    {"the net events' prototype table, the seven classes numbered in their order",
     [] {
         // Type numbers start at 1 and table positions at 0, so the seventh class has number 7 and
         // lies at position 6. The entry is tested for null before its name is read.
         return netPrototypes::count() == 7 && PeerJoinEvent().typeId() == 1 &&
                NetEvent_GameEvent().typeId() == 7 && netPrototypes::at(6) &&
                std::string(netPrototypes::at(6)->typeName()) == "NetEvent_GameEvent";
     },
     true},
};

// Runs the real program for one frame and takes it down again in two steps. A test calls
// runOneFrame, then destroyApplication, then releaseGroups. The resource groups are released apart
// from the application because they outlive it, and they are gathered while it still exists.
class GameStartUp : public testing::Test {
protected:
    void SetUp() override
    {
        // Both folders point into this test's temporary directory before the program starts, and
        // the 1 replaces any value already set. The demo test relies on this when it places a data
        // file there.
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    }
    void TearDown() override
    {
        // The permanent group is a process-wide setting, so it is cleared to keep this run's group
        // from reaching the next test. TearDown runs even if an ASSERT ended the test early.
        setPermanentGroup(nullptr);
        // A state that is already closed leaves the pointer null, and there is then nothing to
        // close.
        if (g_luaState)
            closeScriptState();
    }

    // As the entry point runs the program: the object built in a zero-filled block and published
    // in g_app, then run with a headless command line for one frame, whose pre-update starts the
    // game.
    void runOneFrame()
    {
        // The strings own the characters that argv points to, so they must stay alive and
        // unchanged until run has returned.
        std::vector<std::string> words = {"brolkhaven", "-headless", "-frames", "1"};
        std::vector<char*> argv;
        // Loops by reference: with a copy, each pointer would refer to a string that dies at the
        // end of its round.
        for (std::string& word : words)
            argv.push_back(word.data());
        // Both values belong to the process and not to the application, so a run earlier in the
        // same test program must not hand on its frame count or its wish to quit.
        gfx::g_frame.frameNumber = 0;
        gfx::g_quitFlag = false;
        // Gives the size of the block and the function that builds the object in it, so the helper
        // itself needs no new expression.
        const ApplicationType type = applicationTypeOf<GameApplication>();
        // The block starts as zeros, so a member that the constructor leaves alone reads as zero,
        // the same as in the program.
        memory = memAllocZeroed(type.size);
        g_app = type.construct(memory);
        // A return value of 0 means that the run ended normally. A failed ASSERT here returns from
        // this helper and not from the test that called it.
        ASSERT_EQ(g_app->run(s32(argv.size()), argv.data()), 0);
        // Shows that the single frame got as far as starting the game, without which the hook
        // checks would tell nothing.
        ASSERT_TRUE(g_app->startedUp);
    }

    // Destroys the application as the entry point does; its resource groups stay for
    // releaseGroups.
    void destroyApplication()
    {
        // The list of groups is a member of the application and goes with it, so the pointers are
        // copied out before the destructor runs.
        for (const auto& [key, group] : g_app->resourceGroups)
            groups.push_back(group);
        // The object was built inside a block that was allocated separately, so it is destroyed by
        // an explicit call and the block is freed afterwards. A delete would not fit the way it
        // was made.
        g_app->~Application();
        memFree(memory);
        memory = nullptr;
        // With the pointer cleared, checks that begin with g_app answer false instead of reading
        // freed memory.
        g_app = nullptr;
    }

    // Call this after destroyApplication, which fills the list; before that the list is empty and
    // nothing happens.
    void releaseGroups()
    {
        for (ResourceGroup* group : groups) {
            // The contents are unloaded while the group still exists, and only then is the group
            // itself destroyed.
            group->unloadAll();
            destroyResourceGroup(group);
        }
        // The pointers are no longer valid, so the list is emptied; a second call then has nothing
        // to release.
        groups.clear();
    }

    TempDir dir;
    // The block that holds the application, from runOneFrame until destroyApplication frees it;
    // null the rest of the time.
    void* memory = nullptr;
    // Groups taken over from the destroyed application. They are the fixture's to destroy from
    // then on.
    std::vector<ResourceGroup*> groups;
};

// The table is walked twice, with the game running and after its end. The checks in between look
// at what a set pointer cannot show: that the rows lead to the right schedulers, functions and
// species.
TEST_F(GameStartUp, SetsEveryHookTheLowerLayersReachTheGameThrough)
{
    runOneFrame();

    // EXPECT and not ASSERT, so that one run names every hook that is missing.
    for (const StartUpHook& hook : kStartUpHooks)
        EXPECT_TRUE(hook.isSet()) << hook.name << " is not set by the start-up";
    // The real schedulers, not merely some: script threads run once a frame, level timers on the
    // game's simulation time.
    EXPECT_EQ(scriptApplicationScheduler(), g_app->appScheduler);
    // The next line reads the instance's scheduler, so the test stops here if there is no
    // instance.
    ASSERT_NE(fw::gameInstance(), nullptr);
    EXPECT_EQ(scriptGameScheduler(), fw::gameInstance()->scheduler);
    EXPECT_FALSE(scriptGameFrozen());
    // Raising the count by hand freezes the application without the pause menu. The script's
    // question changes from false to true, so it must read this very count.
    g_app->freezeCount = 1;
    EXPECT_TRUE(scriptGameFrozen()) << "the freeze is the application's";
    // The count goes back to 0, so that the application is not frozen when it is destroyed.
    g_app->freezeCount = 0;
    // The script state has the game-object functions, and the application's own cut-scene
    // handlers in place of the one placeholder that stood under both names.
    lua_State* L = g_luaState;
    ASSERT_NE(L, nullptr);
    // Three pushes put getPlayer at -3, the begin handler at -2 and the end handler at -1, and the
    // checks below count from the top in that way.
    lua_getglobal(L, "getPlayer");
    lua_getglobal(L, "__c_beginCutscene");
    lua_getglobal(L, "__c_endCutscene");
    EXPECT_TRUE(lua_iscfunction(L, -3));
    ASSERT_TRUE(lua_iscfunction(L, -2) && lua_iscfunction(L, -1));
    // One placeholder under both names would give the same address twice, so two different
    // addresses show that the real handlers are in place.
    EXPECT_NE(lua_tocfunction(L, -2), lua_tocfunction(L, -1));
    // Removes the three values, so the script run next starts with the stack as it was.
    lua_pop(L, 3);
    // "cNewSpecies" is the game's: its species read the game's own keys.
    ASSERT_EQ(runScript(L, "cNewSpecies({ name = 'start_up_probe', isPlayerCharType = true })"), "");
    // Looks the new species up by the name the script gave it. The flag tested below was set in
    // the script's table, so it shows that this key was read.
    const Species* probe = Species::create("start_up_probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->isPlayerCharType);
    // One side is a std::string, so the names are compared as text and not as pointers.
    EXPECT_EQ(probe->getClassRecord().name, std::string("Species"));

    // The rows are asked again only after the application is gone; while it runs, each of them is
    // expected to be set.
    destroyApplication();
    for (const StartUpHook& hook : kStartUpHooks) {
        if (hook.clearedAtShutdown) {
            // Rows marked false are skipped here, since nothing is promised about them after the
            // shutdown.
            EXPECT_FALSE(hook.isSet()) << hook.name << " outlives the game";
        }
    }
    // These functions must answer null and not fail once their hooks are cleared, because a script
    // can still call them while its state is open.
    EXPECT_EQ(scriptApplicationScheduler(), nullptr);
    EXPECT_EQ(scriptGameScheduler(), nullptr);
    releaseGroups();
}

// The players' mappings read the pads: a frame points each at its own player's pad record, so
// the stick a translator reads is the pad's.
TEST_F(GameStartUp, AFrameHandsEachPlayersMappingThatPlayersPad)
{
    runOneFrame();
    // Goes through every updater slot and not just the first, so a mapping that always reads the
    // first pad would fail from slot 1 on.
    for (u32 slot = 0; slot < u32(fw::kUpdaterSlots); ++slot) {
        // The cast relies on the game filling its updater slots with GameInputSlot objects.
        auto* input = static_cast<GameInputSlot*>(g_app->getUpdater(slot));
        ASSERT_NE(input, nullptr) << slot;
        // Compares addresses, not contents: the mapping must read the live record of the pad with
        // its own number. Two idle pads hold equal values, so comparing those would prove nothing.
        EXPECT_EQ(input->mapping->getPadState(), &InputManager::instance()->pad(int(slot))) << slot;
    }
    destroyApplication();
    releaseGroups();
}

// The world-object type ids whose classes are built: each has its create function after the
// start-up; every other id from 0 to 50 has none, so the factory makes nothing for it.
const s32 kCreatableTypes[] = {1,  5,  6,  7,  8,  9,  14, 15, 16, 17, 18, 19, 20, 21,
                               22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                               36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};

// Each record with its parent, as the first kind-of question links them.
const std::pair<const char*, const char*> kWorldObjectRecords[] = {
    {"GameObject", "ZUvoGameObject"},
    {"ComplexObject", "GameObject"},
    {"GOBCombat", "ComplexObject"},
    {"GOBActor", "ComplexObject"},
    {"GOBEnemyCart", "ComplexObject"},
    {"GOBSmash_Cannon", "GOBSmashable"},
    {"GOBCombatGenerator", "GameObject"},
    {"ZUvoGOBEffect", "ZUvoGameObject"},
    {"GOBEffect", "GameObject"},
    {"GOBEffectBasic", "GameObject"},
    {"ZUvoGOBTriggerBase", "ZUvoGameObject"},
    {"ZUvoGOBTriggerThing", "ZUvoGOBTriggerBase"},
    {"ZUvoGOBTriggerPlane", "ZUvoGOBTriggerBase"},
    {"ZUvoGOBTriggerPlane_Legacy", "ZUvoGOBTriggerBase"},
    {"ZUvoGOBPickupBase", "ZUvoGOBTriggerThing"},
    {"GOBTriggerButton", "GOBEffect"},
    {"GOBSmashable", "GameObject"},
    {"GOBMultiSmash_Brick", "GOBSmashable"},
    {"GOBMultiSmash_Target", "GOBMultiSmash_Brick"},
    {"GOBMultiSmash_Tower", "GOBMultiSmash_Brick"},
    {"GOBMultiSmash_Ammo", "GOBSmashable"},
    {"GOBMultiSmash_Powerup", "GOBSmashable"},
};

// Checks both directions: each listed id can be created and no other id in the range can. It then
// checks the parent of each class record.
TEST_F(GameStartUp, RegistersTheWorldObjectTypesAndTheirClassRecords)
{
    runOneFrame();
    const std::map<s32, GameObjectFactory::CreateFunction>& registry = GameObjectFactory::registry();
    // The range has 51 ids and the list names 42, so 9 must have no create function: 0, 2, 3, 4,
    // 10 to 13, and 50.
    for (s32 id = 0; id <= 50; ++id) {
        const bool creatable = std::find(std::begin(kCreatableTypes), std::end(kCreatableTypes), id) !=
                               std::end(kCreatableTypes);
        const auto found = registry.find(id);
        // An entry whose function is null counts as missing, so an id that is present but cannot
        // create anything does not pass as creatable.
        EXPECT_EQ(found != registry.end() && found->second, creatable) << "type " << id;
    }
    // This question has to come before the loop, because it links the records to their parents. It
    // is itself a case from the table: GOBCombat leads to ComplexObject, and that to GameObject.
    ASSERT_TRUE(fw::RTTI::isKindOf(nullptr, "GOBCombat", nullptr, "GameObject", false));
    for (const auto& [name, parent] : kWorldObjectRecords) {
        const fw::RTTI* record = fw::RTTI::findByName(name);
        ASSERT_NE(record, nullptr) << name;
        // A record that was found but has no parent link stops the test here, before the next line
        // reads the parent's name.
        ASSERT_NE(record->base, nullptr) << name;
        EXPECT_STREQ(record->base->name, parent) << name;
    }
    destroyApplication();
    releaseGroups();
}

// "what" becomes part of the test's name, where GoogleTest allows letters, digits and underscores,
// so it must not contain spaces.
struct DemoDataCase {
    const char* what;
    bool endGameMenus; // "menu_end_game.res" lies in the data folder
    bool demo;
};

// The two cases are opposites: demo mode is expected exactly when the file is absent.
const DemoDataCase kDemoDataCases[] = {
    {"FullDataSet", true, false},
    {"WithoutTheEndGameMenus", false, true},
};

// Adds a parameter to the start-up fixture, so each case has its own temporary directory and its
// own run of the program.
class GameStartUpDemo : public GameStartUp, public testing::WithParamInterface<DemoDataCase> {};

// The data set decides at start-up: the menus of the game's end are missing only from the demo's.
TEST_P(GameStartUpDemo, DemoModeFollowsTheEndGameMenusFile)
{
    // The file must be in place before the program runs, since the choice is made during start-up.
    // Without it the temporary directory is left as it is, which is the demo case.
    if (GetParam().endGameMenus)
        writeWholeFile(dir.file("menu_end_game.res"), "only its presence counts");
    runOneFrame();
    // The cast is valid because runOneFrame builds a GameApplication.
    auto* game = static_cast<GameApplication*>(g_app);
    // The same answer is held in three places, the application's field, its query and the shared
    // game values, and all must agree.
    EXPECT_EQ(game->demoMode, GetParam().demo);
    EXPECT_EQ(game->isDemoDataSet(), GetParam().demo);
    EXPECT_EQ(gameValues().demoMode, GetParam().demo) << "the states read it here";
    destroyApplication();
    releaseGroups();
}

// Names each case after its "what" text, so a failure reads "FullDataSet" or
// "WithoutTheEndGameMenus" instead of a number.
INSTANTIATE_TEST_SUITE_P(DataSets, GameStartUpDemo, testing::ValuesIn(kDemoDataCases),
                         [](const testing::TestParamInfo<DemoDataCase>& info) { return info.param.what; });

} // namespace
