// Running the game program itself from a test, in the current folder.
#pragma once

#include <string>
#include <vector>

// Runs the program with the arguments in the current folder, its standard output going to
// "stdout.txt" there and its runtime folder (for the one-instance lock) being that folder; the exit
// code, or -1 when it did not exit by itself.
int runProgram(const std::string& program, const std::vector<std::string>& arguments);

// The program started in the current folder like runProgram, for a test that steers it while it
// runs: its standard output comes through a pipe. A child still running when the object goes is
// killed and reaped.
class RunningProgram {
public:
    // waitingSignal: a signal the program starts with, blocked and already waiting (0: none).
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   int waitingSignal = 0);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Reads standard output until text has come; false when the output ended first.
    bool waitFor(const std::string& text);
    void signal(int number);
    // Reads the rest of the output and waits for the end: the exit code, or -1 when a signal ended
    // the program (the signal is then in endSignal).
    int wait();

    std::string output; // standard output read so far
    int endSignal = 0;

private:
    bool readMore();

    int child = -1;
    int outputPipe = -1;
};
