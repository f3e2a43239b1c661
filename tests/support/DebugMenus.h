// The developer menu driven headless: a pad whose sticks and buttons (the chords' reading) and
// menu actions (the windows' reading) a test sets, and a canvas that records the panel and the rows
// as text.
#pragma once

#include "core/DebugMenu.h"

#include <string>
#include <vector>

namespace testing_support {

class FakeDebugPad : public DebugMenuPad {
public:
    bool hasFocus() override { return focused; }
    f32 axis(int index) override { return index >= 0 && index < kDebugPadAxes ? axes[index] : 0.0f; }
    f32 pressure(int button) override
    {
        return button >= 0 && button < kDebugPadButtons ? buttons[button] : 0.0f;
    }
    bool actionHeld(int action) override { return validAction(action) && held[action]; }
    // A held action is pressed once: taken, it stays taken until it is let go.
    bool takeAction(int action) override
    {
        if (!validAction(action) || !held[action] || taken[action])
            return false;
        taken[action] = true;
        return true;
    }

    // A button of the chords pressed or let go.
    void press(int button, bool on = true) { buttons[button] = on ? 1.0f : 0.0f; }
    // A menu action held or let go.
    void hold(int action, bool on = true)
    {
        held[action] = on;
        if (!on)
            taken[action] = false;
    }
    void releaseAll()
    {
        for (int b = 0; b < kDebugPadButtons; ++b)
            press(b, false);
        for (int a = 0; a < kDebugMenuActions; ++a)
            hold(a, false);
        for (f32& a : axes)
            a = 0.0f;
    }

    bool focused = true;
    f32 axes[kDebugPadAxes] = {};
    f32 buttons[kDebugPadButtons] = {};
    bool held[kDebugMenuActions] = {};
    bool taken[kDebugMenuActions] = {};

private:
    static bool validAction(int action) { return action >= 0 && action < kDebugMenuActions; }
};

// A 640 x 480 screen with 20-pixel lines: the panel holds 12 rows.
class RecordingDebugCanvas : public DebugMenuCanvas {
public:
    struct Row {
        std::string text;
        f32 x, y;
        int colour; // index into the window's table, found by value; -1 for any other
    };

    bool begin() override
    {
        rows.clear();
        ++begins;
        return hasFont;
    }
    void end() override { ++ends; }
    f32 screenWidth() override { return width; }
    f32 screenHeight() override { return height; }
    f32 lineHeight() override { return line; }
    f32 spaceAdvance() override { return space; }
    void drawPanel(f32 x, f32 y, f32 w, f32 h, const f32*, const f32*) override
    {
        panel[0] = x;
        panel[1] = y;
        panel[2] = w;
        panel[3] = h;
        ++panels;
    }
    void drawRow(const char* text, f32 x, f32 y, f32, const f32* colour) override
    {
        rows.push_back({text, x, y, colourIndex(colour)});
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Row& row : rows)
            out.push_back(row.text);
        return out;
    }

    const DebugMenuWindow* window = nullptr; // for colour lookup; optional
    bool hasFont = true;
    f32 width = 640.0f, height = 480.0f, line = 20.0f, space = 4.0f;
    std::vector<Row> rows;
    f32 panel[4] = {};
    int begins = 0, ends = 0, panels = 0;

private:
    int colourIndex(const f32* colour) const
    {
        if (!window)
            return -1;
        for (int i = 0; i < kDebugMenuColours; ++i)
            if (window->colours[i] == colour)
                return i;
        return -1;
    }
};

} // namespace testing_support
