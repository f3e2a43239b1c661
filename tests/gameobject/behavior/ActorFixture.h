// Scripted actors for the animation behaviours' tests: game objects holding a real character body
// of the species "actor" on a floor of the physics world, with a wall standing across the floor
// beside the origin. The actor's clips (characters/actor/...): "wave" (0.5 s), "dance" (0.5 s),
// "bow" (0.5 s), "bp_idle" (1 s) and "stride" (1 s, its anchor marker moving 1 unit along the
// body's +y over the clip). A frame is one fixed step of 1/60 s as the game runs it: the actor's
// behaviours, then the physics world's step and the body's tick.
#pragma once

#include "body/AnimChannel.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "control/ControlFactory.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/ScriptState.h"
#include "tests/body/BodyFixtures.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/BodyWriter.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace actortest {

constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kStanding = 0.5f;  // an actor's centre above the floor
constexpr f32 kWallFace = -0.7f; // the wall's face towards the origin, across x; it spans |y| < 2

// A scripted character: its body, and whether it answers as a fighting character.
class Actor final : public GameObject {
public:
    Actor(const ZUvoSpecies& species, Scheduler& clock, const Vec3& at, const Quat& facing)
    {
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = at;
        init.orientation = facing;
        body = std::make_unique<Critter>(init);
        body->setup(init);
    }

    const char* getTypeName() const override { return "Actor"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    void getPosition(Vec3& out) const override { out = body->getPosition(); }
    Quat getOrientation() const override { return body->getOrientation(); }
    zym::Cell* getCell() const override { return nullptr; }
    void* asKind(GameObjectKind kind) override
    {
        return kind == GameObjectKind::Combat && fighter ? this : GameObject::asKind(kind);
    }

    // What channel 0 of the body plays.
    const Animation* playing() const { return body->currentAnim[0]; }
    BlendEntry& entry() const { return body->primaryInstance()->currentEntryOf(0); }

    std::unique_ptr<Critter> body;
    bool fighter = false;
};

class ActorWorld : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        prepareBehaviorPools();
        frameStep = Scheduler::instance()->secondsPerTick;
        Scheduler::instance()->secondsPerTick = kStep; // the frame loop's fixed step
        clock.secondsPerTick = kStep;
        clock.tickRate = 1.0f / kStep;
        writeClips();
        species.setName("actor");
        species.setResourceName("actor");
        std::snprintf(species.controlType, sizeof species.controlType, "%s", "DummyControl");
        ZUvoCritter::setControlMaker(createControl);
        species.load();
        setCurrentPhysicsWorld(&physics);
        level = std::make_unique<BuiltGraph>(levelGraph());
    }
    void TearDown() override
    {
        actors.clear();
        level.reset();
        setCurrentPhysicsWorld(nullptr);
        ZUvoCritter::setControlMaker(nullptr);
        destroyBehaviorInstances();
        setPermanentGroup(nullptr);
        group->unloadAll();
        destroyResourceGroup(group);
        Scheduler::instance()->secondsPerTick = frameStep;
        closeScriptState();
    }

    // An actor standing at (x, y); facing +y unless told.
    Actor& actor(f32 x = 0.0f, f32 y = 0.0f, const Quat& facing = kQuatIdentity)
    {
        actors.push_back(std::make_unique<Actor>(species, clock, Vec3{x, y, kStanding}, facing));
        return *actors.back();
    }

    static const Animation* clip(const char* name)
    {
        const std::string path = std::string("characters/actor/") + name;
        return static_cast<const Animation*>(ResourceManager::find(path.c_str(), makeResourceTag("banm")));
    }

    // One fixed step: every actor's behaviours, then the physics world and the bodies, whose
    // channels are brought up to the new tick.
    void frame()
    {
        for (auto& a : actors)
            a->updateFrame(kStep);
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
        for (auto& a : actors)
            if (BodyInstance* instance = a->body ? a->body->primaryInstance() : nullptr)
                instance->advanceEntries();
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            frame();
    }

    Scheduler clock;
    ZUvoSpecies species;
    PhysicsWorld physics;
    std::vector<std::unique_ptr<Actor>> actors;

private:
    void writeClips()
    {
        resbuild::BodyDescription body;
        body.bones = {bodytest::bone("hips", -1, 0, 0, 0.5f), bodytest::bone("head", 0, 0, 0, 0.6f)};
        body.markers = {bodytest::marker("m_anchor")};
        body.rootMotionMarker = 0;
        resbuild::ResourceFileWriter writer;
        writer.add("characters/actor", makeResourceTag("body"), resbuild::writeBody(body));
        const auto add = [&](const char* name, f32 length, std::vector<resbuild::AnimTrackDesc> markers) {
            resbuild::AnimationDescription description;
            description.length = length;
            description.markerTracks = std::move(markers);
            writer.add((std::string("characters/actor/") + name).c_str(), makeResourceTag("banm"),
                       resbuild::writeAnimation(description));
        };
        for (const char* name : {"wave", "dance", "bow"})
            add(name, 0.5f, {});
        add("bp_idle", 1.0f, {});
        resbuild::AnimTrackDesc stride;
        stride.target = "m_anchor";
        stride.firstComponent = POSE_TRANSLATION;
        stride.times = {1, 60};
        stride.keys = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
        add("stride", 1.0f, {stride});
        writeResourceFile("actor.res", writer);
        group = createResourceGroup(1 << 20, 16);
        setPermanentGroup(group);
        group->load("actor.res", false, true);
    }

    static resbuild::NodeGraphDescription levelGraph()
    {
        resbuild::NodeGraphDescription graph;
        graph.nodes.push_back(graphNode("transform", "level"));
        resbuild::PhysicsPackfile& packfile = graph.physics;
        packfile.addBody("floor", packfile.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
        packfile.addBody("wall", packfile.addBox(0.1f, 2, 1), phys::MOTION_FIXED, kWallFace - 0.1f, 0, 1, 0);
        packfile.addSystemOfAll("level");
        return graph;
    }

    TempDir dir;
    ResourceGroup* group = nullptr;
    std::unique_ptr<BuiltGraph> level;
    f32 frameStep = 0.0f;
};

} // namespace actortest
