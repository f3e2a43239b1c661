// The enemy spawner over the control tests' floor with real fighting characters: topping up to
// maxCombat, the total of maxSpawn, the delay before a dead spawn is replaced, the callback and the
// self-deletion once it is exhausted, and the properties it reads.
#include "world/characters/GOBCombatGenerator.h"

#include "combat/CombatControl.h"
#include "combat/CombatState.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "tests/combat/CombatLifeFixture.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using controltest::kStep;

// Fixture that builds spawners from attribute blocks written in memory. The object manager and the
// type registry outlive a test, so whatever SetUp adds to them TearDown has to take out again.
class GeneratorWorld : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        LifeWorld::SetUp();
        GameObjectFactory::registerType(GOBCombatGenerator::kTypeId, GOBCombatGenerator::create);
        scripts.attach(g_luaState);
        hero = character("brolk_troll", {0.0f, 0.0f, 0.0f});
        ASSERT_NE(hero, nullptr);
        hero->controlMode_ = kControlModePlayer;
    }
    void TearDown() override
    {
        // Objects go first, while the script state and the type registration they were made with
        // still stand.
        GameObjectManager::instance().destroyAll();
        scripts.detach();
        GameObjectFactory::registry().erase(GOBCombatGenerator::kTypeId);
        LifeWorld::TearDown();
    }

    // The fill runs after the character name has been written, so a test adds only the properties
    // it is about. The default place is one unit from the hero at the origin.
    template <typename Fill> GOBCombatGenerator* generator(Fill fill, const Vec3& at = {1.0f, 0.0f, 0.0f})
    {
        resbuild::AttributeBlockWriter writer;
        writer.addText("character", "ctl_fighter");
        fill(writer);
        // The node keeps a bare pointer into these bytes, so the block has to live as long as the
        // fixture. When the outer vector grows it moves the inner ones, which keep their buffers,
        // so earlier pointers stay valid.
        blocks.push_back(writer.build());
        // Held by pointer so that a node keeps its address when the vector grows; the record
        // refers to it by that address.
        nodes.push_back(std::make_unique<ObjectDefinitionNode>());
        ObjectDefinitionNode& node = *nodes.back();
        node.attributeBlock = blocks.back().data();
        node.attributeBlockSize = u32(blocks.back().size());
        fw::GameObjectInitData record;
        record.typeId = GOBCombatGenerator::kTypeId;
        record.position = at;
        record.definition = &node;
        record.setName("spawner");
        return GOBCombatGenerator::of(
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    }
    static void update(int frames = 1)
    {
        // Steps the whole manager, so the fighters run along with the spawners.
        for (int i = 0; i < frames; ++i)
            GameObjectManager::instance().updateAll(kStep);
    }
    // Sets the combat state directly, without a hit or a fall. The object itself stays in the
    // manager, which is what separates this from removeNow.
    static void kill(fw::GameObjectBase* spawn)
    {
        Combat* fighter = Combat::of(spawn);
        ASSERT_NE(fighter, nullptr);
        ASSERT_NE(fighter->control(), nullptr);
        fighter->control()->state = CS_DEAD;
    }
    // The flush carries out the queued deletion at once, so the caller's pointer must not be
    // followed afterwards.
    static void removeNow(fw::GameObjectBase* spawn)
    {
        GameObjectManager::instance().deleteObject(spawn);
        GameObjectManager::instance().flushDeletes();
    }
    // An index past the end of the list gives nullptr.
    static fw::GameObjectBase* nth(const GOBCombatGenerator& gen, std::size_t index)
    {
        auto it = gen.spawned.begin();
        for (std::size_t i = 0; i < index && it != gen.spawned.end(); ++i)
            ++it;
        return it != gen.spawned.end() ? it->character.target() : nullptr;
    }
    // Looks up by id and not by pointer, since the object asked about may already be freed.
    static bool alive(s32 id) { return GameObjectManager::instance().findObject(id) != nullptr; }

    Combat* hero = nullptr;
    LevelScriptsRan scripts;
    std::vector<std::vector<u8>> blocks;
    std::vector<std::unique_ptr<ObjectDefinitionNode>> nodes;
};

