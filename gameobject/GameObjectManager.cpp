/*
 * Owns the adopted game objects and drives their frames, groups, player slots, suspension and
 * saving. An object enters through adopt, is updated by updateAll, and leaves in two steps:
 * deleteObject takes it out of groups and slots and queues it, and flushDeletes later unlists and
 * destroys it. The pendingDelete flag ties these steps together, barring a queued object from
 * joining groups or slots and from being queued twice. The position in allObjects also serves as
 * the index for the object-set stream.
 */
#include "gameobject/GameObjectManager.h"

#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/ScriptNames.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr s32 kCameramanTypeId = 1;
constexpr s32 kCameramanCategory = 0;

void eraseAll(GameObjectManager::ObjectList& list, const fw::GameObjectBase* object)
{
    // remove shifts the kept entries forward and erase cuts off the rest, so an object listed
    // several times in a group leaves it completely.
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

} // namespace

GameObjectManager& GameObjectManager::instance()
{
    static GameObjectManager manager;
    return manager;
}

GameObjectManager::GameObjectManager()
{
    // Runs when instance() is first called, so the camera-man's names come from here only after
    // that.
    gameObjectTypeNames().registerName(kCameramanTypeId, "Cameraman", nullptr);
    categoryNames().registerName(kCameramanCategory, "CategoryCameraman", nullptr);
}

GameObjectManager::~GameObjectManager()
{
    destroyAll();
}

fw::GameObjectBase* GameObjectManager::findObject(s32 id) const
{
    const auto found = objectsById.find(id);
    return found == objectsById.end() ? nullptr : found->second;
}

bool GameObjectManager::findOwnerOfThing(const zym::Thing* thing, fw::GameObjectBase*& owner) const
{
    const auto found = thingOwners.find(thing);
    // A miss writes null to owner, so the caller's earlier value does not survive.
    owner = found == thingOwners.end() ? nullptr : found->second;
    return owner != nullptr;
}

bool GameObjectManager::isPlayerThing(const zym::Thing* thing) const
{
    fw::GameObjectBase* owner = nullptr;
    // Without this return the null owner would match an empty player slot, and an unowned thing
    // would pass for a player's.
    if (!findOwnerOfThing(thing, owner))
        return false;
    return std::find(std::begin(playerSlots), std::end(playerSlots), owner) != std::end(playerSlots);
}

void GameObjectManager::addToGroup(s32 group, fw::GameObjectBase* object)
{
    if (object && object->pendingDelete)
        return;
    groups[group].push_back(object);
}

void GameObjectManager::removeFromGroup(s32 group, fw::GameObjectBase* object)
{
    const auto found = groups.find(group);
    if (found != groups.end())
        eraseAll(found->second, object);
}

bool GameObjectManager::copyGroup(s32 group, ObjectList& out) const
{
    const auto found = groups.find(group);
    if (found == groups.end())
        return false;
    // Hands out a copy, which later changes to the group do not touch. An empty group still
    // returns true; a missing one returns false and leaves out as it was.
    out = found->second;
    return true;
}

GameObjectManager::ObjectList& GameObjectManager::getOrCreateGroup(s32 group)
{
    return groups[group];
}

s32 GameObjectManager::groupSize(s32 group) const
{
    const auto found = groups.find(group);
    // -1 marks a group that does not exist, 0 one that exists without members.
    return found == groups.end() ? -1 : s32(found->second.size());
}

void GameObjectManager::deleteGroup(s32 group)
{
    const auto found = groups.find(group);
    if (found == groups.end())
        return;
    // The list is moved out first because deleteObject erases the object from each group's list,
    // which would shift the elements under this loop.
    const ObjectList members = std::move(found->second);
    groups.erase(found);
    for (fw::GameObjectBase* object : members)
        deleteObject(object);
}

s32 GameObjectManager::claimPlayerSlot(s32 preferredIndex, fw::GameObjectBase* object)
{
    if (!object || object->pendingDelete)
        return -1;
    // A free preferred slot is granted before the check for a slot already held; the search for
    // another free slot is only for objects holding none.
    if (preferredIndex >= 0 && preferredIndex < kPlayerSlots && !playerSlots[preferredIndex]) {
        playerSlots[preferredIndex] = object;
        return preferredIndex;
    }
    if (std::find(std::begin(playerSlots), std::end(playerSlots), object) != std::end(playerSlots))
        return -1;
    for (s32 slot = 0; slot < kPlayerSlots; ++slot) {
        if (!playerSlots[slot]) {
            playerSlots[slot] = object;
            return slot;
        }
    }
    return -1;
}

