/*
 * Converts between Euler angles in radians, quaternions and rotation matrices for six axis orders,
 * and compares or re-expresses angle triples. Each angle is stored under its own axis, whatever
 * the order; axesOf names the first, middle and last axis to turn and gives a sign that lets one
 * set of formulas serve all orders. Matrices hold the turned axes as rows. Apart from whole turns,
 * a rotation has two triples, related by flipped, but at a middle angle of plus or minus 90
 * degrees only a sum or difference of the outer angles counts, so extraction and comparison treat
 * that pole separately.
 */
#include "core/Euler.h"

#include "core/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

const f32 kPi = std::bit_cast<f32>(0x40490FDBu);
const f32 kHalfPi = std::bit_cast<f32>(0x3FC90FDBu);
// Beyond this |t| the quaternion is taken to sit on a pole of its order.
const f32 kPoleLimit = std::bit_cast<f32>(0x3F7FF972u);

// The axes (i, j, k) of each order, turned in that sequence, and the order's parity.
constexpr int kOrderAxes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
// The last three orders are odd permutations of x, y, z. Their axes form a left-handed triple, in
// which a positive turn runs backwards, so the formulas multiply each sine by -1.
constexpr s8 kOrderParity[6] = {1, 1, 1, -1, -1, -1};

// Signs of the second terms of x, y, z and w in the half-angle product, per order.
constexpr s8 kQuatSigns[6][4] = {
    {-1, 1, -1, 1}, {-1, -1, 1, 1}, {1, -1, -1, 1}, {1, -1, 1, -1}, {-1, 1, 1, -1}, {1, 1, -1, -1},
};

struct OrderAxes {
    int i, j, k;
    f32 s;
};

OrderAxes axesOf(EulerOrder order)
{
    // The order indexes the tables directly, so a new order needs a row in each of them and a
    // wider bound here.
    BH_ASSERT(u32(order) <= 5u, "Euler order outside 0..5");
    const int* a = kOrderAxes[order];
    return {a[0], a[1], a[2], f32(kOrderParity[order])};
}

bool allZeroWords(const Vec3& v)
{
    // Tests bits, not values: -0.0 has its sign bit set and takes the full calculation. Only exact
    // zeros use the identity shortcut, which also returns before the order is looked at.
    return (std::bit_cast<u32>(v.x) | std::bit_cast<u32>(v.y) | std::bit_cast<u32>(v.z)) == 0;
}

void rotation33(f32 r[3][3], const Vec3& angles, EulerOrder order)
{
    if (allZeroWords(angles)) {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                r[row][col] = row == col ? 1.0f : 0.0f;
        return;
    }
    const auto [i, j, k, s] = axesOf(order);
    const f32 ci = std::cos(angles[i]), cj = std::cos(angles[j]), ck = std::cos(angles[k]);
    const f32 si = s * std::sin(angles[i]), sj = s * std::sin(angles[j]), sk = s * std::sin(angles[k]);
    // Row n is where axis n ends up. For order 0 and angles (0, 0, 90 degrees), ck is 0 and sk is
    // 1, so row 0 becomes (0, 1, 0): x turns onto y.
    r[i][i] = cj * ck;
    r[i][j] = cj * sk;
    r[i][k] = -sj;
    r[j][i] = si * sj * ck - ci * sk;
    r[j][j] = si * sj * sk + ci * ck;
    r[j][k] = cj * si;
    r[k][i] = ci * sj * ck + si * sk;
    r[k][j] = ci * sj * sk - si * ck;
    r[k][k] = cj * ci;
}

void completeAffine(Matrix44& m)
{
    // The fourth column and row make a plain rotation without translation; row 3 is the
    // translation row, as vectors multiply from the left.
    for (int r = 0; r < 3; ++r)
        m.m[r][3] = 0.0f;
    m.m[3][0] = 0.0f;
    m.m[3][1] = 0.0f;
    m.m[3][2] = 0.0f;
    m.m[3][3] = 1.0f;
}

f32 clampUnit(f32 v)
{
    // Rounding can push a sine slightly past 1, where asin would return NaN.
    return std::clamp(v, -1.0f, 1.0f);
}

