#include "scene/draw/TransformBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kHalfPi = 1.57079633f;
const f32 kRoot = std::sqrt(0.5f);

// Turns of 90 degrees as quaternions: X onto Y about Z, Y onto Z about X.
const Quat kQuarterZ = {0.0f, 0.0f, kRoot, kRoot};
const Quat kQuarterX = {kRoot, 0.0f, 0.0f, kRoot};

struct Rows {
    f32 m[4][3];
};

Matrix44 matrixOf(const Rows& rows)
{
    Matrix44 out;
    mat44Identity(out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = rows.m[r][c];
    return out;
}

const Rows kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};

struct FakeSource : TransformFrameSource {
    Matrix44 parent;
    Vec3 parentScale = {1, 1, 1};
    Vec3 cameraPosition = {0, 0, 0};
    Quat cameraOrientation = kQuatIdentity;
    Vec3 playerPosition = {0, 0, 0};
    Quat playerOrientation = kQuatIdentity;

    void getParentMatrix(Matrix44& out) const override { out = parent; }
    void getParentScale(Vec3& out) const override { out = parentScale; }
    void getCameraPosition(Vec3& out) const override { out = cameraPosition; }
    void getCameraOrientation(Quat& out) const override { out = cameraOrientation; }
    void getPlayerPosition(Vec3& out) const override { out = playerPosition; }
    void getPlayerOrientation(Quat& out) const override { out = playerOrientation; }
};

TransformDefinition definitionWith(u8 kind, const Vec3& rotatePivot)
{
    TransformDefinition definition;
    std::memset(&definition, 0, sizeof definition);
    definition.frameKind = kind;
    definition.rotatePivot[0] = rotatePivot.x;
    definition.rotatePivot[1] = rotatePivot.y;
    definition.rotatePivot[2] = rotatePivot.z;
    definition.joint.orientation[3] = 1.0f;
    definition.joint.rotationAxis[3] = 1.0f;
    return definition;
}

::testing::AssertionResult matrixNear(const Matrix44& actual, const Rows& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(actual.m[r][c] - expected.m[r][c]) > 1e-5f)
                return ::testing::AssertionFailure() << "element (" << r << ", " << c << ") is "
                                                     << actual.m[r][c] << ", expected " << expected.m[r][c];
    for (int r = 0; r < 3; ++r)
        if (actual.m[r][3] != 0.0f)
            return ::testing::AssertionFailure() << "row " << r << " has a fourth column";
    return ::testing::AssertionSuccess();
}

// ---- Frame kinds: every row computed by hand from the kind's rule.

struct KindCase {
    const char* name;
    u8 kind;
    Rows parent;
    Vec3 rotatePivot;
    Vec3 translate;
    Vec3 cameraPosition;
    Quat cameraOrientation;
    Vec3 playerPosition;
    Quat playerOrientation;
    Rows expected;
};

// A parent turned 90 degrees about Y (X onto -Z) and moved by (5, 0, 0).
const Rows kParentQuarterY = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {5, 0, 0}}};
const Rows kParentScaled2 = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 2, 3}}};
const Vec3 kNone = {0, 0, 0};
const Quat kNoTurn = kQuatIdentity;

