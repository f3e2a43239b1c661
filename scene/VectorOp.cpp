/*
 * Evaluates one vector operation picked by number from a table that pairs each label with a
 * function. evaluateVectorOp bounds the number, calls the entry and then cleans the output, so the
 * table functions can divide and take roots without testing their inputs. The small templates and
 * helpers above the table apply a scalar function per component or pack a scalar into x.
 */
#include "scene/VectorOp.h"

#include <cmath>

namespace {

using VectorFunction = Vec3 (*)(const Vec3& a, const Vec3& b);

// The lambdas in the table capture nothing, so they convert to plain function pointers and an
// entry needs no further state.
struct VectorOpEntry {
    const char* label;
    VectorFunction function;
};

template <typename F> Vec3 each(const Vec3& a, F f)
{
    return {f(a.x), f(a.y), f(a.z)};
}

template <typename F> Vec3 each(const Vec3& a, const Vec3& b, F f)
{
    return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)};
}

// Packs a scalar result so that y and z are overwritten too, leaving no earlier output behind in
// them.
Vec3 scalar(f32 value)
{
    return {value, 0.0f, 0.0f};
}

// Angles for an XYZ Euler order: a turn about X by x, then about Z by z, takes +Y onto v.
Vec3 orient(const Vec3& v)
{
    // For v = (1, 0, 0) this gives asin(0) = 0 and atan2(-1, 0) = -pi/2: a quarter turn about Z
    // that takes +Y onto +X.
    return {std::asin(v.z / vec3Length(v)), 0.0f, std::atan2(-v.x, v.y)};
}

// For (1, 0, 0) and (1, 1, 0) this is 1 / sqrt(1 * 2), about 0.707. A zero vector gives 0 / 0.
f32 cosBetween(const Vec3& a, const Vec3& b)
{
    return vec3Dot(a, b) / std::sqrt(vec3LengthSq(a) * vec3LengthSq(b));
}

// Indexed by op. Degenerate inputs (zero vectors, zero divisors, roots of negatives) give
// non-finite components, which the clean-up turns into 0.
const VectorOpEntry kVectorOps[kVectorOpCount] = {
    {"in0 + in1 -> out0", [](const Vec3& a, const Vec3& b) { return a + b; }},
    {"in0 - in1 -> out0", [](const Vec3& a, const Vec3& b) { return a - b; }},
    {"in0 * in1 -> out0",
     [](const Vec3& a, const Vec3& b) { return each(a, b, [](f32 x, f32 y) { return x * y; }); }},
    {"in0 / in1 -> out0",
     [](const Vec3& a, const Vec3& b) { return each(a, b, [](f32 x, f32 y) { return x / y; }); }},
    {"in0 ^ in1 -> out0",
     [](const Vec3& a, const Vec3& b) { return each(a, b, [](f32 x, f32 y) { return std::pow(x, y); }); }},
    {"inverse(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return 1.0f / x; }); }},
    {"invsqrt(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return 1.0f / std::sqrt(x); }); }},
    {"sqrt(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return std::sqrt(x); }); }},
    {"sin(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return std::sin(x); }); }},
    {"cos(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return std::cos(x); }); }},
    {"tan(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return std::tan(x); }); }},
    {"asin(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return std::asin(x); }); }},
    {"acos(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return std::acos(x); }); }},
    {"atan(in0) -> out0",
     [](const Vec3& a, const Vec3&) { return each(a, [](f32 x) { return std::atan(x); }); }},
    {"atan2(in0, in1) -> out0",
     [](const Vec3& a, const Vec3& b) { return each(a, b, [](f32 y, f32 x) { return std::atan2(y, x); }); }},
    {"dot(in0, in1) -> out0.x", [](const Vec3& a, const Vec3& b) { return scalar(vec3Dot(a, b)); }},
    {"cross(in0, in1) -> out0", [](const Vec3& a, const Vec3& b) { return vec3Cross(a, b); }},
    {"length(in0) -> out0.x", [](const Vec3& a, const Vec3&) { return scalar(vec3Length(a)); }},
    {"lengthSquared(in0) -> out0.x", [](const Vec3& a, const Vec3&) { return scalar(vec3LengthSq(a)); }},
    {"in0 / length(in0) -> out0", [](const Vec3& a, const Vec3&) { return vec3Normalized(a); }},
    {"dist(in0, in1) -> out0.x", [](const Vec3& a, const Vec3& b) { return scalar(vec3Length(a - b)); }},
    {"distSquared(in0, in1) -> out0.x",
     [](const Vec3& a, const Vec3& b) { return scalar(vec3LengthSq(a - b)); }},
    {"angle(in0, in1) -> out0.x",
     [](const Vec3& a, const Vec3& b) { return scalar(std::acos(cosBetween(a, b))); }},
    {"orient(in0) -> out0", [](const Vec3& a, const Vec3&) { return orient(a); }},
    {"direction(in0, in1) -> out0", [](const Vec3& a, const Vec3& b) { return orient(b - a); }},
    {"sin(in0, in1) -> out0.x",
     [](const Vec3& a, const Vec3& b) {
         const f32 dot = vec3Dot(a, b);
         // Takes the sine as sqrt(1 - cos squared), so it has no sign: swapping the inputs changes
         // nothing. Perpendicular vectors have dot 0 and give 1.
         return scalar(std::sqrt(1.0f - dot * dot / (vec3LengthSq(a) * vec3LengthSq(b))));
     }},
    {"cos(in0, in1) -> out0.x", [](const Vec3& a, const Vec3& b) { return scalar(cosBetween(a, b)); }},
};

f32 finiteOrZero(f32 value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

void evaluateVectorOp(int op, const Vec3* inputs, Vec3* output, int count)
{
    // The function returns its result by value before the store, so output may be the same memory
    // as inputs.
    if (op >= 0 && op < kVectorOpCount)
        output[0] = kVectorOps[op].function(inputs[0], inputs[1]);
    // Runs for an unknown op as well, on whatever the output already held. With count 0 even a
    // fresh result stays uncleaned.
    for (int i = 0; i < count; ++i)
        output[i] = each(output[i], finiteOrZero);
}

const char* vectorOpLabel(int op)
{
    return op >= 0 && op < kVectorOpCount ? kVectorOps[op].label : "<unknown>";
}
