#include "world/WorldObjectTypes.h"

#include "core/RTTI.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "world/EffectBasic.h"
#include "world/GOBEffectConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

fw::GameObjectBase* createType(s32 typeId)
{
    fw::GameObjectInitData record;
    record.typeId = typeId;
    return GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
}

// Every test runs in a process of its own, so the factory holds only what the program's static
// objects registered until a test registers the table.
TEST(WorldObjectTypes, AStartUpTypeIsNotCreatableBeforeTheScriptStartUp)
{
    worldObjectTypes::registerAll();
    EXPECT_EQ(GameObjectFactory::registry().count(GOBEffectConsole::kTypeId), 0u);
    EXPECT_EQ(createType(GOBEffectConsole::kTypeId), nullptr);

    worldObjectTypes::registerStartUpTypes();
    const auto& registry = GameObjectFactory::registry();
    ASSERT_EQ(registry.count(GOBEffectConsole::kTypeId), 1u);
    EXPECT_EQ(registry.at(GOBEffectConsole::kTypeId), &GOBEffectConsole::create);
}

// Ids that name no class, the factory's default id and an id past the table: no object, and the
// manager is handed none.
TEST(WorldObjectTypes, IdsWithoutAClassCreateNothing)
{
    worldObjectTypes::registerAll();
    worldObjectTypes::registerStartUpTypes();
    EXPECT_EQ(GameObjectFactory::registry().count(GameObjectFactory::kDefaultTypeId), 0u);
    const size_t before = GameObjectManager::instance().objects().size();
    for (s32 id : {2, 3, 4, 10, 11, 12, 13, 0, 50})
        EXPECT_EQ(createType(id), nullptr) << "type " << id;
    EXPECT_EQ(GameObjectManager::instance().objects().size(), before);
}

// Type 14 has a create function and no type name.
TEST(WorldObjectTypes, TheBasicEffectIsCreatableByIdOnly)
{
    registerGameObjectTypeNames();
    worldObjectTypes::registerAll();
    EXPECT_EQ(GameObjectTypeNames::nameFromId(EffectBasic::kTypeId), nullptr);
    fw::GameObjectBase* object = createType(EffectBasic::kTypeId);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(GameObject::kindOf(object, GameObjectKind::EffectBasic), nullptr);
    EXPECT_NE(GameObject::kindOf(object, GameObjectKind::EffectBased), nullptr);
    EXPECT_EQ(GameObject::kindOf(object, GameObjectKind::ComplexObject), nullptr);
    EXPECT_EQ(GameObject::kindOf(nullptr, GameObjectKind::EffectBasic), nullptr);
    EXPECT_STREQ(object->getTypeName(), "EffectBasic");
    EXPECT_EQ(&static_cast<EffectBasic*>(object)->getClassRecord(), &EffectBasic::classRecord());
    GameObjectManager::instance().deleteObject(object);
    GameObjectManager::instance().flushDeletes();
}

std::vector<std::string> parentChain(const char* name)
{
    std::vector<std::string> chain;
    for (const fw::RTTI* record = fw::RTTI::findByName(name); record; record = record->base)
        chain.push_back(record->name);
    return chain;
}

struct ChainCase {
    const char* record;
    std::vector<std::string> chain; // the record, its parent, the parent's parent ...
};

class WorldObjectRecords : public testing::TestWithParam<ChainCase> {};

// Built by the table and linked on the first kind-of question, each parent named by its record.
TEST_P(WorldObjectRecords, LinkToTheirParents)
{
    worldObjectTypes::registerAll();
    ASSERT_TRUE(fw::RTTI::isKindOf(nullptr, "GameObject", nullptr, "ZUvoGameObject", false));
    EXPECT_EQ(parentChain(GetParam().record), GetParam().chain);
}

const ChainCase kChains[] = {
    {"GameObject", {"GameObject", "ZUvoGameObject"}},
    {"ComplexObject", {"ComplexObject", "GameObject", "ZUvoGameObject"}},
    {"GOBCombat", {"GOBCombat", "ComplexObject", "GameObject", "ZUvoGameObject"}},
    {"ZUvoGOBEffect", {"ZUvoGOBEffect", "ZUvoGameObject"}},
    {"GOBEffect", {"GOBEffect", "GameObject", "ZUvoGameObject"}},
    {"GOBEffectBasic", {"GOBEffectBasic", "GameObject", "ZUvoGameObject"}},
    {"GOBMultiSmash_Tower",
     {"GOBMultiSmash_Tower", "GOBMultiSmash_Brick", "GOBSmashable", "GameObject", "ZUvoGameObject"}},
};

INSTANTIATE_TEST_SUITE_P(Records, WorldObjectRecords, testing::ValuesIn(kChains));

} // namespace
