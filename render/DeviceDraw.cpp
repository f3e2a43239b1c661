// The two draw paths, the per-draw constants, the vertex formats, the geometry buffer caches and
// the fog and colour-write states.
#include "render/Device.h"

#include "core/Quat.h"
#include "core/ReleaseHandle.h"
#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/ShaderPermutation.h"
#include "render/ShaderProgram.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace gfx {

// Turns geometry in memory into draw calls. Both draw paths go through prepareDraw, which uploads
// the current program's matrices, selects the vertex declaration and returns the primitive count;
// one then passes the caller's memory straight on, the other draws from buffers copied once and
// cached by data address. The material binding decides which matrices a draw needs, and the frame
// state supplies the world, view and camera they are built from. Cached copies go when their
// resource data is released, on explicit eviction, or with the device.
Matrix44 g_skinPalette[kSkinPaletteSize] = {};

namespace {

using gpu::VertexElement;

// Offsets follow BatchVertex, and the last element ends at 36 + 8 = 44, the stride. It is
// constexpr because particleFormat copies it at compile time.
constexpr VertexElement kFormat0[] = {
    {0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
    {0, 12, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_NORMAL, 0},
    {0, 24, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0},
    {0, 28, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
    {0, 36, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 1},
    gpu::kDeclEnd,
};
// The four weights sit between position and normal, and the bone indices come last as four bytes:
// 56 + 4 = 60, the stride.
const VertexElement kFormat1[] = {
    {0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
    {0, 12, gpu::DECLTYPE_FLOAT4, 0, gpu::DECLUSAGE_BLENDWEIGHT, 0},
    {0, 28, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_NORMAL, 0},
    {0, 40, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
    {0, 48, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 1},
    {0, 56, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_BLENDINDICES, 0},
    gpu::kDeclEnd,
};
const VertexElement kFormat2[] = {
    {0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
    {0, 12, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0},
    {0, 16, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_NORMAL, 0},
    {0, 28, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 1},
    {0, 32, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
    {0, 40, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 1},
    gpu::kDeclEnd,
};
const VertexElement kFormat3[] = {
    {0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
    {0, 12, gpu::DECLTYPE_FLOAT1, 0, gpu::DECLUSAGE_PSIZE, 0},
    {0, 16, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0},
    gpu::kDeclEnd,
};
// Indexed by the vertex format code. Codes 4 and 5 have strides but no entry here, so prepareDraw
// has to turn them away before indexing.
const VertexElement* const kDeclarations[4] = {kFormat0, kFormat1, kFormat2, kFormat3};
// Format 0 as the particle drawing packs it: the colour's bytes in memory order, red in the low
// byte, so a red particle draws red.
constexpr std::array<VertexElement, std::size(kFormat0)> particleFormat()
{
    std::array<VertexElement, std::size(kFormat0)> format = {};
    for (std::size_t i = 0; i < format.size(); ++i)
        format[i] = kFormat0[i];
    // Entry 2 is the colour, which the assertion below guards against reordering. DECLTYPE_COLOR
    // takes the low byte as blue, UBYTE4N takes it as the first component: bytes FF 00 00 FF read
    // blue with the former and red with the latter.
    format[2].type = gpu::DECLTYPE_UBYTE4N;
    return format;
}
constexpr auto kParticleFormat = particleFormat();
static_assert(kParticleFormat[2].usage == gpu::DECLUSAGE_COLOR);

// Keyed by the address of the data a buffer holds a copy of; null while destroyed.
template <typename Buffer> using BufferCache = std::unordered_map<const void*, Buffer*>;
// The address is the whole key. Data rewritten in place, or new data at an old address, keeps
// drawing the old copy until its entry is evicted.
std::unique_ptr<BufferCache<gpu::VertexBuffer>> g_vertexCache;
std::unique_ptr<BufferCache<gpu::IndexBuffer>> g_indexCache;

// Makes the cache on first use, so a destroyed cache comes back with the next buffered draw.
template <typename Buffer> BufferCache<Buffer>& cacheOf(std::unique_ptr<BufferCache<Buffer>>& cache)
{
    if (!cache) {
        cache = std::make_unique<BufferCache<Buffer>>();
        cache->reserve(100);
    }
    return *cache;
}

template <typename Buffer> void evict(std::unique_ptr<BufferCache<Buffer>>& cache, const void* key)
{
    if (!cache)
        return;
    const auto found = cache->find(key);
    if (found == cache->end())
        return;
    found->second->release();
    cache->erase(found);
}

// Releases the buffers but keeps the map; clearing it leaves no pointer to a released buffer
// behind.
template <typename Buffer> void releaseAll(std::unique_ptr<BufferCache<Buffer>>& cache)
{
    if (!cache)
        return;
    for (auto& entry : *cache)
        entry.second->release();
    cache->clear();
}

template <typename Buffer> void purge(std::unique_ptr<BufferCache<Buffer>>& cache, const u8* start, u32 size)
{
    if (!cache)
        return; // destroyed at a level's end
    // Keys are gathered first, because erasing an entry during the walk would invalidate the
    // iterator standing on it.
    std::vector<const void*> inside;
    for (const auto& entry : *cache) {
        const auto* key = static_cast<const u8*>(entry.first);
        // The end is exclusive: start 0x1000 with size 0x100 takes keys 0x1000 to 0x10FF and
        // leaves 0x1100.
        if (key >= start && key < start + size)
            inside.push_back(entry.first);
    }
    for (const void* key : inside)
        evict(cache, key);
}

// Copies size bytes into a new managed buffer; null when the device refuses.
template <typename Buffer, typename Create> Buffer* makeCopy(const void* data, u32 size, Create create)
{
    Buffer* buffer = nullptr;
    if (gpu::failed(create(&buffer)))
        return nullptr;
    void* target = nullptr;
    if (gpu::failed(buffer->lock(0, 0, &target, 0))) {
        // A buffer that cannot be filled is given back here, since the caller only sees null and
        // could not release it.
        buffer->release();
        return nullptr;
    }
    std::memcpy(target, data, size);
    buffer->unlock();
    return buffer;
}

// Releases cached geometry with the resource data it copied.
class GeometryCacheReleaseListener final : public ReleaseObserver {
public:
    GeometryCacheReleaseListener() { addGlobalReleaseObserver(this); }
    bool mayFinishRelease(ReleaseHandle& handle) override
    {
        purgeGeometryCaches(handle.address, handle.size);
        return true;
    }
    void onReleased(ReleaseHandle& handle) override { purgeGeometryCaches(handle.address, handle.size); }
};
GeometryCacheReleaseListener g_geometryCacheReleaseListener;

// The direction of the draw path's light matrices: from the tracked point, carried by the world
// matrix, to the camera.
Vec3 g_trackedPoint = {0.0f, 0.0f, 0.0f};

// The transformed point is kept between calls and worked out again only while cameraMoved is set;
// this call clears the flag. A changed world matrix therefore has no effect here until the flag is
// raised again. When the camera sits exactly on the point, the zero vector is returned undivided.
Vec3 drawPathDirection()
{
    if (g_frame.cameraMoved) {
        transformPoint3(g_trackedPoint, g_frame.world, g_frame.cameraPosition);
        g_frame.cameraMoved = false;
    }
    Vec3 d = g_frame.camera.row(3) - g_trackedPoint;
    const f32 length = std::sqrt(vec3Dot(d, d));
    return length > 0.0f ? d * (1.0f / length) : d;
}

// Coordinate classes 2 and 4 (normal and reflection) read the world normal whether or not a light
// is counted, so the normal matrix must not be left from an earlier draw.
bool readsNormals(const StageBinding& binding)
{
    // Four is the number of stages prepareDraw uploads texture matrices for.
    for (s32 i = 0; i < std::min(binding.stageCount, 4); ++i) {
        const s32 cls = coordinateClass(binding.texCoordTypes[i]);
        if (cls == 2 || cls == 4)
            return true;
    }
    return false;
}

} // namespace

Vec3 g_keyLightDirection = {0.0f, 0.0f, 1.0f};

// Builds a matrix that turns a normal n into ramp coordinates: u from n · half, where half lies
// midway between d and the key light k, and v from n · k. Row 3 holds the offsets, as vectors
// multiply from the left.
void lightingRampMatrix(Matrix44& out, const Vec3& d, s32 width, s32 height)
{
    const Vec3& k = g_keyLightDirection;
    Vec3 half = d + k;
    const f32 s = vec3Dot(half, half);
    // Exactly opposite directions sum to zero; half then stays zero, which avoids a division by
    // zero and leaves u at its offset.
    if (s != 0.0f) {
        const f32 c = vec3Dot(d, k);
        // Normalises half, then shortens it when d and the light oppose each other. At c = -0.6
        // the factor is 0.64^(1/16), about 0.97; at c = -0.99 it is about 0.78, and it falls to 0
        // at -1, so the u term fades out instead of jumping.
        half = half * ((c >= 0.0f ? 1.0f : std::pow(1.0f - c * c, 0.0625f)) / std::sqrt(s));
    }
    const f32 w = f32(width), h = f32(height);
    // The scale and offset of u keep it on texel centres: for w = 256, n · half = 0 gives 0.5/256
    // and 1 gives 255.5/256, so filtering does not reach over the edge.
    const f32 u = (w - 1.0f) / w, v = 0.5f * (h - 1.0f) / h;
    mat44Zero(out);
    for (int r = 0; r < 3; ++r) {
        out.m[r][0] = half[r] * u;
        out.m[r][1] = k[r] * v;
    }
    out.m[3][0] = 0.5f / w;
    out.m[3][1] = 0.5f * (1.0f + 1.0f / h);
    out.m[3][3] = 1.0f;
}

void viewAlignedMatrix(Matrix44& out, bool align)
{
    Matrix44 rotationOnly = g_frame.view;
    // Without the translation row the matrix only turns directions, so the camera's position has
    // no influence.
    rotationOnly.m[3][0] = rotationOnly.m[3][1] = rotationOnly.m[3][2] = 0.0f;
    if (!align) {
        out = rotationOnly;
        return;
    }
    const Vec3 d = drawPathDirection();
    const Vec3 forward = g_frame.camera.row(2);
    // The cross product d x forward is the axis that turns d onto the view direction by the
    // shorter way.
    Vec3 axis = {d.y * forward.z - d.z * forward.y, d.z * forward.x - d.x * forward.z,
                 d.x * forward.y - d.y * forward.x};
    const f32 length = std::sqrt(vec3Dot(axis, axis));
    // Zero when d is parallel or opposite to forward, or is itself zero. There is no axis to turn
    // about, so the plain view rotation serves.
    if (length == 0.0f) {
        out = rotationOnly;
        return;
    }
    axis = axis * (1.0f / length);
    const f32 c = vec3Dot(d, forward);
    Matrix44 turn;
    // Takes sine and cosine rather than an angle. Rounding can push c slightly past 1, and the
    // clamp keeps the root from becoming not a number.
    mat44RotateAxis(turn, axis, std::sqrt(std::max(0.0f, 1.0f - c * c)), c);
    mat44Multiply(out, turn, rotationOnly);
}

// All five declarations or none: a failure at index 2 releases 0 and 1 and nulls them, so a false
// return leaves none behind.
bool Device::createVertexDeclarations()
{
    for (int i = 0; i < 4; ++i) {
        if (gpu::failed(g_gpuDevice->createVertexDeclaration(kDeclarations[i], &g_vertexDeclarations[i]))) {
            for (int k = 0; k < i; ++k) {
                g_vertexDeclarations[k]->release();
                g_vertexDeclarations[k] = nullptr;
            }
            return false;
        }
    }
    if (gpu::failed(g_gpuDevice->createVertexDeclaration(kParticleFormat.data(), &g_particleDeclaration))) {
        // All four exist once the loop has finished, so none needs a null check.
        for (gpu::VertexDeclaration*& declaration : g_vertexDeclarations) {
            declaration->release();
            declaration = nullptr;
        }
        return false;
    }
    return true;
}

// Returns the primitive count for n indices, or zero or less when there is nothing to draw.
// Without a current program it still selects the declaration, and without a binding just the
// matrices that do not depend on one are uploaded.
s32 Device::prepareDraw(s32 vertexFormat, s32 primitiveType, s32 n)
{
    ShaderProgram* program = g_currentProgram;
    StageBinding* binding = g_currentBinding;
    if (program) {
        gpu::VertexShader* shader = program->shader;
        shader->setMatrix(program->localPosToProjection, &g_worldViewProjection.m[0][0]);
        if (binding && (binding->cameraPositionFlag || binding->pointLights > 0))
            shader->setMatrix(program->localPosToWorld, &g_frame.world.m[0][0]);
        if (binding && binding->textureMatrixUpload) {
            // Cleared before the loop, because cases 13 and 14 set it again: their matrices depend
            // on the view and the tracked point and must be rebuilt at the next draw. Plain stage
            // matrices are uploaded once and then wait for the flag.
            binding->textureMatrixUpload = 0;
            Matrix44 matrices[4];
            const s32 count = std::min(binding->stageCount, 4);
            for (s32 i = 0; i < count; ++i) {
                const Matrix44& stage = *reinterpret_cast<const Matrix44*>(binding->stageMatrices[i]);
                Matrix44 before;
                switch (binding->texCoordTypes[i]) {
                case 13: // recomputed at every draw
                    lightingRampMatrix(before, drawPathDirection(), binding->texelSize[i][0],
                                       binding->texelSize[i][1]);
                    // The generated matrix applies first, then the material's own stage matrix on
                    // its result.
                    mat44Multiply(matrices[i], before, stage);
                    binding->textureMatrixUpload = 1;
                    break;
                case 14:
                    viewAlignedMatrix(before, true);
                    mat44Multiply(matrices[i], before, stage);
                    binding->textureMatrixUpload = 1;
                    break;
                default:
                    matrices[i] = stage;
                    break;
                }
            }
            shader->setMatrixArray(program->texMatrix, &matrices[0].m[0][0], count);
        }
        if (binding && (binding->directionalLights + binding->pointLights > 0 || readsNormals(*binding))) {
            // The inverse transpose keeps normals perpendicular under uneven scaling: a world
            // matrix stretching x by 2 scales the normal's x by 0.5.
            Matrix44 normalToWorld;
            Matrix44::invert(normalToWorld, g_frame.world);
            mat44Transpose(normalToWorld);
            shader->setMatrix(program->localNormalToWorld, &normalToWorld.m[0][0]);
        }
    }
    switch (vertexFormat) {
    case 1:
        // The palette goes up at every skinned draw, so it must be filled before the draw call.
        // The fall through then selects the declaration as for the other formats.
        if (program)
            program->shader->setMatrixArray(program->skinMatrix, &g_skinPalette[0].m[0][0], kSkinPaletteSize);
        [[fallthrough]];
    case 0:
    case 2:
    case 3:
        g_gpuDevice->setVertexDeclaration(g_vertexDeclarations[vertexFormat]);
        break;
    default:
        return 0;
    }
    // For 36 indices: 36 points, 18 lines, 35 strip lines, 12 triangles, or 34 triangles in a
    // strip or fan.
    switch (primitiveType) {
    case 1:
        return n;
    case 2:
        return n / 2;
    case 3:
        return n - 1;
    case 4:
        return n / 3;
    case 5:
    case 6:
        return n - 2;
    case 7:
        return n / 4;
    default:
        return 0;
    }
}

void Device::drawIndexedUP(s32 indexCount, const u16* indices, s32 vertexCount, const void* vertices,
                           s32 vertexFormat, s32 primitiveType, bool)
{
    if (suspended() || vertexFormat < 0 || vertexFormat >= kVertexFormatCount)
        return;
    const s32 count = prepareDraw(vertexFormat, primitiveType, indexCount);
    // A strip of one index counts -1, which the cast to unsigned below would turn into about four
    // billion primitives.
    if (count <= 0)
        return;
    g_gpuDevice->drawIndexedPrimitiveUP(gpu::PrimitiveType(primitiveType), 0, u32(vertexCount), u32(count),
                                        indices, gpu::FMT_INDEX16, vertices, kVertexStrides[vertexFormat]);
}

// The first draw of a block copies its vertices and indices into device buffers; later draws with
// the same addresses reuse them without looking at the data. Code that changes the data has to
// call evictVertexBuffer or evictIndexBuffer.
void Device::drawIndexedBuffered(const DrawRecord& record)
{
    if (suspended())
        return;
    const GeometryBlock& block = *record.block;
    if (record.flags & kDrawFromMemory) {
        drawIndexedUP(s32(block.indexCount), block.indices.get(), s32(block.vertexCount),
                      block.vertices.get(), s32(block.vertexFormat), s32(block.primitiveType), false);
        return;
    }
    // Checked while still unsigned, before the code indexes the stride table.
    if (block.vertexFormat >= u32(kVertexFormatCount))
        return;
    const s32 count = prepareDraw(s32(block.vertexFormat), s32(block.primitiveType), s32(block.indexCount));
    gpu::Device* d = g_gpuDevice;
    const u32 stride = kVertexStrides[block.vertexFormat];
    const void* vertexData = block.vertices.get();
    const void* indexData = block.indices.get();
    auto& vertexCache = cacheOf(g_vertexCache);
    // Looking up a new address inserts a null entry, and the reference lets the new buffer be
    // stored straight into it. References into an unordered_map stay valid until their entry is
    // erased.
    gpu::VertexBuffer*& vertices = vertexCache[vertexData];
    if (!vertices) {
        const u32 bytes = stride * block.vertexCount;
        vertices = makeCopy<gpu::VertexBuffer>(vertexData, bytes, [&](gpu::VertexBuffer** out) {
            return d->createVertexBuffer(bytes, gpu::USAGE_WRITEONLY, 0, gpu::POOL_MANAGED, out);
        });
        if (!vertices) {
            // The null entry has to go, since releaseAll and evict call release on whatever they
            // find. The next draw then tries again.
            vertexCache.erase(vertexData);
            return;
        }
    }
    auto& indexCache = cacheOf(g_indexCache);
    gpu::IndexBuffer*& indexBuffer = indexCache[indexData];
    if (!indexBuffer) {
        const u32 bytes = 2 * block.indexCount;
        indexBuffer = makeCopy<gpu::IndexBuffer>(indexData, bytes, [&](gpu::IndexBuffer** out) {
            return d->createIndexBuffer(bytes, gpu::USAGE_WRITEONLY, gpu::FMT_INDEX16, gpu::POOL_MANAGED,
                                        out);
        });
        if (!indexBuffer) {
            // The vertex buffer stays cached, so a later attempt only has to make the index
            // buffer.
            indexCache.erase(indexData);
            return;
        }
    }
    if (gpu::failed(d->setStreamSource(0, vertices, 0, stride)) || gpu::failed(d->setIndices(indexBuffer)))
        return;
    // Tested after the caches are filled, so a block without primitives still gets its buffers but
    // issues no draw.
    if (count > 0)
        d->drawIndexedPrimitive(gpu::PrimitiveType(block.primitiveType), 0, 0, block.vertexCount, 0,
                                u32(count));
}

void evictVertexBuffer(const void* vertexData)
{
    evict(g_vertexCache, vertexData);
}
void evictIndexBuffer(const void* indexData)
{
    evict(g_indexCache, indexData);
}

// Unlike releaseGeometryCacheBuffers this drops the map too; destroying it without releaseAll
// would leak the buffers, as the map holds plain pointers.
void destroyVertexBufferCache()
{
    releaseAll(g_vertexCache);
    g_vertexCache.reset();
}

void destroyIndexBufferCache()
{
    releaseAll(g_indexCache);
    g_indexCache.reset();
}

void releaseGeometryCacheBuffers()
{
    releaseAll(g_vertexCache);
    releaseAll(g_indexCache);
}

// Both caches are searched, because one resource block can hold vertices and indices alike.
void purgeGeometryCaches(const void* start, u32 size)
{
    purge(g_indexCache, static_cast<const u8*>(start), size);
    purge(g_vertexCache, static_cast<const u8*>(start), size);
}

u32 cachedVertexBufferCount()
{
    return g_vertexCache ? u32(g_vertexCache->size()) : 0;
}
u32 cachedIndexBufferCount()
{
    return g_indexCache ? u32(g_indexCache->size()) : 0;
}

void Device::disableFog()
{
    if (g_gpuDevice)
        g_gpuDevice->setRenderState(gpu::RS_FOGENABLE, 0);
}

void Device::setFog(f32 start, f32 end, const f32 colour[4])
{
    gpu::Device* d = g_gpuDevice;
    if (!d)
        return;
    if (!(end > 0.0f)) { // not a number either
        d->setRenderState(gpu::RS_FOGENABLE, 0);
        return;
    }
    u32 bits;
    d->setRenderState(gpu::RS_FOGTABLEMODE, gpu::FOG_LINEAR);
    // Render states are 32-bit words, so the float's bits are copied unchanged: 1.0 goes in as
    // 0x3F800000, not as 1.
    std::memcpy(&bits, &start, 4);
    d->setRenderState(gpu::RS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    d->setRenderState(gpu::RS_FOGEND, bits);
    const f32 scale = g_glowEnabled ? 0.5f : 1.0f;
    // Alpha keeps its value; with glow enabled a red of 0.8 becomes 0.4.
    const f32 fog[4] = {colour[0] * scale, colour[1] * scale, colour[2] * scale, colour[3]};
    d->setRenderState(gpu::RS_FOGCOLOR, packArgb(fog));
    d->setRenderState(gpu::RS_FOGENABLE, 1);
}

void Device::setColorWriteMask(s32 code)
{
    static const u32 kMasks[4] = {0x0, 0x7, 0x8, 0xF}; // nothing, colour, alpha, all
    // A suspended device leaves the cache untouched too, so it never records a mask that was not
    // sent.
    if (suspended() || code < 0 || code > 3)
        return;
    // Skips repeated writes. Code that sets RS_COLORWRITEENABLE directly must update
    // colourWriteCache as well, or a needed change could be skipped here.
    if (kMasks[code] == colourWriteCache)
        return;
    colourWriteCache = kMasks[code];
    g_gpuDevice->setRenderState(gpu::RS_COLORWRITEENABLE, colourWriteCache);
}

} // namespace gfx
