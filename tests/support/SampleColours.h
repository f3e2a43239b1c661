// The sample data's colours as the game draws them, for the tests that read its pictures: the
// front end's backdrop and labels, the welcome dialog's, the pause menu's.
#pragma once

#include "tests/support/Tga.h"

#include <cstdlib>

namespace samplecolours {

inline bool near(u32 p, int r, int g, int b, int tolerance)
{
    return std::abs(red(p) - r) <= tolerance && std::abs(green(p) - g) <= tolerance &&
           std::abs(blue(p) - b) <= tolerance;
}

// A colour and how far a pixel may stray from it, channel by channel; called on a pixel, whether
// the pixel is of that colour.
struct Colour {
    int r;
    int g;
    int b;
    int tolerance;

    bool operator()(u32 p) const { return near(p, r, g, b, tolerance); }
};

inline bool isWhite(u32 p)
{
    return red(p) > 235 && green(p) > 235 && blue(p) > 235;
}

// The main menu: the backdrop's indigo and its gold band, the selected label's gold and the other
// labels' lilac (ui text colours 1 0.8 0.2 and 0.85 0.8 1); the credits' wine-red backdrop.
inline constexpr Colour isIndigo = {0x28, 0x1C, 0x5C, 10};
inline constexpr Colour isBandGold = {0xD8, 0xA8, 0x30, 12};
inline constexpr Colour isSelectedGold = {255, 204, 51, 40};
inline constexpr Colour isLilac = {217, 204, 255, 30};
inline constexpr Colour isWineRed = {0x4C, 0x14, 0x24, 10};

// The welcome dialog: its panel's teal, its buttons' pale blue, gold while selected.
inline constexpr Colour isPanelTeal = {0x10, 0x50, 0x5A, 12};
inline constexpr Colour isDialogBlue = {179, 217, 255, 40};
inline constexpr Colour isDialogGold = {255, 191, 26, 40};

// The pause menu: its parchment, its orange title (0.96 0.68 0.29), its entries' white and the
// selected entry's green (0.27 0.89 0.27).
inline constexpr Colour isParchment = {0xE8, 0xD8, 0xA8, 12};
inline constexpr Colour isTitleOrange = {245, 173, 74, 40};
inline constexpr Colour isSelectedGreen = {69, 227, 69, 40};
inline bool isEntryText(u32 p)
{
    return red(p) > 200 && green(p) > 200 && blue(p) > 200;
}

} // namespace samplecolours