const KindCase kKindCases[] = {
    {"ParentUnchanged",
     0,
     kParentQuarterY,
     {1, 0, 0},
     {3, 3, 3},
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     kParentQuarterY},
    // P = (1, 0, 0) goes to (5, 0, -1): a pure translation by the difference.
    {"TranslationOnly",
     1,
     kParentQuarterY,
     {1, 0, 0},
     kNone,
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 0, -1}}}},
    // The translate attributes join the pivot: P = (1, 0, 2) goes to (7, 0, -1).
    {"TranslationOnlyWithTranslate",
     1,
     kParentQuarterY,
     {1, 0, 0},
     {0, 0, 2},
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {6, 0, -3}}}},
    // Y already up: nothing to turn.
    {"UprightAlreadyUp",
     2,
     {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 2, 3}}},
     kNone,
     kNone,
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 2, 3}}}},
    // Y along the world's Y turns a quarter about X; the scale goes, P = (0, 1, 0) stays at (1, 4, 3).
    {"UprightDropsScaleKeepsPivot",
     2,
     kParentScaled2,
     {0, 1, 0},
     kNone,
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 4, 2}}}},
    // Y pointing straight down: half a turn about the horizontal axis X x Z.
    {"UprightFromUpsideDown",
     2,
     {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}}},
     kNone,
     kNone,
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}}}},
    // The inverse camera turn (X onto -Y) at the parent's scale 2; P = (1, 0, 0) stays at (3, 2, 3).
    {"CameraOrientation",
     3,
     kParentScaled2,
     {1, 0, 0},
     kNone,
     kNone,
     kQuarterZ,
     kNone,
     kNoTurn,
     {{{0, -2, 0}, {2, 0, 0}, {0, 0, 2}, {3, 4, 3}}}},
    // Facing a camera on the X axis: row 1 = z x d rescaled, row 2 = z x row 1.
    {"AxialBillboard",
     4,
     kIdentity,
     kNone,
     kNone,
     {10, 0, 0},
     kNoTurn,
     kNone,
     kNoTurn,
     {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}}},
    // The camera on the node's Z axis through P: both crossed rows vanish.
    {"AxialBillboardCameraOnAxis",
     4,
     kIdentity,
     kNone,
     kNone,
     {0, 0, 10},
     kNoTurn,
     kNone,
     kNoTurn,
     {{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}}}},
    // Scaled rows keep their lengths.
    {"AxialBillboardKeepsRowLengths",
     4,
     kParentScaled2,
     kNone,
     kNone,
     {11, 2, 3},
     kNoTurn,
     kNone,
     kNoTurn,
     {{{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 2, 3}}}},
    // Camera minus the rotate pivot alone: the translate attributes are ignored.
    {"AtCamera",
     5,
     kParentQuarterY,
     {1, 0, 0},
     {7, 7, 7},
     {1, 2, 3},
     kNoTurn,
     kNone,
     kNoTurn,
     {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 2, 3}}}},
    // Unit axes, P = (1, 1, 0) stays at (3, 4, 3).
    {"UnitScale",
     6,
     kParentScaled2,
     {1, 0, 0},
     {0, 1, 0},
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 3, 3}}}},
    // A third row within 0.0001 of unit length squared changes nothing.
    {"UnitScaleWithinTolerance",
     6,
     {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1.00004f}, {1, 2, 3}}},
     {1, 0, 0},
     kNone,
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1.00004f}, {1, 2, 3}}}},
    // The player's turn; position minus the turned rotate pivot; translate ignored.
    {"PlayerFrame",
     7,
     kParentQuarterY,
     {1, 0, 0},
     {5, 5, 5},
     kNone,
     kNoTurn,
     {10, 0, 0},
     kQuarterZ,
     {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, -1, 0}}}},
    {"CameraFrame",
     8,
     kParentQuarterY,
     {0, 1, 0},
     {5, 5, 5},
     {0, 0, 4},
     kQuarterX,
     kNone,
     kNoTurn,
     {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 3}}}},
    {"Identity", 9, kParentQuarterY, {1, 0, 0}, {1, 1, 1}, kNone, kNoTurn, kNone, kNoTurn, kIdentity},
    // X keeps its heading, levelled; Y horizontal; the pivot at the origin stays at (1, 2, 3).
    {"RollFree",
     10,
     {{{1, 0, 1}, {0, 3, 0}, {-1, 0, 1}, {1, 2, 3}}},
     kNone,
     kNone,
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     {{{0.70710678f, 0, 0.70710678f}, {0, 1, 0}, {-0.70710678f, 0, 0.70710678f}, {1, 2, 3}}}},
    {"UnknownKindIsTheParent",
     11,
     kParentQuarterY,
     {1, 0, 0},
     {1, 1, 1},
     kNone,
     kNoTurn,
     kNone,
     kNoTurn,
     kParentQuarterY},
};

