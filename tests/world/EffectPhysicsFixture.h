// The fixture of the effect-physics tests: the effect-object fixture on a physics level (a floor
// at z = 0), with effects whose graphs bring bodies:
//   "fx/fx_props"  a box "crate" (half extents 0.5, at (0, 0, 0.5)), a sphere "ball" (radius 0.25,
//                  at (2, 0, 0.25)) and a capsule "post" (at (-2, 0, 1)), all dynamic;
//   "fx/fx_holder" no bodies, an effect node playing "fx/fx_props" as its child;
//   "fx/fx_rig"    a sphere "bob" (radius 0.2, at (0, 3, 0.2)) and the same child;
//   "fx/fx_chain"  a fixed "hook" at (0, 0, 3) and two links hanging below it, each link hinged to
//                  the one above (the first body of each joint the lower link) with pivots in the
//                  data that are nowhere near the bodies;
//   "fx/fx_loose"  two dynamic boxes and no joints.
// A graph instance's bodies start where its matrix puts them, fixed.
#pragma once

#include "EffectObjectFixture.h"
#include "physics/PhysicsContactListener.h"
#include "physics/PhysicsWorld.h"
#include "scene/EffectHandle.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace effectphysicstest {

constexpr f32 kLinkHalfLength = 0.25f;

class EffectPhysicsTest : public effecttest::EffectObjectTest {
protected:
    EffectPhysicsTest() : physics(PhysicsLevel::floorDesc())
    {
        resbuild::ResourceFileWriter writer;
        add(writer, "fx/fx_props", {graphNode("transform", "root")}, props());
        add(writer, "fx/fx_holder", {childNode()}, {});
        resbuild::PhysicsPackfile bob;
        bob.addBody("bob", bob.addSphere(0.2f), phys::MOTION_DYNAMIC, 0, 3, 0.2f);
        bob.addSystemOfAll("rig");
        add(writer, "fx/fx_rig", {childNode()}, bob);
        add(writer, "fx/fx_chain", {graphNode("transform", "root")}, chain());
        resbuild::PhysicsPackfile loose;
        const u32 box = loose.addBox(0.2f, 0.2f, 0.2f);
        loose.addBody("left", box, phys::MOTION_DYNAMIC, -1, 0, 0.2f);
        loose.addBody("right", box, phys::MOTION_DYNAMIC, 1, 0, 0.2f);
        loose.addSystemOfAll("loose");
        add(writer, "fx/fx_loose", {graphNode("transform", "root")}, loose);
        writeResourceFile("physics-effects.res", writer);
        bodyGroup = createResourceGroup(1 << 20, 8);
        bodyGroup->load("physics-effects.res", false, true);
    }
    ~EffectPhysicsTest() override
    {
        // The instances go while the physics world still holds their systems.
        GameObjectManager::instance().destroyAll();
        deleteAllInstances(scene.instances);
        bodyGroup->unloadAll();
        destroyResourceGroup(bodyGroup);
    }

    // Plays the effect into the handle at the placement, with no owner.
    NodeGraphInstance* play(const char* name, EffectHandle& handle, const Vec3& at = {},
                            const Quat& turn = kQuatIdentity)
    {
        Matrix44 placement;
        mat44FromQuatTranslation(placement, at, turn);
        playEffectByName(name, handle, CellIdList(), 0, nullptr, &placement, &clock, SCHED_FX);
        return handle.getInstance();
    }
    PhysicsSystemEntry* entryOf(const NodeGraphInstance* instance)
    {
        return instance ? physics.world->findSystem(PhysicsOwnerKey(static_cast<const NodeGraph*>(instance)))
                        : nullptr;
    }
    // The first child effect the instance's nodes hold, after the instance has run once.
    NodeGraphInstance* childOf(NodeGraphInstance* instance)
    {
        for (u32 i = 0; instance && i < instance->nodeCount(); ++i)
            if (EffectHandle* child = instance->node(i)->getChildEffect())
                return child->getInstance();
        return nullptr;
    }
    phys::RigidBody& body(const NodeGraphInstance* instance, int index)
    {
        return *entryOf(instance)->system->rigidBodies()[std::size_t(index)];
    }
    bool inKitWorld(const phys::RigidBody& body) const { return body.world() == physics.world->kitWorld(); }
    static bool hearsContactSounds(const phys::RigidBody& body)
    {
        return body.hasCollisionListener(&PhysicsContactListener::instance());
    }
    // Fixed physics steps (the objects and effects do not run).
    void simulate(f32 seconds) { physics.tick(int(seconds / kTestStep + 0.5f)); }

    // A graph of the name into the writer: these nodes and bodies.
    static void add(resbuild::ResourceFileWriter& writer, const char* name,
                    std::vector<resbuild::NodeDescription> nodes, const resbuild::PhysicsPackfile& bodies)
    {
        resbuild::NodeGraphDescription description;
        description.nodes = std::move(nodes);
        description.physics = bodies;
        resbuild::ResourceData graph;
        std::string error;
        ASSERT_TRUE(resbuild::writeNodeGraph(description, graph, error)) << error;
        writer.add(name, kNodeGraphTag, graph);
    }

    PhysicsLevel physics;
    ResourceGroup* bodyGroup = nullptr;

private:
    static resbuild::NodeDescription childNode()
    {
        resbuild::NodeDescription node = graphNode("effect", "child", {{"loadEffect", 1.0f}});
        node.effectName = "fx/fx_props";
        return node;
    }
    static resbuild::PhysicsPackfile props()
    {
        resbuild::PhysicsPackfile recipe;
        recipe.addBody("crate", recipe.addBox(0.5f, 0.5f, 0.5f), phys::MOTION_DYNAMIC, 0, 0, 0.5f);
        recipe.addBody("ball", recipe.addSphere(0.25f), phys::MOTION_DYNAMIC, 2, 0, 0.25f);
        recipe.addBody("post", recipe.addCapsule(0.5f, 0.2f), phys::MOTION_DYNAMIC, -2, 0, 1);
        recipe.addSystemOfAll("props");
        return recipe;
    }
    static resbuild::PhysicsPackfile chain()
    {
        resbuild::PhysicsPackfile recipe;
        recipe.addBody("hook", recipe.addBox(0.1f, 0.1f, 0.1f), phys::MOTION_FIXED, 0, 0, 3);
        const u32 link = recipe.addBox(0.05f, 0.05f, kLinkHalfLength);
        recipe.addBody("upper", link, phys::MOTION_DYNAMIC, 0, 0, 2.9f - kLinkHalfLength);
        recipe.addBody("lower", link, phys::MOTION_DYNAMIC, 0, 0, 2.9f - 3 * kLinkHalfLength);
        for (u32 joint : {recipe.addConstraint(phys::CONSTRAINT_HINGE, 1, 0),
                          recipe.addConstraint(phys::CONSTRAINT_HINGE, 2, 1)}) {
            phys::ConstraintRecord& record = recipe.constraints[joint];
            record.pivotA[2] = record.pivotB[2] = 4.0f;
        }
        recipe.addSystemOfAll("chain");
        return recipe;
    }
};

} // namespace effectphysicstest
