// A fresh folder for one test, made current while the object lives: ctest runs the tests of one
// program in parallel from the same folder, so a test that writes files works in its own. The
// user's data and state folders (the saves, the settings) point into it for as long, so neither
// the game a test runs nor the next test meets another test's saves.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();  // creates a unique folder under the system's temporary folder and enters it
    ~TempDir(); // goes back and removes the folder with everything in it
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return folder; }
    std::string file(const char* name) const { return folder + "/" + name; }

private:
    std::string folder;
    std::string previous;
    struct Variable {
        const char* name;
        bool had = false;
        std::string value;
    };
    Variable userFolders[2] = {{"XDG_DATA_HOME"}, {"XDG_STATE_HOME"}};
};

// The whole content of a file; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);
