/*
 * Maps keywords to operator ids by binary search and folds a list of floats with the chosen
 * operator into an output and an index. The index is first turned into a usable position k.
 * Operators that determine a position themselves return early with it, while the others reach the
 * last line of evaluateCombinerOperator, which writes k back as the cleaned index. Truth values
 * travel as floats, with anything but zero counting as true. The vector functions share none of
 * this and go straight to evaluateVectorOp.
 */
#include "scene/CombinerOperator.h"

#include "scene/VectorOp.h"

#include <algorithm>
#include <cstring>

namespace {

// Several texts may carry the same id, as "=", "==" and "equal" do.
struct Keyword {
    const char* text;
    u32 id;
};

// Sorted in unsigned byte order for the binary search.
constexpr Keyword kKeywords[kCombinerKeywordCount] = {
    {"!=", COMBINE_NOT_EQUAL},
    {"<", COMBINE_LESS},
    {"<=", COMBINE_LESS_OR_EQUAL},
    {"=", COMBINE_EQUAL},
    {"==", COMBINE_EQUAL},
    {">", COMBINE_GREATER},
    {">=", COMBINE_GREATER_OR_EQUAL},
    {"and", COMBINE_AND},
    {"elevator", COMBINE_ELEVATOR},
    {"equal", COMBINE_EQUAL},
    {"greater", COMBINE_GREATER},
    {"greaterorequal", COMBINE_GREATER_OR_EQUAL},
    {"less", COMBINE_LESS},
    {"lessorequal", COMBINE_LESS_OR_EQUAL},
    {"max", COMBINE_MAX},
    {"min", COMBINE_MIN},
    {"minus", COMBINE_MINUS},
    {"nand", COMBINE_NAND},
    {"nor", COMBINE_NOR},
    {"not", COMBINE_NOT},
    {"notequal", COMBINE_NOT_EQUAL},
    {"or", COMBINE_OR},
    {"plus", COMBINE_PLUS},
    {"range", COMBINE_RANGE},
    {"select", COMBINE_SELECT},
    {"selectsum", COMBINE_SELECTSUM},
    {"times", COMBINE_TIMES},
    {"xnor", COMBINE_XNOR},
    {"xor", COMBINE_XOR},
};

// Comparisons with 0 count a NaN as non-zero.
bool nonZero(f32 v)
{
    return !(v == 0.0f);
}

u32 currentPosition(f32 index, u32 count)
{
    // The negated test catches NaN together with negative values, which must not reach the
    // conversion to u32 below. With four inputs, 2.9 gives 2, -1 gives 0 and 7 gives 3.
    if (count == 0 || !(index > 0.0f))
        return 0;
    if (index >= f32(count - 1))
        return count - 1;
    return u32(index);
}

// With a NaN on either side only COMBINE_NOT_EQUAL holds.
bool holds(u32 op, f32 a, f32 b)
{
    switch (op) {
    case COMBINE_EQUAL:
        return a == b;
    case COMBINE_NOT_EQUAL:
        return a != b;
    case COMBINE_GREATER:
        return a > b;
    case COMBINE_GREATER_OR_EQUAL:
        return a >= b;
    case COMBINE_LESS:
        return a < b;
    // Only COMBINE_LESS_OR_EQUAL gets here, because the caller passes nothing but the six
    // comparisons.
    default:
        return a <= b;
    }
}

u32 nonZeroCount(u32 count, const f32* in)
{
    u32 n = 0;
    for (u32 i = 0; i < count; ++i)
        n += nonZero(in[i]) ? 1 : 0;
    return n;
}

// The first input that is (or is not) zero: its position, or count when there is none.
u32 firstWhere(u32 count, const f32* in, bool wantZero)
{
    // For {1, 0, 3} the result is 1 when a zero is wanted and 0 otherwise.
    for (u32 i = 0; i < count; ++i)
        if (nonZero(in[i]) != wantZero)
            return i;
    return count;
}

// Writes the result of the first input found, or the fallback with index 0.
void firstFound(u32 count, const f32* in, bool wantZero, f32 foundOutput, f32 noneOutput, f32& index,
                f32& output, bool outputFoundValue)
{
    const u32 at = firstWhere(count, in, wantZero);
    if (at < count) {
        output = outputFoundValue ? in[at] : foundOutput;
        index = f32(at);
    } else {
        output = noneOutput;
        index = 0.0f;
    }
}

// The search starts from the current position k, which must be below count, and only a strictly
// better input replaces it. This keeps the index steady on ties: the maximum of {5, 9, 9} stays at
// 2 when k is 2, but moves to 1 when k is 0.
void extreme(u32 count, const f32* in, u32 k, bool largest, f32& index, f32& output)
{
    f32 best = in[k];
    u32 at = k;
    for (u32 i = 0; i < count; ++i) {
        if (largest ? in[i] > best : in[i] < best) {
            best = in[i];
            at = i;
        }
    }
    output = best;
    index = f32(at);
}

// Floors 1 .. count - 1 are the call buttons; input 0 asks for the next floor after the index.
void elevator(u32 count, const f32* in, u32 k, f32& index, f32& output)
{
    // Starting from 0 means a button must be positive to call. The largest value wins, and the
    // lowest floor among equals.
    f32 best = 0.0f;
    u32 called = 0;
    for (u32 i = 1; i < count; ++i) {
        if (in[i] > best) {
            best = in[i];
            called = i;
        }
    }
    if (called > 0) {
        output = f32(called);
        index = f32(called);
        return;
    }
    // With four inputs, k = 0, 1, 2, 3 gives floors 1, 2, 3, 1. The test on count also keeps the
    // modulo from dividing by zero. Only the output moves here; the index stays at k.
    if (count > 1 && in[0] > 0.0f)
        output = f32(k % (count - 1) + 1);
    index = f32(k);
}

} // namespace

