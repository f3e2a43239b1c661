// Stand-in for the debug pages' heap overlay (the memory and resource usage pages), until those
// pages are built: drawing it only counts the calls, so callers can be tested. The pages replace
// this pair with the real drawHeapOverlay.
#pragma once

// Draws the heap usage overlay when the heap options are on.
void drawHeapOverlay();

// How often drawHeapOverlay has been called.
int heapOverlayDrawCount();
