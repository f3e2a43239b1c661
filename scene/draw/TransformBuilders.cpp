/*
 * Builds local matrices for joints and pivot transforms and multiplies them by a frame derived
 * from the parent. Vectors are rows: translation sits in row 3 and the left factor of a product
 * acts first. buildKindFrame starts from the parent matrix and, for several kinds, swaps its
 * rotation while a pivot point stays put. The frame must get the same translate as the local
 * matrix, since the pivot is formed from it.
 */
#include "scene/draw/TransformBuilders.h"

#include "core/Euler.h"

#include <cmath>

namespace {

Vec3 vec3Of(const f32 v[3])
{
    return {v[0], v[1], v[2]};
}

Quat quatOf(const f32 q[4])
{
    return {q[0], q[1], q[2], q[3]};
}

Quat conjugate(const Quat& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

void translationMatrix(Matrix44& out, const Vec3& t)
{
    mat44FromTranslation(out, t);
}

// F's rotation part becomes r, and the translation moves so that the pivot p stays where F put it.
void replaceRotationKeepingPivot(Matrix44& frame, const Matrix44& r, const Vec3& pivot)
{
    // The pivot must be placed before the rows change, because that needs the old rotation.
    Vec3 placed, turned;
    transformPoint3(placed, frame, pivot);
    rotateVector(turned, r, pivot);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            frame.m[row][column] = r.m[row][column];
    frame.setRow(3, placed - turned);
}

// A v of length 2 asked for 3 is multiplied by 1.5. A zero v has no direction to stretch, and a
// zero length is not applied: both return v unchanged.
Vec3 scaledTo(const Vec3& v, f32 length)
{
    const f32 own = vec3Length(v);
    return own == 0.0f || length == 0.0f ? v : v * (length / own);
}

// Turns the frame about its own Z axis, keeping the row lengths and so the scale. With Z = (0, 0,
// 1) and the camera along (0, -1, 0) from the pivot, X becomes (1, 0, 0) and Y (0, 1, 0), so
// negative Y faces the camera.
void axialBillboard(Matrix44& frame, const TransformFrameSource& source, const Vec3& pivot)
{
    Vec3 camera, placed;
    source.getCameraPosition(camera);
    transformPoint3(placed, frame, pivot);
    const Vec3 z = frame.row(2);
    Matrix44 r = frame;
    const Vec3 x = scaledTo(vec3Cross(z, camera - placed), vec3Length(frame.row(0)));
    const Vec3 y = scaledTo(vec3Cross(z, x), vec3Length(frame.row(1)));
    r.setRow(0, x);
    r.setRow(1, y);
    replaceRotationKeepingPivot(frame, r, pivot);
}

// The parent's rotation turned by the shortest arc that brings its Y axis onto the world's Z axis;
// the result carries no scale. A Y axis pointing straight down turns half a turn about an axis
// square to the parent's X axis, which is horizontal then.
void upright(Matrix44& frame, const Vec3& pivot)
{
    const Vec3 up = {0.0f, 0.0f, 1.0f};
    Quat q;
    quatFromScaledMatrix(q, frame);
    Vec3 u;
    quatAxisY(u, q);
    vec3Normalize(u);
    Vec3 h = vec3Normalized(u + up);
    if (vec3Dot(h, up) == 0.0f) {
        quatAxisX(h, q);
        vec3Normalize(h);
    }
    const Vec3 axis = vec3Cross(h, up);
    // For unit u and its half-way vector h, (h x z, h . z) turns u all the way onto z.
    const Quat arc = {axis.x, axis.y, axis.z, vec3Dot(h, up)};
    // The arc is the second factor so that it acts after q. For u = (0, 1, 0), h is (0, 0.707,
    // 0.707) and arc (0.707, 0, 0, 0.707), a quarter turn about X that takes Y to Z.
    Quat turned;
    quatMultiply(turned, q, arc);
    Matrix44 r;
    mat44FromQuat(r, turned);
    replaceRotationKeepingPivot(frame, r, pivot);
}

// Row 3 is solved so that rotatePivot, once turned, lands on position.
void orientedAt(Matrix44& out, const Quat& orientation, const Vec3& position, const Vec3& rotatePivot)
{
    mat44FromQuat(out, orientation);
    Vec3 turned;
    rotateVector(turned, out, rotatePivot);
    out.setRow(3, position - turned);
}

} // namespace

void buildJointMatrix(Matrix44& out, const Vec3& rotate, const TransformFrameSource& source,
                      const Vec3& translate, const Vec3& scale, const TransformDefinition& definition)
{
    Quat r = quatFromEuler(rotate, EulerOrder(definition.axisOrder));
    quatMultiply(r, quatOf(definition.joint.rotationAxis), r);
    quatMultiply(r, r, quatOf(definition.joint.orientation));
    mat44FromQuat(out, r);
    // Dividing the columns cancels the parent's scale when the parent is multiplied in on the
    // right: a parent scale of 2 along x halves column 0. Each component must be nonzero. Row 3 is
    // set afterwards, so the translation is not divided.
    if (definition.joint.compensateParentScale) {
        Vec3 parentScale;
        source.getParentScale(parentScale);
        mat44ScaleColumnsAffine(out, {1.0f / parentScale.x, 1.0f / parentScale.y, 1.0f / parentScale.z});
    }
    out.setRow(3, translate);
    mat44ScaleRows(out, scale);
}

void buildPivotMatrix(Matrix44& out, const TransformDefinition& definition, const Vec3& translate,
                      const Vec3& scale, const Vec3& rotate)
{
    const Vec3 sp = vec3Of(definition.scalePivot);
    const Vec3 spt = vec3Of(definition.scalePivotTranslation);
    const Vec3 rp = vec3Of(definition.rotatePivot);
    const Vec3 rpt = vec3Of(definition.rotatePivotTranslation);
    // Each step is multiplied on the right, so it acts after the earlier ones. With unit scale and
    // the other pivot vectors zero, rp = (1, 0, 0) and translate = (5, 0, 0) take the point (1, 0,
    // 0) to the origin, where rotation cannot move it, then to (6, 0, 0).
    Matrix44 step;
    translationMatrix(out, -sp);
    mat44FromScale(step, scale.x, scale.y, scale.z);
    mat44Multiply(out, out, step);
    translationMatrix(step, sp + spt - rp);
    mat44Multiply(out, out, step);
    matrixFromEuler(step, rotate, EulerOrder(definition.axisOrder));
    mat44Multiply(out, out, step);
    translationMatrix(step, rp + rpt + translate);
    mat44Multiply(out, out, step);
}

void buildKindFrame(Matrix44& out, const TransformFrameSource& source, const TransformDefinition& definition,
                    const Vec3& translate)
{
    source.getParentMatrix(out);
    const Vec3 rotatePivot = vec3Of(definition.rotatePivot);
    const Vec3 pivot = rotatePivot + translate;
    Vec3 position;
    Quat orientation;
    switch (definition.frameKind) {
    case FRAME_TRANSLATION_ONLY: {
        Vec3 placed;
        transformPoint3(placed, out, pivot);
        // A parent that doubles and shifts by 10 along x puts pivot (1, 0, 0) at x = 12; a pure
        // shift by 11 puts it there too.
        mat44FromTranslation(out, placed - pivot);
        break;
    }
    case FRAME_CAMERA_ORIENTATION: {
        source.getCameraOrientation(orientation);
        Matrix44 r;
        // The conjugate inverts a unit quaternion, so the frame gets the inverse camera rotation,
        // sized by the parent's X axis alone.
        mat44FromQuat(r, conjugate(orientation));
        mat44Scale(r, vec3Length(out.row(0)));
        replaceRotationKeepingPivot(out, r, pivot);
        break;
    }
    case FRAME_AXIAL_BILLBOARD:
        axialBillboard(out, source, pivot);
        break;
    case FRAME_AT_CAMERA:
        source.getCameraPosition(position);
        out.setRow(3, position - rotatePivot);
        break;
    case FRAME_UNIT_SCALE: {
        const f32 lengthSq = vec3LengthSq(out.row(2));
        // Row 2 stands for all three axes, so the parent's scale is taken as uniform. A squared
        // length of 4 gives the factor 0.5.
        if (std::fabs(lengthSq - 1.0f) > 0.0001f) {
            Matrix44 r = out;
            mat44Scale(r, 1.0f / std::sqrt(lengthSq));
            replaceRotationKeepingPivot(out, r, pivot);
        }
        break;
    }
    case FRAME_PLAYER:
        source.getPlayerOrientation(orientation);
        source.getPlayerPosition(position);
        orientedAt(out, orientation, position, rotatePivot);
        break;
    case FRAME_CAMERA:
        source.getCameraOrientation(orientation);
        source.getCameraPosition(position);
        orientedAt(out, orientation, position, rotatePivot);
        break;
    case FRAME_IDENTITY:
        mat44Identity(out);
        break;
    case FRAME_ROLL_FREE: {
        const Vec3 x = vec3Normalized(out.row(0));
        // World Z x X is horizontal, which removes the roll: X = (1, 0, 0) gives (0, 1, 0). The
        // unit rows also drop the parent's scale.
        const Vec3 y = vec3Normalized(vec3Cross({0.0f, 0.0f, 1.0f}, x));
        Matrix44 r = out;
        r.setRow(0, x);
        r.setRow(1, y);
        r.setRow(2, vec3Cross(x, y));
        replaceRotationKeepingPivot(out, r, pivot);
        break;
    }
    case FRAME_UPRIGHT:
        upright(out, pivot);
        break;
    default: // the parent frame
        break;
    }
}

void composeFrameWorld(Matrix44& out, const Matrix44& local, const TransformFrameSource& source,
                       const TransformDefinition& definition, const Vec3& translate)
{
    Matrix44 frame;
    buildKindFrame(frame, source, definition, translate);
    mat44Multiply(out, local, frame);
}

void composeJointWorld(Matrix44& out, const Vec3& rotate, const TransformFrameSource& source,
                       const Vec3& translate, const Vec3& scale, const TransformDefinition& definition)
{
    Matrix44 local;
    buildJointMatrix(local, rotate, source, translate, scale, definition);
    composeFrameWorld(out, local, source, definition, translate);
}

void composePivotWorld(Matrix44& out, const TransformFrameSource& source,
                       const TransformDefinition& definition, const Vec3& translate, const Vec3& scale,
                       const Vec3& rotate)
{
    Matrix44 local;
    buildPivotMatrix(local, definition, translate, scale, rotate);
    composeFrameWorld(out, local, source, definition, translate);
}
