// The plain types of the graphics layer: result codes, formats, pools, render, sampler and
// texture-stage states with their values, vertex elements, presentation parameters and device
// capabilities. Numbers follow the numbering of the device interface the renderer was written against, so the
// renderer's tables (depth functions, blend rows, combiner operations) hold the same values.
#pragma once

#include "platform/window/Window.h"

#include <cstdint>

namespace gpu {

using Result = std::uint32_t;
enum : Result {
    GPU_OK = 0,
    GPUERR_OUTOFVIDEOMEMORY = 0x8876017C,
    GPUERR_DEVICELOST = 0x88760868,
    GPUERR_DEVICENOTRESET = 0x88760869,
    GPUERR_NOTAVAILABLE = 0x8876086A,
    GPUERR_INVALIDCALL = 0x8876086C,
};
constexpr bool failed(Result result)
{
    return result != GPU_OK;
}

constexpr std::uint32_t makeFourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// A8R8G8B8 and X8R8G8B8 texels are 4 bytes, B, G, R, A in memory; the DXT formats are 4 x 4 blocks.
enum Format : std::uint32_t {
    FMT_UNKNOWN = 0,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_D24S8 = 77,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_DXT1 = makeFourCC('D', 'X', 'T', '1'),
    FMT_DXT3 = makeFourCC('D', 'X', 'T', '3'),
    FMT_DXT5 = makeFourCC('D', 'X', 'T', '5'),
};

// Default-pool resources must all be released before a reset; managed ones survive it.
enum Pool : std::uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2 };

enum : std::uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
};

enum : std::uint32_t { LOCK_READONLY = 0x10, LOCK_NOOVERWRITE = 0x1000, LOCK_DISCARD = 0x2000 };

enum : std::uint32_t { CLEAR_TARGET = 0x1, CLEAR_ZBUFFER = 0x2, CLEAR_STENCIL = 0x4 };

enum PrimitiveType : std::uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

enum TransformState : std::uint32_t {
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    TS_TEXTURE0 = 16, // .. TS_TEXTURE0 + 7
    TS_WORLD = 256,
};

enum RenderState : std::uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    RS_FOGSTART = 36, // float bits
    RS_FOGEND = 37,   // float bits
    RS_FOGDENSITY = 38,
    RS_TEXTUREFACTOR = 60,
    RS_LIGHTING = 137,
    RS_COLORWRITEENABLE = 168,
    RS_BLENDOP = 171,
    RS_SCISSORTESTENABLE = 174,
    RS_BLENDFACTOR = 193,
    RS_SEPARATEALPHABLENDENABLE = 206,
    RS_SRCBLENDALPHA = 207,
    RS_DESTBLENDALPHA = 208,
    RS_BLENDOPALPHA = 209,
};
constexpr int kRenderStateCount = 210;

enum CompareFunc : std::uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

enum Blend : std::uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
    BLEND_BLENDFACTOR = 14,
    BLEND_INVBLENDFACTOR = 15,
};

enum BlendOp : std::uint32_t {
    BLENDOP_ADD = 1,
    BLENDOP_SUBTRACT = 2,
    BLENDOP_REVSUBTRACT = 3,
    BLENDOP_MIN = 4,
    BLENDOP_MAX = 5,
};

// Culling by the winding on screen (y pointing down): CULL_CW drops clockwise triangles.
enum CullMode : std::uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum FillMode : std::uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum FogMode : std::uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };

enum TextureStageState : std::uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TSS_COLORARG0 = 26,
    TSS_ALPHAARG0 = 27,
};

enum TextureOp : std::uint32_t {
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_MODULATE4X = 6,
    TOP_ADD = 7,
    TOP_ADDSIGNED = 8,
    TOP_ADDSIGNED2X = 9,
    TOP_SUBTRACT = 10,
    TOP_ADDSMOOTH = 11,
    TOP_BLENDDIFFUSEALPHA = 12,
    TOP_BLENDTEXTUREALPHA = 13,
    TOP_BLENDFACTORALPHA = 14,
    TOP_BLENDTEXTUREALPHAPM = 15,
    TOP_BLENDCURRENTALPHA = 16,
    TOP_PREMODULATE = 17, // not supported: acts as TOP_SELECTARG1
    TOP_MODULATEALPHA_ADDCOLOR = 18,
    TOP_MODULATECOLOR_ADDALPHA = 19,
    TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    TOP_DOTPRODUCT3 = 24,
    TOP_MULTIPLYADD = 25,
    TOP_LERP = 26,
};

// A combiner argument: a source in the low bits, optionally complemented or alpha-replicated.
enum TextureArg : std::uint32_t {
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
    TA_SPECULAR = 4,
    TA_TEMP = 5,
    TA_SELECTMASK = 0x0F,
    TA_COMPLEMENT = 0x10,
    TA_ALPHAREPLICATE = 0x20,
};

