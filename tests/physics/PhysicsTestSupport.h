// Fixtures of the physics tests: a plain character for the frames to place, and a level whose
// physics world is made from a packfile, the way a level's static node-graph system makes it.
#pragma once

#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <map>
#include <memory>
#include <string>

constexpr f32 kTestStep = 1.0f / 60.0f;

class TestCharacter : public PhysicsCharacter {
public:
    Vec3 getPosition() const override { return position; }
    Quat getOrientation() const override { return orientation; }
    f32 getRadius() const override { return radius; }
    f32 getCollisionAspectRatio() const override { return aspect; }
    f32 getAnchorZ() const override { return anchorZ; }
    const char* getSpeciesName() const override { return "tester"; }
    void setPositionOrientation(const Vec3& p, const Quat& q, bool trace) override
    {
        position = p;
        orientation = q;
        traced = trace;
        ++placements;
    }
    zym::Cell* getCurrentCell() const override { return cell; }
    void changeCell(zym::Cell* next) override
    {
        cell = next;
        ++cellChanges;
    }
    const void* findMarker(const char* name) const override
    {
        auto it = markers.find(name);
        return it == markers.end() ? nullptr : it->second;
    }
    const void* getPrimaryBodyInstance() const override { return primaryInstance; }
    s32 getTypeId() const override { return typeId; }
    PhysicsFrame* getPhysicsFrame() const override { return frame; }
    const GameObject* getGameObject() const override { return gameObject; }
    bool isPlayerThing() const override { return player; }

    Vec3 position = {0, 0, 0};
    Quat orientation = kQuatIdentity;
    f32 radius = 0.5f;
    f32 aspect = 1.5f;
    f32 anchorZ = 0.0f;
    zym::Cell* cell = nullptr;
    std::map<std::string, const void*> markers;
    const void* primaryInstance = nullptr;
    s32 typeId = -1;
    PhysicsFrame* frame = nullptr;
    const GameObject* gameObject = nullptr;
    bool player = true;
    bool traced = false;
    int placements = 0;
    int cellChanges = 0;
};

// A world whose defining system is a floor (and whatever else the recipe holds), registered under
// the key 1 and added to the world.
struct PhysicsLevel {
    explicit PhysicsLevel(const resbuild::PhysicsPackfile& recipe) : world(new PhysicsWorld)
    {
        setCurrentPhysicsWorld(world.get());
        resource = resbuild::writePhysicsResource(recipe).bytes();
        system = world->getPhysicsSystem(record());
        entry = world->addSystem(system, 1, record(), nullptr, false, true, false);
        world->addToWorld(*entry);
    }
    ~PhysicsLevel() { setCurrentPhysicsWorld(nullptr); }

    static resbuild::PhysicsPackfile floorDesc()
    {
        resbuild::PhysicsPackfile recipe;
        recipe.addBody("floor", recipe.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
        recipe.addSystemOfAll("level");
        return recipe;
    }
    // The floor and what add puts beside it, all in the level's system.
    static resbuild::PhysicsPackfile floorWith(void (*add)(resbuild::PhysicsPackfile&))
    {
        resbuild::PhysicsPackfile recipe = floorDesc();
        recipe.systems.clear();
        add(recipe);
        recipe.addSystemOfAll("level");
        return recipe;
    }

    PhysicsPackfileResource* record() { return reinterpret_cast<PhysicsPackfileResource*>(resource.data()); }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            world->runSyncStep(kTestStep);
            world->runSimulationStep(kTestStep);
        }
    }

    std::unique_ptr<PhysicsWorld> world;
    std::vector<unsigned char> resource;
    phys::PhysicsSystem* system = nullptr;
    PhysicsSystemEntry* entry = nullptr;
};

// A character with its frame, initialised on the level.
struct TestWalker {
    explicit TestWalker(Vec3 at, f32 radius = 0.5f, f32 aspect = 1.5f)
    {
        character.position = at;
        character.radius = radius;
        character.aspect = aspect;
        character.frame = &frame;
        PhysicsFrameSettings settings;
        settings.owner = &character;
        frame.initFromSettings(settings);
    }
    TestCharacter character;
    PhysicsFrame frame;
};
