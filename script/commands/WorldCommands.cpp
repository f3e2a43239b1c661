/*
 * Turns the named parameters of a script call into changes to live objects, the level and the HUD.
 * Each public command hands one function of the anonymous namespace to runScriptCommand, or to
 * runScriptCommandInto when a std::string must survive a read that raises. Object and cell names
 * are resolved through shared lookups, and a name that leads nowhere usually ends the command
 * quietly. Parameters are read before game state changes, so a raised script error leaves no
 * half-applied command. The clearing commands collect or copy their targets first, because acting
 * on one may run code that alters the lists being walked.
 */
#include "script/commands/WorldCommands.h"

#include "app/GameApplication.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "audio/SoundVoices.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "core/Plane.h"
#include "core/Quat.h"
#include "core/String.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/Props.h"
#include "platform/os/Os.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "scene/World.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptTask.h"
#include "script/ZUvoBeh_Timer.h"
#include "script/commands/CameraCommands.h"
#include "script/commands/LevelExitCommands.h"
#include "script/commands/PickupCommands.h"
#include "script/commands/ScriptCommands.h"
#include "ui/hud/Hud.h"
#include "world/pickups/GOBPickupCoin.h"
#include "world/characters/EnemyCart.h"
#include "world/smashables/GOBSmash_Cannon.h"
#include "world/smashables/GOBSmashable.h"
#include "world/triggers/GOBTriggerPlayerRegions.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr f32 kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr s32 kBehaviorPlayDialog = 16;
constexpr s32 kBehaviorCallScriptOnDone = 55;
constexpr f32 kCoinLift = 0.5f; // above the start point, along the third axis
// Maps a draw of 0 to kCrtRandMax onto 0.0 to 2.0, so half the maximum gives about 1.0.
constexpr f32 kRandomScale = 2.0f / f32(os::kCrtRandMax);

// The live object of the template of that name; null for a missing or empty name.
fw::GameObjectBase* liveObjectNamed(const char* name)
{
    // Null also covers a known template with nothing spawned, so callers cannot tell that from an
    // unknown name.
    const GameObjTempl* templ = hasText(name) ? g_gameObjTemplMgr.findGameObjTempl(name) : nullptr;
    return templ ? templ->getSpawned_GameObject() : nullptr;
}

zym::Cell* cellNamed(const char* name)
{
    // Null as well while there is no world or the world has no cell table; the checks run left to
    // right, so neither is touched before it is known to exist.
    const fw::World* world = fw::gameInstance();
    return hasText(name) && world && world->cellTable ? world->cellTable->findCellByName(name) : nullptr;
}

// --- Object tuning ------------------------------------------------------------------------------

void replaceWhenNotNegative(f32& field, f32 value)
{
    // A field of 12 stays 12 for -1 and becomes 0 for 0. NaN fails the comparison too and leaves
    // the field alone.
    if (value >= 0.0f)
        field = value;
}

// Every value is read before the cart changes: a read that raises leaves it as it was.
int setEnemyCart(lua_State*, const LuaRef& params)
{
    EnemyCart* cart = EnemyCart::of(liveObjectNamed(params.getString("object", nullptr)));
    if (!cart)
        return 0;
    // The -1 defaults fall under the negative rule of replaceWhenNotNegative, so a parameter the
    // script leaves out keeps the cart's current value.
    const f32 distAheadOfPlayer = params.getFloat("distAheadOfPlayer", -1.0f);
    const f32 maxThrowDst = params.getFloat("maxThrowDst", -1.0f);
    const f32 throwPeriod = params.getFloat("throwPeriod", -1.0f);
    const f32 accelScaler = params.getFloat("accelScaler", -1.0f);
    const bool forceThrow = params.getBool("forceThrow", false);
    const bool forceTaunt = params.getBool("forceTaunt", false);
    replaceWhenNotNegative(cart->distAheadOfPlayer, distAheadOfPlayer);
    replaceWhenNotNegative(cart->maxThrowDst, maxThrowDst);
    replaceWhenNotNegative(cart->throwPeriod, throwPeriod);
    replaceWhenNotNegative(cart->accelScaler, accelScaler);
    // The two flags are only raised here: passing false does not clear one that is already set.
    if (forceThrow)
        cart->forceThrow = true;
    if (forceTaunt)
        cart->forceTaunt = true;
    return 0;
}

