/*
 * Implements the matrix library for row vectors, where a point is multiplied from the left and row
 * 3 carries the translation. Most builders write whole rows through setRow4, and the point and
 * vector helpers narrow the results of transformVec4 and rotateVector. The two affine inverses
 * first invert the 3x3 part and then pass the translation through that result, so their order of
 * steps matters. No state is kept between calls.
 */
#include "core/Matrix.h"

#include <cmath>

namespace {

// Angle conversions of this file.
[[maybe_unused]] const f32 degToRad = 0.017453292f;
[[maybe_unused]] const f32 radToDeg = 57.295776f;
[[maybe_unused]] const f64 degToRadD = 0.017453292519943295;
[[maybe_unused]] const f64 radToDegD = 57.29577951308232;

// The floats arrive by value, so a caller may pass an element of the row being written, as
// invert33 does to keep column 3.
void setRow4(Matrix44& out, int r, f32 a, f32 b, f32 c, f32 d)
{
    out.m[r][0] = a;
    out.m[r][1] = b;
    out.m[r][2] = c;
    out.m[r][3] = d;
}

// The 3x3 inverse by adjugate over determinant into out's 3x3 part.
void invert33(Matrix44& out, const Matrix44& m)
{
    // All nine elements are copied before anything is written, which lets out be m.
    const f32 a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const f32 d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const f32 g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    // The cofactors of row 0 serve twice: for the determinant and as column 0 of the inverse. For
    // diag(2, 4, 5), c00 is 20 and the determinant 40, so the first element becomes 20/40 = 0.5.
    const f32 c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const f32 k = 1.0f / (a * c00 + b * c01 + c * c02);
    setRow4(out, 0, c00 * k, (c * h - b * i) * k, (b * f - c * e) * k, out.m[0][3]);
    setRow4(out, 1, c01 * k, (a * i - c * g) * k, (c * d - a * f) * k, out.m[1][3]);
    setRow4(out, 2, c02 * k, (b * g - a * h) * k, (a * e - b * d) * k, out.m[2][3]);
}

} // namespace

void Matrix44::setRows(Matrix44& out, const Vec4& x, const Vec4& y, const Vec4& z, const Vec4& t)
{
    const Vec4* rows[4] = {&x, &y, &z, &t};
    for (int r = 0; r < 4; ++r)
        setRow4(out, r, rows[r]->x, rows[r]->y, rows[r]->z, rows[r]->w);
}

void Matrix44::invert(Matrix44& out, const Matrix44& m)
{
    // Flat indexing, element 4r + c: a[5] is m[1][1] and a[12] the x translation. The results
    // collect in inv, so a stays intact when out is m.
    const f32* a = &m.m[0][0];
    f32 inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // inv already holds the cofactors transposed, so its column 0 (inv[0], inv[4], inv[8],
    // inv[12]) pairs with row 0 of m to give the determinant. An identity with a[12] = 3 gives
    // determinant 1 and inv[12] = -3.
    const f32 k = 1.0f / (a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12]);
    f32* o = &out.m[0][0];
    for (int i = 0; i < 16; ++i)
        o[i] = inv[i] * k;
}

void Matrix34::invert(Matrix44& out, const Matrix44& m)
{
    // Taken before invert33, while row 3 is known to be m's own even if out is m.
    const Vec3 t = m.row(3);
    invert33(out, m);
    Vec3 inverseT;
    // Uses the 3x3 inverse just stored in out. With a scale of 2 and translation (4, 0, 0), t
    // becomes (2, 0, 0) and the new row 3 starts with -2: x = 1 maps to 6, and back to 6 · 0.5 - 2
    // = 1.
    rotateVector(inverseT, out, t);
    setRow4(out, 3, -inverseT.x, -inverseT.y, -inverseT.z, 1.0f);
    // invert33 left out's old fourth floats in place, so they are set here.
    out.m[0][3] = 0.0f;
    out.m[1][3] = 0.0f;
    out.m[2][3] = 0.0f;
}

void transformPoint(Vec4& out, const Matrix44& m, const Vec3& p)
{
    // The w of 1 brings in row 3, the translation; rotateVector leaves that row out.
    transformVec4(out, m, {p.x, p.y, p.z, 1.0f});
}

