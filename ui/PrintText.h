// The print-text queue: texts with a normalised screen position and a scale, drawn every frame
// with the default font until their owners take them out. Timed texts (the level scripts'
// "LuaCommand_PrintText") and conversation lines own records in it.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"

#include <set>
#include <string>
#include <vector>

struct PrintTextRecord {
    // A null text gives an empty one; a text longer than 1023 bytes is cut.
    PrintTextRecord(const char* text, f32 x, f32 y, f32 scale);

    char text[1024];
    f32 x;      // -1 the viewport's left edge, 0 its centre, 1 its right edge
    f32 y;      // -1 the top edge, 0 the centre, 1 the bottom edge
    f32 scale;  // 1: the font's pixels
    u32 serial; // 1, 2, ... in the order records are made: their drawing order
};

// A set of records it does not own, drawn in the order they were made (never by address: texts
// that overlap cover each other the same way on every run).
class PrintTextQueue {
public:
    void add(PrintTextRecord* record); // twice: one entry
    void remove(PrintTextRecord* record);
    void clear();
    bool contains(const PrintTextRecord* record) const;
    size_t size() const { return records.size(); }
    // The records in drawing order.
    std::vector<const PrintTextRecord*> inOrder() const { return {records.begin(), records.end()}; }

    // Every record with the default font, its pen at (W/2 x, -(H/2 y)) in the centred 2D text
    // frame; nothing without a default font.
    void draw();

private:
    struct MadeFirst {
        bool operator()(const PrintTextRecord* a, const PrintTextRecord* b) const
        {
            return a->serial < b->serial;
        }
    };
    std::set<PrintTextRecord*, MadeFirst> records;
};

// The one queue, made when missing.
PrintTextQueue& getPrintTextQueue();
void destroyPrintTextQueue();

// A text shown for a lifetime in seconds (-1: until player 1 holds inputs 6 and 7 together), a
// task in group 5 of the frame scheduler. When it goes it runs the level script onDone (when
// named) and deletes itself.
class TimedText final : public Task {
public:
    TimedText(const char* text, f32 x, f32 y, f32 scale, f32 lifetime, const char* onDone);
    ~TimedText() override;

    void run() override;
    void cancel() override; // the frame scheduler was cleared: the text goes, without onDone

    PrintTextRecord* record = nullptr; // null once finished
    f32 lifetime = 0.0f;               // seconds left; -1 without a lifetime
    u8 hasLifetime = 0;
    std::string onDone;

private:
    void finish();
    void removeRecord();
};

// Every timed text still showing, oldest first.
const std::vector<TimedText*>& liveTimedTexts();
// Takes every timed text away, without their onDone scripts: a level's texts end with the level,
// so that none shows over the menu or runs its script in the next level.
void destroyAllTimedTexts();

// The script command's maker: a negative lifetime becomes -1.
TimedText* createTimedText(const char* text, f32 x, f32 y, f32 scale, f32 lifetime, const char* onDone);

// "LuaCommand_PrintText": reads "textToPrint", "xPos", "yPos", "scale", "lifetime" and "onDone"
// from its parameter table and makes a timed text; returns nothing to the script.
struct lua_State;
int LuaCommand_PrintText(lua_State* L);
