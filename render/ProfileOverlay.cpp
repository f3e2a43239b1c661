/*
 * Passes itself to the profiler as the report's sink, so each line comes back through reportLine
 * and lands one lineHeight below the previous one.
 */
#include "render/ProfileOverlay.h"

#include "render/Draw2D.h"

ProfileOverlay::ProfileOverlay(f32 left, f32 top, f32 lineHeight)
    : left(left), top(top), lineHeight(lineHeight)
{}

void ProfileOverlay::draw(Profiler& profiler)
{
    rows = 0;
    profiler.report(*this);
}

void ProfileOverlay::reportLine(const char* line)
{
    static const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    drawText2D(nullptr, line, left, top + f32(rows) * lineHeight, white, 1.0f, kTextShadow);
    ++rows;
}