enum : std::uint32_t {
    TTFF_DISABLE = 0,
    TTFF_COUNT1 = 1,
    TTFF_COUNT2 = 2,
    TTFF_COUNT3 = 3,
    TTFF_COUNT4 = 4,
    TTFF_PROJECTED = 256, // divide by the last of the counted coordinates
};

enum SamplerState : std::uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MAXANISOTROPY = 10,
};

enum TextureAddress : std::uint32_t {
    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,
    TADDRESS_MIRRORONCE = 5,
};

enum TextureFilter : std::uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };

constexpr int kMaxTextureStages = 8;
constexpr int kMaxStreams = 4;

enum DeclType : std::uint8_t {
    DECLTYPE_FLOAT1 = 0,
    DECLTYPE_FLOAT2 = 1,
    DECLTYPE_FLOAT3 = 2,
    DECLTYPE_FLOAT4 = 3,
    DECLTYPE_COLOR = 4,   // 4 bytes B, G, R, A: arrives as (r, g, b, a) in 0..1
    DECLTYPE_UBYTE4 = 5,  // 4 bytes arriving as integers in memory order
    DECLTYPE_UBYTE4N = 8, // 4 bytes in memory order: arrives as (b0, b1, b2, b3) in 0..1
    DECLTYPE_UNUSED = 17,
};

enum DeclUsage : std::uint8_t {
    DECLUSAGE_POSITION = 0,
    DECLUSAGE_BLENDWEIGHT = 1,
    DECLUSAGE_BLENDINDICES = 2,
    DECLUSAGE_NORMAL = 3,
    DECLUSAGE_PSIZE = 4,
    DECLUSAGE_TEXCOORD = 5,
    DECLUSAGE_TANGENT = 6,
    DECLUSAGE_COLOR = 10,
};

// One vertex element; a list ends with kDeclEnd. Vertex shaders read the elements as the inputs
// a_position, a_blendWeight, a_blendIndices (uvec4), a_normal, a_pointSize, a_color0, a_color1,
// a_texcoord0 .. a_texcoord7 and a_tangent.
struct VertexElement {
    std::uint16_t stream; // 0xFF ends the list
    std::uint16_t offset;
    std::uint8_t type;
    std::uint8_t method;
    std::uint8_t usage;
    std::uint8_t usageIndex;
};
constexpr VertexElement kDeclEnd = {0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};

enum : std::uint32_t { SWAPEFFECT_DISCARD = 1, SWAPEFFECT_FLIP = 2, SWAPEFFECT_COPY = 3 };
enum : std::uint32_t { PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1, PRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2 };
enum : std::uint32_t {
    PRESENT_INTERVAL_DEFAULT = 0,
    PRESENT_INTERVAL_ONE = 1,
    PRESENT_INTERVAL_IMMEDIATE = 0x80000000
};
enum : std::uint32_t { CREATE_MIXED_VERTEXPROCESSING = 0x80 };

struct PresentParams {
    std::uint32_t backBufferWidth;
    std::uint32_t backBufferHeight;
    Format backBufferFormat;
    std::uint32_t backBufferCount;
    std::uint32_t multiSampleType;
    std::uint32_t multiSampleQuality;
    std::uint32_t swapEffect;
    win::WindowHandle deviceWindow;
    bool windowed;
    bool enableAutoDepthStencil;
    Format autoDepthStencilFormat;
    std::uint32_t flags;
    std::uint32_t fullScreenRefreshRate;
    std::uint32_t presentationInterval;
};

struct SurfaceDesc {
    Format format;
    std::uint32_t usage;
    Pool pool;
    std::uint32_t width;
    std::uint32_t height;
};

struct LockedRect {
    int pitch; // bytes from one row to the next; for DXT formats one row of 4 x 4 blocks
    void* bits;
};

using Rect = win::Rect;

// In pixels of the render target, origin at its top-left corner.
struct Viewport {
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t width;
    std::uint32_t height;
    float minZ;
    float maxZ;
};

struct DisplayMode {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t refreshRate;
    Format format;
};

enum : std::uint32_t { TEXTURECAPS_PERSPECTIVE = 0x1, TEXTURECAPS_ALPHA = 0x4, TEXTURECAPS_MIPMAP = 0x4000 };

constexpr std::uint32_t vertexShaderVersion(int major, int minor)
{
    return 0xFFFE0000u | std::uint32_t(major) << 8 | std::uint32_t(minor);
}

// The largest width or height of a texture the device makes.
constexpr std::uint32_t kMaxTextureSide = 16384;

struct DeviceCaps {
    std::uint32_t vertexShaderVersion;
    std::uint32_t maxTextureBlendStages;
    std::uint32_t maxSimultaneousTextures;
    std::uint32_t textureOpCaps; // bit (op - 1) for each supported TextureOp
    std::uint32_t textureCaps;
};

} // namespace gpu
