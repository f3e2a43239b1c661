/*
 * Pins down the numeric results of the combiner operators, the lookup between operator names and
 * ids, and the vector math codes. The operator rows sit in one table and go through one
 * parameterized test, which hands each row's starting index and output to the evaluator by
 * reference and compares both afterwards. Because the two are read as well as written, a row can
 * also prove that a value was left alone. The keyword and math tests stand apart and call their
 * functions directly.
 */
#include "scene/CombinerOperator.h"

#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr f32 kKeep = -99.0f; // the output or index the operator found and left alone

// A row holds the state before the call (index, output, indexChanged) and the state wanted after
// it. The starting values matter: max, select and elevator read the index they are given.
struct CombineCase {
    const char* what;
    u32 op;
    std::vector<f32> inputs;
    f32 index;
    f32 output;
    bool indexChanged;
    f32 wantOutput;
    f32 wantIndex;
};

const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Rows worth tracing: max over {3, 7, 7} stays at index 2 when it starts there, since 7 ties with
// 7, but from index 0 it moves to the first 7, at 1. Selectsum adds the selected input to the old
// output only when indexChanged is set, so 10 + 4 gives 14. For elevator, input 0 asks for the
// next floor and the floors count from 1: from 3 of {1, 0, 0, 0} it wraps to 1, while a non-zero
// floor input beats it, so {1, 0, 5, 5} goes to 2.
const CombineCase kCombineCases[] = {
    {"plus", COMBINE_PLUS, {1, 2, 3.5f}, 7, 0, false, 6.5f, 2},
    {"plus of nothing", COMBINE_PLUS, {}, 3, 9, false, 0, 0},
    {"minus", COMBINE_MINUS, {10, 3, 2}, 0, 0, false, 5, 0},
    {"minus of one", COMBINE_MINUS, {4}, 0, 0, false, -4, 0},
    {"times of nothing", COMBINE_TIMES, {}, 0, 0, false, 1, 0},
    {"max keeps the index on a tie", COMBINE_MAX, {3, 7, 7}, 2, 0, false, 7, 2},
    {"max from index 0", COMBINE_MAX, {3, 7, 7}, 0, 0, false, 7, 1},
    {"min", COMBINE_MIN, {3, -1, 5}, 2.9f, 0, false, -1, 1},
    {"max without inputs", COMBINE_MAX, {}, kKeep, kKeep, false, kKeep, kKeep},
    {"or takes the first non-zero", COMBINE_OR, {0, 0, 4, 5}, 0, 0, false, 4, 2},
    {"or counts NaN as non-zero", COMBINE_OR, {0, kNaN}, 0, 0, false, kNaN, 1},
    {"or of zeros", COMBINE_OR, {0, 0}, 1, 3, false, 0, 0},
    {"and finds the first zero", COMBINE_AND, {1, 2, 0, 0}, 0, 0, false, 0, 2},
    {"and of non-zeros", COMBINE_AND, {1, 2}, 1, 0, false, 1, 0},
    {"nand", COMBINE_NAND, {1, 0}, 0, 0, false, 1, 1},
    {"nor", COMBINE_NOR, {0, 0, 3}, 0, 0, false, 0, 2},
    {"nor of zeros", COMBINE_NOR, {0, 0}, 0, 0, false, 1, 0},
    {"xor", COMBINE_XOR, {1, 1, 1, 0}, 0, 0, false, 1, 0},
    {"xnor", COMBINE_XNOR, {1, 1, 0}, 0, 0, false, 1, 0},
    {"not of nothing", COMBINE_NOT, {}, 0, 0, false, 1, 0},
    {"not", COMBINE_NOT, {2}, 0, 1, false, 0, 0},
    {"select clamps the index", COMBINE_SELECT, {5, 6, 7}, 9, 0, false, 7, 2},
    {"select truncates the index", COMBINE_SELECT, {5, 6, 7}, 1.9f, 0, false, 6, 1},
    {"select with a NaN index", COMBINE_SELECT, {5, 6}, kNaN, 0, false, 5, 0},
    {"selectsum adds on a change", COMBINE_SELECTSUM, {1, 2, 4}, 2, 10, true, 14, 2},
    {"selectsum keeps without one", COMBINE_SELECTSUM, {1, 2, 4}, 2, 10, false, 10, 2},
    {"elevator next floor wraps", COMBINE_ELEVATOR, {1, 0, 0, 0}, 3, 0, false, 1, 3},
    {"elevator next floor", COMBINE_ELEVATOR, {1, 0, 0, 0}, 1, 0, false, 2, 1},
    {"elevator call button wins", COMBINE_ELEVATOR, {1, 0, 5, 5}, 3, 0, false, 2, 2},
    {"elevator idle", COMBINE_ELEVATOR, {0, 0, 0}, 1, 8, false, 8, 1},
    {"elevator of one floor", COMBINE_ELEVATOR, {1}, 0, kKeep, false, kKeep, 0},
    {"less fails at a pair", COMBINE_LESS, {1, 2, 2}, 0, 0, false, 0, 2},
    {"lessorequal holds", COMBINE_LESS_OR_EQUAL, {1, 2, 2}, 1, 0, false, 1, 1},
    {"equal of one", COMBINE_EQUAL, {4}, 0, 0, false, 1, 0},
    {"notequal with NaN", COMBINE_NOT_EQUAL, {kNaN, kNaN}, 0, 0, false, 1, 0},
    {"greater", COMBINE_GREATER, {3, 2, 2}, 0, 0, false, 0, 2},
    {"greaterorequal", COMBINE_GREATER_OR_EQUAL, {3, 2, 2}, 0, 0, false, 1, 0},
    {"range", COMBINE_RANGE, {3, -2, 8}, 0, 0, false, 10, 0},
    {"unknown writes nothing", 23, {1, 2}, kKeep, kKeep, false, kKeep, kKeep},
};