int setEnemyCannon(lua_State*, const LuaRef& params)
{
    GOBSmash_Cannon* cannon = GOBSmash_Cannon::of(liveObjectNamed(params.getString("object", nullptr)));
    if (!cannon)
        return 0;
    // Both reads come before the shot, so one that raises cannot leave the cannon fired but its
    // auto-fire setting unapplied. Leaving out enableAutoFire is not neutral: it counts as true,
    // so a call with forceFire alone also turns automatic fire on.
    const bool forceFire = params.getBool("forceFire", false);
    const bool autoFire = params.getBool("enableAutoFire", true);
    if (forceFire)
        cannon->forceFire();
    cannon->setAutoFire(autoFire);
    return 0;
}

// Leaving out "vulnerable" counts as false and writes 1, so a call that names only the object
// makes the character invulnerable.
int setCharacterVulnerable(lua_State*, const LuaRef& params)
{
    // The combat target's flag byte is the character's invulnerability.
    if (Combat* character = Combat::of(liveObjectNamed(params.getString("object", nullptr))))
        character->CombatTarget::flag = params.getBool("vulnerable", false) ? 0 : 1;
    return 0;
}

// --- Cells and regions --------------------------------------------------------------------------

// The object's scene object moves into the cell where it stands, turned as it is.
void replaceInCell(const fw::GameObjectBase* object, zym::Cell* cell)
{
    // A null object or one without a body is skipped, so callers may pass the result of
    // getSpawned_GameObject unchecked.
    if (ZUvoCritter* body = object ? object->getCritter() : nullptr)
        body->moveTo(body->position, cell);
}

// The name lives in runScriptCommandInto's frame: the read after it may raise.
int setObjectCell(lua_State*, const LuaRef& params, std::string& target)
{
    const char* targetName = params.getString("target", "");
    // Copied at once because the pointer may not outlast the next read. A null becomes the empty
    // string, which below stands for the player.
    target = targetName ? targetName : "";
    zym::Cell* cell = cellNamed(params.getString("cell", ""));
    if (!cell)
        return 0;
    // The target is tried in a fixed order: empty means the player, then a template's live object,
    // then a group. A live object therefore hides a group of the same name.
    if (target.empty()) {
        if (Combat* player = Combat::findPlayerCombat())
            replaceInCell(player->gameObject(), cell);
        return 0;
    }
    if (const fw::GameObjectBase* object = liveObjectNamed(target.c_str())) {
        replaceInCell(object, cell);
        return 0;
    }
    // Also reached when a template of that name exists but has nothing spawned.
    const GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(target.c_str());
    // The null test on the group sits in the loop condition, so an unknown group ends the loop
    // before its first pass. Only members with a live object move; one spawned later is not
    // affected by this call.
    for (int i = 0; group && i < int(group->members.size()); ++i)
        if (const GameObjTempl* member = g_gameObjTemplMgr.getTemplateByIndex(group, i))
            replaceInCell(member->getSpawned_GameObject(), cell);
    return 0;
}

// The region takes both its new position and its facing from the marker. If either the region or
// the marker is not found, the old destination stays.
int setRegionTeleport(lua_State*, const LuaRef& params)
{
    GOBTriggerPlayerRetry* region =
        GOBTriggerPlayerRetry::of(liveObjectNamed(params.getString("region", nullptr)));
    if (!region)
        return 0;
    const char* location = params.getString("location", nullptr);
    const Marker* marker =
        hasText(location) ? MarkerManager::instance().findByQualifiedName(location) : nullptr;
    if (!marker)
        return 0;
    Quat rotation;
    quatFromMatrix(rotation, marker->transform);
    region->setNewLocation(marker->getPosition(), rotation);
    return 0;
}

// --- Gravity ------------------------------------------------------------------------------------

int enablePendulumGravity(lua_State*, const LuaRef& params)
{
    const f32 period = params.getFloat("swingTime", 1.0f);
    const f32 angle = params.getFloat("swingAngle", 180.0f);
    // Only the axis rotation is converted, for cos and sin; swingAngle is passed on as the script
    // gave it. The axis has no third component: 0 degrees gives (1, 0, 0) and 90 degrees gives
    // about (0, 1, 0).
    const f32 rotation = params.getFloat("swingAxisRotation", 0.0f) * kDegreesToRadians;
    if (GameApplication* app = gameApplication())
        app->startPendulumGravity(period, angle, Vec3{std::cos(rotation), std::sin(rotation), 0.0f});
    return 0;
}

int disablePendulumGravity(lua_State*, const LuaRef& params)
{
    const bool finishSwing = params.getBool("finishCurrentSwing", false);
    if (GameApplication* app = gameApplication())
        app->stopPendulumGravity(finishSwing);
    return 0;
}

// --- Clearing the level -------------------------------------------------------------------------

constexpr int kTypeAncestorLimit = 64; // a parent chain longer than this is taken as a loop

