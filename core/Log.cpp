/*
 * Formats each report into a fixed buffer, then sends it to a hook or to the default outputs. Log
 * lines go to file, debugger and console, while fatal errors and failed assertions meet in
 * reportCrash, which writes the crash record before it shows a box. The hooks, the dialog switch
 * and the first-write flag are state shared by the whole process.
 */
#include "core/Log.h"

#include "core/String.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kReportCapacity = 1000;
constexpr int kPathCapacity = 260;

LogHook logHook = nullptr;
FatalErrorHook fatalErrorHook = nullptr;
AssertHook assertHook = nullptr;
bool errorDialogsEnabled = true;
bool logFirstWrite = true;
// Starts at -1 so that the first increment yields 0 and may open the box; a second report while it
// is open gets 1.
volatile s32 crashDialogDepth = -1;
char systemErrorBuffer[256];

void appendCrashRecord(const char* title, const char* text)
{
    // A record that cannot be opened is dropped silently, so the report itself still goes on.
    std::FILE* file = std::fopen("crashlog.txt", "at");
    if (!file)
        return;
    std::fputs("************************************************************\n", file);
    char path[kPathCapacity];
    if (os::executablePath(path, sizeof path))
        std::fprintf(file, "%s: %s\n", path, title);
    else
        std::fprintf(file, "???: %s\n", title);
    std::fprintf(file, "%s\n", text);
    std::fclose(file);
}

} // namespace

void logPrintfV(const char* format, std::va_list args)
{
    FixedString<kReportCapacity> text;
    text.formatV(format, args);
    // Only the first line after a start or restartLogFile deletes the old file; later lines
    // append.
    if (logFirstWrite) {
        std::remove("log.txt");
        logFirstWrite = false;
    }
    // Opening and closing the file for each line hands the text to the system before the program
    // goes on, so a crash right afterwards does not lose it.
    if (std::FILE* file = std::fopen("log.txt", "a")) {
        std::fwrite(text.c_str(), 1, std::strlen(text.c_str()), file);
        std::fclose(file);
    }
    const bool debugger = os::debuggerPresent();
    if (debugger)
        os::debuggerOutput(text.c_str());
    // The hook replaces only the console output: the file and the debugger have already had the
    // line.
    if (logHook) {
        logHook(text.c_str());
        return;
    }
    if (!debugger) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

void logPrintf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    logPrintfV(format, args);
    va_end(args);
}

void fatalErrorV(const char* format, std::va_list args)
{
    FixedString<kReportCapacity> text;
    text.formatV(format, args);
    if (fatalErrorHook) {
        fatalErrorHook(text.c_str());
    } else if (os::debuggerPresent()) {
        os::debugBreak();
    } else {
        // The answer is ignored, so Retry and Ignore also end in the exit below.
        reportCrash("Fatal Error", text.c_str());
    }
    // Nothing may return from here: an attached debugger has had its stop, the process ends.
    os::exitProcess(kFatalExitCode);
}

void fatalError(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    fatalErrorV(format, args);
}

bool reportCrash(const char* title, const char* text)
{
    // Written first, so the record exists even if the box, or a box already open, ends the
    // process.
    appendCrashRecord(title, text);
    // With no one to ask, the answer is the same as Retry.
    if (!errorDialogsEnabled)
        return true;
    if (os::interlockedIncrement(&crashDialogDepth) != 0)
        os::exitProcess(kFatalExitCode); // a report box is already open
    FixedString<kReportCapacity> box;
    box.format("%s\n\n%s\n\nAbort to exit, Retry to debug, and Ignore to skip.", title, text);
    const os::MessageBoxAnswer answer = os::showCrashMessageBox(title, box.c_str());
    // Brings the depth back to -1, so the next report can open its box.
    os::interlockedDecrement(&crashDialogDepth);
    if (answer == os::MB_ANSWER_ABORT)
        os::exitProcess(kFatalExitCode);
    return answer == os::MB_ANSWER_RETRY;
}

bool assertionFailed(const char* expression, const char* message, const char* file, int line)
{
    // A hook takes over entirely: no crash record is written and no box appears.
    if (assertHook)
        return assertHook(expression, message, file, line);
    // Must start as an empty string, because each part present is appended to what is already
    // there.
    char text[kReportCapacity] = "";
    FixedString<kReportCapacity> part;
    if (message) {
        part.format("%s\n\n", message);
        strlcat(text, sizeof text, part.c_str());
    }
    if (expression) {
        part.format("Failed expression: %s\n", expression);
        strlcat(text, sizeof text, part.c_str());
    }
    if (file) {
        part.format("File: %s\n", file);
        strlcat(text, sizeof text, part.c_str());
    }
    if (line) {
        part.format("Line: %d\n", line);
        strlcat(text, sizeof text, part.c_str());
    }
    return reportCrash("Debug Assertion Failed", text);
}

void assertionBreak(bool requested)
{
    if (requested)
        os::debugBreak();
}

void setLogHook(LogHook hook) { logHook = hook; }
void restartLogFile() { logFirstWrite = true; }
void setFatalErrorHook(FatalErrorHook hook) { fatalErrorHook = hook; }
void setAssertHook(AssertHook hook) { assertHook = hook; }
void setErrorDialogsEnabled(bool enabled) { errorDialogsEnabled = enabled; }

const char* systemErrorText(int code)
{
    systemErrorTextInto(code, systemErrorBuffer, sizeof systemErrorBuffer);
    return systemErrorBuffer;
}

int systemErrorTextInto(int code, char* buffer, int capacity)
{
    // Tested before the cast, since a negative capacity would become a huge size_t; the buffer is
    // left untouched.
    if (capacity <= 0)
        return 0;
    return int(os::systemErrorText(code, buffer, std::size_t(capacity)));
}
