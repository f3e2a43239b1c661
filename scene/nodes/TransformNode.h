// The hierarchy builders of node graphs: "transform" turns its translate, rotate and scale
// attributes, the pivots of its definition and a frame kind (which can tie the frame to the camera
// or the player) into a world matrix, published through its transform group to the dag children
// below it; "joint" builds its local matrix from orientation quaternions; "lod" also measures the
// camera's distance to a pivot and publishes ten cross-faded level weights.
#pragma once

#include "core/Quat.h"
#include "scene/Node.h"

// The definition record of the three types.
struct TransformJointFields {
    u8 compensateParentScale;
    u8 unused55[3];
    f32 orientation[4];  // quaternion x, y, z, w
    f32 rotationAxis[4]; // quaternion
};

struct TransformDefinition {
    DagDefinition dag;
    f32 scalePivot[3];
    f32 scalePivotTranslation[3];
    f32 rotatePivot[3]; // also the point a lod measures from
    f32 rotatePivotTranslation[3];
    u8 frameKind;  // 0..10
    u8 axisOrder;  // EulerOrder
    u8 nameLookup; // set: findTransformByName may find the node
    u8 unused53;
    union {
        TransformJointFields joint;
        f32 lodThresholds[9]; // level distances; a 0 ends the list
    };
};
static_assert(sizeof(TransformDefinition) == 0x78);

// The definition check of the three types: the rotation order must be one of the six.
const char* checkTransformDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

// The frame kinds of the definition.
enum TransformFrameKind : u8 {
    FRAME_PARENT = 0,
    FRAME_TRANSLATION_ONLY = 1,
    FRAME_UPRIGHT = 2,
    FRAME_CAMERA_ORIENTATION = 3,
    FRAME_AXIAL_BILLBOARD = 4,
    FRAME_AT_CAMERA = 5,
    FRAME_UNIT_SCALE = 6,
    FRAME_PLAYER = 7,
    FRAME_CAMERA = 8,
    FRAME_IDENTITY = 9,
    FRAME_ROLL_FREE = 10,
};

// What the frame builders read of a transform's surroundings.
class TransformFrameSource {
public:
    virtual void getParentMatrix(Matrix44& out) const = 0; // the identity without a parent group
    virtual void getParentScale(Vec3& out) const = 0;      // (1, 1, 1) without a parent group
    // The top camera of the game's camera stack; (0, 0, 0) and the identity without one.
    virtual void getCameraPosition(Vec3& out) const = 0;
    virtual void getCameraOrientation(Quat& out) const = 0;
    // The game's current player character; (0, 0, 0) and the identity without one.
    virtual void getPlayerPosition(Vec3& out) const = 0;
    virtual void getPlayerOrientation(Quat& out) const = 0;

protected:
    ~TransformFrameSource() = default;
};

// A whole transform as graph instances and effects exchange it.
struct TransformSnapshot {
    Matrix44 localMatrix;
    Quat rotation;
    f32 translation[4]; // the fourth is 0
    f32 scale[3];
    u8 attributesValid;
    u8 hasMatrix;
};

class TransformNode : public DagNode, public TransformFrameSource {
public:
    static constexpr u32 kTranslateX = 1; // translate 1..3, rotate 4..6, scale 7..9
    static constexpr u32 kRotateX = 4;
    static constexpr u32 kScaleX = 7;
    static constexpr u32 kTransformBits = 0x3FE; // dirty bits 1..9

    TransformNode();

    bool init(NodeBuildContext& context) override;
    bool link(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    Node* asShape() override;
    TransformNode* asTransform() override { return this; }
    // The local matrix from the attributes and the definition.
    virtual void computeLocal(Matrix44& out) const;

    // The local matrix written from outside (physics): attribute changes no longer rebuild it.
    void setLocalMatrix(const Matrix44& matrix);
    // The same for a matrix that is the world matrix itself.
    void setWorldMatrixDirect(const Matrix44& matrix);
    void takeSnapshot(TransformSnapshot& out) const;
    void applySnapshot(const TransformSnapshot& snapshot);

    const TransformDefinition& transformDefinition() const
    {
        return *reinterpret_cast<const TransformDefinition*>(definition);
    }
    Vec3 translate() const { return {values[1], values[2], values[3]}; }
    Vec3 rotate() const { return {values[4], values[5], values[6]}; }
    Vec3 scale() const { return {values[7], values[8], values[9]}; }

    void getParentMatrix(Matrix44& out) const override;
    void getParentScale(Vec3& out) const override;
    void getCameraPosition(Vec3& out) const override;
    void getCameraOrientation(Quat& out) const override;
    void getPlayerPosition(Vec3& out) const override;
    void getPlayerOrientation(Quat& out) const override;

    // The group the children hang from; its scale is the node's own.
    class Group : public TransformGroup {
    public:
        explicit Group(TransformNode& owner) : owner(owner) {}
        void getScale(Vec3& out) const override;
        Node* getNode() const override;

    private:
        TransformNode& owner;
    };

    Group group;
    u8 localOverride = 0;    // the local matrix came from outside
    u8 rotationIsOutput = 1; // a rotate attribute feeds a connection of this node
    u8 localIsWorld = 0;     // the local matrix is the world matrix
    u8 animated = 0;         // driven by connections: bodies below it move with it
    Matrix44 localMatrix;

protected:
    void transformEvaluate(u32 dirtyMask);
    void updateWorld();
    void storeIfChanged(u32 attribute, f32 value);
};

class JointNode : public TransformNode {
public:
    void evaluate(u32 dirtyMask) override;
    void computeLocal(Matrix44& out) const override;
};

class LodNode : public TransformNode {
public:
    static constexpr u32 kCameraDistance = 10;
    static constexpr u32 kFirstOutput = 11; // output[0]..output[9]
    static constexpr int kLevels = 10;

    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    LodNode* asLod() override { return this; }

    Vec3 pivotWorld = {0.0f, 0.0f, 0.0f};
    f32 currentLevel = 9.0f;
    f32 previousScaledDistance = 0.0f;
};
