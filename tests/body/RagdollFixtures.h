// Bodies with ragdolls for the tests and the benchmark: skeletons whose body resource carries a
// ragdoll packfile of small boxes, and a live instance of one made on the current physics world.
#pragma once

#include "body/BodyInstance.h"
#include "body/Ragdoll.h"
#include "core/Scheduler.h"
#include "tests/body/BodyFixtures.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <string>
#include <vector>

namespace ragdolltest {

constexpr f32 kBodyHalfSize = 0.1f;

// The bones as given and one dynamic box body per name, in order, all at the origin until the
// ragdoll places them; joined puts a ragdoll constraint between each body and the one before it.
inline resbuild::BodyDescription rig(std::vector<resbuild::BodyBoneDesc> bones,
                                     const std::vector<std::string>& bodyNames, bool joined = false)
{
    resbuild::BodyDescription body;
    body.bones = std::move(bones);
    resbuild::PhysicsPackfile packfile;
    const u32 box = packfile.addBox(kBodyHalfSize, kBodyHalfSize, kBodyHalfSize);
    for (const std::string& name : bodyNames)
        packfile.addBody(name.c_str(), box, phys::MOTION_DYNAMIC, 0, 0, 0);
    for (u32 i = 1; joined && i < bodyNames.size(); ++i) {
        phys::ConstraintRecord& joint =
            packfile.constraints[packfile.addConstraint(phys::CONSTRAINT_RAGDOLL, i - 1, i)];
        joint.pivotA[2] = 0.15f;
        joint.pivotB[2] = -0.15f;
        joint.limits[0] = 0.5f;
        joint.limits[1] = 0.3f;
        joint.limits[2] = 0.2f;
    }
    if (!bodyNames.empty())
        packfile.addSystemOfAll("ragdoll");
    body.ragdoll = resbuild::writePhysicsResource(packfile).bytes();
    return body;
}

// A chain of bones, each spacing above its parent (the first at height base), every bone with a
// body named after it ("<bone>_body").
inline resbuild::BodyDescription chain(const std::vector<std::string>& names, f32 base = 1.0f,
                                       f32 spacing = 0.3f, bool joined = false)
{
    std::vector<resbuild::BodyBoneDesc> bones;
    std::vector<std::string> bodies;
    for (std::size_t i = 0; i < names.size(); ++i) {
        bones.push_back(bodytest::bone(names[i].c_str(), int(i) - 1, 0, 0, i == 0 ? base : spacing));
        bodies.push_back(names[i] + "_body");
    }
    return rig(bones, bodies, joined);
}

// A body instance made on the current physics world, so it gets its ragdoll when the body has
// one; posed at its bind pose unless asked not to.
struct RagdollBody {
    explicit RagdollBody(const resbuild::BodyDescription& description, bool bindPose = true)
        : block(resbuild::writeBody(description))
    {
        instance.init(&block.body(), &clock);
        if (bindPose)
            instance.resetToBind();
    }
    ~RagdollBody() { instance.release(); }

    Ragdoll& ragdoll() { return *instance.ragdoll; }
    phys::RigidBody* body(int bone) { return instance.ragdoll->bodyOfBone(bone); }
    Vec3 bonePosition(int bone) const { return instance.poses[bone].model.row(3); }
    void moveBone(int bone, const Vec3& by)
    {
        Matrix44& model = instance.poses[bone].model;
        model.setRow(3, model.row(3) + by);
    }

    bodytest::Block block;
    Scheduler clock;
    BodyInstance instance;
};

} // namespace ragdolltest
