// Stand-ins for the parts of the frame API, the device and the material binding that the scene's
// render collection and portal drawing use, until the renderer and materials are built: the camera
// transform, the reduced device path, the world transform, a material record with the fields a
// portal fills, and the primitive draw. Each records what it was given so that tests can read it
// back. The renderer's gfx::Material, gfx::setWorld, gfx::drawPrimitive and the frame state replace
// them.
#pragma once

#include "core/Matrix.h"

namespace gfx {

struct MaterialStageStub {
    u32 texCoordType;
    u32 samplerFlags;
    const void* texture;
    f32 frame;
    u32 reducedPathWords[2];
    u32 colourArg1, colourOp, colourArg2;
    u32 alphaArg1, alphaOp, alphaArg2;
};

// Material flag bits.
constexpr u32 kMaterialDepthWrite = 0x1;

class MaterialStub {
public:
    MaterialStub(); // the defaults: every field 0, flags 0x10120, stage count 1, layer count 1
    s32 setLayerCount(s32 n);
    bool bind(bool skinned); // records a copy as the bound material; true
    void destroyBinding();

    MaterialStageStub stages[8];
    f32 factorColour[4];
    f32 alphaRef;
    u32 alphaFunc; // 0: no alpha test
    u32 blendMode;
    u32 flags;
    s32 stageCount;
    s16 layerCount;
    u8 bound;
};

// The 44-byte vertex of format 0: position, colour, then fields a portal leaves unset.
struct BatchVertexStub {
    f32 position[3];
    u32 colour;
    f32 unset[7];
};
static_assert(sizeof(BatchVertexStub) == 44);

struct FrameStub {
    Matrix44 camera;    // camera to world: row 2 is its third axis, row 3 its position
    bool reducedPath;   // the device's reduced path
    Matrix44 world;     // the last world transform set
    MaterialStub bound; // a copy of the last material bound
    u32 drawCount;      // draws made
    s32 lastIndexCount; // of the last draw
    s32 lastVertexCount;
    s32 lastVertexFormat;
    s32 lastPrimitiveType;
    bool lastStreamFlag;
    u16 lastIndices[32];
    BatchVertexStub lastVertices[32];
};

// Reset by resetFrameStub: identity transforms, full path, no draws.
extern FrameStub g_frameStub;
void resetFrameStub();

void setWorldStub(const Matrix44& matrix);
// Vertex format 0 only is recorded, up to 32 vertices.
void drawPrimitiveStub(s32 indexCount, const u16* indices, s32 vertexCount, const void* vertices,
                       s32 vertexFormat, s32 primitiveType, bool streamFlag);

} // namespace gfx
