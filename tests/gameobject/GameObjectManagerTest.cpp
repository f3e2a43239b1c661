/*
 * Fixes the rules for an object's life in the manager. adopt registers it and gives it an id,
 * deleteObject queues it and takes it out of groups and player slots at once, and the flush, which
 * also ends updateAll, destroys it and clears weak references. Things write updates ("a.u0.5"),
 * suspensions and destruction ("~a") to a journal, so one string comparison checks both the events
 * and their order, and take empties it for the next step. Further tests cover saving, scene-object
 * owners and the range object.
 */
#include "gameobject/GameObjectManager.h"

#include "core/ByteBuffer.h"
#include "core/ByteReader.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/ScriptNames.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

using objecttest::Journal;
using objecttest::Thing;

namespace {

struct ObjectManager : ::testing::Test {
    Thing* make(const std::string& name)
    {
        auto* thing = new Thing(journal, name);
        manager.adopt(thing);
        return thing;
    }

    // Declared before the manager because members are destroyed in reverse order; a Thing
    // destroyed along with the manager still needs a live journal.
    Journal journal; // outlives the manager's objects
    GameObjectManager manager;
};

// A saveable object that keeps one word in the stream.
class Crate : public Thing {
public:
    using Thing::Thing;
    bool isSaveable() const override { return true; }
    // Stores the weight alone. The type id and the groups are not written here, yet a loaded crate
    // has them, so they come from the manager's side.
    bool save(ByteBuffer& buffer) override { return buffer.write(&weight, 4) == 4; }
    bool load(ByteReader& reader) override { return reader.read(&weight, 4) == 4; }
    u32 weight = 0;
};

constexpr s32 kCrateType = 40;
// makeCrate is a free function and cannot reach a fixture's journal, so loaded crates write to
// this one.
Journal g_crateJournal;

fw::GameObjectBase* makeCrate(const fw::GameObjectInitData*)
{
    return new Crate(g_crateJournal, "crate");
}

} // namespace

TEST_F(ObjectManager, ObjectDeletedEarlierInThePassIsUpdatedFoundAndDestroyedOnce)
{
    Thing* a = make("a");
    Thing* b = make("b");
    const s32 bId = b->objectId;
    bool foundDuringPass = false;
    // This runs before b's turn in the pass. b must still be updated and found, and the double
    // request must lead to one destruction at the end.
    a->action = [&] {
        manager.deleteObject(b);
        manager.deleteObject(b);
    };
    b->action = [&] { foundDuringPass = manager.findObject(bId) == b; };

    manager.updateAll(0.5f);
    EXPECT_EQ(journal.take(), "a.u0.5 b.u0.5 ~b");
    EXPECT_TRUE(foundDuringPass);
    EXPECT_EQ(manager.findObject(bId), nullptr);
    EXPECT_EQ(manager.objects(), GameObjectManager::ObjectList{a});
    EXPECT_TRUE(manager.queuedDeletes().empty());

    // The action captures b, which is destroyed by now; another pass with it would hand
    // deleteObject a dangling pointer.
    a->action = nullptr;
    manager.updateAll(0.25f);
    EXPECT_EQ(journal.take(), "a.u0.25") << "b is gone and destroyed once";
}

TEST_F(ObjectManager, ObjectCreatedInThePassIsUpdatedInIt)
{
    Thing* a = make("a");
    Thing* created = nullptr;
    // The object list grows while the pass walks it, so the pass must cope with that and reach the
    // new last entry. The check keeps a later update of a from making another.
    a->action = [&] {
        if (!created)
            created = make("c");
    };
    manager.updateAll(1.0f);
    EXPECT_EQ(journal.take(), "a.u1 c.u1");
    EXPECT_EQ(manager.findObject(created->objectId), created);
}

TEST_F(ObjectManager, IdsGoOnAfterDestroyAll)
{
    Thing* a = make("a");
    Thing* b = make("b");
    const s32 aId = a->objectId;
    const s32 bId = b->objectId;
    EXPECT_EQ(bId, aId + 1);
    // a is now both in the object list and in the delete queue, and destroyAll must not destroy it
    // twice.
    manager.deleteObject(a);
    manager.destroyAll();
    EXPECT_EQ(journal.take(), "~a ~b") << "the queued object is destroyed once";
    EXPECT_EQ(manager.findObject(aId), nullptr);
    EXPECT_EQ(manager.findObject(bId), nullptr);
    EXPECT_TRUE(manager.objects().empty());
    EXPECT_TRUE(manager.queuedDeletes().empty());

    Thing* c = make("c");
    // Ids are not reused: if a had n and b n+1, c gets n+2, so an old id cannot find a new object.
    EXPECT_EQ(c->objectId, bId + 1);
    manager.updateAll(1.0f);
    EXPECT_EQ(journal.take(), "c.u1");
}

