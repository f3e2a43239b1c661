// The operation set of the vector-math node: one of 27 operations applied to two vector inputs,
// writing one vector output, with non-finite results cleaned to 0. Angles are radians.
#pragma once

#include "core/Vector.h"

constexpr int kVectorOpCount = 27;

// Computes out0 = op(in0, in1), with inputs = {in0, in1}; scalar results go to output[0].x with y
// and z set to 0. An op outside 0..26 computes nothing. Then every non-finite component of the
// first `count` output vectors (the node passes 1) becomes 0.
void evaluateVectorOp(int op, const Vec3* inputs, Vec3* output, int count);

// The operation's label, such as "in0 + in1 -> out0"; "<unknown>" outside 0..26.
const char* vectorOpLabel(int op);
