// Display standards (television and digital video formats) and the display settings record derived
// from one: the frame buffer's size, the letterboxed and visible heights, the pixel-aspect pair and
// the interlaced, widescreen and letterbox flags, plus eight flags the application owns.
#pragma once

#include "core/Types.h"

struct DisplayStandard {
    const char* name;
    u32 code;
    u32 width;
    u32 height;
    u32 letterboxHeight;
    f32 aspect43[2];
    f32 aspect169[2];
    u8 interlaced;
    u8 widescreen;
    u8 letterbox;
    u32 lastWord;
};

// The application's flags, numbered from 1 as the renderer reads them.
constexpr int kAppFlagWindowed = 3;
constexpr int kAppFlagGlowSource = 5;
constexpr int kAppFlagDownsampleChain = 7;

struct DisplaySettings {
    const DisplayStandard* standard;
    u32 width;
    u32 height;
    u32 letterboxHeight;
    u32 code;
    u32 bufferWidth;
    u32 visibleHeight;
    f32 aspect[2];
    u8 interlaced;
    u8 widescreen;
    u8 letterbox;
    u32 lastWord;
    u8 appFlags[8]; // all 0 but the sixth at construction
    // The output is stretched anamorphically; no display mode sets it yet, so it stays 0.
    u8 anamorphic = 0;

    DisplaySettings(); // NTSC

    // Keys 1..10; any other key (0 included) is NTSC.
    static const DisplayStandard& lookup(u32 key);
    static const char* standardName(u32 key);

    bool init(u32 key);
    bool setLetterbox(bool on);
    bool setWidescreen(bool on);
    // init, then letterbox, then widescreen: widescreen wins when both are asked.
    bool configure(u32 key, bool letterbox, bool widescreen);
    bool setHeight(u32 h); // the letterbox height follows as three quarters
    bool setWidth(u32 w);  // width and buffer width
    bool setSize(u32 w, u32 h);
    bool setLastWord(u32 value);

    bool appFlag(int number) const { return appFlags[number - 1] != 0; }
    void setAppFlag(int number, bool on) { appFlags[number - 1] = on ? 1 : 0; }
};
