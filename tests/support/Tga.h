// Reading the frame captures the program writes: 32-bit true-colour TGA files, top row first.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

struct TgaImage {
    int width = 0;
    int height = 0;
    std::vector<u32> pixels; // 0xAARRGGBB, the top row first; empty when the file was not a capture

    u32 at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    // How many pixels of the rectangle (x, y, w, h), clipped to the image, pass the test.
    template <typename Test> int count(int x, int y, int w, int h, Test test) const
    {
        int n = 0;
        for (int row = y < 0 ? 0 : y; row < y + h && row < height; ++row)
            for (int column = x < 0 ? 0 : x; column < x + w && column < width; ++column)
                n += test(at(column, row)) ? 1 : 0;
        return n;
    }
};

// The image of a capture file; an empty image for a missing file or one of another kind.
TgaImage readTga(const std::string& path);

// Channel helpers for the pixel tests.
inline int red(u32 pixel)
{
    return int(pixel >> 16 & 0xFF);
}
inline int green(u32 pixel)
{
    return int(pixel >> 8 & 0xFF);
}
inline int blue(u32 pixel)
{
    return int(pixel & 0xFF);
}