class FrameKind : public testing::TestWithParam<KindCase> {};

TEST_P(FrameKind, BuildsTheHandComputedFrame)
{
    const KindCase& c = GetParam();
    FakeSource source;
    source.parent = matrixOf(c.parent);
    source.cameraPosition = c.cameraPosition;
    source.cameraOrientation = c.cameraOrientation;
    source.playerPosition = c.playerPosition;
    source.playerOrientation = c.playerOrientation;
    const TransformDefinition definition = definitionWith(c.kind, c.rotatePivot);
    Matrix44 frame;
    buildKindFrame(frame, source, definition, c.translate);
    EXPECT_TRUE(matrixNear(frame, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FrameKind, testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An upright frame for any tilt: its Y row is the world's Z axis, its rows unit and orthogonal.
TEST(TransformBuilders, UprightStandsAnyTiltedParentUp)
{
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -0.5f, 0.8f}, {-1, 2, 0.5f}};
    for (const Vec3& axis : axes) {
        for (f32 angle : {0.4f, 1.9f, 3.0f}) {
            Matrix44 parent;
            Quat q;
            const Vec3 n = vec3Normalized(axis);
            q = {n.x * std::sin(angle / 2), n.y * std::sin(angle / 2), n.z * std::sin(angle / 2),
                 std::cos(angle / 2)};
            mat44FromQuat(parent, q);
            FakeSource source;
            source.parent = parent;
            Matrix44 frame;
            buildKindFrame(frame, source, definitionWith(FRAME_UPRIGHT, {0, 0, 0}), {0, 0, 0});
            const Vec3 y = frame.row(1);
            EXPECT_NEAR(y.z, 1.0f, 1e-5f) << angle;
            EXPECT_NEAR(vec3Length(frame.row(0)), 1.0f, 1e-5f);
            EXPECT_NEAR(vec3Dot(frame.row(0), frame.row(2)), 0.0f, 1e-5f);
        }
    }
}

// ---- Local matrices.

struct JointCase {
    const char* name;
    Quat orientation;
    Quat rotationAxis;
    Vec3 rotate; // Euler, XYZ order
    Vec3 translate;
    Vec3 scale;
    bool compensate;
    Vec3 parentScale;
    Rows expected;
};

const JointCase kJointCases[] = {
    {"TranslateAndScaleRows",
     kNoTurn,
     kNoTurn,
     {0, 0, 0},
     {1, 2, 3},
     {2, 3, 4},
     false,
     {1, 1, 1},
     {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 2, 3}}}},
    // Every column halved for the parent's scale, then row 1 tripled; the translation stays.
    {"CompensatesParentScale",
     kNoTurn,
     kNoTurn,
     {0, 0, 0},
     {1, 2, 3},
     {3, 1, 1},
     true,
     {2, 2, 2},
     {{{1.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {1, 2, 3}}}},
    {"CompensationNeedsItsFlag",
     kNoTurn,
     kNoTurn,
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     false,
     {2, 2, 2},
     kIdentity},
    // The rotation axis first (Y onto Z), then the orientation (X onto Y).
    {"RotationAxisThenOrientation",
     kQuarterZ,
     kQuarterX,
     {0, 0, 0},
     {0, 0, 0},
     {1, 1, 1},
     false,
     {1, 1, 1},
     {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}}}},
    {"EulerAngles",
     kNoTurn,
     kNoTurn,
     {0, 0, kHalfPi},
     {4, 5, 6},
     {2, 3, 4},
     false,
     {1, 1, 1},
     {{{0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {4, 5, 6}}}},
};

class JointMatrix : public testing::TestWithParam<JointCase> {};

