/*
 * Draws shadows by drawing the geometry they fall on a second time with the shadow's texture
 * projected over it. queueRecord filters the records and files them by shadow in entries from a
 * fixed pool; the shadows are chained through their own fallbackNext. drawAll then sets the
 * material once per shadow and redraws its records. Only reset gives entries back, so it has to
 * come between batches. The chain holds plain pointers, so a shadow must be forgotten before it is
 * destroyed.
 */
#include "scene/draw/FallbackShadows.h"

#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"
#include "scene/draw/QuadShadow.h"

namespace gfx {

namespace {

// An option that is not registered, a null pointer, counts as off.
bool optionOn(const DebugOption* option)
{
    return option && option->value != 0;
}

void setLayer(MaterialStage& layer, u32 colourArg1, u32 colourOp, u32 colourArg2)
{
    layer.colourArg1 = colourArg1, layer.colourOp = colourOp, layer.colourArg2 = colourArg2;
    layer.alphaArg1 = kArgFactor2, layer.alphaOp = kOpModulate, layer.alphaArg2 = kArgTexture;
}

} // namespace

FallbackShadows::FallbackShadows()
{
    material.reset();
    reset();
}

FallbackShadows::~FallbackShadows()
{
    material.destroyBinding();
}

void FallbackShadows::queueRecord(const DrawRecord& record, QuadShadow* const* shadowLights, s32 shadowCount,
                                  u32 shadowMask, bool translucent, bool writesDepth)
{
    if (!optionOn(g_optionRenderShadows) || !optionOn(g_optionShadowFallbacks) || translucent ||
        !writesDepth || shadowMask == 0)
        return;
    // The mask has 32 bits, and a shift by 32 or more would be undefined. A mask of 5 queues the
    // record for shadows 0 and 2.
    for (s32 i = 0; i < shadowCount && i < 32; ++i)
        if (shadowMask & (1u << i))
            queue(shadowLights[i], record);
}

void FallbackShadows::queue(QuadShadow* shadow, const DrawRecord& record)
{
    // With the pool used up the record simply goes without this shadow.
    if (!shadow || freeEntries == 0)
        return;
    FallbackShadowEntry& entry = pool[--freeEntries];
    entry.record = record;
    // No entries yet means the shadow is not in the chain. Chaining it a second time would close
    // the chain into a loop.
    if (!shadow->fallbackEntries) {
        shadow->fallbackNext = shadows;
        shadows = shadow;
    }
    entry.next = shadow->fallbackEntries;
    shadow->fallbackEntries = &entry;
}

void FallbackShadows::setUpMaterial(const QuadShadow& shadow)
{
    const ShadowBlendTerms terms = shadow.blendTerms();
    MaterialStage& layer = material.stages[0];
    if (!g_reducedDevicePath) {
        setLayer(layer, kArgFactor2, terms.colourOp, kArgTexture);
        material.blendMode = terms.blendCode;
    } else {
        layer.reducedPathWords[0] = terms.blendCode;
        layer.reducedPathWords[1] = terms.blendCode == 0 || terms.blendCode == 10 ? 4 : 2;
    }
    for (int c = 0; c < 4; ++c)
        material.factorColour[c] = terms.factor[c];
    layer.texCoordType = 7;
    layer.samplerFlags = 0x121;
    layer.texture = shadow.textureForQuad;
    // This points into the shadow itself, so the shadow must stay alive while the material is in
    // use.
    layer.textureMatrix = &shadow.textureMatrix.m[0][0];
}

void FallbackShadows::drawAll()
{
    for (QuadShadow* shadow = shadows; shadow; shadow = shadow->fallbackNext) {
        setUpMaterial(*shadow);
        for (FallbackShadowEntry* entry = shadow->fallbackEntries; entry; entry = entry->next) {
            const DrawRecord& record = entry->record;
            if (record.world) {
                setWorld(*record.world);
            } else {
                Matrix44 identity;
                mat44Identity(identity);
                setWorld(identity);
            }
            const bool skinned = record.block && record.block->vertexFormat == 1;
            // The binding depends on whether the block is skinned, so it is made per record; a
            // failed one skips that record.
            if (material.bind(skinned) && record.block)
                drawIndexed(record);
        }
    }
}

void FallbackShadows::reset()
{
    for (QuadShadow* shadow = shadows; shadow;) {
        // Read first, because the link is cleared on the next line.
        QuadShadow* next = shadow->fallbackNext;
        shadow->fallbackNext = nullptr;
        shadow->fallbackEntries = nullptr;
        shadow = next;
    }
    shadows = nullptr;
    freeEntries = kPoolSize;
    material.flags = (material.flags & ~0x1070u) | 0x180u;
    material.stages[0].frame = 0.0f;
    material.stageCount = 1;
    material.layerCount = 1;
    material.alphaFunc = 0;
    material.alphaRef = 0.0f;
    material.sortKey = 0;
}

// Harmless for a shadow that is not queued. The pool entries it used stay taken until the next
// reset.
void FallbackShadows::forget(QuadShadow* shadow)
{
    for (QuadShadow** link = &shadows; *link; link = &(*link)->fallbackNext) {
        if (*link == shadow) {
            *link = shadow->fallbackNext;
            break;
        }
    }
    shadow->fallbackNext = nullptr;
    shadow->fallbackEntries = nullptr;
}

FallbackShadows& fallbackShadows()
{
    static FallbackShadows queue;
    return queue;
}

} // namespace gfx
