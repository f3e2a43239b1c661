// The arithmetic of the signal nodes that fold or combine their inputs: the 22 operators of the
// "combiner" node, found by keyword for the content tools, and the vector functions of the
// "mathNode" node (the vector-math operation set, applied to two 3-vectors).
#pragma once

#include "core/Types.h"

enum CombinerOperatorId : u32 {
    COMBINE_NONE = 0,
    COMBINE_PLUS = 1,
    COMBINE_MINUS,
    COMBINE_TIMES,
    COMBINE_MAX,
    COMBINE_MIN,
    COMBINE_OR,
    COMBINE_AND,
    COMBINE_XOR,
    COMBINE_NOT,
    COMBINE_SELECT,
    COMBINE_SELECTSUM,
    COMBINE_NAND,
    COMBINE_NOR,
    COMBINE_XNOR,
    COMBINE_ELEVATOR,
    COMBINE_EQUAL,
    COMBINE_NOT_EQUAL,
    COMBINE_GREATER,
    COMBINE_GREATER_OR_EQUAL,
    COMBINE_LESS,
    COMBINE_LESS_OR_EQUAL,
    COMBINE_RANGE = 22,
};

constexpr u32 kCombinerKeywordCount = 29;

// The id of a keyword ("plus", ">=", "elevator", ...); 0 for an unknown one.
u32 combinerOperatorByName(const char* keyword);
// The keyword list in the byte order it is searched in.
const char* combinerKeyword(u32 position);

// Folds the first `count` inputs with the operator into output and index. The index reads as the
// attribute truncated toward zero and clamped to 0 .. count - 1; indexChanged says whether the
// index attribute changed since the last evaluation ("selectsum" adds once per change). An
// operator that needs an input position (max, min, select, selectsum, elevator) writes nothing
// without inputs, and the elevator writes nothing with a single input and no call button; an
// unknown id writes nothing.
void evaluateCombinerOperator(u32 op, u32 count, const f32* inputs, f32& index, f32& output,
                              bool indexChanged);

// result = function `code` of the vectors in[0..2] and in[3..5]; a code outside 0..26 leaves the
// result as it was. Non-finite components of the result then become 0.
void evaluateMathFunction(int code, const f32 in[6], f32 result[3]);
