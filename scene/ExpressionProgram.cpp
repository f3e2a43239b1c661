/*
 * Checks and runs small stack programs, each a table of constants followed by bytecode. The
 * verifier walks the reachable code ahead of time, using kOps to learn what an opcode takes and
 * leaves. The evaluator checks no index or stack depth itself, so a program has to pass
 * verification first, and its switch has to agree with kOps on operands and stack counts. The
 * input, output and variable arrays belong to the caller and must be as long as the counts in the
 * program's header say.
 */
#include "scene/ExpressionProgram.h"

#include "core/Log.h"
#include "core/Random.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

constexpr f32 kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr f32 kRadToDeg = 180.0f / 3.14159265358979323846f;
// A new opcode needs this value raised, a row in kOps at its own index and a case in
// evaluateExpression; without the case it would end the program.
constexpr u8 kLastOpcode = 60;

// The index kinds are read as unsigned bytes and checked against a count in the header; kJump is a
// signed distance.
enum Operand : u8 { kNoOperand, kConstIndex, kInputIndex, kOutputIndex, kVarIndex, kJump };

struct OpInfo {
    const char* name;
    Operand operand;
    u8 pops;   // values the instruction needs on the stack
    u8 pushes; // values it leaves in their place
};

// Indexed by opcode. END and ERR stop; the stack counts of the jumps cover their popped condition.
const OpInfo kOps[kLastOpcode + 1] = {
    {"END", kNoOperand, 0, 0},
    {"ERR", kNoOperand, 0, 0},
    {"LOAD_CONST", kConstIndex, 0, 1},
    {"LOAD_INPUT", kInputIndex, 0, 1},
    {"LOAD_OUTPUT", kOutputIndex, 0, 1},
    {"LOAD_VAR", kVarIndex, 0, 1},
    {"STORE_OUTPUT", kOutputIndex, 1, 0},
    {"STORE_VAR", kVarIndex, 1, 0},
    {"CTRL_JMP", kJump, 0, 0},
    {"CTRL_JZ", kJump, 1, 0},
    {"CTRL_JNZ", kJump, 1, 0},
    {"OP_ADD", kNoOperand, 2, 1},
    {"OP_SUB", kNoOperand, 2, 1},
    {"OP_MUL", kNoOperand, 2, 1},
    {"OP_DIV", kNoOperand, 2, 1},
    {"OP_MOD", kNoOperand, 2, 1},
    {"OP_CROSS", kNoOperand, 0, 0},
    {"OP_NEG", kNoOperand, 1, 1},
    {"OP_INCR", kNoOperand, 1, 1},
    {"OP_DECR", kNoOperand, 1, 1},
    {"OP_LT", kNoOperand, 2, 1},
    {"OP_LTE", kNoOperand, 2, 1},
    {"OP_GT", kNoOperand, 2, 1},
    {"OP_GTE", kNoOperand, 2, 1},
    {"OP_EQ", kNoOperand, 2, 1},
    {"OP_NE", kNoOperand, 2, 1},
    {"OP_NOT", kNoOperand, 1, 1},
    {"FUNC_ABS", kNoOperand, 1, 1},
    {"FUNC_CEIL", kNoOperand, 1, 1},
    {"FUNC_CLAMP", kNoOperand, 3, 1},
    {"FUNC_DEG_TO_RAD", kNoOperand, 1, 1},
    {"FUNC_EXP", kNoOperand, 1, 1},
    {"FUNC_FLOOR", kNoOperand, 1, 1},
    {"FUNC_FMOD", kNoOperand, 2, 1},
    {"FUNC_LOG", kNoOperand, 1, 1},
    {"FUNC_LOG10", kNoOperand, 1, 1},
    {"FUNC_MAX", kNoOperand, 2, 1},
    {"FUNC_MIN", kNoOperand, 2, 1},
    {"FUNC_POW", kNoOperand, 2, 1},
    {"FUNC_RAD_TO_DEG", kNoOperand, 1, 1},
    {"FUNC_RAND", kNoOperand, 1, 1},
    {"FUNC_RAND2", kNoOperand, 2, 1},
    {"FUNC_SIGN", kNoOperand, 1, 1},
    {"FUNC_SQRT", kNoOperand, 1, 1},
    {"FUNC_TRUNC", kNoOperand, 1, 1},
    {"FUNC_COS", kNoOperand, 1, 1},
    {"FUNC_SIN", kNoOperand, 1, 1},
    {"FUNC_TAN", kNoOperand, 1, 1},
    {"FUNC_ACOS", kNoOperand, 1, 1},
    {"FUNC_ASIN", kNoOperand, 1, 1},
    {"FUNC_ATAN", kNoOperand, 1, 1},
    {"FUNC_ATAN2", kNoOperand, 2, 1},
    {"FUNC_COSD", kNoOperand, 1, 1},
    {"FUNC_SIND", kNoOperand, 1, 1},
    {"FUNC_TAND", kNoOperand, 1, 1},
    {"FUNC_ACOSD", kNoOperand, 1, 1},
    {"FUNC_ASIND", kNoOperand, 1, 1},
    {"FUNC_ATAND", kNoOperand, 1, 1},
    {"FUNC_ATAN2D", kNoOperand, 2, 1},
    {"STACK_DUP", kNoOperand, 1, 2},
    {"STACK_DROP", kNoOperand, 1, 0},
};

