/*
 * Asks the user through an SDL box what to do after a crash, and falls back to printing the report
 * and answering Abort when running headless or when SDL fails.
 */
#include "platform/os/MessageBox.h"

#include "platform/os/Os.h"

#include <SDL.h>

#include <cstdio>

namespace os {

MessageBoxAnswer showCrashMessageBox(const char* caption, const char* text)
{
    if (!headless()) {
        // The button ids are the enum values, so the pressed id converts straight to the answer.
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MB_ANSWER_ABORT, "Abort"},
            {0, MB_ANSWER_RETRY, "Retry"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, MB_ANSWER_IGNORE, "Ignore"},
        };
        const SDL_MessageBoxData box = {
            SDL_MESSAGEBOX_ERROR, nullptr, caption, text, SDL_arraysize(buttons), buttons, nullptr,
        };
        int pressed = MB_ANSWER_ABORT;
        // An id outside the three answers also takes the fallback.
        if (SDL_ShowMessageBox(&box, &pressed) == 0 && pressed >= MB_ANSWER_ABORT && pressed <= MB_ANSWER_IGNORE)
            return MessageBoxAnswer(pressed);
    }
    // No window can be shown: standard error takes the report and the run ends.
    std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return MB_ANSWER_ABORT;
}

} // namespace os
