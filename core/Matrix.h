// The 4x4 float matrix every transform of the game is written in. Storage is row-major and the
// library uses row vectors: a point p maps to (p, 1) · M, so rows 0 to 2 are the images of the X,
// Y and Z axes and row 3 is the translation; for an affine transform column 3 is (0, 0, 0, 1).
// mat44Multiply(out, a, b) applies a first, then b.
//
// Everything is a free function on plain data, outputs first. Unless a line says otherwise an
// output must not share storage with an input. Nothing is checked: a singular matrix, a zero axis
// or a zero projection range gives infinite or NaN elements.
#pragma once

#include "core/Vector.h"

struct Matrix44 {
    f32 m[4][4]; // m[r][c], element number 4r + c

    f32& operator()(int r, int c) { return m[r][c]; }
    f32 operator()(int r, int c) const { return m[r][c]; }
    // The first three floats of row r.
    Vec3 row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    void setRow(int r, const Vec3& v)
    {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
    }

    // Rows 0 to 3 copied as given, each with its fourth float.
    static void setRows(Matrix44& out, const Vec4& x, const Vec4& y, const Vec4& z, const Vec4& t);
    // General inverse by cofactors; out may be m.
    static void invert(Matrix44& out, const Matrix44& m);
};

// The affine use of a Matrix44: the 3x3 part and the translation row, column 3 taken as
// (0, 0, 0, 1). There is no separate storage.
struct Matrix34 {
    // Inverse of the 3x3 part by adjugate, translation -(t · inverse); m's column 3 is never read
    // and out's is written (0, 0, 0, 1). out may be m.
    static void invert(Matrix44& out, const Matrix44& m);
};

// Transforms.
void transformPoint(Vec4& out, const Matrix44& m, const Vec3& p); // (p, 1) · m, all four components
void transformPoint3(Vec3& out, const Matrix44& m, const Vec3& p);
void transformPointXY(f32 out[2], const Matrix44& m, const Vec3& p);
void rotateVector(Vec3& out, const Matrix44& m, const Vec3& v); // v · 3x3 part
void rotateVectorXY(f32 out[2], const Matrix44& m, const Vec3& v);
// (row 0 · v, row 1 · v, row 2 · v): v turned back by the inverse of an orthonormal 3x3 part.
void inverseRotateVector(Vec3& out, const Matrix44& m, const Vec3& v);
void transformVec4(Vec4& out, const Matrix44& m, const Vec4& v);
// m applied as a column-vector matrix: (row i · v) over all four floats of each row.
void transformVec4Transposed(Vec4& out, const Matrix44& m, const Vec4& v);
// The plane (a, b, c, d) that the points of plane, transformed by the rigid m, satisfy.
void transformPlane(Vec4& out, const Matrix44& m, const Vec4& plane);

// Builders: each writes all sixteen elements.
void mat44Identity(Matrix44& out);
void mat44Zero(Matrix44& out);
void mat44FromTranslation(Matrix44& out, const Vec3& t);
void mat44FromScale(Matrix44& out, f32 sx, f32 sy, f32 sz);
void mat44FromDiagonal(Matrix44& out, f32 a, f32 b, f32 c, f32 d);
// Right-handed rotation about axis (any length but zero) given the angle's sine and cosine.
void mat44RotateAxis(Matrix44& out, const Vec3& axis, f32 s, f32 c);
void mat44FromAxisAngle(Matrix44& out, const Vec3& axis, f32 angle);
// m := m · R, the rotation applied after m about a parent-space axis.
void mat44PostRotateAxis(Matrix44& m, const Vec3& axis, f32 s, f32 c);
// m := R · m, the rotation applied before m about a local axis.
void mat44PreRotateAxis(Matrix44& m, const Vec3& axis, f32 s, f32 c);
void mat44PostRotateAxisAngle(Matrix44& m, const Vec3& axis, f32 angle);
void mat44PreRotateAxisAngle(Matrix44& m, const Vec3& axis, f32 angle);
// Rotation by angleDegrees and uniform scale in the XY plane, then translation by t.
void mat44FromAngleScale2D(Matrix44& out, const f32 t[2], f32 scale, f32 angleDegrees);
// Mirror across the plane (a, b, c, d); exact for a unit normal.
void mat44Reflect(Matrix44& out, const Vec4& plane);
// Right-handed view matrix: the camera looks down its -z axis and the eye maps to the origin.
void mat44LookAt(Matrix44& out, const Vec3& eye, const Vec3& target, const Vec3& up);
// l, r, b, t are the frustum bounds at distance 1; depth runs 0 at z = -n to 1 at z = -f, w = -z.
void mat44PerspectiveOffCenter(Matrix44& out, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f);
// The narrower of the two fields of view wins and the other follows from the aspect ratio.
void mat44PerspectiveFov(Matrix44& out, f32 fovXDegrees, f32 fovYDegrees, f32 aspect, f32 n, f32 f);
// Depth is (z - n) / (f - n), without the sign change of the perspective.
void mat44OrthoOffCenter(Matrix44& out, f32 l, f32 r, f32 b, f32 t, f32 n, f32 f);
void mat44Ortho(Matrix44& out, f32 w, f32 h, f32 n, f32 f);

// In-place scaling; only the elements named change.
void mat44Scale(Matrix44& m, f32 k);                      // the 3x3 part
void mat44ScaleAffine(Matrix44& m, f32 k);                // the 3x3 part and the translation
void mat44ScaleColumns(Matrix44& m, const Vec3& s);       // rows 0..2, element (r, c) times s[c]
void mat44ScaleColumnsAffine(Matrix44& m, const Vec3& s); // rows 0..3: m := m · diag(s, 1)
void mat44ScaleRows(Matrix44& m, const Vec3& s);          // m := diag(s) · m, a local-space scale

// Products and inverses.
// out may be a or b. Inline, for the many products a tick makes of bone and body placements.
inline void mat44Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b)
{
    // The product goes through a temporary so that out may be a or b.
    alignas(16) Matrix44 product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    out = product;
}
// In place for a rigid m: the 3x3 part transposed, translation (-t) · transposed; column 3 kept.
void mat44InvertRigid(Matrix44& m);
void mat44Transpose(Matrix44& m); // all six pairs, row 3 and column 3 included

// The lengths of rows 0, 1 and 2 of an object's world matrix: its scale along its own axes.
void getObjectScale(Vec3& out, const Matrix44& worldMatrix);

void mat44Copy(Matrix44& out, const Matrix44& m);
bool mat44Equal(const Matrix44& a, const Matrix44& b); // a NaN element never compares equal
// True unless some difference a - b lies outside [-tolerance, tolerance].
bool mat44NearlyEqual(const Matrix44& a, const Matrix44& b, f32 tolerance);