TEST_F(GeneratorWorld, ThreeSpawnsTwoAtATimeThenTheCallbackAndTheGeneratorGoes)
{
    GOBCombatGenerator* gen = generator([](resbuild::AttributeBlockWriter& w) {
        w.addFloat("radius", 5.0f);
        w.addFloat("maxCombat", 2.0f);
        w.addFloat("maxSpawn", 3.0f);
        w.addText("scriptOnDone", "spawner_done");
    });
    ASSERT_NE(gen, nullptr);
    // Taken now because the generator is gone by the end of the test and can no longer be asked.
    const s32 id = gen->objectId;
    update();
    ASSERT_EQ(gen->spawned.size(), 2u);
    EXPECT_EQ(gen->spawnedCount, 2u);
    fw::GameObjectBase* first = nth(*gen, 0);
    fw::GameObjectBase* second = nth(*gen, 1);
    ASSERT_NE(Combat::of(first), nullptr);
    EXPECT_STREQ(Combat::of(first)->characterName, "ctl_fighter");

    kill(first); // no delay: replaced at the next update
    update();
    ASSERT_EQ(gen->spawned.size(), 2u);
    EXPECT_EQ(gen->spawnedCount, 3u);
    // The dead fighter has left the list, so the second one has moved to index 0 and the newcomer
    // stands at index 1.
    fw::GameObjectBase* third = nth(*gen, 1);
    EXPECT_NE(third, second);

    // The total of three is used up, so ten further updates bring no replacement. The list shrinks
    // to the one living fighter, and that one keeps the generator active.
    kill(second);
    update(10);
    EXPECT_EQ(gen->spawnedCount, 3u);
    EXPECT_EQ(gen->spawned.size(), 1u);
    EXPECT_TRUE(gen->active);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});

    removeNow(third); // gone from the game: nothing is counted any more
    // The end takes two updates: the first only switches the generator off, and after the second
    // it is gone. The script list is read after both, so the test does not fix which of them runs
    // the callback.
    update();
    EXPECT_FALSE(gen->active);
    EXPECT_TRUE(alive(id));
    update();
    EXPECT_FALSE(alive(id));
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"spawner_done"});
}

TEST_F(GeneratorWorld, ADeadSpawnIsReplacedOnlyAfterTheDelayWhileItsBodyStillLies)
{
    GOBCombatGenerator* gen = generator([](resbuild::AttributeBlockWriter& w) {
        w.addFloat("radius", 5.0f);
        w.addFloat("maxCombat", 1.0f);
        w.addFloat("genDelay", 2.0f);
        w.addText("genCondition", "Death");
    });
    ASSERT_NE(gen, nullptr);
    update();
    ASSERT_EQ(gen->spawned.size(), 1u);
    fw::GameObjectBase* first = nth(*gen, 0);
    kill(first);
    // With steps of 1/60 s, 115 updates fall just short of the two seconds of genDelay. The ten
    // that follow bring the sum to about 2.08 s, past it.
    update(115); // 1.92 s
    EXPECT_EQ(gen->spawnedCount, 1u);
    update(10);
    EXPECT_EQ(gen->spawnedCount, 2u);
    // The replacement came while the first body was still in the manager, so the "Death" condition
    // does not wait for the object to disappear.
    EXPECT_TRUE(alive(first->objectId));
}

