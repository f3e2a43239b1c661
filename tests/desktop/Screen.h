// Reading a window's picture whatever its size: the lines of text of a colour, the box of a
// colour's pixels, and whether a line or a box lies in the middle of the window. The checks say
// where things are as parts of the window, never as pixels of one size.
#pragma once

#include "tests/desktop/XServer.h"

#include <functional>
#include <string>
#include <vector>

using PixelTest = std::function<bool(u32)>;

// A rectangle of the picture, its right and bottom edges outside it.
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    int middleX2() const { return left + right; } // twice the middle, to keep halves exact
    int middleY2() const { return top + bottom; }
};

// The part of a picture between those fractions of its width and height.
Area part(const Picture& picture, double left, double top, double right, double bottom);
inline Area whole(const Picture& picture)
{
    return {0, 0, picture.width, picture.height};
}

// The box of the pixels that pass the test within the area, and how many pass; an empty box when
// none does.
struct Found {
    Area box;
    int pixels = 0;

    int middleX() const { return box.middleX2() / 2; }
    int middleY() const { return box.middleY2() / 2; }
};
Found find(const Picture& picture, const Area& area, const PixelTest& test);

// The lines within the area, top to bottom: runs of rows each holding at least minimum pixels
// that pass the test, runs closer than gap rows joined, each with the box of its pixels.
std::vector<Found> lines(const Picture& picture, const Area& area, const PixelTest& test, int minimum,
                         int gap);

// A list of labels in a menu: their lines, in the label colour or the selected one, and which
// line shows more of the selected colour than of the other; -1 when none or several do.
struct Labels {
    std::vector<Found> lines;
    int selected = -1;
};
Labels readLabels(const Picture& picture, const Area& area, const PixelTest& label,
                  const PixelTest& selected);

// How far from the window's middle a centred line may lie: its glyphs' own unevenness.
int centringTolerance(const Picture& picture);

// Whether the box's middle lies within tolerance pixels of the picture's middle, across (and,
// for vertically, up and down too).
bool centredAcross(const Picture& picture, const Area& box, int tolerance);
bool centred(const Picture& picture, const Area& box, int tolerance);

// The pixels of the area that differ between two pictures of one size.
int differing(const Picture& a, const Picture& b, const Area& area);

// For a failure's message: a box, as "left..right x top..bottom", and a list of labels.
std::string describe(const Area& box);
std::string describe(const Labels& labels);
