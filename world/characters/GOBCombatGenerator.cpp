/*
 * Keeps a group of characters alive around a point by spawning replacements while its conditions
 * hold. The constructor copies the properties that each spawned character will be given, and
 * update() then checks the view, the level-wide fighter limit, its own living characters and the
 * trigger, in that order, before it spawns. Each spawn is tracked by a weak reference and a timer
 * that delays its replacement. Once the spawn budget is used up and nobody is left, active is
 * cleared and the next update() runs the closing script and deletes the generator.
 */
#include "world/characters/GOBCombatGenerator.h"

#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatKind.h"
#include "combat/CombatState.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "core/Plane.h"
#include "core/RTTI.h"
#include "core/Truncate.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

#include <strings.h>

#include <algorithm>

namespace {

[[maybe_unused]] const fw::RTTI& registered = GOBCombatGenerator::classRecord();

struct ConditionName {
    const char* text;
    s32 value;
};
const ConditionName kLocConditions[] = {
    {"either", GOBCombatGenerator::kEither},
    {"onscreen", GOBCombatGenerator::kOnScreen},
    {"offscreen", GOBCombatGenerator::kOffScreen},
};
// Property text has to match these strings letter for letter, apart from case, so changing one
// here changes which level data is recognized.
const ConditionName kGenConditions[] = {
    {"death", GOBCombatGenerator::kOnDeath},
    {"dissappear", GOBCombatGenerator::kOnDisappear},
};

// Any other text (and none) gives 0.
template <std::size_t N> s32 conditionOf(const char* text, const ConditionName (&names)[N])
{
    for (const ConditionName& name : names)
        if (text && strcasecmp(text, name.text) == 0)
            return name.value;
    return 0;
}

// The current camera's view, as the renderer culls with it; false while no camera is current.
bool cameraView(PlaneSet& view)
{
    // On false, update() skips the view test altogether and goes on as if any place would do.
    const SceneContext* scene = sceneContext();
    if (!scene || !scene->cameraStack || !scene->cameraStack->top())
        return false;
    const gfx::PlaneSet* frame = gfx::getWorldPlanes();
    view = PlaneSet{};
    // The count is held to the capacity of the destination, so the copy below cannot run past its
    // plane array.
    view.count = std::clamp(frame->count, 0, kPlaneSetCapacity);
    for (int i = 0; i < view.count; ++i)
        view.planes[i] = {{frame->planes[i][0], frame->planes[i][1], frame->planes[i][2]},
                          frame->planes[i][3]};
    return true;
}

void removeFromGame(fw::GameObjectBase* character)
{
    if (Combat* fighter = Combat::of(character))
        fighter->removeFromWorld();
}

f32 distanceSq(const Vec3& a, const Vec3& b)
{
    const Vec3 d = a - b;
    return vec3Dot(d, d);
}

} // namespace

fw::GameObjectBase* GOBCombatGenerator::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBCombatGenerator(ZUvoGameObjectInit(*record, nullptr));
}

GOBCombatGenerator::GOBCombatGenerator(const ZUvoGameObjectInit& init) : GameObject(init)
{
    const fw::GameObjectInitData& record = init.data;
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    // Such a record has no properties to read, so the constructor ends before active is set.
    if (!record.definition && !record.objectTemplate)
        return;
    if (record.definition) {
        const ObjectDefinitionNode& node = *record.definition;
        // The block is copied because every later spawn is given it, long after the record passed
        // in may be gone. propertyDefinition points into this vector, so resizing it later would
        // leave that pointer dangling.
        if (node.attributeBlock)
            propertyBlock.assign(node.attributeBlock, node.attributeBlock + node.attributeBlockSize);
        propertyDefinition.attributeBlock = propertyBlock.empty() ? nullptr : propertyBlock.data();
        propertyDefinition.attributeBlockSize = u32(propertyBlock.size());
        propertyDefinition.name = nullptr;
        hasDefinition = true;
    }
    propertyTemplate.set(record.objectTemplate);
    readProperties(record.name);
    active = true;
}

GOBCombatGenerator::~GOBCombatGenerator()
{
    // Characters still tracked leave the game with their generator. After finish() the list is
    // empty and this does nothing.
    for (Spawn& spawn : spawned)
        removeFromGame(spawn.character.target());
    spawned.clear();
    propertyTemplate.reset();
}

const fw::RTTI& GOBCombatGenerator::classRecord()
{
    static const fw::RTTI record("GOBCombatGenerator", "GameObject");
    return record;
}

GOBCombatGenerator* GOBCombatGenerator::of(fw::GameObjectBase* object)
{
    // dynamic_cast gives null for an object of another class, and for null as well.
    return dynamic_cast<GOBCombatGenerator*>(GameObject::of(object));
}

void GOBCombatGenerator::readProperties(const char* ownName)
{
    locCondition = conditionOf(getPropString("locCondition", "either"), kLocConditions);
    genCondition = conditionOf(getPropString("genCondition", "death"), kGenConditions);
    maxObjectCount = truncateToS32(getPropFloat("maxObjectCount", 0.0f));
    // Without a "character" property the generator's own object name says what to spawn.
    const char* name = getPropString("character", ownName);
    character = name ? name : "";
    const char* trigger = getPropString("triggerCharacter", "player");
    // An empty name stands for the player, which lets triggered() skip the search for a named
    // character.
    triggerCharacter = trigger && strcasecmp(trigger, "player") != 0 ? trigger : "";
    radius = getPropFloat("radius", 0.0f);
    maxCombat = truncateToS32(getPropFloat("maxCombat", 0.0f));
    maxSpawn = truncateToS32(getPropFloat("maxSpawn", 0.0f));
    genDelay = getPropFloat("genDelay", 0.0f);
}

