// An arena for the attacker tests: a physics world with a fixed floor, a script state holding a
// species and the attacks the tests name, and fighters on it: game objects in the fighters' group,
// each with a critter of a real body (with the attack marker "m_attack"), an attacker object and a
// combat target that counts what it is dealt. Frames run as the game's fixed update does; the
// attack marker's value and place are set frame by frame, as a swing's clip would drive them.
#pragma once

#include "body/AnimTrack.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/ApplyAttack.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatTarget.h"
#include "control/ControlFactory.h"
#include "core/Scheduler.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/body/BodyFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace arena {

constexpr f32 kStep = 1.0f / 60.0f;
constexpr s32 kFighterGroup = 9;
constexpr f32 kStanding = 0.5f; // a fighter's centre above the floor

// The fighters' species and the attacks of the tests' "tester": a plain swing, one that strikes a
// single target, one without damage, an area attack reaching 2, and the shared knockback table.
constexpr const char* kTables = R"(
    fighter = {
        name = "fighter",
        controlType = "DummyControl",
        baseCollisionRadius = 0.5,
        physics = { mass = 80, groundProbeLength = 0.1 },
    }
    combat_data_stuff = { base_hp = 100, combo_maxtime = 0.6 }
    pushback_strength_table = { lvl1 = 2, lvl2 = 4, lvl3 = 7, lvl4 = 10, lvl5 = 14 }
    combatattackdata_list = {
        { char = "tester", name = "swing", atklvl = 1, damage = 1.0 },
        { char = "tester", name = "single", atklvl = 1, damage = 1.0, hittype = { 7 } },
        { char = "tester", name = "feint", atklvl = 1, damage = 0 },
        { char = "tester", name = "quake", atklvl = 2, damage = 1.0, distance = 2, hittype = { 9 } },
    }
)";

// A target that takes every hit while alive and keeps each record it was dealt.
class CountingTarget final : public CombatTarget {
public:
    bool isTargetable() override { return !isDead(); }
    bool isCatchable() override { return false; }
    bool onHit(HitRecord* record) override
    {
        taken.push_back(*record);
        return true;
    }
    std::vector<HitRecord> taken;
};

class Fighter final : public GameObject {
public:
    Fighter(const ZUvoSpecies& species, const resbuild::ResourceData& bodyData, Scheduler& clock,
            const Vec3& at, u32 team)
        : block(bodyData)
    {
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = at;
        body = std::make_unique<Critter>(init);
        body->setup(init);
        body->create(0, &block.body(), -1, nullptr);
        target.attach(this, "fighter", team);
        attacker.init(this, body.get(), "tester", team, 0);
        GameObjectManager::instance().addToGroup(kFighterGroup, this);
    }
    ~Fighter() override
    {
        GameObjectManager::instance().removeFromGroup(kFighterGroup, this);
        attacker.reset();
        attacker.character = nullptr;
    }

    const char* getTypeName() const override { return "Fighter"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    void getPosition(Vec3& out) const override { out = body->getPosition(); }
    Quat getOrientation() const override { return body->getOrientation(); }
    zym::Cell* getCell() const override { return nullptr; }
    CombatTarget* getCombatTarget() override { return &target; }
    AttackerObject* getAttackerObject() override { return &attacker; }

    MarkerState& marker() { return *body->BodyInstanceList::findMarker("m_attack"); }
    // The swing's marker this frame: its value and its place in the fighter's frame.
    void drive(f32 value, const Vec3& offset, f32 reach = 0.4f)
    {
        PoseSample& m = marker().current;
        m[POSE_WEIGHT] = value;
        m[POSE_TRANSLATION] = offset.x;
        m[POSE_TRANSLATION + 1] = offset.y;
        m[POSE_TRANSLATION + 2] = offset.z;
        m[POSE_SCALE] = m[POSE_SCALE + 1] = m[POSE_SCALE + 2] = reach;
    }

    bodytest::Block block;
    std::unique_ptr<Critter> body;
    AttackerObject attacker;
    CountingTarget target;
};

inline resbuild::BodyDescription fighterBody()
{
    resbuild::BodyDescription body;
    body.bones = {bodytest::bone("hips", -1, 0, 0, 0.5f), bodytest::bone("head", 0, 0, 0, 0.6f)};
    body.markers = {bodytest::marker("m_attack", 0, 0.6f, 0)};
    return body;
}

inline resbuild::NodeGraphDescription floorGraph()
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "level"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    physics.addBody("floor", physics.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
    physics.addSystemOfAll("level");
    return graph;
}

class Arena : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        registerSpeciesCommand(g_luaState);
        ASSERT_EQ(runScript(g_luaState, kTables), "");
        freeLevelCombatTables();
        resetCombatGlobals();
        loadCombatData();
        species = std::make_unique<Species>(LuaRef::fromGlobalPath("fighter"));
        setCurrentPhysicsWorld(&physics);
        ZUvoCritter::setControlMaker(createControl);
        floor = std::make_unique<BuiltGraph>(floorGraph());
        clock.secondsPerTick = kStep;
        clock.tickRate = 1.0f / kStep;
        bodyData = resbuild::writeBody(fighterBody());
    }
    void TearDown() override
    {
        fighters.clear();
        floor.reset();
        setCurrentPhysicsWorld(nullptr);
        ZUvoCritter::setControlMaker(nullptr);
        setAttackRollSource(nullptr);
        // The run-time animation names point into the attack records: they go first.
        combatGlobals().resetForLevel();
        freeLevelCombatTables();
        resetCombatGlobals();
        species.reset();
        closeScriptState();
    }

    // A fighter standing at (x, y) facing +y.
    Fighter& add(f32 x, f32 y, u32 team)
    {
        fighters.push_back(std::make_unique<Fighter>(*species, bodyData, clock, Vec3{x, y, kStanding}, team));
        return *fighters.back();
    }
    // The world's step: physics and the critters' tick (which poses the bodies).
    void step()
    {
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
    }
    // The objects' updates after it: every attacker's.
    void strike()
    {
        for (auto& f : fighters)
            f->attacker.update(kStep);
    }
    void frame()
    {
        step();
        strike();
    }
    bool start(Fighter& f, const char* attack)
    {
        return f.attacker.startAttack(attack, nullptr, -1, 0, f.body.get());
    }

    PhysicsWorld physics;
    std::unique_ptr<BuiltGraph> floor;
    std::unique_ptr<Species> species;
    Scheduler clock;
    resbuild::ResourceData bodyData;
    std::vector<std::unique_ptr<Fighter>> fighters;
};

} // namespace arena
