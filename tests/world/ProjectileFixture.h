// The projectiles' arena: the attacker tests' fighters on a floor, with room for further blocks
// (walls, platforms), the simple and wave projectiles registered with the factory, the attacks
// of the "shooter" (a plain one and a piercing one), and frames that step the physics and then
// every object the manager holds.
#pragma once

#include "combat/CombatAttackData.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "tests/combat/ArenaFixture.h"
#include "world/projectiles/ProjectileSimple.h"
#include "world/projectiles/ProjectileWave.h"

#include <vector>

namespace projectiletest {

using arena::kStanding;
using arena::kStep;

// A fixed box: its centre and half extents.
struct Block {
    Vec3 centre;
    Vec3 half;
};

constexpr const char* kShooterAttacks = R"(
    table.insert(combatattackdata_list, { char = "shooter", name = "bolt", atklvl = 1, damage = 1.0 })
    table.insert(combatattackdata_list,
                 { char = "shooter", name = "lance", atklvl = 1, damage = 1.0, hittype = { 37 } })
)";

class ProjectileArena : public arena::Arena {
protected:
    void SetUp() override
    {
        Arena::SetUp();
        ASSERT_EQ(runScript(g_luaState, kShooterAttacks), "");
        CombatAttackData::loadList("shooter", 0);
        GameObjectFactory::registerType(ProjectileSimple::kTypeId, ProjectileSimple::create);
        GameObjectFactory::registerType(ProjectileWave::kTypeId, ProjectileWave::create);
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        Arena::TearDown();
    }

    // The floor again, with the blocks beside it.
    void build(const std::vector<Block>& blocks)
    {
        resbuild::NodeGraphDescription graph = arena::floorGraph();
        resbuild::PhysicsPackfile& physics = graph.physics;
        physics.systems.clear();
        int n = 0;
        for (const Block& b : blocks) {
            const std::string name = "block" + std::to_string(n++);
            physics.addBody(name.c_str(), physics.addBox(b.half.x, b.half.y, b.half.z), phys::MOTION_FIXED,
                            b.centre.x, b.centre.y, b.centre.z, 0);
        }
        physics.addSystemOfAll("level");
        floor.reset();
        floor = std::make_unique<BuiltGraph>(graph);
    }

    static const CombatAttackData* attack(const char* name)
    {
        const s32 texgroup = 0;
        return findAttackData("shooter", name, nullptr, texgroup);
    }

    // Frames of the game: the physics, then every object.
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            step();
            GameObjectManager::instance().updateAll(kStep);
        }
    }
    static s32 liveShots()
    {
        const s32 size = GameObjectManager::instance().groupSize(ProjectileSimple::kGroup);
        return size < 0 ? 0 : size;
    }
};

} // namespace projectiletest