// The type name, or one of the names its property set's parents carry, equals objType ignoring
// case. No type name or no objType never matches.
bool typeMatches(const char* typeName, const char* objType)
{
    // An objType that is present but empty passes this test, yet matches nothing: typeName has
    // text, and empty parent names are skipped below.
    if (!hasText(typeName) || !objType)
        return false;
    if (strcasecmp(typeName, objType) == 0)
        return true;
    const ZUvoGameObjectGenProps* type = ZUvoGameObjectGenProps::findGoProps(typeName);
    // Each pass tests the parent's name, since typeName itself was tested above. For a type C with
    // parent B, whose parent is A, asking for "a" fails on B in the first pass and matches A in
    // the second.
    for (int depth = 0; type && depth < kTypeAncestorLimit; ++depth) {
        const char* parentName = type->parentName.c_str();
        if (*parentName && strcasecmp(parentName, objType) == 0)
            return true;
        // The linked parent is preferred, and the lookup by name serves a set that has no link.
        // With neither a link nor a name the walk ends.
        type = type->parent ? type->parent
                            : (*parentName ? ZUvoGameObjectGenProps::findGoProps(parentName) : nullptr);
    }
    return false;
}

// The world planes the renderer culls with: the current camera's view.
PlaneSet cameraViewPlanes()
{
    const gfx::PlaneSet* frame = gfx::getWorldPlanes();
    PlaneSet view{};
    // Clamped to 0 to kPlaneSetCapacity, so the loop cannot write past view.planes and a negative
    // count gives an empty set.
    view.count = frame->count < 0 ? 0 : frame->count > kPlaneSetCapacity ? kPlaneSetCapacity : frame->count;
    for (int i = 0; i < view.count; ++i)
        view.planes[i] = {{frame->planes[i][0], frame->planes[i][1], frame->planes[i][2]},
                          frame->planes[i][3]};
    return view;
}

u16 cellNumber(const zym::Cell* cell)
{
    // kNoCell stands both for no cell and for a cell that belongs to no world.
    return cell && cell->world ? cell->world->cellToId(cell) : zym::kNoCell;
}

// Seen: the object's body stands in the camera's cell (its number, or the one after it) and its
// bounds reach into the camera's view.
// A breakable prop that ignores the cull, or a complex object with its keep flag set.
bool keepsFromFarAwayKill(fw::GameObjectBase* object)
{
    // For a smashable prop ignoresKillCull is the whole answer; the keep flag is consulted only
    // for other objects.
    if (GOBSmashable* prop = GOBSmashable::of(object))
        return prop->ignoresKillCull();
    const auto* complex =
        static_cast<const ComplexObject*>(GameObject::kindOf(object, GameObjectKind::ComplexObject));
    return complex && complex->keepFlag;
}

bool seenFrom(const fw::GameObjectBase& object, u16 cameraCell, const PlaneSet& view)
{
    const ZUvoCritter* body = object.getCritter();
    // Without a body there is no cell or bounds to test, so the object counts as unseen.
    if (!body)
        return false;
    const u16 bodyCell = body->getCellId();
    // A body in cell 5 passes for a camera in cell 5 or 4, but not in 6. kNoCell is ruled out
    // first, or a body and a camera that both lack a cell would compare as equal.
    const bool sameCell =
        bodyCell != zym::kNoCell && (cameraCell == bodyCell || cameraCell == u16(bodyCell - 1));
    return sameCell && view.overlapsBox(body->getBounds());
}

// The type's name lives in runScriptCommandInto's frame: the read after it may raise.
int killObjectsFarAway(lua_State*, const LuaRef& params, std::string& objType)
{
    const CameraObject* camera = currentCamera();
    if (!camera)
        return 0;
    const Vec3 from = camera->position();
    const char* type = params.getString("objType", nullptr);
    objType = type ? type : "";
    const f32 minDistance = params.getFloat("minDistance", 0.0f);
    // Squared distances are compared, which saves a square root: a minDistance of 30 gives 900,
    // and an object exactly 30 away is kept. Squaring drops the sign, so -30 acts like 30.
    const f32 limit = minDistance * minDistance;
    const u16 cameraCell = cellNumber(camera->currentCell());
    // All parameter reads are finished by this point, so none can raise while the vector below
    // holds memory.
    const PlaneSet view = cameraViewPlanes();
    // Chosen first and killed afterwards: a kill may run code that changes the level's objects.
    std::vector<GameObjTempl*> doomed;
    for (const auto& [name, templ] : g_gameObjTemplMgr.templates()) {
        fw::GameObjectBase* object = templ->getSpawned_GameObject();
        if (!object)
            continue;
        // Either test spares the object: it must be both beyond the limit and unseen to go on. The
        // distance uses the template's position, the view test the live body.
        if (vec3LengthSq(templ->getPosition() - from) <= limit || seenFrom(*object, cameraCell, view))
            continue;
        // The pointer now tells only whether objType was given; its text comes from the copy, as
        // the later read may have invalidated the original. Without objType nothing matches and
        // nothing is killed.
        if (!typeMatches(templ->typeName.c_str(), type ? objType.c_str() : nullptr))
            continue;
        if (!keepsFromFarAwayKill(object))
            doomed.push_back(templ);
    }
    // The list holds templates and not object pointers, which an earlier despawn could have left
    // dangling.
    for (GameObjTempl* templ : doomed)
        g_gameObjTemplMgr.despawn(templ);
    return 0;
}

