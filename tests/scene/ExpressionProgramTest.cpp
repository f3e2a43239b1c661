#include "scene/ExpressionProgram.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

using Op = ExprOp;

// Code bytes: opcodes and operand bytes mixed, as stored.
struct Code {
    Code(std::initializer_list<int> items)
    {
        for (int item : items)
            bytes.push_back(u8(item));
    }
    std::vector<u8> bytes;
};

int op(Op code)
{
    return int(code);
}

// A program block: header, constants, code; kept 4-byte aligned like resource data.
class Program {
public:
    Program(u8 variables, u8 inputs, u8 outputs, std::initializer_list<f32> constants, const Code& code)
    {
        const u8 header[4] = {u8(constants.size()), variables, inputs, outputs};
        bytes.insert(bytes.end(), header, header + 4);
        for (f32 value : constants) {
            u8 raw[4];
            std::memcpy(raw, &value, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        bytes.insert(bytes.end(), code.bytes.begin(), code.bytes.end());
        storage.resize((bytes.size() + 3) / 4);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
    }

    const ExpressionProgram* get() const
    {
        return reinterpret_cast<const ExpressionProgram*>(storage.data());
    }
    u32 size() const { return u32(bytes.size()); }

    bool verify(ExpressionError& reason) const { return verifyExpression(get(), size(), reason); }

    // Verifies, then runs once with the given inputs; answers output 0.
    f32 run(std::initializer_list<f32> inputs = {}) const
    {
        ExpressionError reason;
        EXPECT_TRUE(verify(reason)) << reason.c_str();
        std::vector<f32> in(inputs);
        evaluateExpression(get(), in.data(), outputs, variables);
        return outputs[0];
    }

    mutable f32 outputs[4] = {};
    mutable f32 variables[4] = {};

private:
    std::vector<u8> bytes;
    std::vector<u32> storage;
};

const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

TEST(ExpressionProgram, SquaresItsInput)
{
    const Program square(
        0, 1, 1, {},
        {op(Op::LOAD_INPUT), 0, op(Op::STACK_DUP), op(Op::OP_MUL), op(Op::STORE_OUTPUT), 0, op(Op::END)});
    EXPECT_FLOAT_EQ(square.run({3.0f}), 9.0f);
    EXPECT_FLOAT_EQ(square.run({-1.5f}), 2.25f);
}

struct OpCase {
    const char* label;
    Op code;
    std::vector<f32> operands; // pushed deepest first
    f32 expected;
};

const f32 kPi = 3.14159265358979323846f;

const OpCase kOpCases[] = {
    {"clamp high", Op::FUNC_CLAMP, {0, 1, 1.5f}, 1},
    {"clamp low", Op::FUNC_CLAMP, {0, 1, -2}, 0},
    {"clamp inside", Op::FUNC_CLAMP, {0, 10, 4}, 4},
    {"min", Op::FUNC_MIN, {3, 5}, 3},
    {"max", Op::FUNC_MAX, {3, 5}, 5},
    {"sub order", Op::OP_SUB, {10, 4}, 6},
    {"div order", Op::OP_DIV, {1, 4}, 0.25f},
    {"mod sign of a", Op::OP_MOD, {-7, 3}, -1},
    {"fmod", Op::FUNC_FMOD, {7.5f, 2}, 1.5f},
    {"pow", Op::FUNC_POW, {2, 10}, 1024},
    {"sign of -0", Op::FUNC_SIGN, {-0.0f}, 0},
    {"sign of -7", Op::FUNC_SIGN, {-7}, -1},
    {"trunc", Op::FUNC_TRUNC, {-2.7f}, -2},
    {"trunc past 32 bits", Op::FUNC_TRUNC, {6e9f}, 6e9f},
    {"lt nan", Op::OP_LT, {kNaN, 1}, 0},
    {"gte nan", Op::OP_GTE, {1, kNaN}, 0},
    {"ne nan", Op::OP_NE, {kNaN, kNaN}, 1},
    {"eq", Op::OP_EQ, {2, 2}, 1},
    {"lte", Op::OP_LTE, {2, 2}, 1},
    {"gt", Op::OP_GT, {2, 2}, 0},
    {"not zero", Op::OP_NOT, {0}, 1},
    {"not nan", Op::OP_NOT, {kNaN}, 0},
    {"neg", Op::OP_NEG, {4}, -4},
    {"incr", Op::OP_INCR, {4}, 5},
    {"decr", Op::OP_DECR, {4}, 3},
    {"cross leaves the top", Op::OP_CROSS, {1, 2}, 2},
    {"drop", Op::STACK_DROP, {1, 2}, 1},
    {"deg to rad", Op::FUNC_DEG_TO_RAD, {180}, kPi},
    {"rad to deg", Op::FUNC_RAD_TO_DEG, {kPi / 2}, 90},
    {"atan2 y first", Op::FUNC_ATAN2, {1, 0}, kPi / 2},
    {"atan2d", Op::FUNC_ATAN2D, {-1, 0}, -90},
    {"cosd", Op::FUNC_COSD, {60}, 0.5f},
    {"asind", Op::FUNC_ASIND, {1}, 90},
    {"log10", Op::FUNC_LOG10, {1000}, 3},
    {"ceil", Op::FUNC_CEIL, {-1.5f}, -1},
    {"floor", Op::FUNC_FLOOR, {-1.5f}, -2},
    {"abs", Op::FUNC_ABS, {-3}, 3},
};

class ExpressionOps : public testing::TestWithParam<OpCase> {};

TEST_P(ExpressionOps, LeavesItsResultOnTop)
{
    const OpCase& c = GetParam();
    std::vector<int> items;
    for (std::size_t i = 0; i < c.operands.size(); ++i) {
        items.push_back(op(Op::LOAD_INPUT));
        items.push_back(int(i));
    }
    items.insert(items.end(), {op(c.code), op(Op::STORE_OUTPUT), 0, op(Op::END)});
    Code code{};
    for (int item : items)
        code.bytes.push_back(u8(item));
    const Program program(0, u8(c.operands.size()), 1, {}, code);
    ExpressionError reason;
    ASSERT_TRUE(program.verify(reason)) << reason.c_str();
    evaluateExpression(program.get(), c.operands.data(), program.outputs, nullptr);
    EXPECT_NEAR(program.outputs[0], c.expected, 1e-5f * std::fmax(1.0f, std::fabs(c.expected))) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionOps, testing::ValuesIn(kOpCases));

TEST(ExpressionProgram, EqualOperandsOfMinAndMaxLeaveTheTop)
{
    for (Op code : {Op::FUNC_MIN, Op::FUNC_MAX}) {
        const Program program(
            0, 2, 1, {},
            {op(Op::LOAD_INPUT), 0, op(Op::LOAD_INPUT), 1, op(code), op(Op::STORE_OUTPUT), 0, op(Op::END)});
        EXPECT_TRUE(std::signbit(program.run({0.0f, -0.0f}))) << int(code);
        EXPECT_FALSE(std::signbit(program.run({-0.0f, 0.0f}))) << int(code);
    }
}

// LOAD_CONST 5, LOAD_INPUT 0, CTRL_JZ/JNZ +2, OP_INCR, STORE_OUTPUT 0, END: a jump skips the increment.
f32 runBranch(Op branch, f32 condition)
{
    const Program program(0, 1, 1, {5.0f},
                          {op(Op::LOAD_CONST), 0, op(Op::LOAD_INPUT), 0, op(branch), 2, op(Op::OP_INCR),
                           op(Op::STORE_OUTPUT), 0, op(Op::END)});
    return program.run({condition});
}

TEST(ExpressionProgram, BranchesCountFromTheOperandByte)
{
    EXPECT_FLOAT_EQ(runBranch(Op::CTRL_JZ, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(runBranch(Op::CTRL_JZ, kNaN), 6.0f);
    EXPECT_FLOAT_EQ(runBranch(Op::CTRL_JZ, 2.0f), 6.0f);
    EXPECT_FLOAT_EQ(runBranch(Op::CTRL_JNZ, kNaN), 5.0f);
    EXPECT_FLOAT_EQ(runBranch(Op::CTRL_JNZ, 0.0f), 6.0f);
}

TEST(ExpressionProgram, OpcodesAbove60Stop)
{
    const Program program(0, 0, 1, {1.0f, 2.0f},
                          {op(Op::LOAD_CONST), 0, op(Op::STORE_OUTPUT), 0, 61, op(Op::LOAD_CONST), 1,
                           op(Op::STORE_OUTPUT), 0, op(Op::END)});
    EXPECT_FLOAT_EQ(program.run(), 1.0f);
    EXPECT_STREQ(expressionOpcodeName(61), "<unknown>");
    EXPECT_STREQ(expressionOpcodeName(60), "STACK_DROP");
    EXPECT_STREQ(expressionOpcodeName(0), "END");
}

TEST(ExpressionProgram, VariablesPersistBetweenRuns)
{
    const Program counter(1, 0, 1, {},
                          {op(Op::LOAD_VAR), 0, op(Op::OP_INCR), op(Op::STACK_DUP), op(Op::STORE_VAR), 0,
                           op(Op::STORE_OUTPUT), 0, op(Op::END)});
    counter.run();
    counter.run();
    EXPECT_FLOAT_EQ(counter.run(), 3.0f);
}

TEST(ExpressionProgram, LoopsRunAndRunawayLoopsAreCut)
{
    // 0: LOAD_VAR 0; 2: OP_INCR; 3: STACK_DUP; 4: STORE_VAR 0; 6: LOAD_CONST 0; 8: OP_LT;
    // 9: CTRL_JNZ -10 (operand at 10, back to 0); 11: END
    const Program toTen(1, 0, 0, {10.0f},
                        {op(Op::LOAD_VAR), 0, op(Op::OP_INCR), op(Op::STACK_DUP), op(Op::STORE_VAR), 0,
                         op(Op::LOAD_CONST), 0, op(Op::OP_LT), op(Op::CTRL_JNZ), -10, op(Op::END)});
    toTen.run();
    EXPECT_FLOAT_EQ(toTen.variables[0], 10.0f);

    const Program forever(0, 0, 0, {}, {op(Op::CTRL_JMP), -1, op(Op::END)});
    forever.run(); // returns
}

TEST(ExpressionProgram, RandomOpsDrawFromTheDefaultGenerator)
{
    u32 words[Random::kWords];
    for (u32 i = 0; i < Random::kWords; ++i)
        words[i] = i * 2654435761u + 12345u;
    Random program(words), reference(words);
    Random* previous = setGlobalRandom(&program);
    const Program draw(0, 2, 2, {},
                       {op(Op::LOAD_INPUT), 1, op(Op::FUNC_RAND), op(Op::STORE_OUTPUT), 0, op(Op::LOAD_INPUT),
                        0, op(Op::LOAD_INPUT), 1, op(Op::FUNC_RAND2), op(Op::STORE_OUTPUT), 1, op(Op::END)});
    draw.run({2.0f, 6.0f});
    setGlobalRandom(&reference);
    const f32 first = randomFloat(6.0f);
    const f32 second = randomRange(2.0f, 6.0f);
    setGlobalRandom(previous);
    EXPECT_EQ(draw.outputs[0], first);
    EXPECT_EQ(draw.outputs[1], second);
}

struct BadCase {
    const char* label;
    Program program;
    const char* reasonPart;
};

const BadCase kBadCases[] = {
    {"constant index", Program(0, 0, 1, {1.0f}, {op(Op::LOAD_CONST), 1, op(Op::END)}), "constants"},
    {"input index", Program(0, 2, 1, {}, {op(Op::LOAD_INPUT), 2, op(Op::END)}), "inputs"},
    {"output index", Program(0, 0, 1, {}, {op(Op::LOAD_OUTPUT), 1, op(Op::END)}), "outputs"},
    {"no variables", Program(0, 0, 0, {1.0f}, {op(Op::LOAD_CONST), 0, op(Op::STORE_VAR), 0, op(Op::END)}),
     "variables"},
    {"underflow", Program(0, 1, 0, {}, {op(Op::LOAD_INPUT), 0, op(Op::OP_ADD), op(Op::END)}), "underflow"},
    {"clamp needs three",
     Program(0, 1, 0, {}, {op(Op::LOAD_INPUT), 0, op(Op::STACK_DUP), op(Op::FUNC_CLAMP), op(Op::END)}),
     "underflow"},
    {"no stop", Program(0, 1, 1, {}, {op(Op::LOAD_INPUT), 0, op(Op::STORE_OUTPUT), 0}), "without a stop"},
    {"operand past the end", Program(0, 1, 1, {}, {op(Op::LOAD_INPUT)}), "past the end"},
    {"jump outside", Program(0, 0, 0, {}, {op(Op::CTRL_JMP), 100, op(Op::END)}), "outside the code"},
    {"jump before the code", Program(0, 0, 0, {}, {op(Op::CTRL_JMP), -2, op(Op::END)}), "outside the code"},
    // The jump from byte 2 lands on byte 5, the operand of the LOAD_INPUT that follows the jump.
    {"jump onto an operand",
     Program(0, 1, 0, {}, {op(Op::LOAD_INPUT), 0, op(Op::CTRL_JNZ), 2, op(Op::LOAD_INPUT), 0, op(Op::END)}),
     "operand byte 5"},
    {"jump onto its own operand", Program(0, 0, 0, {}, {op(Op::CTRL_JMP), 0, op(Op::END)}), "operand byte 1"},
    // Paths meet at byte 6 holding one value or none.
    {"depth differs",
     Program(0, 1, 0, {}, {op(Op::LOAD_INPUT), 0, op(Op::CTRL_JNZ), 3, op(Op::LOAD_INPUT), 0, op(Op::END)}),
     "paths reach byte 6"},
    {"no code", Program(0, 0, 0, {1.0f, 2.0f}, {}), "no code"},
};

class ExpressionVerify : public testing::TestWithParam<BadCase> {};

TEST_P(ExpressionVerify, RefusesBadPrograms)
{
    ExpressionError reason;
    EXPECT_FALSE(GetParam().program.verify(reason)) << GetParam().label;
    EXPECT_NE(std::strstr(reason.c_str(), GetParam().reasonPart), nullptr) << reason.c_str();
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionVerify, testing::ValuesIn(kBadCases));

TEST(ExpressionVerify, RefusesStackOverflowAndShortBlocks)
{
    Code deep{};
    for (int i = 0; i < 33; ++i)
        deep.bytes.insert(deep.bytes.end(), {u8(Op::LOAD_INPUT), 0});
    deep.bytes.push_back(u8(Op::END));
    ExpressionError reason;
    EXPECT_FALSE(Program(0, 1, 0, {}, deep).verify(reason));
    EXPECT_NE(std::strstr(reason.c_str(), "overflow"), nullptr) << reason.c_str();

    deep.bytes.erase(deep.bytes.begin(), deep.bytes.begin() + 2); // 32 values fit
    EXPECT_TRUE(Program(0, 1, 0, {}, deep).verify(reason)) << reason.c_str();

    const Program square(0, 1, 1, {}, {op(Op::END)});
    EXPECT_FALSE(verifyExpression(square.get(), 3, reason));
    EXPECT_FALSE(verifyExpression(nullptr, 100, reason));
}

TEST(ExpressionVerifyDeathTest, BadProgramFromAFileIsFatal)
{
    const Program bad(0, 0, 0, {}, {op(Op::OP_ADD), op(Op::END)});
    EXPECT_EXIT(requireValidExpression(bad.get(), bad.size(), "levels/castle.res"),
                testing::ExitedWithCode(3),
                "bad expression program in levels/castle.res: stack underflow at byte 0");
}

} // namespace