// The same rotation through the other middle angle, left unwrapped.
Vec3 flipped(const Vec3& a, const OrderAxes& axes)
{
    Vec3 b;
    b[axes.i] = a[axes.i] + kPi;
    b[axes.j] = kPi - a[axes.j];
    b[axes.k] = a[axes.k] + kPi;
    return b;
}

} // namespace

Quat quatFromEuler(const Vec3& angles, EulerOrder order)
{
    // Unlike the functions that go through axesOf, a bad order gives the identity here.
    if (u32(order) > 5u)
        return kQuatIdentity;
    const f32 cx = std::cos(angles.x * 0.5f), sx = std::sin(angles.x * 0.5f);
    const f32 cy = std::cos(angles.y * 0.5f), sy = std::sin(angles.y * 0.5f);
    const f32 cz = std::cos(angles.z * 0.5f), sz = std::sin(angles.z * 0.5f);
    const s8* sign = kQuatSigns[order];
    // With a single nonzero angle every second term is zero and all orders agree: 90 degrees about
    // z gives z = w = 0.7071. The signs matter once two angles are nonzero.
    return {
        sx * cy * cz + sign[0] * (cx * sy * sz),
        cx * sy * cz + sign[1] * (sx * cy * sz),
        cx * cy * sz + sign[2] * (sx * sy * cz),
        cx * cy * cz + sign[3] * (sx * sy * sz),
    };
}

void matrix33FromEuler(Matrix44& out, const Vec3& angles, EulerOrder order)
{
    f32 r[3][3];
    rotation33(r, angles, order);
    for (int row = 0; row < 3; ++row)
        out.setRow(row, {r[row][0], r[row][1], r[row][2]});
}

void matrixFromEuler(Matrix44& out, const Vec3& angles, EulerOrder order)
{
    matrix33FromEuler(out, angles, order);
    completeAffine(out);
}

void rotationPairFromEuler(Matrix44 out[2], const Vec3& angles, EulerOrder order)
{
    f32 r[3][3];
    rotation33(r, angles, order);
    for (int row = 0; row < 3; ++row) {
        out[0].setRow(row, {r[row][0], r[row][1], r[row][2]});
        // The transpose of a rotation is its inverse, so the second matrix needs no further sines
        // or cosines.
        out[1].setRow(row, {r[0][row], r[1][row], r[2][row]});
    }
}

void matrixPairFromEuler(Matrix44 out[2], const Vec3& angles, EulerOrder order)
{
    rotationPairFromEuler(out, angles, order);
    completeAffine(out[0]);
    completeAffine(out[1]);
}

Vec3 eulerFromQuat(const Quat& q, EulerOrder order)
{
    const auto [i, j, k, s] = axesOf(order);
    const f32 qi = q[i], qj = q[j], qk = q[k], w = q.w;
    // This is matrix entry [i][k] written in quaternion terms, minus the signed sine of the middle
    // angle. It assumes a unit quaternion.
    const f32 t = 2.0f * (qi * qk - s * qj * w);
    Vec3 a;
    a[j] = std::asin(clampUnit(-s * t));
    if (std::fabs(t) <= kPoleLimit) {
        a[k] = std::atan2(2.0f * s * (qi * qj + s * qk * w), 1.0f - 2.0f * (qj * qj + qk * qk));
        a[i] = std::atan2(2.0f * s * (qj * qk + s * qi * w), 1.0f - 2.0f * (qi * qi + qj * qj));
    } else {
        // Near the pole the outer angles turn about the same line, so the first is set to 0 and
        // the last carries the whole turn.
        a[k] = std::atan2(-2.0f * s * (qi * qj - s * w * qk), 1.0f - 2.0f * (qi * qi + qk * qk));
        a[i] = 0.0f;
    }
    return a;
}