// Unknown opcodes count as stops, which matches the evaluator's default case. This has to be asked
// before kOps is indexed, because the table ends at kLastOpcode.
bool stops(u8 opcode)
{
    return opcode > kLastOpcode || opcode == u8(ExprOp::END) || opcode == u8(ExprOp::ERR);
}

// Instructions without an operand and jumps fall to the default; step handles both without asking
// for a limit.
u32 operandLimit(const ExpressionProgram& program, Operand operand)
{
    switch (operand) {
    case kConstIndex:
        return program.constantCount;
    case kInputIndex:
        return program.inputCount;
    case kOutputIndex:
        return program.outputCount;
    case kVarIndex:
        return program.variableCount;
    default:
        return 0;
    }
}

const char* operandNoun(Operand operand)
{
    switch (operand) {
    case kConstIndex:
        return "constants";
    case kInputIndex:
        return "inputs";
    case kOutputIndex:
        return "outputs";
    default:
        return "variables";
    }
}

// Follows every path from the first code byte, giving each instruction start the stack depth it is
// reached with. A byte is either an instruction start or an operand, never both.
class ExpressionVerifier {
public:
    ExpressionVerifier(const ExpressionProgram& program, const u8* code, u32 codeSize,
                       ExpressionError& reason)
        : program(program), code(code), codeSize(codeSize), reason(reason), depth(codeSize, kUnreached),
          operandByte(codeSize, false)
    {}

    // Works through a list of instruction starts. reach queues a byte only on its first visit, so
    // the walk ends even when the code loops. For LOAD_CONST 0, LOAD_CONST 1, OP_ADD, STORE_OUTPUT
    // 0, END, the depths recorded are 0 at byte 0, 1 at byte 2, 2 at byte 4, 1 at byte 5 and 0 at
    // byte 7.
    bool run()
    {
        if (!reach(0, 0))
            return false;
        while (!pending.empty()) {
            const u32 pc = pending.back();
            pending.pop_back();
            if (!step(pc))
                return false;
        }
        return true;
    }

private:
    // No real depth can be -1, because step refuses an underflow before it passes a depth on.
    static constexpr s16 kUnreached = -1;

