/*
 * Material binds, world transforms and draws overwrite one shared record, g_frameStub, and
 * resetFrameStub returns it to identity transforms and zero counts. A static object calls that
 * reset during static initialisation; being defined after g_frameStub, it runs once the record has
 * been constructed.
 */
#include "render/FrameStub.h"

#include <cstring>

namespace gfx {

FrameStub g_frameStub;

namespace {

struct FrameStubInit {
    FrameStubInit() { resetFrameStub(); }
} frameStubInit;

} // namespace

MaterialStub::MaterialStub()
    : stages{}, factorColour{}, alphaRef(0.0f), alphaFunc(0), blendMode(0), flags(0x10120), stageCount(1),
      layerCount(1), bound(0)
{}

s32 MaterialStub::setLayerCount(s32 n)
{
    // Limits n to 1..8, the size of stages: 0 gives 1 and 12 gives 8.
    layerCount = s16(n < 1 ? 1 : n > 8 ? 8 : n);
    return layerCount;
}

bool MaterialStub::bind(bool)
{
    bound = 1;
    // The record takes a copy, so bound is set first for the copy to carry it.
    g_frameStub.bound = *this;
    return true;
}

void MaterialStub::destroyBinding()
{
    bound = 0;
}

void resetFrameStub()
{
    g_frameStub = FrameStub{};
    mat44Identity(g_frameStub.camera);
    mat44Identity(g_frameStub.world);
}

void setWorldStub(const Matrix44& matrix)
{
    g_frameStub.world = matrix;
}

void drawPrimitiveStub(s32 indexCount, const u16* indices, s32 vertexCount, const void* vertices,
                       s32 vertexFormat, s32 primitiveType, bool streamFlag)
{
    FrameStub& frame = g_frameStub;
    ++frame.drawCount;
    frame.lastIndexCount = indexCount;
    frame.lastVertexCount = vertexCount;
    frame.lastVertexFormat = vertexFormat;
    frame.lastPrimitiveType = primitiveType;
    frame.lastStreamFlag = streamFlag;
    const s32 indexKept = indexCount < 32 ? indexCount : 32;
    // With 40 indices the first 32 are kept, while lastIndexCount still says 40; a null pointer
    // leaves an earlier draw's entries.
    if (indices && indexKept > 0)
        std::memcpy(frame.lastIndices, indices, std::size_t(indexKept) * sizeof(u16));
    const s32 vertexKept = vertexCount < 32 ? vertexCount : 32;
    if (vertexFormat == 0 && vertices && vertexKept > 0)
        std::memcpy(frame.lastVertices, vertices, std::size_t(vertexKept) * sizeof(BatchVertexStub));
}

} // namespace gfx
