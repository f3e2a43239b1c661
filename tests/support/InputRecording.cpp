#include "tests/support/InputRecording.h"

#include "input/InputManager.h"

#include <cstring>

std::string stickRecording(int frames, f32 x, f32 y)
{
    return padRecording(frames, x, y, -1);
}

std::string padRecording(int frames, f32 x, f32 y, int button)
{
    InputRecordFrame frame;
    std::memset(&frame, 0, sizeof frame);
    frame.sticks[0] = x;
    frame.sticks[1] = y;
    if (button >= 0 && button < 17)
        frame.value[button] = 1.0f;
    frame.connected = 1;
    frame.wasConnected = 1;
    std::string bytes;
    bytes.reserve(sizeof frame * size_t(frames > 0 ? frames : 0));
    for (int i = 0; i < frames; ++i)
        bytes.append(reinterpret_cast<const char*>(&frame), sizeof frame);
    return bytes;
}
