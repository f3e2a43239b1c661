/*
 * Decodes an uncompressed 32-bit TGA from its bytes in memory, and gives back an image without
 * pixels unless the header and the exact file size agree.
 */
#include "tests/support/Tga.h"

#include "tests/support/TempDir.h"

#include <cstring>

TgaImage readTga(const std::string& path)
{
    TgaImage image;
    const std::string file = readWholeFile(path);
    if (file.size() < 18)
        return image;
    const auto* header = reinterpret_cast<const u8*>(file.data());
    const int width = header[12] | header[13] << 8;
    const int height = header[14] | header[15] << 8;
    const bool topFirst = (header[17] & 0x20) != 0;
    if (header[2] != 2 || header[16] != 32 || file.size() != 18 + std::size_t(width) * height * 4)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height);
    for (int row = 0; row < height; ++row) {
        // A file stored bottom row first is flipped here: with height 4, output row 0 comes from
        // stored row 3.
        const int source = topFirst ? row : height - 1 - row;
        std::memcpy(&image.pixels[std::size_t(row) * width],
                    file.data() + 18 + std::size_t(source) * width * 4, std::size_t(width) * 4);
    }
    return image;
}
