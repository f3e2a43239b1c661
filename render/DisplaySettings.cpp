/*
 * Fills the display settings from one row of a constant table and then adjusts the copy, never the
 * row. The record keeps a pointer to its row, because switching letterbox or widescreen fetches
 * the matching aspect pair from there. Turning either one on turns the other off, and the visible
 * height follows the letterbox flag.
 */
#include "render/DisplaySettings.h"

namespace {

// The aspect pairs are (height x 4, width x 3) and (height x 16, width x 9), DTV 480p counting 853
// texels of width; the letterbox height is three quarters of the height.
const DisplayStandard kStandards[] = {
    {"NTSC", 0, 640, 480, 360, {1920, 1920}, {7680, 5760}, 1, 0, 0, 1},
    {"NTSC-J", 1, 640, 480, 360, {1920, 1920}, {7680, 5760}, 1, 0, 0, 1},
    {"PAL", 2, 640, 576, 432, {2304, 1920}, {9216, 5760}, 1, 0, 0, 1},
    {"PAL-60", 3, 640, 480, 360, {1920, 1920}, {7680, 5760}, 1, 0, 0, 1},
    {"M/PAL", 4, 640, 480, 360, {1920, 1920}, {7680, 5760}, 1, 0, 0, 1},
    {"EU RGB60", 5, 640, 480, 360, {1920, 1920}, {7680, 5760}, 1, 0, 0, 1},
    {"DTV 480i", 6, 854, 480, 360, {1920, 2562}, {7680, 7686}, 1, 0, 0, 1},
    {"DTV 480p", 6, 854, 480, 360, {1920, 2559}, {7680, 7677}, 0, 1, 0, 1},
    {"DTV 720p", 6, 1280, 720, 540, {2880, 3840}, {11520, 11520}, 0, 1, 0, 1},
    {"DTV 1080i", 6, 1920, 1080, 810, {4320, 5760}, {17280, 17280}, 1, 1, 0, 1},
};

void copyPair(f32 (&to)[2], const f32 (&from)[2])
{
    to[0] = from[0];
    to[1] = from[1];
}

} // namespace

// Keys count rows from 1 and are not the code field: key 8 is the DTV 480p row, whose code is 6.
const DisplayStandard& DisplaySettings::lookup(u32 key)
{
    return key >= 1 && key <= 10 ? kStandards[key - 1] : kStandards[0];
}

const char* DisplaySettings::standardName(u32 key)
{
    return lookup(key).name;
}

// The flags are set here and not in init, so they survive a later change of standard.
DisplaySettings::DisplaySettings() : appFlags{0, 0, 0, 0, 0, 1, 0, 0}
{
    init(1);
}

bool DisplaySettings::init(u32 key)
{
    standard = &lookup(key == 0 ? 1 : key);
    width = standard->width;
    height = standard->height;
    letterboxHeight = standard->letterboxHeight;
    code = standard->code;
    bufferWidth = width;
    visibleHeight = standard->letterbox ? letterboxHeight : height;
    copyPair(aspect, standard->widescreen ? standard->aspect169 : standard->aspect43);
    interlaced = standard->interlaced;
    widescreen = standard->widescreen;
    letterbox = standard->letterbox;
    lastWord = standard->lastWord;
    return true;
}

// Turning it off restores the full height but leaves the widescreen flag and the aspect pair as
// they are.
bool DisplaySettings::setLetterbox(bool on)
{
    letterbox = on ? 1 : 0;
    if (on) {
        widescreen = 0;
        copyPair(aspect, standard->aspect43);
        visibleHeight = letterboxHeight;
    } else {
        visibleHeight = height;
    }
    return true;
}

bool DisplaySettings::setWidescreen(bool on)
{
    if (on) {
        visibleHeight = height;
        letterbox = 0;
        copyPair(aspect, standard->aspect169);
        widescreen = 1;
    } else {
        copyPair(aspect, standard->aspect43);
        widescreen = 0;
    }
    return true;
}

// Both setters run even for false, so the arguments override the row's own flags: key 9 with false
// twice ends with the 4:3 pair of DTV 720p and widescreen 0.
bool DisplaySettings::configure(u32 key, bool letterboxOn, bool widescreenOn)
{
    init(key);
    setLetterbox(letterboxOn);
    setWidescreen(widescreenOn);
    return true;
}

bool DisplaySettings::setHeight(u32 h)
{
    height = h;
    // Three quarters, rounded down: 576 gives 1728 >> 2 = 432.
    letterboxHeight = u32(s32(3 * h) >> 2);
    visibleHeight = letterbox ? letterboxHeight : height;
    return true;
}

bool DisplaySettings::setWidth(u32 w)
{
    width = bufferWidth = w;
    return true;
}

bool DisplaySettings::setSize(u32 w, u32 h)
{
    setWidth(w);
    setHeight(h);
    return true;
}

bool DisplaySettings::setLastWord(u32 value)
{
    lastWord = value;
    return true;
}