void transformPoint3(Vec3& out, const Matrix44& m, const Vec3& p)
{
    Vec4 r;
    transformPoint(r, m, p);
    // w is dropped without a division, so under a perspective matrix this is not the projected
    // point.
    out = {r.x, r.y, r.z};
}

void transformPointXY(f32 out[2], const Matrix44& m, const Vec3& p)
{
    Vec3 r;
    transformPoint3(r, m, p);
    out[0] = r.x;
    out[1] = r.y;
}

void rotateVector(Vec3& out, const Matrix44& m, const Vec3& v)
{
    out = m.row(0) * v.x + m.row(1) * v.y + m.row(2) * v.z;
}

void rotateVectorXY(f32 out[2], const Matrix44& m, const Vec3& v)
{
    Vec3 r;
    rotateVector(r, m, v);
    out[0] = r.x;
    out[1] = r.y;
}

void inverseRotateVector(Vec3& out, const Matrix44& m, const Vec3& v)
{
    // Dotting with the rows multiplies by the transpose, which is the inverse only while the rows
    // are orthonormal. With a uniform scale of 2, (1, 0, 0) rotated and turned back comes out as
    // (4, 0, 0).
    out = {vec3Dot(m.row(0), v), vec3Dot(m.row(1), v), vec3Dot(m.row(2), v)};
}

void transformVec4(Vec4& out, const Matrix44& m, const Vec4& v)
{
    // out is written one component at a time while v is still being read, so sharing storage with
    // v would corrupt the later components.
    for (int c = 0; c < 4; ++c)
        out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
}

void transformVec4Transposed(Vec4& out, const Matrix44& m, const Vec4& v)
{
    for (int r = 0; r < 4; ++r)
        out[r] = m.m[r][0] * v.x + m.m[r][1] * v.y + m.m[r][2] * v.z + m.m[r][3] * v.w;
}

void transformPlane(Vec4& out, const Matrix44& m, const Vec4& plane)
{
    // A plane transforms by the inverse, applied from the other side, so that the dot product of
    // point and plane is preserved. Moving y = 2, the plane (0, 1, 0, -2), up by 3 gives an
    // inverse row 3 of (0, -3, 0, 1) and a new d of -3 - 2 = -5, that is y = 5.
    Matrix44 inverse = m;
    mat44InvertRigid(inverse);
    transformVec4Transposed(out, inverse, plane);
}

void mat44Identity(Matrix44& out)
{
    mat44FromDiagonal(out, 1.0f, 1.0f, 1.0f, 1.0f);
}

void mat44Zero(Matrix44& out)
{
    mat44FromDiagonal(out, 0.0f, 0.0f, 0.0f, 0.0f);
}

void mat44FromTranslation(Matrix44& out, const Vec3& t)
{
    mat44Identity(out);
    // setRow leaves the fourth float alone, so the 1 from the identity stays.
    out.setRow(3, t);
}

void mat44FromScale(Matrix44& out, f32 sx, f32 sy, f32 sz)
{
    mat44FromDiagonal(out, sx, sy, sz, 1.0f);
}

void mat44FromDiagonal(Matrix44& out, f32 a, f32 b, f32 c, f32 d)
{
    setRow4(out, 0, a, 0.0f, 0.0f, 0.0f);
    setRow4(out, 1, 0.0f, b, 0.0f, 0.0f);
    setRow4(out, 2, 0.0f, 0.0f, c, 0.0f);
    setRow4(out, 3, 0.0f, 0.0f, 0.0f, d);
}