int killTimers(lua_State*, const LuaRef&)
{
    destroyAllTimers();
    // The level's fade ends along with the timers, so a script that needs the fade to finish must
    // not call this while it runs.
    LevelFlow::instance().cancelFade();
    return 0;
}

bool isActorOrCombat(fw::GameObjectBase* object)
{
    return GameObject::kindOf(object, GameObjectKind::Combat) ||
           GameObject::kindOf(object, GameObjectKind::Actor);
}

int killScripts(lua_State* L, const LuaRef&)
{
    // L belongs to the calling script, which is spared so that it can carry on after the command.
    cancelScriptTasksExcept(L);
    // A copy: stopping a behaviour may run code that creates or queues objects.
    const GameObjectManager::ObjectList objects = GameObjectManager::instance().objects();
    for (fw::GameObjectBase* object : objects) {
        if (!isActorOrCombat(object))
            continue;
        // The call-on-done behaviour goes first, so it has already been told to stop when the
        // dialogue is stopped.
        GameObject::stopBehavior(*object, kBehaviorCallScriptOnDone);
        GameObject::stopBehavior(*object, kBehaviorPlayDialog);
    }
    return 0;
}

int stopAllSounds(lua_State*, const LuaRef&)
{
    SoundVoices::stopAll(false);
    return 0;
}

// --- Coins --------------------------------------------------------------------------------------

constexpr int kKindText = 1;
// More coins than can exist at once would only delete the oldest again.
constexpr ScriptCountLimit kCoinLimit = {"cSpawn_Coins", "numCoins", kLiveCoinCapacity};

f32 coinDraw()
{
    return f32(os::crtRand()) * kRandomScale;
}

int spawnCoins(lua_State*, const LuaRef& params)
{
    // These starting values stand when neither an object nor a marker is found: the coins then
    // appear at the origin's lift height, unturned and without a cell.
    Vec3 start = {0.0f, 0.0f, 0.0f};
    Quat rotation = kQuatIdentity;
    zym::Cell* cell = nullptr;
    // The kind is checked first, so a parameter that is not text is passed over instead of being
    // handed to getString.
    if (params.kindOf("object") == kKindText)
        if (const fw::GameObjectBase* object = liveObjectNamed(params.getString("object", nullptr))) {
            object->getPosition(start);
            rotation = object->getOrientation();
            cell = object->getCell();
        }
    // Comes second on purpose of precedence: a marker that is found replaces the position,
    // rotation and cell taken from the object, and one that is not found leaves them.
    if (params.kindOf("marker") == kKindText && MarkerManager::instance().isActive())
        if (const Marker* marker =
                MarkerManager::instance().findByQualifiedName(params.getString("marker", nullptr))) {
            start = marker->getPosition();
            quatFromMatrix(rotation, marker->transform);
            cell = markerCell(*marker);
        }
    const s32 count = scriptCount(params.getFloat("numCoins", 0.0f), kCoinLimit);
    const bool super = params.getBool("superCoins", false);
    const u32 value = super ? kSuperCoinValue : kCoinValue;
    const char* effect = super ? kSuperCoinEffect : kCoinEffect;
    const Vec3 position = {start.x, start.y, start.z + kCoinLift};
    for (s32 i = 0; i < count; ++i) {
        const f32 r1 = coinDraw();
        const f32 r2 = coinDraw();
        const f32 r3 = coinDraw();
        // The coins differ only in this vector. Its first two parts span -1 to 1 and its third 2
        // to 4, so the third always points up: draws of 0.5, 1.0 and 1.5 give (-0.5, 0.0, 3.5).
        spawnPickupObject(position, cell, value, effect, Vec3{r1 - 1.0f, r2 - 1.0f, r3 + 2.0f}, rotation);
    }
    return 0;
}