Vec3 eulerFromMatrix(const Matrix44& m, EulerOrder order)
{
    const auto [i, j, k, s] = axesOf(order);
    Vec3 a;
    a[j] = std::asin(clampUnit(-s * m.m[i][k]));
    // Both entries have the cosine of the middle angle as a factor, so they are zero together only
    // at the pole. The test is exact, while eulerFromQuat uses a limit. The rows must be free of
    // scale, since asin takes its entry as it is.
    if (m.m[j][k] == 0.0f && m.m[k][k] == 0.0f) {
        a[k] = std::atan2(-s * m.m[j][i], m.m[j][j]);
        a[i] = 0.0f;
    } else {
        a[k] = std::atan2(s * m.m[i][j], m.m[i][i]);
        a[i] = std::atan2(s * m.m[j][k], m.m[k][k]);
    }
    return a;
}

Vec3 eulerAlternate(const Vec3& angles, EulerOrder order)
{
    // With y as the middle axis, (10, 20, 30) degrees becomes (190, 160, 210) before wrapping.
    const Vec3 b = flipped(angles, axesOf(order));
    return {wrapAngle(b.x), wrapAngle(b.y), wrapAngle(b.z)};
}

Vec3 eulerClosestTo(const Vec3& angles, const Vec3& reference, EulerOrder order)
{
    const Vec3 b = eulerAlternate(angles, order);
    const f32 da = eulerMaxAngleDifference(reference, angles);
    const f32 db = eulerMaxAngleDifference(reference, b);
    // On a tie the alternate triple wins.
    const Vec3 taken = db <= da ? b : angles;
    Vec3 out;
    for (int n = 0; n < 3; ++n) {
        // Moves each angle by whole turns into the half turn either side of the reference, so
        // results may exceed 180 degrees. For reference 350 and angle 10, lo is 170, the remainder
        // -160 becomes 200, and the result is 370.
        const f32 lo = reference[n] - kPi;
        const f32 period = (reference[n] + kPi) - lo;
        f32 r = std::fmod(taken[n] - lo, period);
        if (r < 0.0f)
            r += period;
        out[n] = lo + r;
    }
    return out;
}

f32 eulerMaxAngleDifference(const Vec3& a, const Vec3& b)
{
    f32 largest = 0.0f;
    for (int n = 0; n < 3; ++n)
        largest = std::max(largest, std::fabs(wrapAngle(b[n] - a[n])));
    return largest;
}

bool eulerNearlyEqual(const Vec3& a, const Vec3& b, EulerOrder order, f32 tolerance)
{
    const OrderAxes axes = axesOf(order);
    const auto [i, j, k, s] = axes;
    Vec3 wa = {wrapAngle(a.x), wrapAngle(a.y), wrapAngle(a.z)};
    Vec3 wb = {wrapAngle(b.x), wrapAngle(b.y), wrapAngle(b.z)};
    // At a middle angle of -h only the sum of the outer angles matters, at +h only their
    // difference. For order 0, (10, -90, 30) and (20, -90, 20) degrees both sum to 40 and are
    // equal.
    const f32 h = s * kHalfPi;
    if (std::fabs(wa[j] + h) <= tolerance && std::fabs(wb[j] + h) <= tolerance)
        return std::fabs(wrapAngle((wa[i] + wa[k]) - (wb[i] + wb[k]))) <= tolerance;
    if (std::fabs(wa[j] - h) <= tolerance && std::fabs(wb[j] - h) <= tolerance)
        return std::fabs(wrapAngle((wa[i] - wa[k]) - (wb[i] - wb[k]))) <= tolerance;
    // Brings the middle angle within a quarter turn of zero, so that both triples of one rotation
    // compare alike: (0, 120, 0) becomes (180, 60, 180).
    if (std::fabs(wa[j]) > kHalfPi)
        wa = flipped(wa, axes);
    if (std::fabs(wb[j]) > kHalfPi)
        wb = flipped(wb, axes);
    // The flip can leave an angle a whole turn away from its partner: compare the differences
    // modulo a turn.
    const auto near = [&](int n) { return std::fabs(wrapAngle(wa[n] - wb[n])) <= tolerance; };
    return near(k) && near(i) && near(j);
}

bool vec3AnyAxisWithin(const Vec3& a, const Vec3& b, f32 tolerance)
{
    // One close axis is enough, however far apart the others are, and differences are not wrapped
    // as angles.
    const f32 smallest = std::min({std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z)});
    return smallest <= tolerance;
}
