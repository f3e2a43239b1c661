#include "tests/support/Program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::string> copies = arguments;
        std::string path = program;
        std::vector<char*> argv;
        argv.push_back(path.data());
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        setenv("XDG_RUNTIME_DIR", std::filesystem::current_path().c_str(), 1);
        if (!freopen("stdout.txt", "w", stdout))
            _exit(126);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
