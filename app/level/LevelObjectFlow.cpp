/*
 * Prepares a level's objects when it starts and removes them when the player dies or the level is
 * cleared. The species preload has two halves: one turns the templates into a list of steps
 * without loading anything, the other carries the steps out in that order. Clean-up walks copies
 * of the object manager's groups, so a deletion cannot disturb the walk. The rest makes the level
 * camera, counts living fighters, passes on late updates and moves the player by a behaviour
 * command.
 */
#include "app/level/LevelObjectFlow.h"

#include "app/World.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "camera/adapter/CameramanCamera.h"
#include "combat/Combat.h"
#include "combat/CombatKind.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelPlacement.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "world/pickups/GOBPickupCoin.h"
#include "world/triggers/GOBTriggerPlayerRegions.h"

#include <cstdio>
#include <cstring>

namespace {

// Longer names are cut to this length: one of 70 characters loses its last 7.
constexpr std::size_t kMaxSpeciesName = 63;
constexpr s32 kWarpToBehavior = 10;

bool startsWith(const std::string& text, const char* prefix)
{
    // compare stops at the end of a shorter text, so a short name gives no match and raises no
    // error.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Takes the name by value so that it can be cut and moved into the list. Repeated names are kept,
// so two templates with the same character give the same steps twice.
void add(std::vector<SpeciesPreload>& out, std::string name, bool loadResource)
{
    if (name.size() > kMaxSpeciesName)
        name.resize(kMaxSpeciesName);
    out.push_back({std::move(name), loadResource});
}

// A character, then the species its variants share: the first of a numbered line, or the
// everyday species of a costume.
void addCharacter(std::vector<SpeciesPreload>& out, const char* character)
{
    // An empty name must stop here, because back() below needs at least one character.
    if (!character || !*character)
        return;
    const std::string name = character;
    add(out, name, true);
    const char last = name.back();
    // "guard_3" lists "guard_3" with its resource, then "guard_1" as a species alone. The early
    // return puts this rule before the costume rules: "brolk_guard2" brings "brolk_guard1" but not
    // "brolk_troll".
    if (last >= '2' && last <= '9') {
        std::string first = name;
        first.back() = '1';
        add(out, first, false);
        return;
    }
    if (startsWith(name, "brolk_"))
        add(out, "brolk_troll", false);
    else if (name == "lirra_funeral")
        add(out, "lirra_troll", false);
    else if (name == "sleeping_maiden_funeral")
        add(out, "sleeping_maiden", false);
    else if (name == "royal_chef")
        add(out, "royal_attendant", false);
}

// Only these two effects bring a species of their own; another effect, or none, adds nothing.
void addSpawnEffect(std::vector<SpeciesPreload>& out, const char* effect)
{
    if (!effect)
        return;
    if (std::strcmp(effect, "rope_descent") == 0)
        add(out, "rope", false);
    else if (std::strcmp(effect, "broom_descent") == 0)
        add(out, "broom", false);
}

// Folds the found flag and the value into one pointer, so callers need only test for null.
const char* text(const GameObjTempl& templ, const char* key)
{
    const char* value = nullptr;
    return templ.props.getString(key, value, nullptr) ? value : nullptr;
}

// The list must be the caller's own copy and not the manager's group, which may change as objects
// are deleted.
void deleteCollected(const GameObjectManager::ObjectList& objects)
{
    GameObjectManager& manager = GameObjectManager::instance();
    for (fw::GameObjectBase* object : objects)
        manager.deleteObject(object);
}

} // namespace

// The first matching type decides, so a template is read as a fighter, an actor or a cart, never
// as two of them. Types outside these add no step.
std::vector<SpeciesPreload> speciesOfLevelObjects(const GameObjTemplMgr& templates)
{
    std::vector<SpeciesPreload> out;
    for (const auto& [key, templ] : templates.templates()) {
        const std::string& type = templ->typeName;
        if (startsWith(type, "combat") || type == "enemy_pirate_boss") {
            addCharacter(out, text(*templ, "character"));
            addSpawnEffect(out, text(*templ, "spawnEffect"));
        } else if (startsWith(type, "actor")) {
            addCharacter(out, text(*templ, "resourceName"));
        } else if (startsWith(type, "enemy_cart")) {
            addCharacter(out, text(*templ, "modelRes"));
            // Added even when the cart names no model, since every cart needs this species.
            add(out, "peasants_cart", false);
        }
    }
    return out;
}

void loadCharacterResource(const char* name)
{
    if (!name || !*name)
        return;
    // The costume's body replaces the character's own only in the file path; the species is still
    // made under the character's name.
    const char* costume = currentProfile().costumeBodyName(name);
    char path[160];
    std::snprintf(path, sizeof path, "characters/%s", costume ? costume : name);
    // The permanent group outlives a level, so a body loaded for an earlier one is found here and
    // not loaded twice.
    if (ResourceManager::find(path, makeResourceTag("body")))
        return;
    ResourceGroup* group = permanentGroup();
    if (!group)
        return;
    // Eight bytes more than the path leave room for ".res" even when the path fills its buffer.
    char file[sizeof path + 8];
    std::snprintf(file, sizeof file, "%s.res", path);
    // A missing file leaves a failed record behind; it goes again so that every level start
    // does not add another.
    if (ResourceFile* loaded = group->load(file, false, true);
        loaded && loaded->state() != RESOURCE_FILE_LOADED)
        group->releaseFileOf(loaded, kReleaseForce);
}

void preloadSpeciesOfLevelObjects()
{
    for (const SpeciesPreload& step : speciesOfLevelObjects(g_gameObjTemplMgr)) {
        // The resource goes in before its species is created. Steps without the flag create the
        // species alone.
        if (step.loadResource)
            loadCharacterResource(step.name.c_str());
        Species::create(step.name.c_str());
    }
}

void collectCellSpawnIndicators()
{
    fw::World* world = fw::gameInstance();
    if (!world)
        return;
    // Emptied before the cell table is tested, so a world without a table ends with no volumes and
    // not with those of the level before.
    world->cellSpawnVolumes.volumes.clear();
    if (world->cellTable)
        buildCellSpawnVolumes(world->cellSpawnVolumes, g_gameObjTemplMgr, *world->cellTable);
}

void clearCellSpawnIndicators()
{
    // Assigns a fresh value, which resets the whole record and not just its list of volumes.
    if (fw::World* world = fw::gameInstance())
        world->cellSpawnVolumes = {};
}

namespace {

bool isCoin(fw::GameObjectBase* object)
{
    // An object that is no pickup gives null, so the coin question is put only to real pickups.
    GOBPickup* pickup = GOBPickup::of(object);
    return pickup && pickup->asCoin();
}

} // namespace

// Other pickups in the group stay; only coins are deleted.
void deleteLevelCoins()
{
    GameObjectManager& manager = GameObjectManager::instance();
    GameObjectManager::ObjectList group;
    if (manager.copyGroup(GOBPickup::kGroup, group))
        for (fw::GameObjectBase* object : group)
            if (isCoin(object))
                manager.deleteObject(object);
}

// After a death the coins of group 13 go; of group 22 (the smashables) only what answers the
// second kind query (the enemy cart's), so the level's props stay as they are.
void cleanUpObjectsAfterDeath()
{
    GameObjectManager& manager = GameObjectManager::instance();
    GameObjectManager::ObjectList doomed;
    GameObjectManager::ObjectList group;
    if (manager.copyGroup(kGroupRemovedOnDeath, group))
        for (fw::GameObjectBase* object : group)
            if (isCoin(object))
                doomed.push_back(object);
    group.clear();
    if (manager.copyGroup(kGroupRemovedAtTeardown, group))
        for (fw::GameObjectBase* object : group)
            if (GameObject::kindOf(object, GameObjectKind::EnemyCart))
                doomed.push_back(object);
    // These two groups lose no objects. Each member only has its pending player move cleared, so
    // that a move asked for before the death does not carry over into the respawn.
    for (int id : {kGroupRespawnFirst, kGroupRespawnSecond}) {
        group.clear();
        if (manager.copyGroup(id, group))
            for (fw::GameObjectBase* object : group)
                clearPendingPlayerMove(object);
    }
    // Deletion comes last, when all groups have been walked and no list still has to be read.
    deleteCollected(doomed);
}

// Takes the three groups whole, without the coin and cart tests used after a death, because
// nothing of the level is meant to stay.
void deleteLevelObjects()
{
    GameObjectManager& manager = GameObjectManager::instance();
    GameObjectManager::ObjectList doomed;
    GameObjectManager::ObjectList group;
    for (int id : {kGroupCombatCharacters, kGroupRemovedOnDeath, kGroupRemovedAtTeardown})
        if (manager.copyGroup(id, group))
            doomed.insert(doomed.end(), group.begin(), group.end());
    deleteCollected(doomed);
}

namespace {

// A fighting character reports itself as dying once it is dead or being removed from the world.
bool isDying(fw::GameObjectBase* object)
{
    Combat* character = Combat::of(object);
    // An object that is no fighter counts as not dying. A fighter does once it is dead, not set up
    // or waiting for deletion, so the count below drops before the object itself is gone.
    return character &&
           (character->CombatTarget::isDead() || !character->isSetUp || character->pendingDelete);
}

} // namespace

s32 liveCombatCharacterCount()
{
    GameObjectManager::ObjectList group;
    GameObjectManager::instance().copyGroup(kGroupCombatCharacters, group);
    s32 count = 0;
    for (fw::GameObjectBase* character : group)
        if (!isDying(character))
            ++count;
    return count;
}

fw::GameObjectBase* createLevelCamera(const char* typeName)
{
    GameObjectManager& manager = GameObjectManager::instance(); // it names the camera-man's type
    fw::GameObjectInitData record;
    // An unknown type name gives a negative id, and the function then answers null before anything
    // is made.
    record.typeId = GameObjectTypeNames::idFromName(typeName, true);
    if (record.typeId < 0)
        return nullptr;
    const fw::World* world = fw::gameInstance();
    // Without a world or a cell table the cell is null, and the camera is still created.
    record.cell = world && world->cellTable ? world->cellTable->getCellById(0) : nullptr;
    fw::GameObjectBase* camera = GameObjectFactory::createWithAttributes(&record, &manager, nullptr);
    if (!camera)
        return nullptr;
    camera->setFlag(kLevelCameraFlag, true);
    // The camera starts in the level's start cell where it stands: without a cell it would see
    // nothing of the level.
    if (Cameraman* cameraman = Cameraman::of(camera)) {
        if (I_CAMERA* view = cameraman->getCamera()) {
            Vec3 position;
            Quat orientation;
            view->getPosition(position);
            view->getOrientation(orientation);
            // Position and orientation are read back and set unchanged; the call is there for the
            // cell.
            view->setPlacement(position, orientation, record.cell);
        }
    }
    // The platformer camera's follow behaviour takes its first frame with a target as a hard
    // reset: the level opens with the camera behind the player, not wherever the camera object
    // happened to be made.
    if (ZUvoCam_3Platformer* platformer = ZUvoCam_3Platformer::of(camera))
        platformer->snapRequest = 1;
    return camera;
}

void runLateUpdates(f32 dt)
{
    GameObjectManager::ObjectList group;
    // Walks a copy, so an object may join or leave the group during its late update without
    // upsetting the loop.
    if (!GameObjectManager::instance().copyGroup(kGroupLateUpdate, group))
        return;
    for (fw::GameObjectBase* object : group)
        object->lateUpdate(dt);
}

void warpPlayer(const Vec3& position, const Quat& orientation, zym::Cell* cell)
{
    fw::GameObjectBase* player = GameObjectManager::instance().player.target();
    // Without a player there is nothing to move and the call has no effect.
    if (!player)
        return;
    BehaviorCommand command(kWarpToBehavior, nullptr, 1);
    const f32 where[3] = {position.x, position.y, position.z};
    const f32 turn[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    // The arguments carry no names, so their order is the contract with the behaviour: position,
    // then orientation as x, y, z, w, then the cell.
    command.addVector(where);
    command.addVector4(turn);
    command.addPointer(cell);
    player->startBehavior(command);
}
