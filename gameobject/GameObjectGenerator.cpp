/*
 * Runs a level node as a scheduled task that creates game objects and keeps count of them. setUp
 * turns the definition's texts into one reusable command, enters the node in a name registry and
 * queues it. Each run first drops the references whose objects are gone, publishes the counts,
 * decides whether to run again, and then creates at most one object through spawnOne. The node
 * attributes hold both limits and counters, while the weak references are the source of the alive
 * count.
 */
#include "gameobject/GameObjectGenerator.h"

#include "core/GameSchedulers.h"
#include "core/Quat.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "scene/CellIdList.h"
#include "scene/NodeType.h"
#include "scene/SceneContext.h"

#include <cmath>
#include <cstring>
#include <map>
#include <new>

namespace {

std::map<std::string, GameObjectGenerator*>& registry()
{
    static std::map<std::string, GameObjectGenerator*> generators;
    return generators;
}

// Entry, lookup and removal all use this cut, so a 45-character name is still found by its full
// text, while two names alike in their first 39 characters share one key.
std::string registryName(const char* name)
{
    std::string key = name ? name : "";
    if (key.size() > size_t(GameObjectGenerator::kNameLength))
        key.resize(GameObjectGenerator::kNameLength);
    return key;
}

Node* createGenerator(const NodeDefinition*, Allocator& allocator)
{
    void* memory = allocator.allocate(u32(sizeof(GameObjectGenerator)));
    // The global placement form: the task's own operator new takes no place.
    return memory ? ::new (memory) GameObjectGenerator() : nullptr;
}

} // namespace

GameObjectGenerator::GameObjectGenerator() : Task(nullptr, SCHED_FREE) {}

GameObjectGenerator::~GameObjectGenerator()
{
    if (registered) {
        auto& generators = registry();
        const auto found = generators.find(registryName(getName()));
        // The entry is erased only when it points at this generator, so another one's entry under
        // the same key survives.
        if (found != generators.end() && found->second == this)
            generators.erase(found);
    }
    // Deletes the weak references, not the objects they point at; those stay with the manager.
    for (WeakObjectRef<fw::GameObjectBase>* reference : spawned)
        delete reference;
    spawned.clear();
    unlink();
}

bool GameObjectGenerator::init(NodeBuildContext& context)
{
    if (!Locator::init(context))
        return false;
    setUp(findStringAttribute("objectType"), findStringAttribute("behaviors"), gameScheduler);
    return true;
}

void GameObjectGenerator::setUp(const char* type, const char* behaviors, Scheduler* scheduler)
{
    typeName = type ? type : "";
    // Drops the commands of an earlier setUp, which would otherwise be started again beside the
    // new ones.
    command.deleteChildren();
    const char* text = behaviors ? behaviors : "";
    // For example "A 1 2; B" gives two children: A with the parameter text "1 2", then B with
    // none, its leading space removed. Empty or blank parts, as in "A;;B", are skipped.
    while (*text) {
        const char* end = std::strchr(text, ';');
        const size_t length = end ? size_t(end - text) : std::strlen(text);
        std::string part(text, length < size_t(kPartLength) ? length : size_t(kPartLength));
        // Moves on by the uncut length, so the tail of a part longer than 79 characters is dropped
        // and not parsed as another behaviour.
        text += length + (end ? 1 : 0);
        const size_t start = part.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        part.erase(0, start);
        const size_t space = part.find(' ');
        // Without a space the position is npos, and substr then takes the whole part as the name.
        const std::string name = part.substr(0, space);
        auto* child = new BehaviorCommand(BehaviorNames::idFromName(name.c_str()), nullptr, 0);
        if (space != std::string::npos && space + 1 < part.size())
            child->addFromText(part.c_str() + space + 1);
        command.addChild(child);
    }
    setScheduler(scheduler);
    enterRegistry();
    // With a null scheduler nothing is queued, and run has to be called directly; it then takes
    // the current tick as 0.
    if (this->scheduler)
        scheduleNow();
}

void GameObjectGenerator::enterRegistry()
{
    if (registered)
        return;
    // emplace does not replace an entry, so a later generator of the same name stays unregistered
    // and is not reachable through find.
    registered = registry().emplace(registryName(getName()), this).second;
}

s32 GameObjectGenerator::countOf(f32 value)
{
    const f32 magnitude = std::fabs(value);
    // NaN is the one value unequal to itself.
    if (!(magnitude == magnitude))
        return 0;
    // The largest float below 2 to the 31st; converting anything greater to s32 would overflow.
    // Smaller values are floored, so -3.7 gives 3.
    if (magnitude >= 2147483520.0f)
        return INT32_MAX;
    return s32(std::floor(magnitude));
}