u32 combinerOperatorByName(const char* keyword)
{
    if (!keyword)
        return COMBINE_NONE;
    const Keyword* end = kKeywords + kCombinerKeywordCount;
    // lower_bound stops at the first entry not below the keyword, so an unknown word lands on a
    // neighbour or the end and the final comparison rejects it. Letter case matters.
    const Keyword* found =
        std::lower_bound(kKeywords, end, keyword, [](const Keyword& entry, const char* text) {
            return std::strcmp(entry.text, text) < 0;
        });
    return found != end && std::strcmp(found->text, keyword) == 0 ? found->id : COMBINE_NONE;
}

const char* combinerKeyword(u32 position)
{
    return position < kCombinerKeywordCount ? kKeywords[position].text : nullptr;
}

void evaluateCombinerOperator(u32 op, u32 count, const f32* in, f32& index, f32& output, bool indexChanged)
{
    // k is 0 for an empty list too, so without this check max, min and the selects would read an
    // input that does not exist.
    const bool needsPosition = op == COMBINE_MAX || op == COMBINE_MIN || op == COMBINE_SELECT ||
                               op == COMBINE_SELECTSUM || op == COMBINE_ELEVATOR;
    if (count == 0 && needsPosition)
        return;
    const u32 k = currentPosition(index, count);
    switch (op) {
    case COMBINE_PLUS: {
        f32 sum = 0.0f;
        for (u32 i = 0; i < count; ++i)
            sum += in[i];
        output = sum;
        break;
    }
    case COMBINE_MINUS: {
        // A single input is negated: {5} gives -5, while {5, 2, 1} gives 2.
        f32 difference = count > 1 ? in[0] : 0.0f;
        for (u32 i = count > 1 ? 1 : 0; i < count; ++i)
            difference -= in[i];
        output = difference;
        break;
    }
    case COMBINE_TIMES: {
        f32 product = 1.0f;
        for (u32 i = 0; i < count; ++i)
            product *= in[i];
        output = product;
        break;
    }
    case COMBINE_MAX:
    case COMBINE_MIN:
        extreme(count, in, k, op == COMBINE_MAX, index, output);
        return;
    case COMBINE_OR:
        // The output is the found input itself, not 1: {0, 3, 2} gives output 3 and index 1.
        firstFound(count, in, false, 0.0f, 0.0f, index, output, true);
        return;
    case COMBINE_AND:
        // The first zero decides: {1, 0, 1} gives output 0 and index 1. With no zero, or no
        // inputs, the output is 1.
        firstFound(count, in, true, 0.0f, 1.0f, index, output, false);
        return;
    case COMBINE_NAND:
        firstFound(count, in, true, 1.0f, 0.0f, index, output, false);
        return;
    case COMBINE_NOR:
        firstFound(count, in, false, 0.0f, 1.0f, index, output, false);
        return;
    case COMBINE_XOR:
    case COMBINE_XNOR: {
        // Parity generalizes the operator to many inputs: three non-zero inputs give 1 for xor and
        // 0 for xnor, and no inputs give the reverse.
        const bool odd = nonZeroCount(count, in) % 2 == 1;
        output = odd == (op == COMBINE_XOR) ? 1.0f : 0.0f;
        break;
    }
    case COMBINE_NOT:
        output = count == 0 || in[0] == 0.0f ? 1.0f : 0.0f;
        break;
    case COMBINE_SELECT:
        output = in[k];
        break;
    case COMBINE_SELECTSUM:
        // The sum builds on the previous output, so without this test it would grow at every
        // evaluation.
        if (indexChanged)
            output += in[k];
        break;
    case COMBINE_ELEVATOR:
        elevator(count, in, k, index, output);
        return;
    case COMBINE_EQUAL:
    case COMBINE_NOT_EQUAL:
    case COMBINE_GREATER:
    case COMBINE_GREATER_OR_EQUAL:
    case COMBINE_LESS:
    case COMBINE_LESS_OR_EQUAL:
        // Only neighbours are compared, so {1, 3, 1} passes as "not equal". {1, 2, 2} fails "less"
        // with index 2, the right-hand input of the failing pair. Fewer than two inputs count as
        // true.
        output = 1.0f;
        for (u32 i = 1; i < count; ++i) {
            if (!holds(op, in[i - 1], in[i])) {
                output = 0.0f;
                index = f32(i);
                return;
            }
        }
        break;
    case COMBINE_RANGE: {
        f32 low = count ? in[0] : 0.0f, high = low;
        for (u32 i = 1; i < count; ++i) {
            low = std::min(low, in[i]);
            high = std::max(high, in[i]);
        }
        output = high - low;
        break;
    }
    default:
        return;
    }
    index = f32(k);
}

void evaluateMathFunction(int code, const f32 in[6], f32 result[3])
{
    const Vec3 inputs[2] = {{in[0], in[1], in[2]}, {in[3], in[4], in[5]}};
    // Loaded with the old result, so whatever evaluateVectorOp leaves unwritten comes back
    // unchanged.
    Vec3 out = {result[0], result[1], result[2]};
    evaluateVectorOp(code, inputs, &out, 1);
    result[0] = out.x;
    result[1] = out.y;
    result[2] = out.z;
}