TEST_F(GeneratorWorld, NothingSpawnsOutsideTheRadiusOrWithoutAPlayerAndMaxCombatZeroNeverEnds)
{
    // The spawner stands at x = 1 and the hero at 0, so the distance of 1 is outside a radius of
    // 0.5.
    GOBCombatGenerator* far = generator([](resbuild::AttributeBlockWriter& w) {
        w.addFloat("radius", 0.5f);
        w.addFloat("maxCombat", 2.0f);
    });
    // Sets no maxCombat: nothing is ever due, yet thirty updates with nothing alive do not count
    // as exhaustion.
    GOBCombatGenerator* idle =
        generator([](resbuild::AttributeBlockWriter& w) { w.addFloat("radius", 5.0f); });
    ASSERT_NE(far, nullptr);
    ASSERT_NE(idle, nullptr);
    update(30);
    EXPECT_EQ(far->spawnedCount, 0u);
    EXPECT_EQ(idle->spawnedCount, 0u);
    EXPECT_TRUE(idle->active);

    hero->controlMode_ = kControlModeAI; // no player any more
    // The wider radius now takes in the hero's place, so only the missing player can keep the
    // count at zero.
    far->radius = 5.0f;
    update();
    EXPECT_EQ(far->spawnedCount, 0u);
}

// A current camera whose view is the half space x >= 0.
class ScreenGeneratorWorld : public GeneratorWorld {
protected:
    // Has no cell to offer; the tests only need something to put on the camera stack, and the
    // planes set below decide what is in view.
    struct StillCamera final : CameraObject {
        zym::Cell* currentCell() const override { return nullptr; }
    };
    void SetUp() override
    {
        GeneratorWorld::SetUp();
        // The scene context and the world planes are global, so both are kept here before they are
        // replaced and put back in TearDown.
        saved = sceneContext();
        savedPlanes = *gfx::getWorldPlanes();
        // The stack is still empty at this point; a test pushes the camera when it wants one to be
        // current.
        scene.cameraStack = &cameras;
        setSceneContext(&scene);
        gfx::PlaneSet view{};
        view.planes[0][0] = 1.0f;
        view.count = 1;
        gfx::setWorldPlanes(view);
    }
    void TearDown() override
    {
        gfx::setWorldPlanes(savedPlanes);
        setSceneContext(saved);
        GeneratorWorld::TearDown();
    }
    GOBCombatGenerator* screenGenerator(const char* condition, const Vec3& at)
    {
        return generator(
            [condition](resbuild::AttributeBlockWriter& w) {
                // Ten units reach both places the test uses, x = 2 and x = -3, so distance never
                // decides and only the screen condition can.
                w.addFloat("radius", 10.0f);
                w.addFloat("maxCombat", 1.0f);
                w.addText("locCondition", condition);
            },
            at);
    }

    SceneContext scene;
    SceneContext* saved = nullptr;
    gfx::PlaneSet savedPlanes{};
    CameraStack cameras;
    StillCamera camera;
};

TEST_F(ScreenGeneratorWorld, TheScreenConditionHoldsOnlyWhileACameraIsCurrent)
{
    GOBCombatGenerator* seenOn = screenGenerator("onscreen", {2.0f, 0.0f, 0.0f});
    GOBCombatGenerator* hiddenOn = screenGenerator("onscreen", {-3.0f, 0.0f, 0.0f});
    GOBCombatGenerator* seenOff = screenGenerator("offscreen", {2.0f, 0.0f, 0.0f});
    GOBCombatGenerator* hiddenOff = screenGenerator("offscreen", {-3.0f, 0.0f, 0.0f});
    update(); // no camera yet: every one spawns
    for (GOBCombatGenerator* gen : {seenOn, hiddenOn, seenOff, hiddenOff})
        EXPECT_EQ(gen->spawnedCount, 1u);

    cameras.push(&camera);
    // Taking each spawner's only fighter away leaves a place open in all four, so a count that
    // rises to 2 means the condition held. Those are the visible "onscreen" one and the hidden
    // "offscreen" one.
    for (GOBCombatGenerator* gen : {seenOn, hiddenOn, seenOff, hiddenOff})
        removeNow(nth(*gen, 0));
    update();
    EXPECT_EQ(seenOn->spawnedCount, 2u);
    EXPECT_EQ(hiddenOn->spawnedCount, 1u);
    EXPECT_EQ(seenOff->spawnedCount, 1u);
    EXPECT_EQ(hiddenOff->spawnedCount, 2u);
    // Stopped before the walk: the lost spawn is still counted.
    EXPECT_EQ(seenOff->spawned.size(), 1u);
}

