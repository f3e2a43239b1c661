// The render hooks' own 2D drawing in screen pixels: the frame set up for text at scale 1 and
// plain-coloured quads and lines (the fader, the test pattern, the widget extents). Pixels run
// from the centre of the viewport, x right, y up.
#pragma once

#include "core/Types.h"

namespace screen2D {

void begin2D(); // Font::begin2D, then the text transform at scale (1, 1)
void flushBatch();
// Untextured, in the colour; the quad's lower-left corner at (x, y).
void drawQuad(const f32 colour[4], f32 x, f32 y, f32 width, f32 height);
void drawLine(const f32 colour[4], f32 x0, f32 y0, f32 x1, f32 y1);

// Makes these quads and lines, on a display of the screen's size, the physics timing display's
// batch (start-up).
void installTimingDisplay();

} // namespace screen2D
