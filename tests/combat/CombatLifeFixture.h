// Real fighting characters on the control tests' floor: the "ctl_fighter" species (and a
// "brolk_troll" of the same body) declared as the game declares species, character data rows for
// both, type 15 in the object factory and a test brain and attack-slot maker installed. Every
// character made here is the game-object manager's; the fixture destroys them all at the end.
//
//     Combat* goblin = character("ctl_fighter", {2, 0, 0});   // set up, mode 0, no placement
//     Combat* placed = placedCharacter("ctl_fighter");   // from a level placement
#pragma once

#include "combat/Combat.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatHost.h"
#include "core/GameSchedulers.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/Props.h"
#include "tests/combat/ControlFixture.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lifetest {

// What the character asked of its brain.
struct BrainLog {
    int made = 0;
    bool active = false;
    bool leap = false;
    s32 seePlayerCommand = -1;
};

class TestBrain final : public CombatBrain {
public:
    explicit TestBrain(BrainLog& log) : log(log) { ++log.made; }
    void update(f32) override {}
    void setActive(bool on) override { log.active = on; }
    bool isActive() const override { return log.active; }
    fw::GameObjectBase* target() override { return nullptr; }
    bool hasExplicitTarget() const override { return false; }
    void setExplicitTarget(bool) override {}
    bool keepsBody() const override { return false; }
    void setLeap(bool on) override { log.leap = on; }
    void setSeePlayerCommand(s32 id) override { log.seePlayerCommand = id; }
    BrainLog& log;
};

// The brains made, by character.
inline std::map<const Combat*, BrainLog>& brainLogs()
{
    static std::map<const Combat*, BrainLog> logs;
    return logs;
}

inline CombatBrain* makeTestBrain(Combat& owner)
{
    return new TestBrain(brainLogs()[&owner]);
}

constexpr const char* kCharacterTables = R"(
    brolk_troll = {}
    for k, v in pairs(ctl_fighter) do brolk_troll[k] = v end
    brolk_troll.name = "brolk_troll"
    cNewSpecies(ctl_fighter)
    cNewSpecies(brolk_troll)
    characterdata_list = {
        ctl_fighter = { hp = 57, alignment = 1, damagethreshhold = 3 },
        brolk_troll = { hp = 200, alignment = 0 },
    }
)";

class LifeWorld : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        // The characters build their species by name, as the game does; the control tests' own
        // species of that name would hide the declared table.
        species.reset();
        gameScheduler = &clock;
        ASSERT_EQ(runScript(g_luaState, kCharacterTables), "");
        CharacterData::load();
        GameObjectFactory::registerType(Combat::kTypeId, Combat::create);
        brainLogs().clear();
        combatBrainHost::setMakers(makeTestBrain, nullptr);
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        templ.reset();
        combatBrainHost::setMakers(nullptr, nullptr);
        combatHost::characterRows() = combatHost::CharacterRows{};
        brainLogs().clear();
        Species::deleteAll();
        Species::forgetTables();
        CharacterData::clear();
        gameScheduler = nullptr;
        ControlWorld::TearDown();
    }

    // A character set up on a new object of the factory, standing on the floor.
    Combat* character(const char* name, const Vec3& at = {0.0f, 0.0f, 0.0f},
                      const char* spawnEffect = nullptr)
    {
        return Combat::setupCharacter(name, at, kQuatIdentity, nullptr, spawnEffect);
    }

    // A character the factory builds from a level placement whose definition node carries the
    // properties the writer is given, handed to the manager as the level's placements are.
    template <typename Fill> Combat* placedCharacter(Fill fill, const Vec3& at = {0.0f, 0.0f, 0.0f})
    {
        resbuild::AttributeBlockWriter writer;
        fill(writer);
        const std::vector<u8> block = writer.build();
        ObjectDefinitionNode node;
        node.attributeBlock = block.data();
        node.attributeBlockSize = u32(block.size());
        node.name = "placement";
        fw::GameObjectInitData record;
        record.typeId = Combat::kTypeId;
        record.position = at;
        record.definition = &node;
        fw::GameObjectBase* object =
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
        return Combat::of(object);
    }
    // A character the factory builds from an object template whose properties are the script
    // table given (Lua source); no named set of its type exists.
    Combat* templatedCharacter(const char* properties)
    {
        const std::string code = std::string("template_props = ") + properties;
        EXPECT_EQ(runScript(g_luaState, code.c_str()), "");
        const LuaRef table = LuaRef::fromGlobalPath("template_props");
        templ = std::make_unique<GameObjTempl>();
        templ->typeName = "combat";
        templ->props.initFromTable(&table, nullptr, false, false);
        fw::GameObjectInitData record;
        record.typeId = Combat::kTypeId;
        record.objectTemplate = templ.get();
        return Combat::of(
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    }
    // A placement of that character and nothing else.
    Combat* placedCharacter(const char* name, const Vec3& at = {0.0f, 0.0f, 0.0f})
    {
        return placedCharacter([name](resbuild::AttributeBlockWriter& w) { w.addText("character", name); },
                               at);
    }

    std::unique_ptr<GameObjTempl> templ;

    static fw::GameObjectBase* objectOf(Combat* c) { return c ? c->gameObject() : nullptr; }
    static bool inGroup(s32 group, Combat* c)
    {
        GameObjectManager::ObjectList list;
        if (!GameObjectManager::instance().copyGroup(group, list))
            return false;
        for (fw::GameObjectBase* o : list)
            if (o == objectOf(c))
                return true;
        return false;
    }
    static bool queuedForDelete(const fw::GameObjectBase* object)
    {
        for (const fw::GameObjectBase* o : GameObjectManager::instance().queuedDeletes())
            if (o == object)
                return true;
        return false;
    }
};

} // namespace lifetest
