// The last-resort error path and diagnostics: log lines, the fatal-error routine that writes
// "crashlog.txt" and ends the process, assertion reports, and the text of system error codes.
// Each report can be redirected by a hook; any thread may call in.
#pragma once

#include <cstdarg>

using LogHook = void (*)(const char* text);
using FatalErrorHook = void (*)(const char* text);
// Answers true when the caller should break into the debugger.
using AssertHook = bool (*)(const char* expression, const char* message, const char* file, int line);

// Exit code of every fatal end.
constexpr int kFatalExitCode = 3;

// Appends one line to "log.txt" (deleted at the first line of a run), the debugger and the console.
// No newline is added.
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logPrintfV(const char* format, std::va_list args);

// Reports the message ("crashlog.txt", the report box) and ends the process with exit code 3.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatalErrorV(const char* format, std::va_list args);

// Builds the "Debug Assertion Failed" report; null parts and a line of 0 are left out. Returns true
// when the caller should break into the debugger.
bool assertionFailed(const char* expression, const char* message, const char* file, int line);

// Appends the crash record and, when dialogs are enabled, asks the report box. Abort ends the
// process with code 3; Retry answers true and Ignore false. Dialogs disabled: true.
bool reportCrash(const char* title, const char* text);

void setLogHook(LogHook hook); // null restores the default path
// The next line replaces "log.txt" as a run's first line does: a test seam, since a process
// starts its log once.
void restartLogFile();
void setFatalErrorHook(FatalErrorHook hook);
void setAssertHook(AssertHook hook);
void setErrorDialogsEnabled(bool enabled);

// The system's text for an errno value, in one shared buffer that the next call overwrites.
const char* systemErrorText(int code);
int systemErrorTextInto(int code, char* buffer, int capacity); // returns the length

// Checked in debug builds only: a false expression files an assertion report.
#ifdef NDEBUG
#define BH_ASSERT(expression, message) ((void)0)
#else
#define BH_ASSERT(expression, message)                                                                  \
    ((expression) ? (void)0 : assertionBreak(assertionFailed(#expression, message, __FILE__, __LINE__)))
#endif

void assertionBreak(bool requested); // stops in the debugger when requested and one is attached
