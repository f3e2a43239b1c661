/*
 * Writes recordings as raw InputRecordFrame bytes, one frame after another. The shorter functions
 * all reduce their arguments to presses and stick holds, and timelineRecording makes the frames
 * from those.
 */
#include "tests/support/InputRecording.h"

#include "input/InputManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

std::string stickRecording(int frames, f32 x, f32 y)
{
    return buttonRecording(frames, {}, x, y);
}

std::string stickReleasedRecording(int frames, int heldFrames, f32 x, f32 y)
{
    // Holding 15 of 10 frames gives 10 held and none at rest; a negative count gives an empty
    // recording.
    const int held = std::clamp(heldFrames, 0, frames > 0 ? frames : 0);
    return stickRecording(held, x, y) + stickRecording(frames - held, 0.0f, 0.0f);
}

std::string buttonRecording(int frames, const std::vector<ButtonPress>& presses, f32 x, f32 y)
{
    return timelineRecording(frames, presses, {{0, frames, x, y}});
}

std::string timelineRecording(int frames, const std::vector<ButtonPress>& presses,
                              const std::vector<StickHold>& holds)
{
    InputRecordFrame frame;
    // The frames go out as raw bytes, so clearing the whole struct, padding included, keeps the
    // output the same on every run.
    std::memset(&frame, 0, sizeof frame);
    frame.connected = 1;
    frame.wasConnected = 1;
    const int count = std::size(frame.value);
    std::string bytes;
    bytes.reserve(sizeof frame * size_t(frames > 0 ? frames : 0));
    for (int i = 0; i < frames; ++i) {
        frame.sticks[0] = 0.0f;
        frame.sticks[1] = 0.0f;
        for (const StickHold& hold : holds)
            if (i >= hold.at && i < hold.at + hold.frames) {
                frame.sticks[0] = hold.x;
                frame.sticks[1] = hold.y;
            }
        // The old values must be saved before they are cleared. A press at frame 2 for 3 frames is
        // down on 2 to 4, shows as previous on 3 to 5 and is latched on 3 and 4.
        std::copy(frame.value, frame.value + count, frame.previous);
        std::fill(frame.value, frame.value + count, 0.0f);
        for (const ButtonPress& press : presses)
            if (press.slot >= 0 && press.slot < count && i >= press.at && i < press.at + press.frames)
                frame.value[press.slot] = 1.0f;
        // A button still down from the frame before was read as pressed then: the game's pad
        // keeps it latched until it comes up, and a recording of the game holds that latch.
        for (int slot = 0; slot < count; ++slot)
            frame.latch[slot] = frame.value[slot] > 0.0f && frame.previous[slot] > 0.0f ? 1 : 0;
        bytes.append(reinterpret_cast<const char*>(&frame), sizeof frame);
    }
    return bytes;
}

std::string padRecording(int frames, f32 x, f32 y, int button)
{
    if (button < 0)
        return buttonRecording(frames, {}, x, y);
    return buttonRecording(frames, {{0, button, frames}}, x, y);
}
