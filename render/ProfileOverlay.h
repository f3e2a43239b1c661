// The frame profiler's report drawn on screen as rows of debug text, one row per report line.
//
// Stand-in: the renderer's 2D text is not built yet, so each row goes to drawProfileTextRowStub,
// which draws nothing. The renderer work replaces that one function with its text call.
#pragma once

#include "core/Profiler.h"

class ProfileOverlay final : public ProfileReportSink {
public:
    // Screen fractions: (0, 0) top left, y grows downwards.
    ProfileOverlay(f32 left, f32 top, f32 lineHeight);

    void draw(Profiler& profiler); // this frame's report, from the top row down
    void reportLine(const char* line) override;
    int rowCount() const { return rows; } // rows of the last draw

private:
    f32 left;
    f32 top;
    f32 lineHeight;
    int rows = 0;
};

// Stand-in for the renderer's 2D text line at (x, y).
void drawProfileTextRowStub(f32 x, f32 y, const char* text);
