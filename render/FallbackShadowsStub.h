// Stand-in for the fallback shadow passes until they are built: the queue of geometry whose
// shadows could not be drawn as stages, drawn and emptied after each opaque pass. Nothing queues
// yet, so both do nothing; the real FallbackShadows replaces this file.
#pragma once

namespace FallbackShadowsStub {
inline void drawAll() {}
inline void reset() {}
} // namespace FallbackShadowsStub
