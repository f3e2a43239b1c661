// Enemies with AI brains and a hero on the fighting world's floor, over an open navigation mesh of
// unit squares covering 0..30 in x and y, run one fixed 1/60 s frame at a time; fixed boxes as walls,
// the level's markers and route groups, and the level scripts that engine code starts.
#pragma once

#include "ai/AIBrain.h"
#include "ai/AICommand.h"
#include "ai/NavBehaviors.h"
#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshPhysics.h"
#include "combat/CharacterData.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/NavBehaviorHost.h"
#include "physics/NavPhysicsFrame.h"
#include "scene/SceneContext.h"
#include "script/LuaRef.h"
#include "tests/ai/NavMeshFixture.h"
#include "tests/combat/CombatCharacterFixture.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/NodeGraphs.h"

#include <memory>
#include <string>
#include <vector>

namespace aitest {

using controltest::kStanding;
using controltest::kStep;

constexpr int kGroundSide = 30;

// A fixed box wall: its centre and half extents.
struct Wall {
    Vec3 centre;
    Vec3 half;
};

class CommandWorld : public combattest::CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        navBehaviors::install();
        NavPhysicsFrame::setNavMesh(&NavMeshPhysics::game());
        installNodeTypes();
        setSceneContext(&scene);
        MarkerManager::instance().reset();
        MarkerManager::instance().activate();
        scripts.attach(g_luaState);
        jumper.name = controltest::kBodyName;
        jumper.jumpcount = 2;
        jumper.jumpimpulse = 1.0f;
    }
    void TearDown() override
    {
        CharacterWorld::TearDown();
        level.destroyAll();
        MarkerManager::instance().reset();
        scripts.detach();
        setSceneContext(nullptr);
        walls.reset();
        NavPhysicsFrame::setNavMesh(nullptr);
        NavMesh::instance().clear();
        navBehaviorHost::setMakers({});
    }

    void useOpenGround()
    {
        mesh = navtest::liftedBlock(navtest::gridBlock(kGroundSide, kGroundSide, {}),
                                    (kGroundSide + 1) * (kGroundSide + 1), kStanding);
        ASSERT_TRUE(NavMesh::instance().build(mesh.data(), mesh.size()));
    }
    void useWalls(const std::vector<Wall>& boxes)
    {
        resbuild::NodeGraphDescription graph;
        graph.nodes.push_back(graphNode("transform", "walls"));
        resbuild::PhysicsPackfile& physics = graph.physics;
        // The world is made anew round what a graph holds: the floor's bounds keep the characters in.
        physics.addBody("ground", physics.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
        int n = 0;
        for (const Wall& w : boxes) {
            const std::string name = "wall" + std::to_string(n++);
            physics.addBody(name.c_str(), physics.addBox(w.half.x, w.half.y, w.half.z), phys::MOTION_FIXED,
                            w.centre.x, w.centre.y, w.centre.z, 0.0f);
        }
        physics.addSystemOfAll("walls");
        walls = std::make_unique<BuiltGraph>(graph);
        ASSERT_TRUE(walls->built);
    }

    // A computer-driven character with a brain (not enabled: the test runs its commands), able to
    // jump, its home where it stands, moving at speed scale 1 on a leash of 40, facing +y.
    Combat& enemy(f32 x, f32 y)
    {
        Combat& c = character({x, y, kStanding});
        c.controlMode_ = kControlModeAI;
        c.characterData_ = &jumper;
        c.brain = std::make_unique<AIBrain>(c);
        c.aiStats.speedScale.set(1.0f);
        c.aiStats.doNotGoFurtherThan.set(40.0f);
        c.homePoint = c.position();
        characters.push_back(&c);
        return c;
    }
    Combat& hero(f32 x, f32 y)
    {
        Combat& c = character({x, y, kStanding});
        c.controlMode_ = kControlModePlayer;
        characters.push_back(&c);
        return c;
    }
    static AIBrain& brainOf(Combat& c) { return *static_cast<AIBrain*>(c.brain.get()); }

    // The table `name` after running the script text that defines it.
    static LuaRef table(const char* name, const char* script)
    {
        EXPECT_EQ(runScript(g_luaState, script), "");
        return LuaRef::fromGlobalPath(name);
    }

    // Marker id at the point, its "onArrive" property the named level script (none for null).
    void marker(s32 id, const Vec3& at, const char* onArrive = nullptr)
    {
        LevelMarkerEntry entry{};
        entry.id = id;
        entry.typeName = "route";
        entry.position[0] = at.x;
        entry.position[1] = at.y;
        entry.position[2] = at.z;
        entry.basisX[0] = entry.basisY[1] = entry.basisZ[2] = 1.0f;
        if (onArrive) {
            const std::string props = "markerProps" + std::to_string(id);
            EXPECT_EQ(runScript(g_luaState, (props + " = { onArrive = '" + onArrive + "' }").c_str()), "");
            entry.properties = LuaRef::fromGlobalPath(props.c_str());
        }
        level.updateMarker(entry);
    }
    void route(const char* name, std::vector<s32> ids)
    {
        LevelMarkerGroupEntry group{};
        group.name = name;
        group.ids = std::move(ids);
        level.updateMarkerGroup(group);
    }

    // One frame as the game runs it, with the commands' updates where the brains run them: the
    // controls, the world's step, the commands, every object's update with its behaviours.
    void frame(const std::vector<AICommand*>& commands)
    {
        const f32 dt = kStep;
        for (Combat* c : characters)
            if (CombatControl* control = c->control())
                control->tick(&dt);
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
        for (AICommand* command : commands)
            command->update(kStep);
        GameObjectManager::instance().updateAll(kStep);
        Combat::advanceRing();
    }
    void run(int frames, const std::vector<AICommand*>& commands = {})
    {
        for (int i = 0; i < frames; ++i)
            frame(commands);
    }

    static bool runs(const Combat& c, s32 id) { return c.runsBehavior(id); }

    SceneContext scene;
    std::vector<u8> mesh;
    std::unique_ptr<BuiltGraph> walls;
    LevelObjects level;
    LevelScriptsRan scripts;
    CharacterData jumper;
    std::vector<Combat*> characters;
};

} // namespace aitest
