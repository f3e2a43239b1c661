#include "gameobject/behavior/DispatchFrame.h"

#include <gtest/gtest.h>

namespace {

class Frame : public DispatchFrame {
public:
    int tick() override { return 3; }
};

// Frames pushed bottom first: the last one given ends up on top.
void push(FrameStack& stack, DispatchFrame* frame)
{
    frame->next = stack.top;
    frame->stack = &stack;
    stack.top = frame;
}

TEST(DispatchFrame, DestructionUnlinksFromAnywhereInTheStack)
{
    FrameStack stack;
    Frame* third = new Frame;
    Frame* second = new Frame;
    Frame* first = new Frame;
    push(stack, third);
    push(stack, second);
    push(stack, first);

    delete second;
    ASSERT_EQ(stack.top, first);
    EXPECT_EQ(first->next, third);
    delete first;
    EXPECT_EQ(stack.top, third);
    delete third;
    EXPECT_EQ(stack.top, nullptr);
}

TEST(DispatchFrame, FrameInNoStackIsDestroyedAlone)
{
    FrameStack stack;
    Frame* linked = new Frame;
    push(stack, linked);
    Frame* loose = new Frame;
    loose->next = linked; // a stale link is not followed without a stack
    delete loose;
    EXPECT_EQ(stack.top, linked);
    delete linked;
}

TEST(DispatchFrame, BaseDefaults)
{
    Frame frame;
    frame.suspend();
    frame.resume();
    EXPECT_FALSE(frame.handleMessage(nullptr));
    EXPECT_STREQ(frame.getName(), "unknown dispatch frame");
}

} // namespace
