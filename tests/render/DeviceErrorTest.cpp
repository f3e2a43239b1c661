/*
 * Checks which message box a device error shows and what it does to the run. A hook stands in for
 * the real box and records text, caption and flags, so nothing waits for a click. The error and
 * quit flags are global and decide whether a later message appears, so the fixture clears them
 * before and after each test. The message that ends the process runs as a death test.
 */
#include "render/DeviceError.h"
#include "platform/window/Window.h"
#include "render/Device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gfx;

namespace {

struct Box {
    std::string text;
    std::string caption;
    std::uint32_t flags;
};
std::vector<Box> g_boxes;

int recordBox(const char* text, const char* caption, std::uint32_t flags)
{
    g_boxes.push_back({text, caption, flags});
    return 1;
}

class DeviceErrorTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        g_errorShown = false;
        g_quitFlag = false;
        win::setMessageBoxHook(recordBox);
    }
    void TearDown() override
    {
        win::setMessageBoxHook(nullptr);
        g_errorShown = false;
        g_quitFlag = false;
    }
};

} // namespace

TEST_F(DeviceErrorTest, TextsByCode)
{
    const std::string app = applicationTitle;
    // A code without a text of its own, like the last row, gets the generic message.
    const struct {
        u32 code;
        std::string text;
    } rows[] = {
        {0x82000003, "Could not find any compatible graphics\ndevices."},
        {0x82000006,
         app + " requires functionality that is\nnot available on your graphics hardware\naccelerator."},
        {0x80070002, "Could not load required media."},
        {0x8876017C, "Not enough video memory."},
        {0x12345678, "Generic application error. Enable\ndebug output for detailed information."},
    };
    for (const auto& row : rows) {
        g_boxes.clear();
        showDeviceError(row.code, 0);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, row.text);
        EXPECT_EQ(g_boxes[0].caption, app);
        EXPECT_TRUE(g_boxes[0].flags & win::MB_ICONERROR);
    }
    EXPECT_FALSE(g_errorShown); // non-terminal: a later terminal error still shows
    EXPECT_FALSE(g_quitFlag);
}

TEST_F(DeviceErrorTest, OnlyOneTerminalMessage)
{
    // A terminal error appends the exit line to the usual text and raises both flags.
    showDeviceError(0x8200000C, kErrorTerminal);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, std::string("Could not reset the graphics device.\n\n ") + applicationTitle +
                                   " will now exit.");
    EXPECT_TRUE(g_errorShown);
    EXPECT_TRUE(g_quitFlag);
    // Once the error flag is up, neither terminal nor ordinary errors show another box, and the
    // fatal message returns instead of ending the process.
    showDeviceError(0x8007000E, kErrorTerminal);
    showDeviceError(0x8007000E, 0);
    fatalDeviceMessage("Couldn't create texture.", 0); // returns at once
    EXPECT_EQ(g_boxes.size(), 1u);
}

using DeviceErrorDeathTest = DeviceErrorTest;

TEST_F(DeviceErrorDeathTest, FatalMessageEndsTheProcess)
{
    // The statement runs in a child process. The hook is removed there so that the message reaches
    // the error output, which is what the pattern is matched against.
    EXPECT_EXIT(
        {
            win::setMessageBoxHook(nullptr);
            fatalDeviceMessage("Couldn't create texture.", 0);
        },
        testing::ExitedWithCode(0), "Couldn't create texture.");
}
