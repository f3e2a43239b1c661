// The fixture of the button and pressure-plate tests: real fighting characters on the control
// tests' floor (a physics world stepped at a fixed step), the world-object types in the factory,
// placed objects made from a definition node whose attribute block carries the properties, the
// level scripts recorded by name, and the HUD's help prompts and puzzle counter recorded.
//
//     Combat* hero = player({0, 0, 0});             // the player, standing on the floor
//     auto* lever = place<GOBTriggerButton>(23, {0, 0, 0}, [](auto& w) { w.addText("button", "cross"); });
//     frames(30);                                    // objects, then the physics, 30 times
#pragma once

#include "combat/CombatControl.h"
#include "combat/CombatState.h"
#include "gameobject/GameObjectFactory.h"
#include "tests/combat/CombatLifeFixture.h"
#include "tests/script/ScriptFixture.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/WorldHud.h"
#include "world/WorldObjectTypes.h"

#include <list>
#include <string>
#include <vector>

namespace triggertest {

constexpr f32 kStep = controltest::kStep;

struct PromptRequest {
    s32 icon;
    std::string text;
    bool first;
    bool second;
};

// What the HUD was asked, frame by frame.
inline std::vector<PromptRequest>& prompts()
{
    static std::vector<PromptRequest> list;
    return list;
}
inline worldHud::PuzzleCounterReading& puzzleCounter()
{
    static worldHud::PuzzleCounterReading counter;
    return counter;
}
inline int& counterClears()
{
    static int count = 0;
    return count;
}

class TriggerObjectTest : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        LifeWorld::SetUp();
        worldObjectTypes::registerAll();
        worldObjectTypes::registerStartUpTypes();
        scripts.attach(g_luaState);
        prompts().clear();
        puzzleCounter() = {};
        counterClears() = 0;
        worldHud::Hooks& hud = worldHud::hooks();
        hud.setHelpPrompt = [](s32 icon, const char* text, bool first, bool second) {
            prompts().push_back({icon, text ? text : "", first, second});
        };
        hud.puzzleCounter = [] { return puzzleCounter(); };
        hud.clearPuzzleCounter = [] {
            puzzleCounter() = {};
            ++counterClears();
        };
        combatHost::setPlayerControlSetter(nullptr);
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        worldHud::hooks() = worldHud::Hooks{};
        scripts.detach();
        LifeWorld::TearDown();
    }

    // A set-up character standing on the floor at (x, y), its control free to act; made the
    // player or left to the computer.
    Combat* standing(const Vec3& at, bool isPlayer, const char* kind = "ctl_fighter")
    {
        Combat* made = character(kind, at);
        EXPECT_NE(made, nullptr);
        if (!made)
            return nullptr;
        if (isPlayer)
            Combat::becomePlayer(made, 0, false);
        else
            made->setControlMode(kControlModeAI, false);
        return made;
    }
    Combat* player(const Vec3& at, const char* kind = "ctl_fighter") { return standing(at, true, kind); }

    // Objects and the physics until every character stands on the floor, free to act.
    void settle()
    {
        frames(20);
        GameObjectManager::ObjectList group;
        GameObjectManager::instance().copyGroup(12, group);
        for (fw::GameObjectBase* object : group)
            if (Combat* c = Combat::of(object))
                if (CombatControl* control = c->control())
                    control->setState(CS_GROUND);
    }

    // A placed object of the type at the place, turned and scaled as the node's matrix says, with
    // the properties the writer is given.
    template <typename T, typename Fill>
    T* place(s32 typeId, const Vec3& at, Fill fill, const Vec3& scale = {1.0f, 1.0f, 1.0f},
             const Quat& turn = kQuatIdentity)
    {
        resbuild::AttributeBlockWriter writer;
        fill(writer);
        blocks.push_back(writer.build());
        Matrix44 matrix;
        mat44FromQuatTranslation(matrix, at, turn);
        for (int axis = 0; axis < 3; ++axis)
            matrix.setRow(axis, matrix.row(axis) * scale[axis]);
        matrices.push_back(matrix);
        ObjectDefinitionNode& node = nodes.emplace_back();
        node.attributeBlock = blocks.back().data();
        node.attributeBlockSize = u32(blocks.back().size());
        node.name = "placement";
        node.worldMatrix = &matrices.back();
        fw::GameObjectInitData record;
        record.typeId = typeId;
        record.position = at;
        record.orientation = turn;
        record.definition = &node;
        fw::GameObjectBase* made =
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
        T* object = dynamic_cast<T*>(GameObject::of(made));
        EXPECT_NE(object, nullptr);
        return object;
    }
    // The same type made from a record with no node or template.
    template <typename T> T* unplaced(s32 typeId)
    {
        fw::GameObjectInitData record;
        record.typeId = typeId;
        fw::GameObjectBase* made =
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
        return dynamic_cast<T*>(GameObject::of(made));
    }

    // One fixed frame: the prompts of the last frame forgotten, every object's update, the physics
    // and the behaviours' scheduler.
    void frame()
    {
        prompts().clear();
        GameObjectManager::instance().updateAll(kStep);
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
        GameObjectManager::instance().flushDeletes();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    static void hold(int padIndex, bool down)
    {
        InputManager::instance()->pad(0).value[padIndex] = down ? 1.0f : 0.0f;
    }
    static bool inGroup(s32 group, fw::GameObjectBase* object)
    {
        GameObjectManager::ObjectList list;
        if (!GameObjectManager::instance().copyGroup(group, list))
            return false;
        for (fw::GameObjectBase* o : list)
            if (o == object)
                return true;
        return false;
    }

    LevelScriptsRan scripts;
    std::list<std::vector<u8>> blocks;
    std::list<Matrix44> matrices;
    std::list<ObjectDefinitionNode> nodes;
};

} // namespace triggertest
