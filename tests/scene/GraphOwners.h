// A graph owner for the instance and effect tests: a placement, cells, effect inputs and bones the
// test sets, and a record of the outputs it was handed.
#pragma once

#include "scene/GraphOwner.h"
#include "scene/nodes/TransformNode.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace scenetest {

class TestOwner : public GraphOwner {
public:
    TestOwner() { mat44Identity(matrix); }

    void getWorldMatrix(Matrix44& out) const override { out = matrix; }
    void getCells(CellIdList& out) const override
    {
        if (hasCells)
            out = cells;
    }
    void getEffectInputs(std::vector<f32>& values) override
    {
        for (size_t i = 0; i < values.size() && i < inputs.size(); ++i)
            values[i] = inputs[i];
    }
    void setEffectOutputs(const std::vector<f32>& values) override { outputs = values; }
    u32 findBone(const char* name) const override
    {
        const auto at = bones.find(name);
        return at == bones.end() ? 0 : at->second;
    }
    void getBoneSnapshot(u32 bone, TransformSnapshot& out) const override
    {
        const auto at = snapshots.find(bone);
        if (at != snapshots.end())
            out = at->second;
    }

    void moveTo(f32 x, f32 y, f32 z)
    {
        matrix.m[3][0] = x;
        matrix.m[3][1] = y;
        matrix.m[3][2] = z;
    }

    Matrix44 matrix;
    bool hasCells = false;
    CellIdList cells;
    std::vector<f32> inputs;
    std::vector<f32> outputs;
    std::map<std::string, u32> bones;
    std::map<u32, TransformSnapshot> snapshots;
};

inline Vec3 translationOf(const Matrix44& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// Equal within 1e-5 in each component.
inline testing::AssertionResult near(const Vec3& a, const Vec3& b)
{
    if (std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                       << ", " << b.y << ", " << b.z << ")";
}

// A snapshot carrying only a translation as its matrix.
inline TransformSnapshot translationSnapshot(f32 x, f32 y, f32 z)
{
    TransformSnapshot snapshot;
    std::memset(&snapshot, 0, sizeof snapshot);
    mat44FromTranslation(snapshot.localMatrix, {x, y, z});
    snapshot.rotation = kQuatIdentity;
    snapshot.translation[0] = x;
    snapshot.translation[1] = y;
    snapshot.translation[2] = z;
    snapshot.scale[0] = snapshot.scale[1] = snapshot.scale[2] = 1.0f;
    snapshot.hasMatrix = 1;
    return snapshot;
}

} // namespace scenetest
