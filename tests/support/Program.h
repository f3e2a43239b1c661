// Running the game program itself from a test, in the current folder.
#pragma once

#include <string>
#include <vector>

// Runs the program with the arguments in the current folder, its standard output going to
// "stdout.txt" there and its runtime folder (for the one-instance lock) being that folder; the exit
// code, or -1 when it did not exit by itself.
int runProgram(const std::string& program, const std::vector<std::string>& arguments);