// NaN is unequal to itself, so a plain == would fail the row that wants NaN as its output.
bool sameFloat(f32 a, f32 b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

class CombinerOperators : public testing::TestWithParam<CombineCase> {};

TEST_P(CombinerOperators, FoldTheInputs)
{
    const CombineCase& c = GetParam();
    f32 index = c.index, output = c.output;
    // For the rows without inputs the count is 0 and data() may be null, so the evaluator has to
    // decide by the count before it reads an input.
    evaluateCombinerOperator(c.op, u32(c.inputs.size()), c.inputs.data(), index, output, c.indexChanged);
    EXPECT_TRUE(sameFloat(output, c.wantOutput)) << c.what << ": output " << output;
    EXPECT_TRUE(sameFloat(index, c.wantIndex)) << c.what << ": index " << index;
}

INSTANTIATE_TEST_SUITE_P(Cases, CombinerOperators, testing::ValuesIn(kCombineCases), caseName<CombineCase>);

// Strict ascending order also rules out a keyword listed twice. Id 0 means not found, which covers
// wrong case and null, and "=" is a second spelling of "==" with the same id 16.
TEST(CombinerKeywords, AreSortedAndFoundByTheirIds)
{
    for (u32 i = 1; i < kCombinerKeywordCount; ++i)
        EXPECT_LT(std::strcmp(combinerKeyword(i - 1), combinerKeyword(i)), 0) << combinerKeyword(i);
    EXPECT_EQ(combinerOperatorByName("plus"), 1u);
    EXPECT_EQ(combinerOperatorByName("elevator"), 15u);
    EXPECT_EQ(combinerOperatorByName("=="), 16u);
    EXPECT_EQ(combinerOperatorByName("="), 16u);
    EXPECT_EQ(combinerOperatorByName("!="), 17u);
    EXPECT_EQ(combinerOperatorByName(">="), 19u);
    EXPECT_EQ(combinerOperatorByName("<"), 20u);
    EXPECT_EQ(combinerOperatorByName("range"), 22u);
    EXPECT_EQ(combinerOperatorByName("Plus"), 0u);
    EXPECT_EQ(combinerOperatorByName(nullptr), 0u);
    EXPECT_EQ(combinerKeyword(kCombinerKeywordCount), nullptr);
}

TEST(MathFunctions, ClearNonFiniteResultsAndKeepUnknownCodes)
{
    f32 result[3] = {};
    // The six inputs are two vectors of three, combined by component: 1 / 0, 4 / 1 and 4 / 2. The
    // infinite first quotient must come back as 0.
    const f32 divide[6] = {1, 4, 4, 0, 1, 2};
    evaluateMathFunction(3, divide, result);
    EXPECT_EQ(result[0], 0.0f); // 1 / 0
    EXPECT_EQ(result[1], 4.0f);
    EXPECT_EQ(result[2], 2.0f);
    const f32 length[6] = {3, 4, 0, 0, 0, 0};
    evaluateMathFunction(17, length, result);
    EXPECT_EQ(result[0], 5.0f);
    // Slot 1 held 4 from the division, so a 0 here shows that a single-number result overwrites
    // the other slots too.
    EXPECT_EQ(result[1], 0.0f);
    const f32 zero[6] = {};
    evaluateMathFunction(19, zero, result);
    EXPECT_EQ(result[0], 0.0f);
    // A code without a function writes no result of its own, yet the clearing still runs over what
    // the caller passed in: the infinity turns to 0 while 1 and 3 stay.
    f32 kept[3] = {1.0f, std::numeric_limits<f32>::infinity(), 3.0f};
    evaluateMathFunction(27, zero, kept);
    EXPECT_EQ(kept[0], 1.0f);
    EXPECT_EQ(kept[1], 0.0f);
    EXPECT_EQ(kept[2], 3.0f);
}

} // namespace