    // Returns false so that a check can report and give up in one statement. The format is
    // argument 2 for the attribute because the hidden this counts as the first.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        std::va_list args;
        va_start(args, format);
        reason.formatV(format, args);
        va_end(args);
        return false;
    }

    bool reach(u32 pc, s32 stackDepth)
    {
        if (pc >= codeSize)
            return fail("a path leaves the code at byte %u without a stop", pc);
        // Catches a jump to a byte already known as an operand; step catches the opposite order,
        // where the jump was followed first.
        if (operandByte[pc])
            return fail("a jump lands on operand byte %u", pc);
        if (depth[pc] == kUnreached) {
            depth[pc] = s16(stackDepth);
            pending.push_back(pc);
            return true;
        }
        // Paths that meet must agree on the depth, so one number per byte is enough. A loop whose
        // body leaves one value too many returns to its start with 1 against 0 and is refused,
        // since it would otherwise grow the stack on each pass.
        if (depth[pc] != stackDepth)
            return fail("paths reach byte %u with %d and with %d values on the stack", pc, depth[pc],
                        stackDepth);
        return true;
    }

    bool step(u32 pc)
    {
        const u8 opcode = code[pc];
        if (stops(opcode))
            return true;
        const OpInfo& op = kOps[opcode];
        const s32 before = depth[pc];
        // Checked before the subtraction below, so after cannot be negative.
        if (before < op.pops)
            return fail("stack underflow at byte %u: %s needs %d values, the stack holds %d", pc, op.name,
                        int(op.pops), before);
        const s32 after = before - op.pops + op.pushes;
        // This bound is what keeps the evaluator's unchecked writes to stack[top + 1] inside its
        // array.
        if (after > kExpressionStackSize)
            return fail("stack overflow at byte %u: %d values, room for %d", pc, after, kExpressionStackSize);
        if (op.operand == kNoOperand)
            return reach(pc + 1, after);
        const u32 at = pc + 1;
        if (at >= codeSize)
            return fail("the operand of the instruction at byte %u lies past the end of the code", pc);
        if (depth[at] != kUnreached)
            return fail("a jump lands on operand byte %u", at);
        // Marked before any target is followed, so a jump with distance 0, which lands on its own
        // operand, is refused by reach.
        operandByte[at] = true;
        if (op.operand != kJump) {
            const u32 limit = operandLimit(program, op.operand);
            if (code[at] >= limit)
                return fail("%s %u at byte %u is beyond the program's %u %s", op.name, unsigned(code[at]), pc,
                            limit, operandNoun(op.operand));
            return reach(at + 1, after);
        }
        // The distance counts from the operand byte, not from the next instruction. For a jump at
        // byte 4 the operand is at 5: a stored 3 leads to byte 8, and 0xFB, read as -5, leads to
        // byte 0. The evaluator has to use the same base.
        const s32 target = s32(at) + s8(code[at]);
        if (target < 0 || u32(target) >= codeSize)
            return fail("the jump at byte %u leads to byte %d, outside the code", pc, target);
        if (!reach(u32(target), after))
            return false;
        // CTRL_JMP never falls through, so the byte after it is checked only if another path leads
        // there. A conditional jump goes on with the same depth both ways, its condition already
        // popped.
        return opcode == u8(ExprOp::CTRL_JMP) || reach(at + 1, after);
    }

    const ExpressionProgram& program;
    const u8* code;
    u32 codeSize;
    ExpressionError& reason;
    std::vector<s16> depth;
    std::vector<bool> operandByte;
    std::vector<u32> pending;
};

f32 sign(f32 x)
{
    // Zero is picked out first because copysign would turn it into 1 or -1. A NaN is not equal to
    // zero and so comes out as 1 or -1 by its sign bit.
    return x == 0.0f ? 0.0f : std::copysign(1.0f, x);
}

// Whole numbers past the 32-bit range are already whole; converting them to an integer would be
// undefined.
f32 truncateToWhole(f32 x)
{
    // -2.7 becomes -2. A NaN fails the comparison and passes through trunc unchanged instead of
    // reaching the integer conversion.
    if (std::fabs(x) < 2147483648.0f)
        return f32(s32(x));
    return std::trunc(x);
}

} // namespace

const char* expressionOpcodeName(u8 opcode)
{
    return opcode <= kLastOpcode ? kOps[opcode].name : "<unknown>";
}

f32 expressionConstant(const ExpressionProgram* program, u32 k)
{
    f32 value;
    // The constants start at byte 4, so constant 2 lies at byte 12. memcpy reads it whatever the
    // block's alignment; k is not checked here.
    std::memcpy(&value, reinterpret_cast<const u8*>(program) + 4 + 4 * k, sizeof value);
    return value;
}

bool verifyExpression(const ExpressionProgram* program, u32 blockSize, ExpressionError& reason)
{
    reason.clear();
    // The size is tested before constantCount is read, since a shorter block may not contain that
    // field.
    if (!program || blockSize < sizeof(ExpressionProgram)) {
        reason.format("a block of %u bytes has no room for the program header", blockSize);
        return false;
    }
    // Three constants put the code at byte 16: a block of 16 bytes is refused, and one of 17 holds
    // a single code byte.
    const u32 codeStart = 4 + 4 * u32(program->constantCount);
    if (blockSize <= codeStart) {
        reason.format("%u constants leave no code in a block of %u bytes", unsigned(program->constantCount),
                      blockSize);
        return false;
    }
    ExpressionVerifier verifier(*program, expressionCode(program), blockSize - codeStart, reason);
    return verifier.run();
}