TEST_F(ObjectManager, SuspendedObjectsSkipThePassAndHooksRunOnChangesOnly)
{
    Thing* a = make("a");
    Thing* b = make("b");
    manager.addToGroup(3, b);
    manager.setSuspended(a, true);
    // Repeating the state a is already in must not run the hook again, so the journal shows one
    // "a.suspend".
    manager.setSuspended(a, true);
    manager.updateAll(1.0f);
    EXPECT_EQ(journal.take(), "a.suspend b.u1");

    // a is suspended already, so only b's hook runs.
    manager.suspendAll();
    EXPECT_EQ(journal.take(), "b.suspend");
    manager.resumeGroup(3);
    // Group 4 does not exist, and the call has no effect.
    manager.resumeGroup(4);
    EXPECT_EQ(journal.take(), "b.resume");
    // b is running again since its group was resumed, which leaves only a to resume.
    manager.resumeAll();
    EXPECT_EQ(journal.take(), "a.resume");
    manager.suspendGroup(3);
    EXPECT_EQ(journal.take(), "b.suspend");
    manager.updateAll(2.0f);
    EXPECT_EQ(journal.take(), "a.u2");
}

TEST_F(ObjectManager, GroupsKeepDuplicatesAndStayWhenEmptied)
{
    Thing* a = make("a");
    Thing* b = make("b");
    // -1 means that no such group exists, while an existing empty group has size 0.
    EXPECT_EQ(manager.groupSize(5), -1);
    GameObjectManager::ObjectList copy{b};
    EXPECT_FALSE(manager.copyGroup(5, copy));
    EXPECT_EQ(copy, GameObjectManager::ObjectList{b}) << "untouched";

    manager.addToGroup(5, a);
    manager.addToGroup(5, b);
    manager.addToGroup(5, a);
    ASSERT_TRUE(manager.copyGroup(5, copy));
    EXPECT_EQ(copy, (GameObjectManager::ObjectList{a, b, a}));

    // Removes both entries of a, turning {a, b, a} into {b}.
    manager.removeFromGroup(5, a);
    // Removing from an unknown group must not create it.
    manager.removeFromGroup(6, a);
    EXPECT_EQ(manager.groupSize(6), -1);
    manager.removeFromGroup(5, b);
    EXPECT_EQ(manager.groupSize(5), 0);
    // Asking this way does create the group, so its size is 0 afterwards and no longer -1.
    EXPECT_TRUE(manager.getOrCreateGroup(7).empty());
    EXPECT_EQ(manager.groupSize(7), 0);

    manager.deleteObject(a);
    manager.addToGroup(5, a);
    EXPECT_EQ(manager.groupSize(5), 0) << "a queued object joins no group";
}

TEST_F(ObjectManager, DeleteLeavesEveryGroupAndSlotAtOnce)
{
    Thing* a = make("a");
    Thing* b = make("b");
    manager.addToGroup(1, a);
    manager.addToGroup(2, a);
    manager.addToGroup(2, b);
    // a is in group 2 twice, so the deletion must drop every entry and not just the first.
    manager.addToGroup(2, a);
    ASSERT_EQ(manager.claimPlayerSlot(1, a), 1);
    manager.deleteObject(a);
    EXPECT_EQ(manager.groupSize(1), 0);
    GameObjectManager::ObjectList members;
    manager.copyGroup(2, members);
    EXPECT_EQ(members, GameObjectManager::ObjectList{b});
    EXPECT_EQ(manager.playerInSlot(1), nullptr);
    EXPECT_EQ(manager.findObject(a->objectId), a) << "found until the flush";
    // The journal is still empty because no destructor has run yet.
    EXPECT_EQ(journal.take(), "");
    manager.flushDeletes();
    EXPECT_EQ(journal.take(), "~a");
}

TEST_F(ObjectManager, DeleteGroupDropsTheGroupAndDeletesItsMembersInOrder)
{
    Thing* a = make("a");
    Thing* b = make("b");
    Thing* c = make("c");
    // The group holds b, a, b. Deleting it queues b and then a, each once, in the order of the
    // group and not of creation.
    manager.addToGroup(9, b);
    manager.addToGroup(9, a);
    manager.addToGroup(9, b);
    manager.addToGroup(4, b);
    manager.deleteGroup(9);
    manager.deleteGroup(10);
    EXPECT_EQ(manager.groupSize(9), -1);
    EXPECT_EQ(manager.groupSize(4), 0);
    EXPECT_EQ(manager.queuedDeletes(), (GameObjectManager::ObjectList{b, a}));
    // Queued objects still get this pass's update; the flush after it destroys them in queue
    // order.
    manager.updateAll(1.0f);
    EXPECT_EQ(journal.take(), "a.u1 b.u1 c.u1 ~b ~a");
    EXPECT_EQ(manager.objects(), GameObjectManager::ObjectList{c});
}

