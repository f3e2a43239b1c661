/*
 * Checks how the factory chooses a create function from a record's type id, when it falls back to
 * the default, and what createWithAttributes adds to create. The two create functions give their
 * Things different names and note the record they got, so a test can see which one ran. An object
 * from create alone belongs to the test, which must delete it, while createWithAttributes hands it
 * to the fixture's own manager.
 */
#include "gameobject/GameObjectFactory.h"

#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

using objecttest::Journal;
using objecttest::Thing;

namespace {

Journal g_journal;
// Kept for comparing addresses only: it points at a test's local record and dangles once that test
// ends.
const fw::GameObjectInitData* g_lastRecord = nullptr;

fw::GameObjectBase* makeAlpha(const fw::GameObjectInitData* record)
{
    g_lastRecord = record;
    return new Thing(g_journal, "alpha");
}
fw::GameObjectBase* makeBeta(const fw::GameObjectInitData* record)
{
    g_lastRecord = record;
    return new Thing(g_journal, "beta");
}

// The registry is the program's own: each test puts back what it found.
struct ObjectFactory : ::testing::Test {
    // The initialiser copies the registry before the test registers or erases anything.
    ObjectFactory() : saved(GameObjectFactory::registry()) { registerGameObjectTypeNames(); }
    ~ObjectFactory() override
    {
        // Objects go first, so that what their destructors write is in the journal when take
        // empties it.
        manager.destroyAll();
        GameObjectFactory::registry() = saved;
        g_journal.take();
    }

    fw::GameObjectInitData record(s32 typeId)
    {
        fw::GameObjectInitData data;
        data.typeId = typeId;
        return data;
    }

    std::map<s32, GameObjectFactory::CreateFunction> saved;
    GameObjectManager manager;
};

} // namespace

TEST_F(ObjectFactory, IdsWithoutACreateFunctionMakeNothing)
{
    // With a default in place these ids would fall back to it, so it is removed; the fixture puts
    // it back.
    GameObjectFactory::registry().erase(GameObjectFactory::kDefaultTypeId);
    // Named types without a factory, and an id with no name at all.
    for (s32 typeId : {2, 3, 4, 10, 11, 12, 13, 4711}) {
        const fw::GameObjectInitData data = record(typeId);
        EXPECT_EQ(GameObjectFactory::create(&data), nullptr) << typeId;
        EXPECT_EQ(GameObjectFactory::createWithAttributes(&data, &manager, nullptr), nullptr) << typeId;
    }
    EXPECT_TRUE(manager.objects().empty());
    EXPECT_EQ(GameObjectFactory::create(nullptr), nullptr);
}

TEST_F(ObjectFactory, UnknownIdsFallBackToTheDefault)
{
    GameObjectFactory::registerType(GameObjectFactory::kDefaultTypeId, makeBeta);
    // Id 14 has its own function, so alpha wins over the default; id 2 has none and gets beta.
    GameObjectFactory::registerType(14, makeAlpha);
    const fw::GameObjectInitData unnamed = record(14);
    const fw::GameObjectInitData unknown = record(2);

    fw::GameObjectBase* made = GameObjectFactory::create(&unnamed);
    ASSERT_NE(made, nullptr) << "id 14 has no script name but a create function";
    EXPECT_EQ(static_cast<Thing*>(made)->name, "alpha");
    EXPECT_EQ(g_lastRecord, &unnamed);
    EXPECT_EQ(made->typeId, -1) << "create alone stores no type id";
    EXPECT_EQ(manager.findObject(made->objectId), nullptr) << "nor tells the manager";
    delete made;

    made = GameObjectFactory::create(&unknown);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Thing*>(made)->name, "beta");
    delete made;
}

TEST_F(ObjectFactory, ALaterRegistrationReplacesTheFirst)
{
    GameObjectFactory::registerType(48, makeAlpha);
    // The registry is a map keyed by type id, so 48 holds a single function.
    GameObjectFactory::registerType(48, makeBeta);
    const fw::GameObjectInitData data = record(48);
    fw::GameObjectBase* made = GameObjectFactory::create(&data);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Thing*>(made)->name, "beta");
    delete made;
}

TEST_F(ObjectFactory, CreateWithAttributesHandsTheObjectToTheManager)
{
    GameObjectFactory::registerType(20, makeAlpha);
    const fw::GameObjectInitData data = record(20);

    fw::GameObjectBase* plain = GameObjectFactory::createWithAttributes(&data, &manager, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->typeId, 20);
    EXPECT_EQ(manager.findObject(plain->objectId), plain);
    EXPECT_EQ(manager.objects(), GameObjectManager::ObjectList{plain});
    EXPECT_EQ(static_cast<Thing*>(plain)->started, nullptr) << "no command, no behaviour";

    // The id 7 given here must come back both in the started behaviour and from the object's
    // contains.
    BehaviorCommand command(7, nullptr, 1);
    fw::GameObjectBase* driven = GameObjectFactory::createWithAttributes(&data, &manager, &command);
    ASSERT_NE(driven, nullptr);
    Thing* thing = static_cast<Thing*>(driven);
    ASSERT_NE(thing->started, nullptr);
    EXPECT_EQ(thing->started->id, 7);
    EXPECT_TRUE(driven->contains(7));
    // The manager lists objects in the order they were created.
    EXPECT_EQ(manager.objects(), (GameObjectManager::ObjectList{plain, driven}));
}