fw::GameObjectBase* GameObjectManager::playerInSlot(s32 index) const
{
    return index >= 0 && index < kPlayerSlots ? playerSlots[index] : nullptr;
}

void GameObjectManager::setThingOwner(const zym::Thing* thing, fw::GameObjectBase* object)
{
    // emplace keeps an existing owner: to give a thing a new one, call removeThingOwner first.
    thingOwners.emplace(thing, object);
}

void GameObjectManager::removeThingOwner(const zym::Thing* thing)
{
    thingOwners.erase(thing);
}

void GameObjectManager::adopt(fw::GameObjectBase* object)
{
    if (!object)
        return;
    // From here the manager owns the object and will delete it, so the caller must not.
    allObjects.push_back(object);
    objectsById[object->objectId] = object;
}

void GameObjectManager::leavePlayerSlots(fw::GameObjectBase* object)
{
    // Goes through all the slots without stopping at a match, as claimPlayerSlot can give one
    // object a second slot.
    for (fw::GameObjectBase*& slot : playerSlots) {
        if (slot == object)
            slot = nullptr;
    }
}

void GameObjectManager::leaveGroupsAndSlots(fw::GameObjectBase* object)
{
    for (auto& [group, members] : groups)
        eraseAll(members, object);
    leavePlayerSlots(object);
}

// The frame stacks go before the object does, the current one first, so no behaviour runs on
// a half-destroyed object.
void GameObjectManager::releaseAndDestroy(fw::GameObjectBase* object)
{
    object->destroyAllStacks();
    delete object;
}

void GameObjectManager::deleteObject(fw::GameObjectBase* object)
{
    if (!object || object->pendingDelete)
        return;
    leaveGroupsAndSlots(object);
    // Set while the object is still in allObjects and objectsById, so until the flush findObject
    // still returns it, and an updateAll pass under way still updates it if its turn comes.
    object->pendingDelete = true;
    pendingDeletes.push_back(object);
}

// A destructor may queue further objects; they are taken in the next round, so the queue is
// empty when this returns.
void GameObjectManager::flushDeletes()
{
    while (!pendingDeletes.empty()) {
        ObjectList batch;
        // The loop below walks its own list, so a destructor that queues another object does not
        // grow the vector being iterated.
        batch.swap(pendingDeletes);
        // Only queued objects carry the flag while they are still listed here.
        allObjects.erase(
            std::remove_if(allObjects.begin(), allObjects.end(),
                           [](const fw::GameObjectBase* object) { return object->pendingDelete; }),
            allObjects.end());
        for (fw::GameObjectBase* object : batch) {
            const auto found = objectsById.find(object->objectId);
            // The id is dropped only while it still maps to this object, leaving an entry that has
            // since been given to another one.
            if (found != objectsById.end() && found->second == object)
                objectsById.erase(found);
            releaseAndDestroy(object);
        }
    }
}

// The walk goes by index: objects created meanwhile are appended and reached, and nothing is
// removed before the pass ends.
void GameObjectManager::updateAll(f32 dt)
{
    for (std::size_t at = 0; at < allObjects.size(); ++at) {
        fw::GameObjectBase* object = allObjects[at];
        // Read when the object's turn comes, so one suspended by an earlier object in the same
        // pass is already skipped.
        if (!object->suspended)
            object->updateFrame(dt);
    }
    if (!pendingDeletes.empty())
        flushDeletes();
}

