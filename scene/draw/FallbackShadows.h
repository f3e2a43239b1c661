// The fallback shadow passes: the draw records of render items whose shadows could not become a
// texture stage of their own material, queued per shadow during the opaque pass and drawn once
// more per shadow with one shared shadow material after it. One queue for the program.
#pragma once

#include "render/Device.h"
#include "render/Material.h"

class QuadShadow;

namespace gfx {

struct FallbackShadowEntry {
    FallbackShadowEntry* next;
    DrawRecord record;
};

class FallbackShadows {
public:
    static constexpr s32 kPoolSize = 2048;

    FallbackShadows(); // the shadow material at its defaults and reset; an empty queue
    ~FallbackShadows();
    FallbackShadows(const FallbackShadows&) = delete;
    FallbackShadows& operator=(const FallbackShadows&) = delete;

    // The queueing rule of a render item (RenderItem::drawFallbackShadows): only while both
    // shadow options are on, for an opaque item that writes depth, with mask bits set; shadow i of
    // the item's shadow lights is queued when bit i of the mask is set.
    void queueRecord(const DrawRecord& record, QuadShadow* const* shadowLights, s32 shadowCount,
                     u32 shadowMask, bool translucent, bool writesDepth);
    // One record for one shadow, newest first; dropped without a message once the pool is used up.
    void queue(QuadShadow* shadow, const DrawRecord& record);
    // Every queued record, shadow by shadow; the frame renderer runs it after the opaque pass.
    void drawAll();
    // Empties the queue and resets the shadow material; run right after drawAll.
    void reset();
    // Takes a shadow off the list (a shadow that goes before the frame's drawAll).
    void forget(QuadShadow* shadow);

    s32 freeCount() const { return freeEntries; }
    QuadShadow* firstShadow() const { return shadows; }

    Material material; // the shadow material

private:
    void setUpMaterial(const QuadShadow& shadow);

    FallbackShadowEntry pool[kPoolSize] = {};
    s32 freeEntries = kPoolSize;   // taken from the top of the pool downwards
    QuadShadow* shadows = nullptr; // listed through QuadShadow::fallbackNext
};

FallbackShadows& fallbackShadows();

} // namespace gfx
