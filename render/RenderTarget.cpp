// Render-target records, the push and pop of render target 0, the release walks of the live
// texture list and the screen quads drawn onto the current target.
#include "render/RenderTarget.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "platform/gfx/Gpu.h"
#include "render/Device.h"
#include "render/DeviceError.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/Texture.h"

#include <algorithm>

namespace gfx {

// A null record here means that no pushed target is current, and targetSize then falls back to the
// screen's dimensions.
CurrentTarget g_currentTarget = {};

// Only the description is made here. The GPU texture follows at the first push, so a target can be
// created without touching the device.
TextureRecord* createRenderTarget(u16 width, u16 height)
{
    auto* record = static_cast<TextureRecord*>(memAllocZeroed(sizeof(TextureRecord)));
    record->name.offset = RelPtr<const char>::kNone;
    record->kind = kTexelArgb8888;
    record->frameCount = record->faceCount = record->levelCount = 1;
    record->width = width;
    record->height = height;
    record->rowLength = width;
    record->palette.offset = RelPtr<const u8>::kNone;
    record->level0.offset = RelPtr<u8>::kNone;
    return record;
}

// Frees the record alone. Its texture set and its entry in the live list must be gone before this,
// or the list would keep a pointer to freed memory.
void freeRenderTargetRecord(TextureRecord* record)
{
    memFree(record);
}

void resetCurrentTargetSize()
{
    g_currentTarget.width = s32(g_frame.screenSize[0]);
    g_currentTarget.height = s32(g_frame.screenSize[1]);
    g_currentTarget.rowLength = g_currentTarget.width;
}

bool Device::pushRenderTarget(TextureRecord* record)
{
    if (suspended())
        return true; // pairs stay balanced: the pop does nothing either
    CurrentTarget& current = g_currentTarget;
    // The caller's viewport is saved before the target's full rectangle replaces it;
    // popRenderTarget puts it back.
    std::copy(g_frame.viewport, g_frame.viewport + 4, current.savedViewport);
    current.width = record->width;
    current.height = record->height;
    current.rowLength = s32(record->rowLength);
    const f32 viewport[4] = {0.0f, 0.0f, f32(record->width), f32(record->height)};
    std::copy(viewport, viewport + 4, g_frame.viewport);
    setViewport(g_frame.viewport);
    current.record = record;
    gpu::Device* d = g_gpuDevice;
    // True at the first push and again after a release walk has taken the texture away, so targets
    // come back on demand, without their earlier contents.
    if (!record->hasSet()) {
        TextureSet* set = allocateTextureSet(1, 1);
        if (gpu::failed(d->createTexture(record->width, record->height, 1, gpu::USAGE_RENDERTARGET,
                                         gpu::FMT_A8R8G8B8, gpu::POOL_DEFAULT, &set->textures[0]))) {
            // The set is attached even though creation failed, because releaseTextureSet reaches
            // it through the record. The address is stored in 32 bits, so sets must lie where that
            // is enough.
            record->textureSet.value = u32(reinterpret_cast<std::uintptr_t>(set));
            releaseTextureSet(*record);
            fatalDeviceMessage("Couldn't select render target.", 0);
            return false; // an earlier box was shown: drawing stays where it was
        }
        record->textureSet.value = u32(reinterpret_cast<std::uintptr_t>(set));
        // Listing the record lets the release walks find its texture.
        liveTextures().push_back(record);
    }
    BH_ASSERT(!current.savedTarget, "render target pushes do not nest");
    // Drops the reference still held by the pointer that getRenderTarget is about to overwrite.
    if (current.savedTarget)
        current.savedTarget->release();
    d->getRenderTarget(0, &current.savedTarget);
    gpu::Surface* level = nullptr;
    record->textureSet->textures[0]->getSurfaceLevel(0, &level);
    const gpu::Result result = d->setRenderTarget(0, level);
    // getSurfaceLevel handed out a reference of its own. The device keeps another for the bound
    // target, so this one can go at once, whether or not the call succeeded.
    level->release();
    if (gpu::failed(result)) {
        fatalDeviceMessage("Couldn't select render target.", 0);
        return false;
    }
    return true;
}

void Device::popRenderTarget()
{
    if (suspended())
        return;
    CurrentTarget& current = g_currentTarget;
    // Null when the push stopped before saving a target; the device's target is then left alone
    // and only the bookkeeping and the viewport are restored.
    if (current.savedTarget) {
        g_gpuDevice->setRenderTarget(0, current.savedTarget);
        current.savedTarget->release();
    }
    // Must be null again before the next push, which asserts it.
    current.savedTarget = nullptr;
    current.record = nullptr;
    resetCurrentTargetSize();
    std::copy(current.savedViewport, current.savedViewport + 4, g_frame.viewport);
    // Comes after the target change, since Direct3D resets the viewport to the whole surface when
    // target 0 is set.
    setViewport(g_frame.viewport);
}

TextureRecord* Device::getCurrentRenderTarget()
{
    // This is the frame's own target; the record given to pushRenderTarget is in
    // g_currentTarget.record instead.
    return g_frameRenderTarget;
}

void Device::releaseRenderTarget(TextureRecord* record, s32)
{
    // Null is accepted and does nothing.
    if (record)
        forgetTexture(*record);
}

void Device::releaseAllRenderTargets()
{
    // Covers every listed texture, whatever its volatileFlag. The records stay allocated, and a
    // render target gets a new texture and list entry at its next push.
    for (TextureRecord* record : liveTextures())
        if (record->hasSet())
            releaseTextureSet(*record);
    liveTextures().clear();
}

void releaseRenderTargetTextures()
{
    auto& list = liveTextures();
    // Only sets whose volatileFlag is 1 are released. Removal waits for a second pass, so the list
    // does not change while it is being walked.
    for (TextureRecord* record : list)
        if (record->hasSet() && record->textureSet->volatileFlag == 1)
            releaseTextureSet(*record);
    list.erase(std::remove_if(list.begin(), list.end(), [](TextureRecord* r) { return !r->hasSet(); }),
               list.end());
}

void Device::targetSize(u32& width, u32& height) const
{
    // A pushed target wins over the screen: with a 256 x 128 record current the result is 256 x
    // 128, windowed or not.
    if (g_currentTarget.record) {
        width = g_currentTarget.record->width;
        height = g_currentTarget.record->height;
    } else if (windowed) {
        width = u32(frameWidth);
        height = u32(frameHeight);
    } else {
        width = g_displaySettings.bufferWidth;
        height = g_displaySettings.visibleHeight;
    }
}

// ops: colour and alpha operations of combiner stage 0, then of stage 1 when there are two layers.
void Device::drawScreenQuad(f32 x, f32 y, TextureRecord* source, f32 uo, f32 vo, f32 du, f32 dv, f32 w, f32 h,
                            const u32 ops[4], int layers, u32 blendMode, const f32 colour[4])
{
    // The camera is put back as it was: its matrix and the view it gave. (The separately tracked
    // camera position is the draw path's lighting point, not where the camera stands.)
    const Matrix44 savedProjection = g_frame.projection;
    const Quat savedOrientation = g_frame.cameraOrientation;
    const Matrix44 savedCamera = g_frame.camera;
    const Matrix44 savedView = g_frame.view;
    f32 savedViewport[4];
    std::copy(g_frame.viewport, g_frame.viewport + 4, savedViewport);

    u32 targetWidth = 0, targetHeight = 0;
    targetSize(targetWidth, targetHeight);
    gfx::setViewport(0, 0, s32(targetWidth), s32(targetHeight));
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    gfx::setView(identity);
    // One unit is one pixel of the current target, so x, y, w and h are given in pixels.
    setOrtho(0.0f, f32(targetWidth), 0.0f, f32(targetHeight), 1.0f, -1.0f);

    // Texel coordinates into 0..1 across the extent.
    const f32 textureMatrix[16] = {1.0f / du, 0, 0, 0, 0, 1.0f / dv, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0.5f, 1};
    Material material = {};
    material.reset();
    MaterialStage& stage = material.stages[0];
    stage.texCoordType = 1;
    stage.samplerFlags = 0x101;
    stage.texture = source;
    stage.frame = 0.0f;
    // The stage holds a pointer to the local array, which therefore has to outlive the bind and
    // the draw. Offsets are scaled as well: uo 64 with du 128 runs from 0.5 to 1.5. du and dv must
    // not be 0.
    stage.textureMatrix = textureMatrix;
    stage.colourArg1 = kArgTexture, stage.colourOp = ops[0], stage.colourArg2 = kArgFactor;
    stage.alphaArg1 = kArgTexture, stage.alphaOp = ops[1], stage.alphaArg2 = kArgFactor;
    // The second layer has no texture and combines the first layer's result with the factor
    // colour. ops[2] and ops[3] are read only here.
    if (layers == 2) {
        MaterialStage& second = material.stages[1];
        second.texture = nullptr;
        second.colourArg1 = kArgCurrent, second.colourOp = ops[2], second.colourArg2 = kArgFactor;
        second.alphaArg1 = kArgCurrent, second.alphaOp = ops[3], second.alphaArg2 = kArgFactor;
    }
    std::copy(colour, colour + 4, material.factorColour);
    material.stageCount = 1;
    material.layerCount = s16(layers);
    material.blendMode = blendMode;
    material.alphaFunc = 0;
    material.alphaRef = 0.1f;
    // The quad is drawn whatever the depth buffer holds, and a negative width or height does not
    // make it vanish through culling.
    material.flags = kMaterialDepthAlways | kMaterialCullNone;
    // A failed bind skips only the drawing; the state below is restored either way.
    if (material.bind(false)) {
        // v runs against y: the edge at y gets vo + dv and the edge at y + h gets vo.
        const BatchVertex vertices[4] = {
            {{x, y, 0}, {0, -1, 0}, 0xFFFFFFFF, {uo, vo + dv}, {0, 0}},
            {{x + w, y, 0}, {0, -1, 0}, 0xFFFFFFFF, {uo + du, vo + dv}, {0, 0}},
            {{x, y + h, 0}, {0, -1, 0}, 0xFFFFFFFF, {uo, vo}, {0, 0}},
            {{x + w, y + h, 0}, {0, -1, 0}, 0xFFFFFFFF, {uo + du, vo}, {0, 0}},
        };
        // Both triangles share the diagonal from corner 1 to corner 2 and wind the same way.
        const u16 indices[6] = {0, 1, 2, 3, 2, 1};
        drawIndexedUP(6, indices, 4, vertices, 0, gpu::PT_TRIANGLELIST, false);
    }

    g_frame.projection = savedProjection;
    setProjection(g_frame.projection);
    g_frame.cameraOrientation = savedOrientation;
    g_frame.camera = savedCamera;
    // The world matrix is not put back: it stays the identity until the next draw sets its own.
    gfx::setView(savedView);
    // Follows the projection and view, so that culling works with the caller's camera again.
    updateCullPlanes();
    setViewportRect(savedViewport);
    // The material is a local, so the binding it got from bind is destroyed by hand before it goes
    // out of scope.
    material.destroyBinding();
}

void Device::drawTexturedRect(f32 x, f32 y, TextureRecord* source, f32 uo, f32 vo, f32 du, f32 dv, f32 w,
                              f32 h, u32 colourOp, u32 alphaOp, u32 blendMode, const f32 colour[4])
{
    // The two zeros are placeholders; with one layer they are not read.
    const u32 ops[4] = {colourOp, alphaOp, 0, 0};
    drawScreenQuad(x, y, source, uo, vo, du, dv, w, h, ops, 1, blendMode, colour);
}

void Device::drawTexturedRect2(f32 x, f32 y, TextureRecord* source, f32 uo, f32 vo, f32 du, f32 dv, f32 w,
                               f32 h, u32 colourOp0, u32 alphaOp0, u32 colourOp1, u32 alphaOp1, u32 blendMode,
                               const f32 colour[4])
{
    const u32 ops[4] = {colourOp0, alphaOp0, colourOp1, alphaOp1};
    drawScreenQuad(x, y, source, uo, vo, du, dv, w, h, ops, 2, blendMode, colour);
}

void Device::drawTargetQuad(TextureRecord* source, u32 colourOp, u32 alphaOp, u32 blendMode,
                            const f32 colour[4])
{
    u32 width = 0, height = 0;
    targetSize(width, height);
    // The whole source is stretched over the whole target: a 128 x 64 source on a 1280 x 720
    // target has du 128 and dv 64, which the texture matrix scales to 0..1. source must not be
    // null, as its size is read here.
    drawTexturedRect(0, 0, source, 0, 0, source->width, source->height, f32(width), f32(height), colourOp,
                     alphaOp, blendMode, colour);
}

void Device::drawTargetQuad2(TextureRecord* source, u32 colourOp0, u32 alphaOp0, u32 colourOp1, u32 alphaOp1,
                             u32 blendMode, const f32 colour[4])
{
    // Measured at each call, so the quad fits whichever target is pushed at that moment.
    u32 width = 0, height = 0;
    targetSize(width, height);
    drawTexturedRect2(0, 0, source, 0, 0, source->width, source->height, f32(width), f32(height), colourOp0,
                      alphaOp0, colourOp1, alphaOp1, blendMode, colour);
}

} // namespace gfx