f32 GameObjectGenerator::attribute(u32 index) const
{
    // A missing attribute reads as 0, so without its values run sees limits of 0 and creates
    // nothing.
    return values && index < attributeCount() ? values[index] : 0.0f;
}

void GameObjectGenerator::writeAttribute(u32 index, f32 value)
{
    if (values && index < attributeCount() && values[index] != value)
        setFloatAttribute(index, value);
}

void GameObjectGenerator::run()
{
    s32 died = 0;
    for (auto it = spawned.begin(); it != spawned.end();) {
        if ((*it)->isTargetGone()) {
            delete *it;
            it = spawned.erase(it);
            ++died;
        } else {
            ++it;
        }
    }
    const s32 alive = s32(spawned.size());
    writeAttribute(kNumDead, attribute(kNumDead) + f32(died));
    writeAttribute(kNumAlive, f32(alive));

    const s32 maxGenerated = countOf(attribute(kMaxGenerated));
    const s32 maxAlive = countOf(attribute(kMaxAlive));
    const s32 generated = countOf(attribute(kNumGenerated));
    const u32 now = scheduler ? scheduler->currentTick : 0;
    // The test uses deaths, not creations: with a total of 3 the task stays queued after the third
    // creation until the third object has gone, which keeps the counters current.
    if (countOf(attribute(kNumDead)) < maxGenerated)
        scheduleAt(now + 1);
    else
        unlink();

    // spawnOne stands last so that it runs only once the limits, the delay and the enable switch
    // allow it. A failed creation sets no delay and can be tried again on the next run.
    if (generated < maxGenerated && alive < maxAlive && now >= nextSpawnTick && attribute(kEnable) != 0.0f &&
        spawnOne()) {
        const s32 delay = countOf(attribute(kEmitDelay));
        nextSpawnTick = now + u32(delay);
        // Unsigned addition wraps: tick 3,000,000,000 plus 2,000,000,000 gives 705,032,704, which
        // is below now.
        if (nextSpawnTick < now)
            nextSpawnTick = UINT32_MAX; // a delay past the tick range: no further creation
    }
}

bool GameObjectGenerator::spawnOne()
{
    fw::GameObjectInitData record;
    record.typeId = GameObjectTypeNames::idFromName(typeName.c_str(), false);
    if (record.typeId < 0)
        return false;
    if (values)
        getWorldPosition(record.position);
    quatFromScaledMatrix(record.orientation, getParentMatrix());
    const Quat& q = record.orientation;
    const f32 norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // q refers to the orientation being assigned, but the new value is complete before it is
    // stored. A zero quaternion is left as it is, avoiding a division by zero.
    if (norm > 0.0f)
        record.orientation = {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
    // A quaternion and its negative describe the same rotation; the one with w not negative is
    // stored.
    if (record.orientation.w < 0.0f)
        record.orientation = {-record.orientation.x, -record.orientation.y, -record.orientation.z,
                              -record.orientation.w};
    record.scale = {1.0f, 1.0f, 1.0f};
    const u16 cell = definition ? cellId() : kNoCellId;
    const SceneContext* scene = sceneContext();
    record.cell = cell != kNoCellId && scene ? scene->getCellById(cell) : nullptr;
    record.secondId = -1;

    // One command serves every creation, so it is reset before each use.
    command.resetCursor();
    fw::GameObjectBase* object =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), &command);
    if (!object)
        return false;
    spawned.push_back(new WeakObjectRef<fw::GameObjectBase>(object));
    spawnedIds.push_back(object->objectId);
    // Raises the count at once; the next run replaces it with the number of live references.
    writeAttribute(kNumAlive, attribute(kNumAlive) + 1.0f);
    writeAttribute(kNumGenerated, attribute(kNumGenerated) + 1.0f);
    return true;
}

s32 GameObjectGenerator::getSpawnedId(int index) const
{
    // The attribute and the list are separate stores, so the index has to lie within both.
    if (index < 0 || index >= countOf(attribute(kNumGenerated)) || size_t(index) >= spawnedIds.size())
        return -1;
    return spawnedIds[size_t(index)];
}

GameObjectGenerator* GameObjectGenerator::find(const char* name)
{
    const auto found = registry().find(registryName(name));
    return found == registry().end() ? nullptr : found->second;
}

void registerGameObjectGeneratorNode()
{
    registerNodeCreator("gameObjectGenerator", createGenerator);
}
