/*
 * Measures a picture by running a colour test over its pixels and boxing those that pass. find
 * scans one area and grows the box pixel by pixel; lines calls it row by row and joins the rows
 * into text lines, and readLabels uses both to tell which line is selected. Boxes leave out their
 * right and bottom edges, and areas are cut to the picture before a pixel is read.
 */
#include "tests/desktop/Screen.h"

#include <algorithm>

// The products are cut to whole pixels: a width of 1366 at 0.25 gives 341.5, so 341. Parts that
// share a fraction share that edge, without gap or overlap.
Area part(const Picture& picture, double left, double top, double right, double bottom)
{
    return {int(picture.width * left), int(picture.height * top), int(picture.width * right),
            int(picture.height * bottom)};
}

namespace {

// For an area wholly outside the picture the edges meet or cross, and the loops over it run no
// times.
Area clipped(const Picture& picture, const Area& area)
{
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, picture.width),
            std::min(area.bottom, picture.height)};
}

// Widens the box to take the point in; an empty box (no pixels yet) becomes the point.
void include(Found& found, int x, int y)
{
    if (found.pixels++ == 0) {
        found.box = {x, y, x + 1, y + 1};
        return;
    }
    found.box.left = std::min(found.box.left, x);
    found.box.top = std::min(found.box.top, y);
    found.box.right = std::max(found.box.right, x + 1);
    found.box.bottom = std::max(found.box.bottom, y + 1);
}

} // namespace

Found find(const Picture& picture, const Area& area, const PixelTest& test)
{
    const Area inside = clipped(picture, area);
    Found found;
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            if (test(picture.at(x, y)))
                include(found, x, y);
    return found;
}

std::vector<Found> lines(const Picture& picture, const Area& area, const PixelTest& test, int minimum,
                         int gap)
{
    const Area inside = clipped(picture, area);
    std::vector<Found> found;
    int lastRow = -1;
    for (int y = inside.top; y < inside.bottom; ++y) {
        const Found row = find(picture, {inside.left, y, inside.right, y + 1}, test);
        if (row.pixels < minimum)
            continue;
        // With a gap of 3, row 13 after row 10 joins the line, while row 14 after row 10 starts
        // another.
        if (found.empty() || y - lastRow > gap)
            found.push_back({});
        Found& line = found.back();
        if (line.pixels == 0)
            line.box = {row.box.left, y, row.box.right, y + 1};
        line.box.left = std::min(line.box.left, row.box.left);
        line.box.right = std::max(line.box.right, row.box.right);
        line.box.bottom = y + 1;
        line.pixels += row.pixels;
        lastRow = y;
    }
    return found;
}

Labels readLabels(const Picture& picture, const Area& area, const PixelTest& label, const PixelTest& selected)
{
    Labels labels;
    labels.lines = lines(
        picture, area, [&](u32 p) { return label(p) || selected(p); }, 2, 3);
    for (int i = 0; i < int(labels.lines.size()); ++i) {
        const Area& box = labels.lines[std::size_t(i)].box;
        if (find(picture, box, selected).pixels > find(picture, box, label).pixels)
            labels.selected = labels.selected == -1 ? i : -2;
    }
    if (labels.selected < -1)
        labels.selected = -1;
    return labels;
}

int centringTolerance(const Picture& picture)
{
    return 3 + picture.width / 100;
}

bool centredAcross(const Picture& picture, const Area& box, int tolerance)
{
    // The middles are doubled, hence the doubled tolerance: a box 300..342 in a width of 640 gives
    // 642 - 640 = 2, within the 18 of a tolerance of 9.
    return std::abs(box.middleX2() - picture.width) <= 2 * tolerance;
}

bool centred(const Picture& picture, const Area& box, int tolerance)
{
    return centredAcross(picture, box, tolerance) &&
           std::abs(box.middleY2() - picture.height) <= 2 * tolerance;
}

int differing(const Picture& a, const Picture& b, const Area& area)
{
    // -1 keeps pictures that cannot be compared apart from equal ones, which give 0. Past this
    // check one clipped area fits both.
    if (a.width != b.width || a.height != b.height)
        return -1;
    const Area inside = clipped(a, area);
    int count = 0;
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            count += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return count;
}

std::string describe(const Area& box)
{
    return std::to_string(box.left) + ".." + std::to_string(box.right) + " x " + std::to_string(box.top) +
           ".." + std::to_string(box.bottom);
}

std::string describe(const Labels& labels)
{
    std::string text;
    for (const Found& line : labels.lines)
        text += " " + describe(line.box);
    return text + ", selected " + std::to_string(labels.selected);
}
