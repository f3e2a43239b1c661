// The crash report box: Abort, Retry and Ignore with an error icon, on top of everything. Headless,
// the caption and text go to standard error and the answer is Abort.
#pragma once

namespace os {

enum MessageBoxAnswer {
    MB_ANSWER_ABORT,
    MB_ANSWER_RETRY,
    MB_ANSWER_IGNORE,
};

MessageBoxAnswer showCrashMessageBox(const char* caption, const char* text);

} // namespace os