TEST_P(JointMatrix, BuildsTheLocalMatrix)
{
    const JointCase& c = GetParam();
    FakeSource source;
    mat44Identity(source.parent);
    source.parentScale = c.parentScale;
    TransformDefinition definition = definitionWith(FRAME_PARENT, {0, 0, 0});
    std::memcpy(definition.joint.orientation, &c.orientation, sizeof(Quat));
    std::memcpy(definition.joint.rotationAxis, &c.rotationAxis, sizeof(Quat));
    definition.joint.compensateParentScale = c.compensate;
    Matrix44 local;
    buildJointMatrix(local, c.rotate, source, c.translate, c.scale, definition);
    EXPECT_TRUE(matrixNear(local, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Joints, JointMatrix, testing::ValuesIn(kJointCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PivotCase {
    const char* name;
    Vec3 scalePivot, scalePivotTranslation, rotatePivot, rotatePivotTranslation;
    Vec3 translate, scale, rotate;
    Rows expected;
};

const PivotCase kPivotCases[] = {
    // Scaled about (1, 0, 0): p -> 2 (p - sp) + sp.
    {"ScaleAboutItsPivot",
     {1, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {2, 2, 2},
     {0, 0, 0},
     {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {-1, 0, 0}}}},
    // Turned about (1, 0, 0): p -> (p - rp) R + rp + rpt + translate.
    {"RotateAboutItsPivot",
     {0, 0, 0},
     {0, 0, 0},
     {1, 0, 0},
     {0, 0, 5},
     {10, 0, 0},
     {1, 1, 1},
     {0, 0, kHalfPi},
     {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {11, -1, 5}}}},
    // Both: p -> ((p - sp) S + sp + spt - rp) R + rp; with sp = (1, 0, 0), spt = (0, 1, 0),
    // rp = (0, 0, 0), the origin goes to (-2 + 1, 1, 0) R = (-1, 1, 0) R = (-1, -1, 0).
    {"ScaleThenRotate",
     {1, 0, 0},
     {0, 1, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {2, 2, 2},
     {0, 0, kHalfPi},
     {{{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {-1, -1, 0}}}},
};

class PivotMatrix : public testing::TestWithParam<PivotCase> {};

TEST_P(PivotMatrix, BuildsTheLocalMatrix)
{
    const PivotCase& c = GetParam();
    TransformDefinition definition = definitionWith(FRAME_PARENT, c.rotatePivot);
    const Vec3* fields[3] = {&c.scalePivot, &c.scalePivotTranslation, &c.rotatePivotTranslation};
    f32* targets[3] = {definition.scalePivot, definition.scalePivotTranslation,
                       definition.rotatePivotTranslation};
    for (int i = 0; i < 3; ++i) {
        targets[i][0] = fields[i]->x;
        targets[i][1] = fields[i]->y;
        targets[i][2] = fields[i]->z;
    }
    Matrix44 local;
    buildPivotMatrix(local, definition, c.translate, c.scale, c.rotate);
    EXPECT_TRUE(matrixNear(local, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Pivots, PivotMatrix, testing::ValuesIn(kPivotCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- World matrices.

TEST(TransformBuilders, WorldIsTheLocalMatrixTimesTheKindFrame)
{
    FakeSource source;
    source.parent = matrixOf(kParentQuarterY);
    // Translation only: the frame moves by (4, 0, -1); the joint's local matrix moves by (1, 2, 3).
    const TransformDefinition joint = definitionWith(FRAME_TRANSLATION_ONLY, {1, 0, 0});
    Matrix44 world;
    composeJointWorld(world, {0, 0, 0}, source, {0, 0, 0}, {1, 1, 1}, joint);
    EXPECT_TRUE(matrixNear(world, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 0, -1}}}));

    // A pivot transform under the turned parent: scale 2, then the parent's quarter turn about Y.
    const TransformDefinition pivot = definitionWith(FRAME_PARENT, {0, 0, 0});
    composePivotWorld(world, source, pivot, {1, 0, 0}, {2, 2, 2}, {0, 0, 0});
    EXPECT_TRUE(matrixNear(world, {{{0, 0, -2}, {0, 2, 0}, {2, 0, 0}, {5, 0, -1}}}));
}

} // namespace
