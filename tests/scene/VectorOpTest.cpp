/*
 * Runs evaluateVectorOp over a table of operations and compares the first output with values
 * worked out by hand, then checks the orientation angles by rebuilding the direction from them. A
 * common rule runs through the cases: a component that comes out infinite or not a number is
 * replaced by zero, and this cleaning covers just the outputs within the given count.
 */
#include "scene/VectorOp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const f32 kPi = 3.14159265358979323846f;

struct OpCase {
    int op;
    Vec3 in0, in1;
    Vec3 expected;
};

// Operations that read one input leave the second empty. Some rows aim at the cleaning: operation
// 6 on {4, 0, -1} gives 1 / sqrt(4) = 0.5, then zeros for the infinite and the undefined
// component, and operation 19 on a zero vector gives zero, not 0 / 0.
const OpCase kOpCases[] = {
    {0, {1, 2, 3}, {4, 5, 6}, {5, 7, 9}},
    {1, {1, 2, 3}, {4, 5, 6}, {-3, -3, -3}},
    {2, {1, 2, 3}, {4, 5, 6}, {4, 10, 18}},
    {3, {1, 4, 4}, {0, 1, 2}, {0, 4, 2}}, // the infinite component is cleaned
    {4, {2, 9, 4}, {3, 0.5f, -1}, {8, 3, 0.25f}},
    {5, {0, 2, -4}, {}, {0, 0.5f, -0.25f}},
    {6, {4, 0, -1}, {}, {0.5f, 0, 0}},
    {7, {9, -1, 0}, {}, {3, 0, 0}},
    {11, {1, 2, 0}, {}, {kPi / 2, 0, 0}},
    {14, {1, 0, -1}, {0, -1, 0}, {kPi / 2, kPi, -kPi / 2}},
    {15, {1, 2, 3}, {4, 5, 6}, {32, 0, 0}},
    {16, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {17, {3, 4, 0}, {}, {5, 0, 0}},
    {18, {3, 4, 0}, {}, {25, 0, 0}},
    {19, {0, 0, 0}, {}, {0, 0, 0}},
    {19, {0, 3, 4}, {}, {0, 0.6f, 0.8f}},
    {20, {1, 1, 1}, {4, 5, 1}, {5, 0, 0}},
    {21, {1, 1, 1}, {4, 5, 1}, {25, 0, 0}},
    {22, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
    {22, {1, 0, 0}, {0, 3, 0}, {kPi / 2, 0, 0}},
    {23, {0, 1, 0}, {}, {0, 0, 0}},
    {23, {-1, 0, 0}, {}, {0, 0, kPi / 2}},
    {23, {0, 0, 2}, {}, {kPi / 2, 0, 0}},
    {23, {0, 0, 0}, {}, {0, 0, 0}},
    {24, {1, 1, 0}, {1, 5, 0}, {0, 0, 0}},
    {25, {1, 0, 0}, {1, 1, 0}, {std::sqrt(0.5f), 0, 0}},
    {26, {1, 0, 0}, {1, 1, 0}, {std::sqrt(0.5f), 0, 0}},
    {26, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}},
};

class VectorOps : public testing::TestWithParam<OpCase> {};

TEST_P(VectorOps, ComputesOut0)
{
    const OpCase& c = GetParam();
    const Vec3 inputs[2] = {c.in0, c.in1};
    // The sevens make leftovers visible: an operation with a single result, such as the dot
    // product 32, must still set y and z to zero.
    Vec3 output = {7, 7, 7};
    evaluateVectorOp(c.op, inputs, &output, 1);
    EXPECT_NEAR(output.x, c.expected.x, 1e-5f) << vectorOpLabel(c.op);
    EXPECT_NEAR(output.y, c.expected.y, 1e-5f) << vectorOpLabel(c.op);
    EXPECT_NEAR(output.z, c.expected.z, 1e-5f) << vectorOpLabel(c.op);
}

INSTANTIATE_TEST_SUITE_P(Table, VectorOps, testing::ValuesIn(kOpCases));

// A turn about X by out.x and then about Z by out.z takes +Y onto the vector's direction.
TEST(VectorOp, OrientAnglesTurnForwardOntoTheVector)
{
    const Vec3 vectors[] = {{1, 2, 3}, {-4, 0.5f, -2}, {0.2f, -3, 0.1f}, {-1, -1, 5}};
    for (const Vec3& v : vectors) {
        const Vec3 inputs[2] = {v, {}};
        Vec3 angles;
        evaluateVectorOp(23, inputs, &angles, 1);
        EXPECT_EQ(angles.y, 0.0f);
        // Turning +Y about X by a gives (0, cos a, sin a); turning that about Z by b gives (-sin b
        // cos a, cos b cos a, sin a).
        const Vec3 turned = {-std::sin(angles.z) * std::cos(angles.x),
                             std::cos(angles.z) * std::cos(angles.x), std::sin(angles.x)};
        const Vec3 direction = vec3Normalized(v);
        EXPECT_NEAR(turned.x, direction.x, 1e-5f);
        EXPECT_NEAR(turned.y, direction.y, 1e-5f);
        EXPECT_NEAR(turned.z, direction.z, 1e-5f);
    }
}

TEST(VectorOp, UnknownOpOnlyCleansTheOutputs)
{
    const Vec3 inputs[2] = {{1, 1, 1}, {2, 2, 2}};
    Vec3 outputs[3] = {{1.5f, std::nanf(""), -2}, {INFINITY, 3, 4}, {std::nanf(""), 0, 0}};
    // No operation has this number, so the inputs are not used: 1.5 and -2 stay, while the NaN and
    // the infinity within the first two outputs become zero.
    evaluateVectorOp(27, inputs, outputs, 2);
    EXPECT_EQ(outputs[0].x, 1.5f);
    EXPECT_EQ(outputs[0].y, 0.0f);
    EXPECT_EQ(outputs[0].z, -2.0f);
    EXPECT_EQ(outputs[1].x, 0.0f);
    EXPECT_TRUE(std::isnan(outputs[2].x)); // beyond count
    evaluateVectorOp(-1, inputs, outputs, 1);
    EXPECT_EQ(outputs[0].x, 1.5f);
}

TEST(VectorOp, Labels)
{
    EXPECT_STREQ(vectorOpLabel(0), "in0 + in1 -> out0");
    EXPECT_STREQ(vectorOpLabel(19), "in0 / length(in0) -> out0");
    EXPECT_STREQ(vectorOpLabel(26), "cos(in0, in1) -> out0.x");
    EXPECT_STREQ(vectorOpLabel(27), "<unknown>");
    EXPECT_STREQ(vectorOpLabel(-1), "<unknown>");
}

} // namespace
