// The one owner of every live game object: finds objects by id, keeps numbered groups of them for
// other subsystems, remembers up to four player objects and which object owns a scene object, runs
// the once-per-pass update of all objects and destroys them, one at a time through a deferred
// delete or all at once when a level ends.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/ObjectSetStream.h"
#include "gameobject/SerializableObject.h"

#include <map>
#include <vector>

namespace zym {
class Thing;
}

// What the manager's range query yields: an object with a position whose range test takes a
// distance. 3D sounds play only where it accepts the distance to them.
class RangeObject {
public:
    virtual ~RangeObject() = default;
    virtual Vec3 rangePosition() const = 0;
    virtual bool acceptsDistance(f32 distance) const = 0;
};

// The manager is the object set of the "goml" stream: saving it writes every live object with its
// groups, loading it adds the stream's objects.
class GameObjectManager : public SerializableObject, public ObjectSetHost {
public:
    using ObjectList = std::vector<fw::GameObjectBase*>;
    static constexpr int kPlayerSlots = 4;
    static constexpr u32 kStreamVersion = 1;

    // Built on first use, destroyed when the program exits.
    static GameObjectManager& instance();

    GameObjectManager();
    ~GameObjectManager() override;
    GameObjectManager(const GameObjectManager&) = delete;
    GameObjectManager& operator=(const GameObjectManager&) = delete;

    fw::GameObjectBase* findObject(s32 id) const;
    // False, and null in owner, when no object owns the scene object.
    bool findOwnerOfThing(const zym::Thing* thing, fw::GameObjectBase*& owner) const;
    // The scene object's owner holds one of the player slots.
    bool isPlayerThing(const zym::Thing* thing) const;

    // Groups: a list keeps insertion order and may hold an object more than once; a group once
    // made stays, even empty, until deleteGroup or destroyAll.
    void addToGroup(s32 group, fw::GameObjectBase* object);      // not for an object queued for deletion
    void removeFromGroup(s32 group, fw::GameObjectBase* object); // every occurrence
    bool copyGroup(s32 group, ObjectList& out) const;            // false, out untouched, when absent
    ObjectList& getOrCreateGroup(s32 group);
    s32 groupSize(s32 group) const; // -1 when absent
    // The group goes; then every object it held is deleted, in the group's order.
    void deleteGroup(s32 group);

    // The preferred slot when it is free; else, unless the object has a slot already, the lowest
    // free one. -1 when the object is queued for deletion or no slot fits; nobody is evicted.
    s32 claimPlayerSlot(s32 preferredIndex, fw::GameObjectBase* object);
    fw::GameObjectBase* playerInSlot(s32 index) const;
    void leavePlayerSlots(fw::GameObjectBase* object); // every slot holding it becomes free

    // An existing entry for the same scene object is kept.
    void setThingOwner(const zym::Thing* thing, fw::GameObjectBase* object);
    void removeThingOwner(const zym::Thing* thing);

    // A new object from the factory: last in creation order, found by its id from now on.
    void adopt(fw::GameObjectBase* object);
    // Deferred delete: out of every group and player slot at once, destroyed by the next
    // flushDeletes and found until then. Null or an object already queued changes nothing.
    void deleteObject(fw::GameObjectBase* object);
    // Destroys the queued objects in queue order, and those their destructors queue meanwhile.
    void flushDeletes();
    // Every object not suspended, in creation order, objects created meanwhile included and
    // objects queued meanwhile still updated; then flushDeletes.
    void updateAll(f32 dt);
    // Destroys every object now, queued or not; the scene-object owners stay, their owners'
    // destructors remove them. Ids go on from where they were.
    void destroyAll();

    void suspendAll();
    void resumeAll();
    void suspendGroup(s32 group); // nothing for an absent group
    void resumeGroup(s32 group);
    void setSuspended(fw::GameObjectBase* object, bool on);

    bool save(ByteBuffer& buffer) override;
    bool load(ByteReader& reader) override;
    bool isSaveable() const override { return true; }
    u32 version() const override { return kStreamVersion; }

    u32 objectSetCount() const override;
    SerializableObject& objectSetObject(u32 index) const override;
    u32 objectSetTypeId(u32 index) const override;
    void objectSetGroups(u32 index, std::vector<u32>& groupsOut) const override;
    SerializableObject* createForObjectSet(u32 typeId) override;
    void joinGroupFromObjectSet(SerializableObject& object, u32 group) override;

    // The range query: the object that currently limits where 3D sounds play, or null. Not owned:
    // whoever sets it clears it before the object goes; destroyAll forgets it.
    RangeObject* rangeObject() const { return range; }
    void setRangeObject(RangeObject* object) { range = object; }
    // Whether a 3D sound at the position plays: always without a range object.
    bool rangeAccepts(const Vec3& soundPosition) const;

    const ObjectList& objects() const { return allObjects; } // creation order
    const ObjectList& queuedDeletes() const { return pendingDeletes; }

    // The game's player object (null until the game has one), the object the debug tools work on,
    // and the object of the active camera; the references forget an object when it is destroyed.
    WeakObjectRef<fw::GameObjectBase> player;
    WeakObjectRef<fw::GameObjectBase> currentObject;
    WeakObjectRef<fw::GameObjectBase> activeCamera;

private:
    void leaveGroupsAndSlots(fw::GameObjectBase* object);
    static void releaseAndDestroy(fw::GameObjectBase* object);
    void setSuspendedIn(const ObjectList& list, bool on);

    std::map<s32, ObjectList> groups;
    ObjectList allObjects;
    ObjectList pendingDeletes;
    fw::GameObjectBase* playerSlots[kPlayerSlots] = {};
    std::map<const zym::Thing*, fw::GameObjectBase*> thingOwners;
    std::map<s32, fw::GameObjectBase*> objectsById;
    RangeObject* range = nullptr;
};
