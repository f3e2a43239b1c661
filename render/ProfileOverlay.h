// The frame profiler's report drawn on screen as rows of 2D text in the default font, one row per
// report line, white with a drop shadow.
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
