/*
 * Turns a device error code, or a text given by the caller, into a message box. Both entry points
 * first test the shared shown flag, then build the message in a fixed-size string and pass it to
 * one helper, which adds the exit line and sets the flags for a terminal kind. The helper itself
 * never ends the process: the code path returns and leaves the quit flag for the program to act
 * on, while the text path exits once the box is closed.
 */
#include "render/DeviceError.h"

#include "core/String.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "render/Device.h"

namespace gfx {

namespace {

// Rows are found by exact code, so their order carries no meaning while the codes stay distinct.
// Two codes may share a text, as 0x8200000B and 0x80070002 do.
struct ErrorText {
    u32 code;
    // The stored text of such a row begins with a space and lacks its subject, so it only reads
    // properly once showDeviceError has put the title in front.
    bool namesApplication; // the text starts with the application title
    const char* text;
};

// clang-format off
const ErrorText kErrorTexts[] = {
    {0x82000001, false, "Could not initialize the graphics device. You may\nwant to check that the latest version of\nthe graphics driver is correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that match\nthe installed graphics libraries."},
    {0x82000003, false, "Could not find any compatible graphics\ndevices."},
    {0x82000004, true, " cannot run in a desktop\n"
                       "window with the current display settings.\n"
                       "Please change your desktop settings to a\n"
                       "16- or 32-bit display mode and re-run this\n"
                       "sample."},
    {0x82000005, false, "No hardware-accelerated graphics devices\nwere found."},
    {0x82000006, true, " requires functionality that is\nnot available on your graphics hardware\naccelerator."},
    {0x82000007, false, "Your graphics hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {0x82000008, false, "Your graphics hardware accelerator cannot\nrender into a window with the current\ndesktop display settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {0x82000009, true, " requires functionality that is\nnot available on your graphics hardware\naccelerator with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {0x8200000A, false, "A graphics object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
    {0x8200000B, false, "Could not load required media."},
    {0x80070002, false, "Could not load required media."},
    {0x8200000C, false, "Could not reset the graphics device."},
    {0x8200000D, false, "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer only has a reduced-functionality reference device\ninstalled.  Install the graphics SDK to get the full\nreference device.\n"},
    {0x8007000E, false, "Not enough memory."},
    {0x8876017C, false, "Not enough video memory."},
    {0x88760827, false, "A serious problem occured inside the display driver."},
};
// clang-format on

const char* const kGenericText = "Generic application error. Enable\ndebug output for detailed information.";

// Kind 1 marks the message terminal: the exit line is added and the program is asked to quit.
void showBox(FixedString<512>& message, u32 kind)
{
    // Both flags are set before the box opens, so code that runs while it is up already finds them
    // set. Any other kind leaves them alone, and later messages can still appear.
    if (kind == kErrorTerminal) {
        g_errorShown = true;
        message.append("\n\n ");
        message.append(applicationTitle);
        message.append(" will now exit.");
        g_quitFlag = true;
    }
    win::messageBox(message.c_str(), applicationTitle, win::MB_OK | win::MB_ICONERROR);
}

} // namespace

// Returns a pointer to constant text that the caller must not free. For rows that name the
// application this is only the part after the title.
const char* deviceErrorText(u32 code)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return kGenericText;
}

void showDeviceError(u32 code, u32 kind)
{
    if (g_errorShown)
        return;
    FixedString<512> message;
    // The title has to go in before the text is appended. For 0x82000004 the result is the title
    // followed by " cannot run in a desktop"; for an unknown code no row matches and the generic
    // text stands alone.
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code && entry.namesApplication)
            message.assign(applicationTitle);
    message.append(deviceErrorText(code));
    showBox(message, kind);
}

void fatalDeviceMessage(const char* text, u32 kind)
{
    if (g_errorShown)
        return;
    FixedString<512> message(text);
    showBox(message, kind);
    // The exit does not depend on the kind: a message that is not terminal also ends the process
    // here, just without the exit line in its box.
    os::exitProcess(0);
}

} // namespace gfx