void GOBCombatGenerator::update(f32 dt)
{
    // active is cleared further down in an earlier call, so the clean-up happens one update after
    // the last character is gone.
    if (!active) {
        finish();
        return;
    }
    Vec3 at;
    getPosition(at);
    PlaneSet view;
    if (locCondition != kEither && cameraView(view)) {
        const Vec3 half = {kScreenBoxHalfSize, kScreenBoxHalfSize, kScreenBoxHalfSize};
        const bool seen = view.overlapsBox(Aabb{at - half, at + half});
        // "onscreen" stops here when the box is not seen, "offscreen" when it is. This return and
        // the next one also skip countLiving(), so replacement delays stand still meanwhile.
        if (seen != (locCondition == kOnScreen))
            return;
    }
    if (maxObjectCount != 0 && livingLevelFighters() >= maxObjectCount)
        return;
    const s32 living = countLiving(dt);
    // With maxSpawn 5 the generator ends once five spawns have been tried and none still counts. A
    // maxSpawn of 0 or less means no limit, so it never ends this way; testing the sign first also
    // keeps a negative value out of the unsigned cast.
    active = !(living == 0 && maxSpawn > 0 && spawnedCount >= u32(maxSpawn));
    if (!triggered())
        return;
    spawnUpTo(living);
}

void GOBCombatGenerator::finish()
{
    const char* script = getPropString("scriptOnDone", "");
    if (script && *script && g_luaState)
        runLevelScript(g_luaState, script);
    for (Spawn& spawn : spawned)
        removeFromGame(spawn.character.target());
    spawned.clear();
    // Comes last because the deletion is of this very object; the script property and the list are
    // needed before it.
    GameObjectManager::instance().deleteObject(this);
}

s32 GOBCombatGenerator::livingLevelFighters()
{
    GameObjectManager::ObjectList fighters;
    GameObjectManager::instance().copyGroup(kFighterGroup, fighters);
    s32 count = 0;
    for (fw::GameObjectBase* object : fighters) {
        Combat* fighter = Combat::of(object);
        if (!fighter || static_cast<CombatTarget*>(fighter)->isDead())
            continue;
        const Species* species = Species::ofObject(object);
        // Player characters do not use up the level's limit, but a fighter without a known species
        // does.
        if (!species || !species->isPlayerCharType)
            ++count;
    }
    return count;
}

s32 GOBCombatGenerator::countLiving(f32 dt)
{
    s32 living = 0;
    for (auto it = spawned.begin(); it != spawned.end();) {
        fw::GameObjectBase* object = it->character.target();
        bool counts = object != nullptr;
        // In the death mode a dead fighter stops counting even while its body remains; otherwise
        // only the loss of the object matters. A fighter without a control is taken as alive.
        if (counts && genCondition == kOnDeath) {
            const Combat* fighter = Combat::of(object);
            const CombatControl* control = fighter ? fighter->control() : nullptr;
            counts = !control || control->state != CS_DEAD;
        }
        if (!counts) {
            // A lost character keeps its place until genDelay has passed, which is what delays the
            // replacement: with 3 s, the slot opens after 3 s of counted updates. With 0 it opens
            // at once.
            it->timer += dt;
            counts = it->timer < genDelay;
        }
        if (!counts) {
            // From here on the entry is forgotten, so a dead body that still exists is no longer
            // removed by finish() or the destructor.
            it = spawned.erase(it);
            continue;
        }
        ++living;
        ++it;
    }
    return living;
}

bool GOBCombatGenerator::triggered() const
{
    Vec3 at;
    getPosition(at);
    Combat* player = Combat::findPlayerCombat();
    if (!player)
        return false;
    Vec3 playerAt;
    player->gameObject()->getPosition(playerAt);
    // Both sides are squared, which saves the root. The player has to be within the radius even
    // when another character is named as the trigger.
    const bool playerNear = distanceSq(playerAt, at) <= radius * radius;
    if (triggerCharacter.empty())
        return playerNear;
    CombatTargetList near;
    gatherCombatTargetsAt(near, at, radius, false, kMaxGatheredTargets, true);
    const bool named = std::any_of(near.begin(), near.end(), [this](const CombatTarget* target) {
        return target && target->name == triggerCharacter;
    });
    return named && playerNear;
}

void GOBCombatGenerator::spawnUpTo(s32 living)
{
    // Fills all open places in one call: with one living and maxCombat 3, two are made now.
    for (s32 n = living; n < maxCombat; ++n) {
        if (maxSpawn > 0 && spawnedCount >= u32(maxSpawn))
            return;
        fw::GameObjectInitData record;
        record.typeId = kSpawnTypeId;
        record.secondId = -1;
        getPosition(record.position);
        record.orientation = getOrientation();
        record.scale = {1.0f, 1.0f, 1.0f};
        record.cell = getCell();
        // Each character gets the generator's own copied properties, so settings for the character
        // can be written on the generator.
        record.definition = hasDefinition ? &propertyDefinition : nullptr;
        record.objectTemplate = propertyTemplate.target();
        record.setName(character.c_str());
        fw::GameObjectBase* made =
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
        if (made) {
            spawned.emplace_back();
            spawned.back().character.set(made);
        }
        // Counted even when the factory returned null, so failed attempts use up maxSpawn too and
        // cannot keep a limited generator trying forever.
        ++spawnedCount;
    }
}
