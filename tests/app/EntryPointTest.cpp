/*
 * Checks the single-instance lock and the entry point that relies on it. A named lock is a file in
 * the runtime folder, and creating one reports through its error argument whether another handle
 * already holds it. createSingleInstanceLock stores that result in g_singleInstanceLock;
 * runEntryPoint goes by it and either returns 0 without an application or builds, publishes, runs
 * and destroys one. The lock must therefore be created before the entry point runs.
 */
#include "app/EntryPoint.h"
#include "app/Application.h"
#include "platform/os/NamedLock.h"
#include "platform/os/Os.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

// Lock files go to the test's own folder rather than the user's runtime folder.
class NamedLockTest : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1); }

    TempDir folder;
};

TEST_F(NamedLockTest, SecondHolderFindsTheLockTaken)
{
    // Starts at the opposite of the expected value, so the test shows that the call writes it.
    u32 first = 1;
    const int holder = os::createNamedLock(kSingleInstanceLockName, &first);
    ASSERT_GE(holder, 0);
    EXPECT_EQ(first, 0u);
    EXPECT_TRUE(std::filesystem::exists(folder.file(kSingleInstanceLockName)));

    u32 second = 0;
    // Both handles belong to one process, so the lock must be tied to the handle and not to the
    // process.
    const int refused = os::createNamedLock(kSingleInstanceLockName, &second);
    EXPECT_GE(refused, 0) << "the second opener still gets a handle, as a named mutex gives one";
    EXPECT_EQ(second, os::kErrorAlreadyExists);
    os::closeNamedLock(refused);

    os::closeNamedLock(holder);
    u32 third = 1;
    const int again = os::createNamedLock(kSingleInstanceLockName, &third);
    EXPECT_EQ(third, 0u) << "closing the last handle frees the lock";
    os::closeNamedLock(again);
}

TEST_F(NamedLockTest, EndedProcessFreesTheLock)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit and never returns to the test runner. Its exit code carries
    // the result to the parent, which waits for it to end before trying the lock itself.
    if (child == 0) {
        u32 error = 1;
        os::createNamedLock(kSingleInstanceLockName, &error);
        // Ends without closing anything, as a crash would.
        _exit(error == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    u32 error = 1;
    const int handle = os::createNamedLock(kSingleInstanceLockName, &error);
    EXPECT_EQ(error, 0u);
    os::closeNamedLock(handle);
}

TEST_F(NamedLockTest, NameWithSlashIsRefused)
{
    u32 error = 0;
    // A slash could lead out of the lock folder, so the name is refused with -1, which is no
    // handle.
    EXPECT_EQ(os::createNamedLock("../escape", &error), -1);
    EXPECT_EQ(error, u32(EINVAL));
}

// An application whose run only reports that it ran, and what it saw.
int constructed = 0;
int destroyed = 0;
fw::Application* seenByRun = nullptr;

class RecordingApplication : public fw::Application {
public:
    RecordingApplication() { ++constructed; }
    ~RecordingApplication() override { ++destroyed; }
    s32 run(s32 argc, char**) override
    {
        seenByRun = g_app;
        // Built from argc so the caller can tell it from a refusal's 0: with argc at 2 the result
        // is 42.
        return 40 + argc;
    }
};

TEST_F(NamedLockTest, EntryRefusesASecondGame)
{
    u32 error = 1;
    const int running = os::createNamedLock(kSingleInstanceLockName, &error);
    ASSERT_EQ(error, 0u);

    // The handle in running plays the first game, so this call finds the lock taken.
    createSingleInstanceLock();
    ASSERT_EQ(g_singleInstanceLock.creationError, os::kErrorAlreadyExists);
    char program[] = "brolkhaven";
    char* argv[] = {program, nullptr};
    constructed = 0;
    EXPECT_EQ(runEntryPoint(1, argv, applicationTypeOf<RecordingApplication>()), 0);
    EXPECT_EQ(constructed, 0) << "no application object for a refused start";

    // The first instance is untouched: the lock is still taken.
    u32 probe = 0;
    const int another = os::createNamedLock(kSingleInstanceLockName, &probe);
    EXPECT_EQ(probe, os::kErrorAlreadyExists);
    os::closeNamedLock(another);
    closeSingleInstanceLock();
    os::closeNamedLock(running);
}

TEST_F(NamedLockTest, EntryRunsAndDestroysTheApplication)
{
    createSingleInstanceLock();
    ASSERT_EQ(g_singleInstanceLock.creationError, 0u);
    char program[] = "brolkhaven";
    char level[] = "levels/tower";
    char* argv[] = {program, level, nullptr};
    constructed = destroyed = 0;
    seenByRun = nullptr;

    EXPECT_EQ(runEntryPoint(2, argv, applicationTypeOf<RecordingApplication>()), 42);
    EXPECT_EQ(constructed, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_NE(seenByRun, nullptr) << "g_app is published before run";
    EXPECT_EQ(g_app, nullptr);

    closeSingleInstanceLock();
    EXPECT_EQ(g_singleInstanceLock.handle, -1);
    closeSingleInstanceLock(); // a second close finds nothing to close
}

TEST(EntryPointDeathTest, ApplicationThatDoesNotFitIsFatal)
{
    const auto startHuge = [] {
        // Asks for 0x40000000 bytes, 1073741824 in decimal, against a heap limit of 1 << 20, which
        // is 1048576. The start has to end at the allocation, before the creator is called.
        const ApplicationType huge{0x40000000u, [](void*) -> fw::Application* { return nullptr; }};
        g_singleInstanceLock = {};
        os::setHeapLimit(1 << 20);
        char program[] = "brolkhaven";
        char* argv[] = {program, nullptr};
        runEntryPoint(1, argv, huge);
    };
    // The lambda runs in a child process, so the lowered heap limit and the cleared lock do not
    // reach other tests.
    EXPECT_EXIT(startHuge(), testing::ExitedWithCode(3),
                "Out of memory -- allocation of 1073741824 bytes failed.");
}

} // namespace
