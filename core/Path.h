// A file path split into drive, absolute flag, directories, name and extension; parsed from either
// separator, normalised ("." dropped, ".." folded where it can be) and printed either way.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

class Path {
public:
    Path() = default;
    explicit Path(const char* text) { parse(text); }

    void parse(const char* text);

    std::string toString() const;       // "/" separators
    std::string toNativeString() const; // "\\" separators
    std::string fileName() const { return name + extension; }

    // "." is ignored; ".." removes the last directory when there is one that is not itself "..",
    // is kept on a relative path and dropped on an absolute one.
    static void appendDirectory(std::vector<std::string>& directories, bool absolute, const std::string& segment);

    Path resolve(const Path& base) const; // this path taken relative to base
    Path asDirectory() const;             // the file name becomes the last directory
    Path parentDirectory() const;
    Path makeRelative(const Path& base, bool allowParentSteps) const;
    bool less(const Path& other) const; // case-insensitive order of the native strings

    char drive = 0; // lower-case letter, 0 for none
    u8 absolute = 0;
    std::vector<std::string> directories;
    std::string name;
    std::string extension; // with its leading ".", or empty

private:
    std::string print(char separator) const;
};