TEST_F(GeneratorWorld, ARecordWithoutPropertiesDeletesItselfAtOnceWithoutACallback)
{
    // The record names a type but has neither a definition nor a template. One update is enough to
    // remove the object, where an exhausted spawner takes two.
    fw::GameObjectInitData record;
    record.typeId = GOBCombatGenerator::kTypeId;
    fw::GameObjectBase* bare =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
    ASSERT_NE(GOBCombatGenerator::of(bare), nullptr);
    const s32 id = bare->objectId;
    update();
    EXPECT_FALSE(alive(id));
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});
}

TEST_F(GeneratorWorld, ItReadsItsConditionsWithoutCaseAndItsCountsSaturating)
{
    GOBCombatGenerator* gen = generator([](resbuild::AttributeBlockWriter& w) {
        // Mixed case on purpose. The spelling "dissappear" on the next line is the word the
        // property is matched against, so correcting it here would change what is tested.
        w.addText("locCondition", "OffScreen");
        w.addText("genCondition", "dissappear");
        w.addText("triggerCharacter", "Player");
        // Beyond the range of s32 on either side the count stops at the nearest limit, and a NaN
        // becomes 0.
        w.addFloat("maxCombat", 1e20f);
        w.addFloat("maxSpawn", -1e20f);
        w.addFloat("maxObjectCount", std::nanf(""));
    });
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->locCondition, GOBCombatGenerator::kOffScreen);
    EXPECT_EQ(gen->genCondition, GOBCombatGenerator::kOnDisappear);
    // "Player" is not kept as a character name: it reads as the empty string, while "goblin" below
    // is stored as it stands.
    EXPECT_EQ(gen->triggerCharacter, "");
    EXPECT_EQ(gen->maxCombat, 0x7FFFFFFF);
    // Written as a subtraction because the literal 0x80000000 would be unsigned.
    EXPECT_EQ(gen->maxSpawn, s32(-0x7FFFFFFF - 1));
    EXPECT_EQ(gen->maxObjectCount, 0);
    EXPECT_EQ(gen->character, "ctl_fighter");

    GOBCombatGenerator* other = generator([](resbuild::AttributeBlockWriter& w) {
        // A word that is not known falls back to kEither and does not stop the spawner from being
        // made.
        w.addText("locCondition", "sideways");
        w.addText("triggerCharacter", "goblin");
    });
    EXPECT_EQ(other->locCondition, GOBCombatGenerator::kEither);
    EXPECT_EQ(other->triggerCharacter, "goblin");
}

TEST_F(GeneratorWorld, TheLevelCapCountsLivingFightersThatAreNoPlayerType)
{
    GOBCombatGenerator* gen = generator([](resbuild::AttributeBlockWriter& w) {
        w.addFloat("radius", 5.0f);
        w.addFloat("maxCombat", 3.0f);
        w.addFloat("maxObjectCount", 2.0f);
    });
    ASSERT_NE(gen, nullptr);
    Species::find("brolk_troll")->isPlayerCharType = true; // the hero does not count
    // This fighter is the one the cap counts before the first update. Had the hero counted too,
    // the level would already hold two, the cap itself.
    character("ctl_fighter", {4.0f, 0.0f, 0.0f});
    update();
    // One fighter stood already: the spawner tops its three up in one update, then the cap holds
    // even when one of them dies.
    EXPECT_EQ(gen->spawnedCount, 3u);
    // One standing fighter and two living spawns make three, still above the cap of two, so the
    // free place in maxCombat is not filled.
    kill(nth(*gen, 0));
    update(5);
    EXPECT_EQ(gen->spawnedCount, 3u);
}

} // namespace
