// Movie subtitles: a set read from the script resource named after the movie's subtitle name,
// each subtitle a start and a stop time and up to four word-wrapped lines, drawn centred low on
// the screen in white over a black shadow at the movie's clock. The movie player owns the set.
#pragma once

#include "core/Types.h"

#include <string>

struct Font;

constexpr int kSubtitleMaxLines = 4;

struct Subtitle {
    u8 shown = 0; // set when first drawn
    f32 start = 0.0f;
    f32 stop = 0.0f;
    s32 lineCount = 0;                    // 1 .. 4: lines past the fourth are dropped
    std::string lines[kSubtitleMaxLines]; // in text order
};

class SubtitleSet {
public:
    SubtitleSet() = default;
    ~SubtitleSet() { close(); }
    SubtitleSet(const SubtitleSet&) = delete;
    SubtitleSet& operator=(const SubtitleSet&) = delete;

    // Runs the 'lua!' resource of that name and reads "dialogueLines"[base], base the name after
    // its last '/'. False when there is no script, no table or no font: nothing is shown then.
    bool load(const char* name);
    // The current subtitle at the clock in seconds; a clock below an earlier one counts as that one.
    void draw(f32 clock);
    void close(); // frees the subtitles and forgets the font (the font stays a resource)

    // The subtitle current at t: the last one whose start is below t, when t is at most its stop.
    const Subtitle* current(f32 t) const;

    const Font* font = nullptr; // looked up on the first load
    s32 count = 0;
    Subtitle* subtitles = nullptr; // count records, sorted by start
    u8 loaded = 0;
    f32 lastTime = 0.0f; // the latest clock drawn
};

// Seconds from "hours:minutes:seconds"; null, or a text without two ':', gives 0.
f32 parseSubtitleTime(const char* text);

// Breaks text at '|' and wraps each piece to maxWidth (width x scale, in pixels of the font):
// a piece that is too wide is cut n - 1 times at the last space before each even share of its
// bytes, or at the share itself on a character boundary when it has no space there. At most
// four lines are kept; returns their number.
s32 wrapSubtitleText(const char* text, const Font* font, f32 scale, f32 maxWidth,
                     std::string (&lines)[kSubtitleMaxLines]);
