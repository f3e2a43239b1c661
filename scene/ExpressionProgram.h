// Expression programs: the small float formulas of expression nodes, compiled by the content tools
// into bytecode stored in node-graph resources, and the interpreter that runs them over a node's
// inputs, outputs and persistent variables. Programs come from files, so a graph checks each one
// with verifyExpression when it is loaded; the interpreter then trusts it.
#pragma once

#include "core/String.h"
#include "core/Types.h"

// The program block as stored: the header, constantCount f32 constants, then the code bytes.
struct ExpressionProgram {
    u8 constantCount;
    u8 variableCount;
    u8 inputCount;
    u8 outputCount;
};
static_assert(sizeof(ExpressionProgram) == 4);

// Opcodes 2 to 7 take an unsigned index byte, 8 to 10 a signed jump byte counted from the operand
// byte itself. Every other opcode stands alone; 61 and above stop like END.
enum class ExprOp : u8 {
    END = 0,
    ERR = 1,
    LOAD_CONST = 2,
    LOAD_INPUT = 3,
    LOAD_OUTPUT = 4,
    LOAD_VAR = 5,
    STORE_OUTPUT = 6,
    STORE_VAR = 7,
    CTRL_JMP = 8,
    CTRL_JZ = 9,
    CTRL_JNZ = 10,
    OP_ADD = 11,
    OP_SUB = 12,
    OP_MUL = 13,
    OP_DIV = 14,
    OP_MOD = 15,
    OP_CROSS = 16,
    OP_NEG = 17,
    OP_INCR = 18,
    OP_DECR = 19,
    OP_LT = 20,
    OP_LTE = 21,
    OP_GT = 22,
    OP_GTE = 23,
    OP_EQ = 24,
    OP_NE = 25,
    OP_NOT = 26,
    FUNC_ABS = 27,
    FUNC_CEIL = 28,
    FUNC_CLAMP = 29,
    FUNC_DEG_TO_RAD = 30,
    FUNC_EXP = 31,
    FUNC_FLOOR = 32,
    FUNC_FMOD = 33,
    FUNC_LOG = 34,
    FUNC_LOG10 = 35,
    FUNC_MAX = 36,
    FUNC_MIN = 37,
    FUNC_POW = 38,
    FUNC_RAD_TO_DEG = 39,
    FUNC_RAND = 40,
    FUNC_RAND2 = 41,
    FUNC_SIGN = 42,
    FUNC_SQRT = 43,
    FUNC_TRUNC = 44,
    FUNC_COS = 45,
    FUNC_SIN = 46,
    FUNC_TAN = 47,
    FUNC_ACOS = 48,
    FUNC_ASIN = 49,
    FUNC_ATAN = 50,
    FUNC_ATAN2 = 51,
    FUNC_COSD = 52,
    FUNC_SIND = 53,
    FUNC_TAND = 54,
    FUNC_ACOSD = 55,
    FUNC_ASIND = 56,
    FUNC_ATAND = 57,
    FUNC_ATAN2D = 58,
    STACK_DUP = 59,
    STACK_DROP = 60,
};

constexpr int kExpressionStackSize = 32;
// Backward jumps taken in one run before it is cut short, so that a looping program cannot hang the
// frame.
constexpr u32 kExpressionLoopLimit = 65536;

using ExpressionError = FixedString<160>;

// The opcode's name as the debug pages print it; "<unknown>" above 60.
const char* expressionOpcodeName(u8 opcode);

// Constant k (below constantCount), read without assuming the block is aligned.
f32 expressionConstant(const ExpressionProgram* program, u32 k);
inline const u8* expressionCode(const ExpressionProgram* program)
{
    return reinterpret_cast<const u8*>(program) + 4 + 4 * u32(program->constantCount);
}

// Checks a program block of blockSize bytes: room for the header and constants, indices below the
// header's counts, jumps onto instruction starts inside the code, one stack depth at every
// instruction, never below empty nor above 32, and a stop on every path before the code ends.
// False with the reason when any of it fails.
bool verifyExpression(const ExpressionProgram* program, u32 blockSize, ExpressionError& reason);
// As verifyExpression for a program read from a file: a bad program ends the program through
// fatalError, naming its source.
void requireValidExpression(const ExpressionProgram* program, u32 blockSize, const char* source);

// Runs a verified program once. inputs has inputCount entries, outputs outputCount and variables
// variableCount (each may be null when its count is 0); results are the writes to outputs and
// variables.
void evaluateExpression(const ExpressionProgram* program, const f32* inputs, f32* outputs, f32* variables);
