// The game program as a desktop starts it: a child process in the current folder on an X display,
// with the test environment's headless switches taken away. Its standard output goes to a
// terminal of the test's (a pseudo-terminal), so the program writes each line as it prints it,
// as it would to a player's terminal, and the test reads the lines while the game runs. A child
// still running when the object goes is killed and reaped.
#pragma once

#include <string>
#include <vector>

class GameProcess {
public:
    // display: ":N". The user folders and the one-instance lock stay in the current folder.
    GameProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& display);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return child > 0; }
    int terminal() const { return outputTerminal; } // the terminal's side the test reads; -1 when closed
    // Reads what the program has written, without waiting; false once the output has ended.
    bool read();
    // True while the child has not exited; reaps it when it has.
    bool running();
    // Kills the child, when it runs, and reaps it.
    void kill();

    std::string output;  // standard output read so far, lines ended by "\n"
    bool ended = false;  // it has exited and been reaped
    int exitStatus = -1; // once it has ended: its code, or -1 when a signal ended it

private:
    int child = -1;
    int outputTerminal = -1; // the pseudo-terminal's master side
};
