/*
 * Starts a program in a child process with fork and exec and turns the way it ended into a number.
 * runProgram does this in one blocking call, while RunningProgram keeps the child's id and the
 * read end of a pipe, so that a test can wait for text, send a signal and then collect the exit
 * code. All output read gathers in one string, which waitFor searches from its start, so text that
 * came earlier counts too.
 */
#include "tests/support/Program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// In the child: the runtime folder, then the program with the arguments; never returns.
[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // execv wants pointers to writable text, so the arguments are copied; the copies must live
    // until the call.
    std::vector<std::string> copies = arguments;
    std::string path = program;
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    setenv("XDG_RUNTIME_DIR", std::filesystem::current_path().c_str(), 1);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers
    // inherited from the test, which exit would run and flush a second time.
    _exit(127);
}

} // namespace

int runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("stdout.txt", "w", stdout))
            _exit(126);
        execProgram(program, arguments);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               int waitingSignal)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    child = fork();
    if (child == 0) {
        close(ends[0]);
        if (dup2(ends[1], STDOUT_FILENO) < 0)
            _exit(126);
        close(ends[1]);
        if (waitingSignal) {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, waitingSignal);
            // Blocked before it is raised, so the signal stays pending instead of acting on the
            // child. Both the mask and the pending signal survive exec.
            sigprocmask(SIG_BLOCK, &blocked, nullptr);
            raise(waitingSignal);
        }
        execProgram(program, arguments);
    }
    // While the parent held a write end, read would never report the end of the output.
    close(ends[1]);
    outputPipe = ends[0];
}

RunningProgram::~RunningProgram()
{
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (outputPipe >= 0)
        close(outputPipe);
}

bool RunningProgram::readMore()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(outputPipe, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, std::size_t(got));
            return true;
        }
        // A read interrupted by a signal is tried again; 0 bytes means that every write end is
        // closed.
        if (got == 0 || errno != EINTR)
            return false;
    }
}

bool RunningProgram::waitFor(const std::string& text)
{
    if (outputPipe < 0)
        return false;
    while (output.find(text) == std::string::npos)
        if (!readMore())
            return false;
    return true;
}

void RunningProgram::signal(int number)
{
    if (child > 0)
        kill(child, number);
}

int RunningProgram::wait()
{
    // Emptying the pipe first keeps the child from blocking on a full one while the parent waits
    // for it.
    if (outputPipe >= 0)
        while (readMore()) {
        }
    int status = 0;
    const bool reaped = child > 0 && waitpid(child, &status, 0) == child;
    // A reaped id may be given to another process, so signal and the destructor must pass over it.
    child = -1;
    if (!reaped)
        return -1;
    endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