void mat44RotateAxis(Matrix44& out, const Vec3& axis, f32 s, f32 c)
{
    const f32 inv = 1.0f / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const f32 x = axis.x * inv, y = axis.y * inv, z = axis.z * inv;
    const f32 k = 1.0f - c;
    // The signs of the s terms suit row vectors. About Z with s = 1 and c = 0, row 0 is (0, 1, 0),
    // so X turns to Y. s and c must belong to one angle, or the result is no pure rotation.
    setRow4(out, 0, k * x * x + c, k * x * y + s * z, k * x * z - s * y, 0.0f);
    setRow4(out, 1, k * x * y - s * z, k * y * y + c, k * y * z + s * x, 0.0f);
    setRow4(out, 2, k * x * z + s * y, k * y * z - s * x, k * z * z + c, 0.0f);
    setRow4(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
}

void mat44FromAxisAngle(Matrix44& out, const Vec3& axis, f32 angle)
{
    // The angle is in radians, unlike in the functions whose parameter names say degrees.
    mat44RotateAxis(out, axis, std::sin(angle), std::cos(angle));
}

void mat44PostRotateAxis(Matrix44& m, const Vec3& axis, f32 s, f32 c)
{
    Matrix44 r;
    mat44RotateAxis(r, axis, s, c);
    // As the second factor, r also turns m's translation: 90 degrees about Z moves (1, 0, 0) to
    // (0, 1, 0).
    mat44Multiply(m, m, r);
}

void mat44PreRotateAxis(Matrix44& m, const Vec3& axis, f32 s, f32 c)
{
    Matrix44 r;
    mat44RotateAxis(r, axis, s, c);
    // As the first factor, r leaves row 3 of m, the translation, unchanged.
    mat44Multiply(m, r, m);
}

void mat44PostRotateAxisAngle(Matrix44& m, const Vec3& axis, f32 angle)
{
    mat44PostRotateAxis(m, axis, std::sin(angle), std::cos(angle));
}

void mat44PreRotateAxisAngle(Matrix44& m, const Vec3& axis, f32 angle)
{
    mat44PreRotateAxis(m, axis, std::sin(angle), std::cos(angle));
}

void mat44FromAngleScale2D(Matrix44& out, const f32 t[2], f32 scale, f32 angleDegrees)
{
    // An angle of exactly 0 skips the trigonometry, so an unrotated sprite scales exactly.
    f32 c = scale;
    f32 s = 0.0f;
    if (angleDegrees != 0.0f) {
        const f32 a = angleDegrees * degToRad;
        c = std::cos(a) * scale;
        s = std::sin(a) * scale;
    }
    // s and c already include the scale. At 90 degrees and scale 2, (1, 0) lands on about (0, 2)
    // before t is added; z is not scaled.
    setRow4(out, 0, c, s, 0.0f, 0.0f);
    setRow4(out, 1, -s, c, 0.0f, 0.0f);
    setRow4(out, 2, 0.0f, 0.0f, 1.0f, 0.0f);
    setRow4(out, 3, t[0], t[1], 0.0f, 1.0f);
}

void mat44Reflect(Matrix44& out, const Vec4& plane)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * plane[i] * plane[j];
        out.m[i][3] = 0.0f;
    }
    // Row 3 moves the mirror off the origin. For y = 3, the plane (0, 1, 0, -3), q is 6 and the y
    // scale -1, so y = 1 maps to -1 + 6 = 5.
    const f32 q = -2.0f * plane.w * (plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
    setRow4(out, 3, q * plane.x, q * plane.y, q * plane.z, 1.0f);
}