void requireValidExpression(const ExpressionProgram* program, u32 blockSize, const char* source)
{
    ExpressionError reason;
    if (!verifyExpression(program, blockSize, reason))
        fatalError("bad expression program in %s: %s", source ? source : "?", reason.c_str());
}

// Runs until a stop opcode or the loop limit and reports neither. Results go straight into outputs
// and variables as they are stored, so a run cut short keeps what it has written so far.
void evaluateExpression(const ExpressionProgram* program, const f32* inputs, f32* outputs, f32* variables)
{
    f32 stack[kExpressionStackSize];
    int top = -1; // index of b, the top value
    u32 loops = 0;
    const u8* pc = expressionCode(program);
    for (;;) {
        const u8 opcode = *pc++;
        // Both references are bound before top moves, so a two-operand case writes its result
        // where the new top will be: with 7 and 2 on the stack, OP_SUB puts 5 in the place of the
        // 7. On a stack too short for them they fall back to slot 0, which keeps the index in
        // range for instructions that do not use them.
        f32& b = stack[top < 0 ? 0 : top];
        f32& a = stack[top < 1 ? 0 : top - 1];
        switch (ExprOp(opcode)) {
        case ExprOp::LOAD_CONST:
            stack[++top] = expressionConstant(program, *pc++);
            break;
        case ExprOp::LOAD_INPUT:
            stack[++top] = inputs[*pc++];
            break;
        case ExprOp::LOAD_OUTPUT:
            stack[++top] = outputs[*pc++];
            break;
        case ExprOp::LOAD_VAR:
            stack[++top] = variables[*pc++];
            break;
        case ExprOp::STORE_OUTPUT:
            outputs[*pc++] = stack[top--];
            break;
        case ExprOp::STORE_VAR:
            variables[*pc++] = stack[top--];
            break;
        case ExprOp::CTRL_JMP:
        case ExprOp::CTRL_JZ:
        case ExprOp::CTRL_JNZ: {
            bool jump = true;
            if (ExprOp(opcode) != ExprOp::CTRL_JMP) {
                const f32 value = stack[top--];
                // Written as a negated equality so that the two jumps stay exact opposites; a NaN
                // counts as non-zero, so CTRL_JNZ jumps and CTRL_JZ does not.
                jump = ExprOp(opcode) == ExprOp::CTRL_JZ ? value == 0.0f : !(value == 0.0f);
            }
            // pc is left on the operand byte, the base the distance counts from; a jump not taken
            // has to step over it.
            const s8 offset = s8(*pc);
            if (!jump) {
                ++pc;
                break;
            }
            // Only backward jumps that are taken count, and the count covers the whole run, so
            // nested loops share one budget. Code that only moves forward reaches its end without
            // a limit.
            if (offset < 0 && ++loops > kExpressionLoopLimit)
                return;
            pc += offset;
            break;
        }
        case ExprOp::OP_ADD:
            a = a + b, --top;
            break;
        case ExprOp::OP_SUB:
            a = a - b, --top;
            break;
        case ExprOp::OP_MUL:
            a = a * b, --top;
            break;
        case ExprOp::OP_DIV:
            a = a / b, --top;
            break;
        case ExprOp::OP_MOD:
        case ExprOp::FUNC_FMOD:
            // The result takes the sign of a: -7 and 3 give -1, not 2.
            a = std::fmod(a, b), --top;
            break;
        case ExprOp::OP_CROSS:
            // Leaves the stack alone, in line with its 0 pops and 0 pushes in kOps.
            break;
        case ExprOp::OP_NEG:
            b = -b;
            break;
        case ExprOp::OP_INCR:
            b = b + 1.0f;
            break;
        case ExprOp::OP_DECR:
            b = b - 1.0f;
            break;
        case ExprOp::OP_LT:
            a = a < b ? 1.0f : 0.0f, --top;
            break;
        case ExprOp::OP_LTE:
            a = a <= b ? 1.0f : 0.0f, --top;
            break;
        case ExprOp::OP_GT:
            a = a > b ? 1.0f : 0.0f, --top;
            break;
        case ExprOp::OP_GTE:
            a = a >= b ? 1.0f : 0.0f, --top;
            break;
        case ExprOp::OP_EQ:
            a = a == b ? 1.0f : 0.0f, --top;
            break;
        case ExprOp::OP_NE:
            a = a != b ? 1.0f : 0.0f, --top;
            break;
        case ExprOp::OP_NOT:
            b = b == 0.0f ? 1.0f : 0.0f;
            break;
        case ExprOp::FUNC_ABS:
            b = std::fabs(b);
            break;
        case ExprOp::FUNC_CEIL:
            b = std::ceil(b);
            break;
        case ExprOp::FUNC_CLAMP: {
            // The program pushes low, high, then value. All three are copied out before the result
            // overwrites low's slot: 0, 1, 3 gives 1. If low lies above high, the result is high,
            // and a NaN value is treated as low.
            const f32 low = stack[top - 2];
            const f32 high = a;
            const f32 value = b;
            top -= 2;
            const f32 raised = value > low ? value : low;
            stack[top] = raised < high ? raised : high;
            break;
        }
        case ExprOp::FUNC_DEG_TO_RAD:
            b = b * kDegToRad;
            break;
        case ExprOp::FUNC_EXP:
            b = std::exp(b);
            break;
        case ExprOp::FUNC_FLOOR:
            b = std::floor(b);
            break;
        case ExprOp::FUNC_LOG:
            b = std::log(b);
            break;
        case ExprOp::FUNC_LOG10:
            b = std::log10(b);
            break;
        case ExprOp::FUNC_MAX:
            // With a NaN on either side the comparison fails and b is the result, so the order of
            // the operands matters; FUNC_MIN behaves the same way.
            a = a > b ? a : b, --top;
            break;
        case ExprOp::FUNC_MIN:
            a = a < b ? a : b, --top;
            break;
        case ExprOp::FUNC_POW:
            a = std::pow(a, b), --top;
            break;
        case ExprOp::FUNC_RAD_TO_DEG:
            b = b * kRadToDeg;
            break;
        case ExprOp::FUNC_RAND:
            b = randomFloat(b);
            break;
        case ExprOp::FUNC_RAND2:
            a = randomRange(a, b), --top;
            break;
        case ExprOp::FUNC_SIGN:
            b = sign(b);
            break;
        case ExprOp::FUNC_SQRT:
            b = std::sqrt(b);
            break;
        case ExprOp::FUNC_TRUNC:
            b = truncateToWhole(b);
            break;
        case ExprOp::FUNC_COS:
            b = std::cos(b);
            break;
        case ExprOp::FUNC_SIN:
            b = std::sin(b);
            break;
        case ExprOp::FUNC_TAN:
            b = std::tan(b);
            break;
        case ExprOp::FUNC_ACOS:
            b = std::acos(b);
            break;
        case ExprOp::FUNC_ASIN:
            b = std::asin(b);
            break;
        case ExprOp::FUNC_ATAN:
            b = std::atan(b);
            break;
        case ExprOp::FUNC_ATAN2:
            // The first value pushed is y and the second x: 1 then 0 gives a quarter turn, which
            // FUNC_ATAN2D returns as 90.
            a = std::atan2(a, b), --top;
            break;
        case ExprOp::FUNC_COSD:
            // The degree forms of cosine, sine and tangent convert the argument; the inverse forms
            // further down convert the result.
            b = std::cos(b * kDegToRad);
            break;
        case ExprOp::FUNC_SIND:
            b = std::sin(b * kDegToRad);
            break;
        case ExprOp::FUNC_TAND:
            b = std::tan(b * kDegToRad);
            break;
        case ExprOp::FUNC_ACOSD:
            b = std::acos(b) * kRadToDeg;
            break;
        case ExprOp::FUNC_ASIND:
            b = std::asin(b) * kRadToDeg;
            break;
        case ExprOp::FUNC_ATAND:
            b = std::atan(b) * kRadToDeg;
            break;
        case ExprOp::FUNC_ATAN2D:
            a = std::atan2(a, b) * kRadToDeg, --top;
            break;
        case ExprOp::STACK_DUP:
            // b still names the old top while the copy is written above it, and only then does top
            // move.
            stack[top + 1] = b, ++top;
            break;
        case ExprOp::STACK_DROP:
            --top;
            break;
        default:
            return; // END, ERR and every opcode above 60
        }
    }
}
