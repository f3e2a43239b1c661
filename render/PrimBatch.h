// The immediate-mode batcher through which the HUD, the front end, debug drawing and the loading
// screens draw quads, triangles and lines. Primitives go into one fixed vertex array and one fixed
// index array and reach the device in one draw when the batch is full, when the primitive kind or
// the render state changes, or when a caller flushes. The batch is never flushed by itself at the
// end of a frame: whoever changes matrices, render targets or the viewport flushes first.
// Main thread only; the arrays and the batch material are process-wide.
#pragma once

#include "core/Types.h"
#include "render/Device.h"

namespace gfx {
struct TextureRecord;
class Material;
} // namespace gfx

namespace PrimBatch {

constexpr s32 kMaxVertices = 200;
constexpr s32 kMaxIndices = 300;

// Primitive kinds: the device's primitive types; none while the batch is empty.
constexpr s32 kKindNone = -1;
constexpr s32 kKindLines = 2;
constexpr s32 kKindTriangles = 4;

// Written by every operation that takes no colour: 128 in the first three bytes, 255 in alpha.
constexpr u32 kNeutralColour = 0xFF808080u;
// The depth of every vertex of the 2D operations (under an orthographic projection).
constexpr f32 kScreenDepth = 0.875f;

// Render-state flags of setRenderState.
constexpr u32 kSamplerBits = 0x303;     // address modes U (bits 0-1) and V (bits 8-9)
constexpr u32 kWorldBillboard = 0x10;   // material bit 0x100: world-space billboard quads
constexpr u32 kFactorAlpha = 0x20;      // alpha from the factor alone
constexpr u32 kAdditive = 0x40;         // blend row 5 in place of 4
constexpr u32 kNoAlphaTest = 0x80;      // alpha test off
constexpr u32 kDepthLessEqual = 0x1000; // depth test less-or-equal in place of always

void flush();
// Flushes first when the primitive would run past either array or has another kind; a primitive
// that exactly fills an array is accepted.
void reserve(s32 vertexCount, s32 indexCount, s32 kind);
// Flushes, then fills the batch material and binds it. colour is four floats (the factor colour);
// texture may be null; frame is stage 0's texture animation frame.
void setRenderState(u32 flags, const f32 colour[4], gfx::TextureRecord* texture, f32 frame);

// Each component c becomes min(max(floor(c x 256), 0), 255); the first in the low byte, alpha high.
u32 packColour(const f32 colour[4]);

// Emitters. pos: three floats; pt: two floats (screen x, y); uv: two floats; col: four floats.
// Quads take their corners in order around the quad.
void addQuadVC(const f32* pos0, const f32* uv0, const f32* col0, const f32* pos1, const f32* uv1,
               const f32* col1, const f32* pos2, const f32* uv2, const f32* col2, const f32* pos3,
               const f32* uv3, const f32* col3);
void addQuadUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1, const f32* pos2,
               const f32* uv2, const f32* pos3, const f32* uv3);
void addQuadUnitUV(const f32* pos0, const f32* pos1, const f32* pos2, const f32* pos3);
void addQuadVC2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3, const f32* uv0,
                 const f32* uv1, const f32* uv2, const f32* uv3, const f32* col0, const f32* col1,
                 const f32* col2, const f32* col3);
void addQuadUV2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3, const f32* uv0,
                 const f32* uv1, const f32* uv2, const f32* uv3);
void addQuad2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* pt3);
// (x, y) gets (uMin, vMin), (x + width, y) (uMax, vMin), (x + width, y + height) (uMax, vMax).
void addRect(f32 x, f32 y, f32 width, f32 height, f32 uMin, f32 uMax, f32 vMin, f32 vMax);
void addQuad(f32 x, f32 y, f32 width, f32 height);
void addTriUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1, const f32* pos2,
              const f32* uv2);
void addTri(const f32* pos0, const f32* pos1, const f32* pos2);
void addTriUV2D(const f32* pt0, const f32* pt1, const f32* pt2, const f32* uv0, const f32* uv1,
                const f32* uv2);
void addTri2D(const f32* pt0, const f32* pt1, const f32* pt2);
void addLineUV(const f32* pos0, const f32* uv0, const f32* pos1, const f32* uv1);
void addLine3D(const f32* pos0, const f32* pos1);
void addLineUV2D(const f32* pt0, const f32* pt1, const f32* uv0, const f32* uv1);
// The second point is emitted first, with (0, 0); the first point gets (1, 0).
void addLine(const f32* pt0, const f32* pt1);

// The batch as it stands, for the debug views and tests.
s32 vertexCount();
s32 indexCount();
s32 currentKind();
const gfx::BatchVertex* vertices();
const u16* indices();
gfx::Material& material();

} // namespace PrimBatch