void mat44LookAt(Matrix44& out, const Vec3& eye, const Vec3& target, const Vec3& up)
{
    // Points from the target back to the eye, because the camera looks along -z.
    Vec3 z = eye - target;
    vec3Normalize(z);
    // up must not be parallel to the view direction: the cross product would be zero and give no x
    // axis.
    Vec3 x = vec3Cross(up, z);
    vec3Normalize(x);
    // Already of unit length, as z and x are perpendicular unit vectors.
    const Vec3 y = vec3Cross(z, x);
    // The axes go into columns, so that multiplying a point takes its dot product with each of
    // them.
    for (int r = 0; r < 3; ++r)
        setRow4(out, r, x[r], y[r], z[r], 0.0f);
    // Row 3 must be clear of translation while -eye is rotated through the matrix. With the eye at
    // (0, 0, 5) looking at the origin, t becomes (0, 0, -5), which puts the origin 5 in front of
    // the camera.
    setRow4(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    Vec4 t;
    transformPoint(t, out, -eye);
    setRow4(out, 3, t.x, t.y, t.z, t.w);
}

void mat44PerspectiveOffCenter(Matrix44& out, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f)
{
    mat44Zero(out);
    out.m[0][0] = 2.0f / (r - l);
    out.m[1][1] = 2.0f / (t - b);
    // Recentres an asymmetric frustum: at z = -1, x = r gives (2r - (l + r)) / (r - l) = 1.
    out.m[2][0] = (l + r) / (r - l);
    out.m[2][1] = (b + t) / (t - b);
    // Together with m[3][2] this sets the depth. For n = 1 and f = 3 both are -1.5: z = -1 gives
    // 0, and z = -3 gives 3, which divided by w = 3 is 1.
    out.m[2][2] = f / (n - f);
    out.m[2][3] = -1.0f;
    out.m[3][2] = n * f / (n - f);
}

void mat44PerspectiveFov(Matrix44& out, f32 fovXDegrees, f32 fovYDegrees, f32 aspect, f32 n, f32 f)
{
    f32 tx = std::tan(fovXDegrees * degToRad * 0.5f);
    f32 ty = std::tan(fovYDegrees * degToRad * 0.5f);
    // Only one extent shrinks, until tx / ty equals aspect. Two 90 degree angles with aspect 2
    // give tx = ty = 1, and ty drops to 0.5.
    if (tx > ty * aspect)
        tx = ty * aspect;
    else
        ty = tx / aspect;
    mat44PerspectiveOffCenter(out, -tx, tx, -ty, ty, n, f);
}

void mat44OrthoOffCenter(Matrix44& out, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f)
{
    mat44Zero(out);
    out.m[0][0] = 2.0f / (r - l);
    out.m[1][1] = 2.0f / (t - b);
    out.m[2][2] = 1.0f / (f - n);
    // The offsets map l to -1 and r to 1: for 0 to 800, x = 0 gives -1 and x = 800 gives 2 - 1 =
    // 1. Swapping b and t turns y over.
    setRow4(out, 3, (l + r) / (l - r), (t + b) / (b - t), n / (n - f), 1.0f);
}

void mat44Ortho(Matrix44& out, f32 w, f32 h, f32 n, f32 f)
{
    mat44Zero(out);
    out.m[0][0] = 2.0f / w;
    out.m[1][1] = 2.0f / h;
    out.m[2][2] = 1.0f / (f - n);
    // The same depth as mat44OrthoOffCenter, with x and y centred on 0, so no offset is needed for
    // them.
    setRow4(out, 3, 0.0f, 0.0f, n / (n - f), 1.0f);
}

void mat44Scale(Matrix44& m, f32 k)
{
    mat44ScaleRows(m, {k, k, k});
}

void mat44ScaleAffine(Matrix44& m, f32 k)
{
    mat44Scale(m, k);
    // Scales the transformed point as a whole. With k = 2, a translation of 4 becomes 8 here,
    // while mat44Scale leaves it at 4.
    m.setRow(3, m.row(3) * k);
}

void mat44ScaleColumns(Matrix44& m, const Vec3& s)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= s[c];
}

void mat44ScaleColumnsAffine(Matrix44& m, const Vec3& s)
{
    mat44ScaleColumns(m, s);
    for (int c = 0; c < 3; ++c)
        m.m[3][c] *= s[c];
}

void mat44ScaleRows(Matrix44& m, const Vec3& s)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= s[r];
}

void mat44InvertRigid(Matrix44& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c) {
            const f32 swap = m.m[r][c];
            m.m[r][c] = m.m[c][r];
            m.m[c][r] = swap;
        }
    Vec3 t;
    // Needs the 3x3 part already transposed. For a 90 degree turn about Z with translation (1, 0,
    // 0), the new row 3 is (0, 1, 0), which brings the image of the origin back to the origin.
    rotateVector(t, m, -m.row(3));
    m.setRow(3, t);
}

void mat44Transpose(Matrix44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const f32 swap = m.m[r][c];
            m.m[r][c] = m.m[c][r];
            m.m[c][r] = swap;
        }
}

void getObjectScale(Vec3& out, const Matrix44& worldMatrix)
{
    // Lengths carry no sign, so a mirrored axis scaled by -2 reports 2.
    out = {vec3Length(worldMatrix.row(0)), vec3Length(worldMatrix.row(1)), vec3Length(worldMatrix.row(2))};
}

void mat44Copy(Matrix44& out, const Matrix44& m)
{
    out = m;
}

bool mat44Equal(const Matrix44& a, const Matrix44& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(a.m[r][c] == b.m[r][c]))
                return false;
    return true;
}

bool mat44NearlyEqual(const Matrix44& a, const Matrix44& b, f32 tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const f32 d = a.m[r][c] - b.m[r][c];
            // A difference of exactly the tolerance passes. A NaN difference fails both
            // comparisons and so does not make the answer false, unlike in mat44Equal.
            if (d < -tolerance || d > tolerance)
                return false;
        }
    return true;
}
