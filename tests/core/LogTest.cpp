/*
 * Covers logging and the error reports that build on it. Ordinary lines go to log.txt and the
 * console, and a hook takes over the console's share only. Crash and assertion reports are added
 * to crashlog.txt, while a fatal error also ends the process with code 3, so those tests run it in
 * a child process. Hooks and the dialog switch are global, and the tests that set them in this
 * process put them back.
 */
#include "core/Log.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string logged;
void keepLogLine(const char* text) { logged += text; }

class LogFile : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(LogFile, FirstLineReplacesTheOldFileAndLaterLinesAppend)
{
    writeWholeFile("log.txt", "from an earlier run\n");
    // The process remembers that it has begun its log, so without this the first line here would
    // be appended to the old text.
    restartLogFile(); // whatever logged before in this process
    logPrintf("one %d\n", 1);
    logPrintf("two\n");
    EXPECT_EQ(readWholeFile("log.txt"), "one 1\ntwo\n");
}

TEST_F(LogFile, LongLinesAreCutTo999Characters)
{
    const std::string text(2000, 'x');
    testing::internal::CaptureStdout();
    logPrintf("%s", text.c_str());
    const std::string console = testing::internal::GetCapturedStdout();
    // The cut applies to the formatted text, and file and console receive the same 999 characters.
    EXPECT_EQ(readWholeFile("log.txt"), text.substr(0, 999));
    EXPECT_EQ(console, text.substr(0, 999));
}

TEST_F(LogFile, ConsoleGetsTheTextUnchanged)
{
    testing::internal::CaptureStdout();
    // The percent signs arrive as an argument; they would be mangled if the finished text were
    // used as a format again.
    logPrintf("%s", "100% %d %s\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% %d %s\n");
}

TEST_F(LogFile, HookTakesTheConsoleLine)
{
    logged.clear();
    setLogHook(keepLogLine);
    testing::internal::CaptureStdout();
    logPrintf("hooked %s\n", "line");
    const std::string console = testing::internal::GetCapturedStdout();
    setLogHook(nullptr);
    EXPECT_EQ(logged, "hooked line\n");
    EXPECT_EQ(console, "");
    // The hook replaces the console output, not the file.
    EXPECT_EQ(readWholeFile("log.txt"), "hooked line\n");
}

// The crash record's second line names the executable, so compare around it.
void expectCrashRecord(const std::string& file, const char* title, const char* text)
{
    const std::string stars(60, '*');
    // The record opens with 60 stars and a line feed, 61 characters in all.
    ASSERT_EQ(file.compare(0, 61, stars + "\n"), 0) << file;
    const std::size_t titleLine = file.find(std::string(": ") + title + "\n");
    ASSERT_NE(titleLine, std::string::npos) << file;
    // Skips ": ", the title and its line feed, 2 + 5 + 1 = 8 characters for "Title". The rest of
    // the file must be the text and one line feed, so this fits a file with a single record.
    EXPECT_EQ(file.substr(titleLine + 2 + std::strlen(title) + 1), std::string(text) + "\n");
}

TEST_F(LogFile, CrashRecordWithDialogsDisabled)
{
    setErrorDialogsEnabled(false);
    EXPECT_TRUE(reportCrash("Title", "the text"));
    // Switched on again because a later test needs the report box to appear.
    setErrorDialogsEnabled(true);
    expectCrashRecord(readWholeFile("crashlog.txt"), "Title", "the text");
}

TEST_F(LogFile, CrashLogAccumulates)
{
    setErrorDialogsEnabled(false);
    reportCrash("A", "first");
    reportCrash("B", "second");
    setErrorDialogsEnabled(true);
    const std::string file = readWholeFile("crashlog.txt");
    EXPECT_NE(file.find("first\n"), std::string::npos);
    EXPECT_NE(file.find("second\n"), std::string::npos);
    EXPECT_LT(file.find("first\n"), file.find("second\n"));
}

TEST_F(LogFile, EmptyAssertionReport)
{
    setErrorDialogsEnabled(false);
    // With nothing to report, the parts are left out altogether and the record's text is empty.
    EXPECT_TRUE(assertionFailed(nullptr, nullptr, nullptr, 0));
    setErrorDialogsEnabled(true);
    expectCrashRecord(readWholeFile("crashlog.txt"), "Debug Assertion Failed", "");
}

TEST_F(LogFile, AssertionReportParts)
{
    setErrorDialogsEnabled(false);
    assertionFailed("x > 0", "x must be positive", "a.cpp", 12);
    setErrorDialogsEnabled(true);
    expectCrashRecord(readWholeFile("crashlog.txt"), "Debug Assertion Failed",
                      "x must be positive\n\nFailed expression: x > 0\nFile: a.cpp\nLine: 12\n");
}

bool hookAnswer(const char*, const char* message, const char*, int line) { return message && line == 7; }

TEST(Assertion, HookDecides)
{
    setAssertHook(hookAnswer);
    EXPECT_TRUE(assertionFailed("e", "m", "f", 7));
    EXPECT_FALSE(assertionFailed("e", nullptr, "f", 7));
    setAssertHook(nullptr);
}

TEST(SystemErrorText, SharedBufferWithoutLineFeed)
{
    const char* text = systemErrorText(ENOENT);
    EXPECT_STREQ(text, std::strerror(ENOENT));
    char own[8];
    const int length = systemErrorTextInto(ENOENT, own, sizeof own);
    // The buffer of 8 holds 7 characters and the terminator, and the returned length counts what
    // was stored, not the full text.
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::string(own), std::string(std::strerror(ENOENT)).substr(0, 7));
}

// Writes to stderr, since that is the stream the death tests match.
void printHooked(const char* text) { std::fprintf(stderr, "hook saw <%s>\n", text); }

TEST(LogDeathTest, FatalErrorWritesTheCrashLogAndExitsWithThree)
{
    TempDir dir;
    EXPECT_EXIT(fatalError("bad file %s", "x.res"), testing::ExitedWithCode(3), "Fatal Error\n.*bad file x.res");
    // The child wrote this file before it exited, so the parent can read it here.
    expectCrashRecord(readWholeFile("crashlog.txt"), "Fatal Error", "bad file x.res");
}

TEST(LogDeathTest, FatalErrorHookRunsOnceAndTheProcessStillEnds)
{
    TempDir dir;
    // The hook is set inside the statement, so it exists in the child alone. The anchors at both
    // ends of the pattern require its line once and nothing else on stderr.
    EXPECT_EXIT(
        {
            setFatalErrorHook(printHooked);
            fatalError("hooked %d", 5);
        },
        testing::ExitedWithCode(3), "^hook saw <hooked 5>\n$");
    EXPECT_EQ(readWholeFile("crashlog.txt"), ""); // the hook replaces the report
}

TEST(LogDeathTest, FatalTextIsCutTo999Characters)
{
    TempDir dir;
    const std::string text(1500, 'y');
    // The empty pattern accepts any output; the length is checked in the crash log instead.
    EXPECT_EXIT(fatalError("%s", text.c_str()), testing::ExitedWithCode(3), "");
    expectCrashRecord(readWholeFile("crashlog.txt"), "Fatal Error", text.substr(0, 999).c_str());
}

TEST(LogDeathTest, AbortInTheReportBoxExits)
{
    TempDir dir;
    // Headless, the report box answers Abort.
    EXPECT_EXIT(reportCrash("Title", "text"), testing::ExitedWithCode(3),
                "Title\n\ntext\n\nAbort to exit, Retry to debug, and Ignore to skip.");
}

} // namespace
