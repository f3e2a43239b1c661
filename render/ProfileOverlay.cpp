#include "render/ProfileOverlay.h"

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
    drawProfileTextRowStub(left, top + f32(rows) * lineHeight, line);
    ++rows;
}

void drawProfileTextRowStub(f32, f32, const char*) {}
