// Debug labels in the 3D scene: any code queues a short text at a point in space during the frame;
// the render step draws every queued label facing the camera, in queue order, and empties the
// queue. A text cursor lays the labels out along two axes in space, breaking lines at newlines.
// Main thread only.
#pragma once

#include "core/Matrix.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

struct Font;

// One queued label; copies cut the text after 79 characters and keep it terminated.
struct DebugText {
    DebugText(const f32 position[3], const f32 colour[4], const char* text); // null text: empty
    DebugText(const DebugText& other);
    DebugText& operator=(const DebugText& other);

    f32 position[3]; // world space
    f32 colour[4];
    char text[80];
};
static_assert(sizeof(DebugText) == 108);

// Places glyph runs along right and up (each one font unit long) from a line origin.
class TextCursor {
public:
    // Moves the line origin down (against up) by count lines of the font and the pen to it.
    void newLine(s32 count);
    // The pen to column font units along right from the line origin; with wrap, first a new line
    // when the pen already lies beyond that column.
    void tab(bool wrap, f32 column);
    void drawLines(const char* text); // UTF-8 with newlines
    void drawLinesW(const u16* text); // 16-bit characters with newlines
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3))); // drawn whole, any length

    const Font* font = nullptr; // not owned
    Vec3 lineOrigin{};
    Vec3 pen{};
    Vec3 up{};
    Vec3 right{};
};

// The queue, made empty on first use.
std::vector<DebugText>& getDebugTextList();
// Queues text at localPosition carried as a point through matrix (the current world matrix, so
// that labels follow the object being drawn).
void queueDebugText3D(const Matrix44& matrix, const f32 localPosition[3], const char* text,
                      const f32 colour[4]);
void clearDebugText();
// Every label with the default font, scaled by its distance from the camera; nothing without a
// default font.
void drawDebugText3D();

// The glyph scale of a label at this distance from the camera: the distance clamped to 1..15,
// divided by 320, so that labels keep their size on screen between 1 and 15 and shrink beyond.
f32 debugTextScale(f32 distance);
