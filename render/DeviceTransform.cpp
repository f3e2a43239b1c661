// The device's transforms with the combined world x view x projection matrix, and particle
// drawing: camera-facing quads expanded on the CPU into the particle buffers, 512 per batch.
#include "render/Device.h"

#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Material.h"

#include <algorithm>
#include <cmath>

namespace gfx {

// Starts as the identity and is rebuilt by each of the three transform setters below.
Matrix44 g_worldViewProjection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// Reset once at start-up and then reused by every batch, so a field that drawParticleBatch does
// not write keeps its value from the batch before.
Material g_particleMaterial = [] {
    Material material = {};
    material.reset();
    return material;
}();

namespace {

// Multiplies in row-vector order: world first, then view, then projection. Swapping the operands
// would give a different transform.
void combine(const Matrix44& world, const Matrix44& view, const Matrix44& projection)
{
    Matrix44 worldView;
    mat44Multiply(worldView, world, view);
    mat44Multiply(g_worldViewProjection, worldView, projection);
}

// Linear progress of t from a to b, held at 0 before and 1 after. With a = 2 and b = 6, t = 3
// gives 0.25. When a equals b the two tests cover every t, so the ramp becomes a step and the
// division never sees zero.
f32 ramp(f32 t, f32 a, f32 b)
{
    if (t <= a)
        return 0.0f;
    if (t >= b)
        return 1.0f;
    return (t - a) / (b - a);
}

// Scales by 256 and clamps, so 0.5 gives 128 and 1.0 gives 256, cut to 255. The clamp must come
// before the cast, because converting a negative or too large float to an unsigned integer is
// undefined.
u32 byteOf(f32 x)
{
    return u32(std::clamp(std::floor(x * 256.0f), 0.0f, 255.0f));
}

// A zero vector comes back unchanged instead of being divided by its zero length; as a quad axis
// it gives a quad with no extent in that direction.
Vec3 normalisedOrZero(const Vec3& v)
{
    const f32 length = std::sqrt(vec3Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

// The texture turned about its centre: T(-0.5, -0.5, 0) x Rz(angle) x T(0.5, 0.5, 0).
Matrix44 g_particleTextureMatrix;

// The centre is moved to the origin, turned and moved back, so the point (0.5, 0.5, 0) stays where
// it is at any angle.
void turnAboutCentre(Matrix44& out, f32 angle)
{
    Matrix44 toCentre, turn, back, partial;
    mat44FromTranslation(toCentre, {-0.5f, -0.5f, 0.0f});
    mat44RotateAxis(turn, {0.0f, 0.0f, 1.0f}, std::sin(angle), std::cos(angle));
    mat44FromTranslation(back, {0.5f, 0.5f, 0.0f});
    mat44Multiply(partial, toCentre, turn);
    mat44Multiply(out, partial, back);
}

} // namespace

// The other two matrices come from g_frame, and the new one is not stored there by this method.
// Unless g_frame is updated as well, the next setter combines with the old projection. While the
// device is suspended the combined matrix still changes and only the device call is skipped. The
// view and world setters follow the same rules.
void Device::setProjection(const Matrix44& matrix)
{
    combine(g_frame.world, g_frame.view, matrix);
    if (!suspended())
        g_gpuDevice->setTransform(gpu::TS_PROJECTION, &matrix.m[0][0]);
}

void Device::setView(const Matrix44& matrix)
{
    combine(g_frame.world, matrix, g_frame.projection);
    if (!suspended())
        g_gpuDevice->setTransform(gpu::TS_VIEW, &matrix.m[0][0]);
}

void Device::setWorld(const Matrix44& matrix)
{
    combine(matrix, g_frame.view, g_frame.projection);
    if (!suspended())
        g_gpuDevice->setTransform(gpu::TS_WORLD, &matrix.m[0][0]);
}

void Device::drawParticles(s32 count, const ParticleRecord* particles, const ParticleDrawParams& params,
                           const Vec3& right, const Vec3& up)
{
    if (suspended() || !g_particleVertexBuffer || !g_particleIndexBuffer || count <= 0)
        return;
    gpu::Device* d = g_gpuDevice;
    // The last batch takes the remainder, which is zero for an exact multiple: 1000 particles make
    // batches of 512 and 488, while 1024 make 512, 512 and an empty one that the n > 0 test keeps
    // from being drawn.
    const s32 batches = count / kParticlesPerBatch + 1;
    d->setStreamSource(0, g_particleVertexBuffer, 0, kVertexStrides[0]);
    d->setIndices(g_particleIndexBuffer);
    if (g_currentBinding && g_currentMaterial)
        g_currentBinding->textureMatrixUpload = g_currentMaterial->stageCount == 1 ? 1 : 0;
    prepareDraw(4, 0, count * 6); // the constants only
    // The particles are format-0 vertices whatever was drawn last, their colours red first.
    d->setVertexDeclaration(g_particleDeclaration);
    const f32 dt = params.timeOffset;
    for (s32 b = 0; b < batches; ++b) {
        const s32 n = b < batches - 1 ? kParticlesPerBatch : count % kParticlesPerBatch;
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        // Discarding lets the driver hand out fresh memory, so refilling need not wait for the
        // previous batch to be drawn. A failed lock drops this batch only.
        if (gpu::failed(g_particleVertexBuffer->lock(0, 0, &vertexMemory, gpu::LOCK_DISCARD)))
            continue;
        // The vertex buffer is already locked at this point and must be released before moving on
        // to the next batch.
        if (gpu::failed(g_particleIndexBuffer->lock(0, 0, &indexMemory, gpu::LOCK_DISCARD))) {
            g_particleVertexBuffer->unlock();
            continue;
        }
        auto* vertex = static_cast<BatchVertex*>(vertexMemory);
        auto* index = static_cast<u16*>(indexMemory);
        for (s32 i = 0; i < n; ++i) {
            const ParticleRecord& p = particles[b * kParticlesPerBatch + i];
            const f32 t = p.age + dt;
            // This is half the side of the quad, since the corners lie one size either side of the
            // centre. Sizes 1 to 3 over times 0 to 2 give 1.5 at t = 0.5, before the particle's
            // own scale.
            const f32 size = (params.size[0] + (params.size[1] - params.size[0]) *
                                                   ramp(t, params.sizeTimes[0], params.sizeTimes[1])) *
                             p.scale;
            const f32 colourRamp = ramp(t, params.colourTimes[0], params.colourTimes[1]);
            const f32 alpha = params.alpha[0] + (params.alpha[1] - params.alpha[0]) *
                                                    ramp(t, params.alphaTimes[0], params.alphaTimes[1]);
            // Alpha goes in the high byte and red in the low one: red 1, green 0.5, blue 0 and
            // alpha 1 pack to 0xFF0080FF.
            u32 colour = byteOf(alpha) << 24;
            for (int c = 0; c < 3; ++c)
                colour |=
                    byteOf(params.startColour[c] + (params.endColour[c] - params.startColour[c]) * colourRamp)
                    << (8 * c);
            // The position is carried forward by the same offset as the age, and the record itself
            // is left untouched.
            const Vec3 centre = p.position + p.velocity * dt;
            const Vec3 r = right * size, u = up * size;
            const Vec3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
            const f32 uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k)
                vertex[4 * i + k] = {{corners[k].x, corners[k].y, corners[k].z},
                                     {0, 0, 1},
                                     colour,
                                     {uvs[k][0], uvs[k][1]},
                                     {uvs[k][0], uvs[k][1]}};
            // Indices restart at zero in each batch because the buffers are refilled from the
            // start. The highest is 4 * 511 + 3 = 2047, well within 16 bits. Particle 2 has base 8
            // and gives the triangles 8, 9, 11 and 11, 9, 10.
            const u16 base = u16(4 * i);
            const u16 quad[6] = {base,          u16(base + 1), u16(base + 3),
                                 u16(base + 3), u16(base + 1), u16(base + 2)};
            std::copy(quad, quad + 6, index + 6 * i);
        }
        g_particleVertexBuffer->unlock();
        g_particleIndexBuffer->unlock();
        if (n > 0)
            d->drawIndexedPrimitive(gpu::PT_TRIANGLELIST, 0, 0, u32(4 * n), 0, u32(2 * n));
    }
    // Turns the stage 0 texture transform off again, so it does not carry over into later draws.
    d->setTextureStageState(0, gpu::TSS_TEXTURETRANSFORMFLAGS, gpu::TTFF_DISABLE);
}

// Fills the shared material, binds it, derives the camera axes and passes the particles on. A
// negative count gets past the test here and is stopped in drawParticles, after the material has
// been bound.
void drawParticleBatch(s32 count, const ParticleRecord* particles, const ParticleDrawParams& params)
{
    if (count == 0 || !g_device)
        return;
    Material& material = g_particleMaterial;
    MaterialStage& stage = material.stages[0];
    if (params.texture) {
        stage.texture = params.texture;
        stage.texCoordType = 1;
        stage.samplerFlags = 0x101;
        turnAboutCentre(g_particleTextureMatrix, params.textureAngle);
        // The global material keeps this pointer after the function returns, so the matrix cannot
        // be a local.
        stage.textureMatrix = &g_particleTextureMatrix.m[0][0];
        material.blendMode = params.blendMode;
        material.stageCount = 1;
        material.layerCount = 1;
        material.flags = (material.flags & ~kMaterialDepthWrite) | kMaterialLighting;
        for (f32* colour : {material.lightScaleA, material.lightScaleB, material.ambientColour}) {
            colour[0] = colour[1] = colour[2] = 0.0f;
            colour[3] = 1.0f;
        }
        material.alphaFunc = 0;
        material.alphaRef = 0.0f;
        material.lightCount = 0;
        if (g_reducedDevicePath) {
            stage.reducedPathWords[0] = params.blendMode;
            stage.reducedPathWords[1] = 2;
        } else {
            // Texture times diffuse lets the colour and alpha computed for each particle tint and
            // fade the texture.
            stage.colourArg1 = kArgTexture, stage.colourOp = kOpModulate, stage.colourArg2 = kArgDiffuse;
            stage.alphaArg1 = kArgTexture, stage.alphaOp = kOpModulate, stage.alphaArg2 = kArgDiffuse;
        }
    } else {
        if (g_reducedDevicePath) {
            material.stageCount = 1;
            // Clears what an earlier textured batch left in the stage, which still counts as one
            // here. The other path sets the stage count to zero instead.
            stage = MaterialStage{};
            stage.reducedPathWords[0] = params.blendMode;
            stage.reducedPathWords[1] = 2;
        } else {
            material.stageCount = 0;
            stage.colourArg1 = kArgDiffuse, stage.colourOp = kOpSelectArg1;
            stage.alphaArg1 = kArgDiffuse, stage.alphaOp = kOpSelectArg1;
        }
        material.layerCount = 1;
        material.blendMode = params.blendMode;
        material.alphaFunc = 0;
        material.flags &= ~kMaterialDepthWrite;
    }
    material.factorColour[0] = material.factorColour[1] = material.factorColour[2] = 0.0f;
    material.factorColour[3] = 1.0f;
    material.bind(false);
    Matrix44 worldView;
    mat44Multiply(worldView, g_frame.world, g_frame.view);
    // The first two columns of world x view are the camera's right and up directions in the
    // particles' own space, where the corners are built. With an identity matrix they are (1, 0,
    // 0) and (0, 1, 0). Normalising removes any scale, so the quad size comes from the particle
    // before the world transform applies.
    const Vec3 right = normalisedOrZero({worldView.m[0][0], worldView.m[1][0], worldView.m[2][0]});
    const Vec3 up = normalisedOrZero({worldView.m[0][1], worldView.m[1][1], worldView.m[2][1]});
    g_device->drawParticles(count, particles, params, right, up);
}

} // namespace gfx