// --- HUD and quests -----------------------------------------------------------------------------

int displayLevelTitle(lua_State*, const LuaRef& params)
{
    // Copied before locLocation is read, since that read may collect this string. The location is
    // read last and needs no copy.
    const decltype(Hud::titleKey) title(params.getString("locTitle", nullptr));
    Hud::instance().showLevelTitle(title.c_str(), params.getString("locLocation", nullptr));
    return 0;
}

int displayHelpString(lua_State*, const LuaRef& params)
{
    Hud::instance().setHelpString(params.getString("locKey", nullptr));
    return 0;
}

// The texts are copied at once: a later read may collect the strings of the earlier ones.
int puzzlePickups(lua_State*, const LuaRef& params)
{
    const bool active = params.getBool("active", false);
    const bool showZero = params.getBool("showZeroInHud", false);
    const s32 target = scriptInteger(params.getFloat("targetCount", 1.0f));
    // The copies take their type from the Hud field, so a change to that field's type carries over
    // to all four texts.
    const decltype(Hud::pickupType) type(params.getString("type", ""));
    const decltype(Hud::pickupType) variable(params.getString("variable", ""));
    const decltype(Hud::pickupType) onChange(params.getString("onChange", ""));
    const decltype(Hud::pickupType) onReached(params.getString("onReachedTarget", ""));
    // A negative target becomes 0 before the cast; otherwise -1 would turn into 4294967295.
    Hud::instance().setPuzzlePickupCounter(active, showZero, u32(std::max(target, 0)), type.c_str(), variable.c_str(),
                                           onChange.c_str(), onReached.c_str());
    return 0;
}

int questSetDone(lua_State*, const LuaRef& params)
{
    // A missing questIndex counts as 0, so a call without it reports quest 0 as done.
    LevelStats::instance().onQuestDone(scriptInteger(params.getFloat("questIndex", 0.0f)));
    return 0;
}

} // namespace

int Game_ScriptCommands::cmd_Object_SetProp_Enemy_Cart(lua_State* L)
{
    return runScriptCommand(L, setEnemyCart);
}
int Game_ScriptCommands::cmd_Object_SetProp_Enemy_Cannon(lua_State* L)
{
    return runScriptCommand(L, setEnemyCannon);
}
// Nothing in the handler is tied to one character: it acts on whatever named object Combat::of
// accepts.
int Game_ScriptCommands::cmd_Object_SetProp_Enemy_PrinceAldric(lua_State* L)
{
    return runScriptCommand(L, setCharacterVulnerable);
}
// The Into variant owns the std::string, because an error that jumps out of the handler could skip
// the destructor of a local one.
int Game_ScriptCommands::cmd_Object_Set_Cell(lua_State* L)
{
    return runScriptCommandInto(L, setObjectCell);
}
int Game_ScriptCommands::cmd_Region_Teleport_NewLoc(lua_State* L)
{
    return runScriptCommand(L, setRegionTeleport);
}
int Game_ScriptCommands::cmd_Enable_Pendulum_Gravity(lua_State* L)
{
    return runScriptCommand(L, enablePendulumGravity);
}
int Game_ScriptCommands::cmd_Disable_Pendulum_Gravity(lua_State* L)
{
    return runScriptCommand(L, disablePendulumGravity);
}
int Game_ScriptCommands::cmd_KillObjects_FarAway(lua_State* L)
{
    return runScriptCommandInto(L, killObjectsFarAway);
}
int Game_ScriptCommands::cmd_KillTimers(lua_State* L)
{
    return runScriptCommand(L, killTimers);
}
int Game_ScriptCommands::cmd_KillScripts(lua_State* L)
{
    return runScriptCommand(L, killScripts);
}
int Game_ScriptCommands::cmd_Sound_Stop_All(lua_State* L)
{
    return runScriptCommand(L, stopAllSounds);
}
int Game_ScriptCommands::cmd_Spawn_Coins(lua_State* L)
{
    return runScriptCommand(L, spawnCoins);
}
int Game_ScriptCommands::cmd_HUD_Display_LevelTitle(lua_State* L)
{
    return runScriptCommand(L, displayLevelTitle);
}
int Game_ScriptCommands::cmd_HUD_Display_HelpString(lua_State* L)
{
    return runScriptCommand(L, displayHelpString);
}
int Game_ScriptCommands::cmd_Game_Puzzle_Pickups(lua_State* L)
{
    return runScriptCommand(L, puzzlePickups);
}
int Game_ScriptCommands::cmd_Game_Quest_SetDone(lua_State* L)
{
    return runScriptCommand(L, questSetDone);
}
