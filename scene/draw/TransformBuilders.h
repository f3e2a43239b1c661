// The matrix arithmetic of the hierarchy nodes: the local matrix of a joint, the pivot matrix of a
// transform, and the parent frame selected by a definition's frame kind (parent, translation only,
// upright, camera orientation, axial billboard, at the camera, unit scale, player, camera,
// identity, roll-free). A node's world matrix is its local matrix times that frame.
#pragma once

#include "core/Matrix.h"
#include "scene/nodes/TransformNode.h"

// Euler rotation between the definition's rotation-axis and orientation quaternions, optionally
// without the parent's scale, then translate, then scale on rows 0..2.
void buildJointMatrix(Matrix44& out, const Vec3& rotate, const TransformFrameSource& source,
                      const Vec3& translate, const Vec3& scale, const TransformDefinition& definition);
// T(-sp) S T(sp + spt - rp) R T(rp + rpt + translate), applied from left to right.
void buildPivotMatrix(Matrix44& out, const TransformDefinition& definition, const Vec3& translate,
                      const Vec3& scale, const Vec3& rotate);
// The parent frame of the definition's frame kind; translate is added to the rotate pivot to
// form the pivot point of the kinds that keep one. Kinds above 10 answer the parent frame.
void buildKindFrame(Matrix44& out, const TransformFrameSource& source, const TransformDefinition& definition,
                    const Vec3& translate);

// World matrices: local x the frame of the definition's kind.
void composeFrameWorld(Matrix44& out, const Matrix44& local, const TransformFrameSource& source,
                       const TransformDefinition& definition, const Vec3& translate);
void composeJointWorld(Matrix44& out, const Vec3& rotate, const TransformFrameSource& source,
                       const Vec3& translate, const Vec3& scale, const TransformDefinition& definition);
void composePivotWorld(Matrix44& out, const TransformFrameSource& source,
                       const TransformDefinition& definition, const Vec3& translate, const Vec3& scale,
                       const Vec3& rotate);
