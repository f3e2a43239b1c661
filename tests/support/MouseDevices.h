// A mouse for tests: a window at the screen's top-left corner whose client area is the whole
// screen, a cursor placed in screen pixels and the two buttons held or released by hand. Each
// endFrame makes this frame's buttons the previous frame's.
#pragma once

#include "ui/mouse/Mouse.h"

class TestMouseDevice : public MouseDevice {
public:
    TestMouseDevice(s32 screenWidth, s32 screenHeight) : width(screenWidth), height(screenHeight) {}

    // The pointer at a centred position (origin at the screen's centre, y up).
    void pointAt(f32 centredX, f32 centredY)
    {
        x = s32(centredX) + width / 2;
        y = height / 2 - s32(centredY);
    }
    void endFrame()
    {
        for (int b = 0; b < 2; ++b)
            was[b] = down[b];
    }

    void cursorScreen(s32* outX, s32* outY) override
    {
        *outX = x;
        *outY = y;
    }
    bool windowRect(s32* left, s32* top) override
    {
        *left = 0;
        *top = 0;
        return true;
    }
    bool clientSize(s32* outWidth, s32* outHeight) override
    {
        *outWidth = width;
        *outHeight = height;
        return true;
    }
    s32 menuBarHeight() override { return 0; }
    bool cursorOverFrame() override { return false; }
    void showSystemCursor(bool shown) override { systemCursorShown = shown; }
    void refreshCursor() override { ++refreshes; }
    bool buttonDown(int button) override { return button >= 0 && button < 2 && down[button]; }
    bool buttonWasDown(int button) override { return button >= 0 && button < 2 && was[button]; }
    void screenSize(s32* outWidth, s32* outHeight) override
    {
        *outWidth = width;
        *outHeight = height;
    }
    bool applicationPaused() override { return paused; }

    s32 width;
    s32 height;
    s32 x = 0;
    s32 y = 0;
    bool down[2] = {};
    bool was[2] = {};
    bool paused = false;
    bool systemCursorShown = true;
    int refreshes = 0;
};
