#include "tests/desktop/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace {

// What the test environment sets for headless runs, and what the child gets anew.
constexpr const char* kReplaced[] = {"BROLKHAVEN_HEADLESS", "SDL_VIDEODRIVER", "DISPLAY",
                                     "WAYLAND_DISPLAY",     "SDL_AUDIODRIVER", "XDG_RUNTIME_DIR",
                                     "XDG_DATA_HOME",       "XDG_STATE_HOME"};

bool replaced(const char* entry)
{
    for (const char* name : kReplaced) {
        const std::size_t length = std::strlen(name);
        if (std::strncmp(entry, name, length) == 0 && entry[length] == '=')
            return true;
    }
    return false;
}

// The parent's environment less the headless switches, on the display, its sound on SDL's dummy
// driver, the user folders and the runtime folder (the one-instance lock) in the current folder.
std::vector<std::string> childEnvironment(const std::string& display)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry))
            entries.emplace_back(*entry);
    const std::string here = std::filesystem::current_path().string();
    entries.push_back("DISPLAY=" + display);
    entries.push_back("SDL_AUDIODRIVER=dummy");
    entries.push_back("XDG_RUNTIME_DIR=" + here);
    entries.push_back("XDG_DATA_HOME=" + here + "/user");
    entries.push_back("XDG_STATE_HOME=" + here + "/user");
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// A pseudo-terminal in raw mode (no "\r" added to line ends): the master side, non-blocking, and
// the child's side in *follower; -1 when none could be made.
int openTerminal(int* follower)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return -1;
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    *follower = name ? open(name, O_RDWR | O_NOCTTY) : -1;
    termios mode;
    if (*follower < 0 || tcgetattr(*follower, &mode) != 0) {
        close(master);
        return -1;
    }
    cfmakeraw(&mode);
    tcsetattr(*follower, TCSANOW, &mode);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    return master;
}

} // namespace

GameProcess::GameProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& display)
{
    int follower = -1;
    outputTerminal = openTerminal(&follower);
    if (outputTerminal < 0)
        return;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = childEnvironment(display);
    std::vector<char*> argvList = pointers(argv);
    std::vector<char*> environmentList = pointers(environment);
    const pid_t test = getpid();
    child = fork();
    if (child == 0) {
        // Should the test be killed before it can end the game, the game ends too.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test)
            _exit(1);
        const int nothing = open("/dev/null", O_RDONLY);
        const int errors = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (nothing < 0 || errors < 0 || dup2(nothing, STDIN_FILENO) < 0 ||
            dup2(follower, STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0)
            _exit(126);
        // Nothing of the test's own (its X connection, the server's pipes) stays open in the game.
        close_range(3, ~0u, 0);
        execve(program.c_str(), argvList.data(), environmentList.data());
        _exit(127);
    }
    close(follower);
}

GameProcess::~GameProcess()
{
    kill();
    if (outputTerminal >= 0)
        close(outputTerminal);
}

bool GameProcess::read()
{
    if (outputTerminal < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(outputTerminal, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, std::size_t(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        // The end: every writer has closed its side (EIO on a terminal).
        close(outputTerminal);
        outputTerminal = -1;
        return false;
    }
}

bool GameProcess::running()
{
    if (child <= 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) != child)
        return true;
    child = -1;
    ended = true;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

void GameProcess::kill()
{
    if (child > 0) {
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }
}