// Rounds again while destructors create objects, so nothing is left behind unlisted.
bool GameObjectManager::rangeAccepts(const Vec3& soundPosition) const
{
    // Without a range object each position is accepted, whatever its distance.
    if (!range)
        return true;
    const Vec3 from = range->rangePosition();
    const f32 dx = soundPosition.x - from.x;
    const f32 dy = soundPosition.y - from.y;
    const f32 dz = soundPosition.z - from.z;
    // The straight-line distance: offsets of 3, 4 and 0 are tested as 5.
    return range->acceptsDistance(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void GameObjectManager::destroyAll()
{
    // Cleared first, so a rangeAccepts call made during the destruction no longer reaches the
    // range object.
    range = nullptr;
    while (!allObjects.empty()) {
        ObjectList doomed;
        // Objects adopted while this batch is destroyed land in the emptied allObjects and are
        // taken in the next round.
        doomed.swap(allObjects);
        for (fw::GameObjectBase* object : doomed) {
            leaveGroupsAndSlots(object);
            // Set before destruction, so a deleteObject call for this object from its own
            // destructor returns without queuing it.
            object->pendingDelete = true;
            objectsById.erase(object->objectId);
            releaseAndDestroy(object);
        }
    }
    groups.clear();
    objectsById.clear();
    // Cleared and not flushed: adopted objects waiting here were also in allObjects and have been
    // destroyed above, so a flush would delete them twice.
    pendingDeletes.clear();
}

void GameObjectManager::setSuspended(fw::GameObjectBase* object, bool on)
{
    // Acts on a change of state only, so suspending twice calls onSuspend once and a single resume
    // undoes it.
    if (!object || bool(object->suspended) == on)
        return;
    object->suspended = on;
    if (on)
        object->onSuspend();
    else
        object->onResume();
}

void GameObjectManager::setSuspendedIn(const ObjectList& list, bool on)
{
    // The list may be the live one, and onSuspend or onResume can run code that adds to it. An
    // index with the size read anew each time survives that growth, where an iterator would not.
    for (std::size_t at = 0; at < list.size(); ++at)
        setSuspended(list[at], on);
}

void GameObjectManager::suspendAll()
{
    setSuspendedIn(allObjects, true);
}

void GameObjectManager::resumeAll()
{
    setSuspendedIn(allObjects, false);
}

void GameObjectManager::suspendGroup(s32 group)
{
    const auto found = groups.find(group);
    if (found != groups.end())
        setSuspendedIn(found->second, true);
}

void GameObjectManager::resumeGroup(s32 group)
{
    const auto found = groups.find(group);
    if (found != groups.end())
        setSuspendedIn(found->second, false);
}

bool GameObjectManager::save(ByteBuffer& buffer)
{
    // Passes the manager itself as the object set; the objectSet methods below expose its objects
    // by index.
    return writeObjectSet(*this, version(), buffer);
}

bool GameObjectManager::load(ByteReader& reader)
{
    return readObjectSet(*this, version(), reader);
}

u32 GameObjectManager::objectSetCount() const
{
    return u32(allObjects.size());
}

SerializableObject& GameObjectManager::objectSetObject(u32 index) const
{
    // The index is not checked: it must be below objectSetCount, and it names the same object only
    // while allObjects keeps its order.
    return *allObjects[index];
}

u32 GameObjectManager::objectSetTypeId(u32 index) const
{
    // A type id of -1 becomes 4294967295 here; createForObjectSet converts back to s32.
    return u32(allObjects[index]->typeId);
}

void GameObjectManager::objectSetGroups(u32 index, std::vector<u32>& groupsOut) const
{
    const fw::GameObjectBase* object = allObjects[index];
    for (const auto& [group, members] : groups) {
        // Adds to groupsOut without clearing it, and lists a group once even if the object is in
        // it twice.
        if (std::find(members.begin(), members.end(), object) != members.end())
            groupsOut.push_back(u32(group));
    }
}

SerializableObject* GameObjectManager::createForObjectSet(u32 typeId)
{
    fw::GameObjectInitData record;
    record.typeId = s32(typeId);
    // Apart from the type the record keeps its defaults, and no first command is started. The
    // object is adopted at once and so goes to the end of allObjects; the result is null when the
    // factory makes none.
    return GameObjectFactory::createWithAttributes(&record, this, nullptr);
}

// Only objects the set created come back here, and every one of them is a game object.
void GameObjectManager::joinGroupFromObjectSet(SerializableObject& object, u32 group)
{
    // SerializableObject is one of several bases, so the cast may have to adjust the address to
    // reach the whole object. Going through addToGroup keeps out an object already queued for
    // deletion.
    addToGroup(s32(group), static_cast<fw::GameObjectBase*>(&object));
}