TEST_F(ObjectManager, PlayerSlotsNeverEvict)
{
    Thing* first = make("first");
    Thing* second = make("second");
    Thing* third = make("third");
    Thing* queued = make("queued");
    manager.deleteObject(queued);

    struct Case {
        Thing* object;
        s32 preferred;
        s32 expected;
        const char* what;
    };
    // The rows build on each other, so their order matters: at the end first holds slot 0, second
    // slot 1, and third slots 2 and 3.
    const Case cases[] = {
        {first, 0, 0, "a free preferred slot"},
        {second, 1, 1, "another free preferred slot"},
        {third, 5, 2, "an index out of range takes the lowest free slot"},
        {third, 5, -1, "an object with a slot gets no second one"},
        {third, 3, 3, "except its preferred slot when that is free"},
        {queued, 0, -1, "a queued object gets none"},
        {second, 0, -1, "a taken preferred slot and a slot of its own"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.claimPlayerSlot(c.preferred, c.object), c.expected) << c.what;

    Thing* fourth = make("fourth");
    EXPECT_EQ(manager.claimPlayerSlot(-1, fourth), -1) << "all four slots are taken";
    manager.deleteObject(third);
    EXPECT_EQ(manager.playerInSlot(2), nullptr);
    EXPECT_EQ(manager.playerInSlot(3), nullptr) << "every slot holding it is cleared";
    // Deleting third freed slots 2 and 3, and the lower one is taken.
    EXPECT_EQ(manager.claimPlayerSlot(-1, fourth), 2);
}

TEST_F(ObjectManager, SceneObjectOwnersAndPlayerThings)
{
    Thing* owner = make("owner");
    Thing* other = make("other");
    // Scene objects are only compared by address here; the map keys by the full pointer, so two
    // addresses that agree in their low 32 bits stay apart.
    const auto* thing = reinterpret_cast<const zym::Thing*>(std::uintptr_t(0x1234567890));
    // Both addresses end in 0x34567890 and differ only above that.
    const auto* twin = reinterpret_cast<const zym::Thing*>(std::uintptr_t(0x3434567890));

    // Starts as a non-null pointer to show that a failed lookup writes null, unlike copyGroup,
    // which leaves its output alone.
    fw::GameObjectBase* found = other;
    EXPECT_FALSE(manager.findOwnerOfThing(thing, found));
    EXPECT_EQ(found, nullptr);

    manager.setThingOwner(thing, owner);
    manager.setThingOwner(thing, other);
    ASSERT_TRUE(manager.findOwnerOfThing(thing, found));
    EXPECT_EQ(found, owner) << "the first owner is kept";
    EXPECT_FALSE(manager.findOwnerOfThing(twin, found));

    EXPECT_FALSE(manager.isPlayerThing(thing));
    // A scene object counts as a player's once its owner holds a player slot.
    manager.claimPlayerSlot(0, owner);
    EXPECT_TRUE(manager.isPlayerThing(thing));
    EXPECT_FALSE(manager.isPlayerThing(twin));

    manager.destroyAll();
    // found now points to a destroyed object, so only the returned bool may be used.
    EXPECT_TRUE(manager.findOwnerOfThing(thing, found)) << "owners remove their own entries";
    manager.removeThingOwner(thing);
    EXPECT_FALSE(manager.findOwnerOfThing(thing, found));
}

TEST_F(ObjectManager, ObjectsQueuedByDestructorsInTheFlushAreDestroyedInIt)
{
    Thing* a = make("a");
    Thing* b = make("b");
    Thing* c = make("c");
    // Destroying a queues b, and destroying b queues c, so the flush must go on until the queue is
    // empty and not stop at the length it started with.
    a->onDestroy = [&] { manager.deleteObject(b); };
    b->onDestroy = [&] { manager.deleteObject(c); };
    manager.deleteObject(a);
    manager.updateAll(1.0f);
    EXPECT_EQ(journal.take(), "a.u1 b.u1 c.u1 ~a ~b ~c");
    EXPECT_TRUE(manager.objects().empty());
    EXPECT_TRUE(manager.queuedDeletes().empty());
}

TEST_F(ObjectManager, ReferencesForgetADestroyedObject)
{
    Thing* camera = make("camera");
    Thing* player = make("player");
    manager.activeCamera.set(camera);
    manager.player.set(player);
    // Two references share the camera, and both must clear when it is destroyed, while the one to
    // the player stays.
    manager.currentObject.set(camera);
    manager.deleteObject(camera);
    EXPECT_EQ(manager.activeCamera.target(), camera) << "until the flush";
    manager.flushDeletes();
    EXPECT_EQ(manager.activeCamera.target(), nullptr);
    EXPECT_EQ(manager.currentObject.target(), nullptr);
    EXPECT_EQ(manager.player.target(), player);
    manager.destroyAll();
    EXPECT_EQ(manager.player.target(), nullptr);
}

TEST_F(ObjectManager, FlushReleasesTheBehavioursBeforeTheObjectGoes)
{
    Thing* a = make("a");
    BehaviorCommand command(3, nullptr, 1);
    // Refers to the behaviour and not to the object, so it shows that the behaviour goes with its
    // owner.
    WeakObjectRef<BehaviorBase> started = a->startBehavior(command);
    ASSERT_NE(started.target(), nullptr);
    manager.updateAll(1.0f);
    EXPECT_EQ(a->started->updates, 1);
    manager.deleteObject(a);
    manager.flushDeletes();
    EXPECT_EQ(started.target(), nullptr);
}

TEST_F(ObjectManager, ConstructionRegistersTheCameramanNames)
{
    // The name tables are shared by the program, so they can be queried without a manager once one
    // has been constructed.
    GameObjectManager::instance();
    EXPECT_EQ(GameObjectTypeNames::idFromName("Cameraman", true), 1);
    EXPECT_STREQ(GameObjectTypeNames::nameFromId(1), "Cameraman");
    EXPECT_EQ(categoryNames().idFromName("CategoryCameraman", true), 0);
}

TEST_F(ObjectManager, SavedObjectsComeBackWithTheirGroups)
{
    // The registry is global, so a copy is kept and put back at the end.
    const auto saved = GameObjectFactory::registry();
    GameObjectFactory::registerType(kCrateType, makeCrate);
    auto* crate = new Crate(journal, "crate");
    // Set by hand because this crate does not come from createWithAttributes. Loading needs the id
    // to find makeCrate.
    crate->typeId = kCrateType;
    crate->weight = 77;
    manager.adopt(crate);
    make("plain"); // not saveable: no record
    // Added to group 5 twice and to group 3 once; after loading, each of them lists the copy once.
    manager.addToGroup(5, crate);
    manager.addToGroup(3, crate);
    manager.addToGroup(5, crate);

    ByteBuffer buffer;
    ASSERT_TRUE(manager.isSaveable());
    EXPECT_EQ(manager.version(), 1u);
    ASSERT_TRUE(manager.save(buffer));

    GameObjectManager loaded;
    ByteReader reader(buffer.begin, buffer.size());
    // Loads into a second, empty manager, so whatever is found there came from the stream.
    ASSERT_TRUE(loaded.load(reader));
    ASSERT_EQ(loaded.objects().size(), 1u);
    auto* copy = static_cast<Crate*>(loaded.objects()[0]);
    EXPECT_EQ(copy->weight, 77u);
    EXPECT_EQ(copy->typeId, kCrateType);
    EXPECT_EQ(loaded.findObject(copy->objectId), copy);
    EXPECT_EQ(loaded.groupSize(3), 1);
    EXPECT_EQ(loaded.groupSize(5), 1) << "a group is written once per object";
    loaded.destroyAll();
    GameObjectFactory::registry() = saved;
}

TEST_F(ObjectManager, TheRangeObjectDecidesWhereSoundsPlayUntilDestroyAllForgetsIt)
{
    // Accepts distances under 10 from (1, 1, 0) and remembers the last distance it was asked.
    struct Earshot : RangeObject {
        Vec3 rangePosition() const override { return {1.0f, 1.0f, 0.0f}; }
        bool acceptsDistance(f32 distance) const override
        {
            asked = distance;
            return distance < 10.0f;
        }
        // Mutable because the const acceptsDistance has to write it.
        mutable f32 asked = -1.0f;
    } earshot;

    EXPECT_TRUE(manager.rangeAccepts({500.0f, 0.0f, 0.0f})); // no range object: everywhere
    manager.setRangeObject(&earshot);
    // The offset from (1, 1, 0) is (3, 4, 0), so the distance asked is 5 and within range.
    EXPECT_TRUE(manager.rangeAccepts({4.0f, 5.0f, 0.0f}));
    EXPECT_FLOAT_EQ(earshot.asked, 5.0f);
    EXPECT_FALSE(manager.rangeAccepts({1.0f, 1.0f, 12.0f}));
    EXPECT_FLOAT_EQ(earshot.asked, 12.0f);

    // earshot is a local of this test and the manager merely points to it, so destroyAll has to
    // drop the pointer. The position refused at distance 12 is then accepted again.
    manager.destroyAll();
    EXPECT_EQ(manager.rangeObject(), nullptr);
    EXPECT_TRUE(manager.rangeAccepts({1.0f, 1.0f, 12.0f}));
}
