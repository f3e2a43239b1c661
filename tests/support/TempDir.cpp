/*
 * Gives a test its own current folder and points the user folder variables into it, then undoes
 * both at the end; two helpers read and write whole files. Folder and variables belong to the
 * whole process, so nested objects must end in reverse order.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/brolkhaven-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot create a temporary folder";
    folder = pattern;
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
    const std::string user = folder + "/user";
    for (Variable& variable : userFolders) {
        const char* old = std::getenv(variable.name);
        variable.had = old != nullptr;
        // Copied before setenv, which may invalidate the pointer from getenv.
        variable.value = old ? old : "";
        setenv(variable.name, user.c_str(), 1);
    }
}

TempDir::~TempDir()
{
    for (const Variable& variable : userFolders)
        variable.had ? setenv(variable.name, variable.value.c_str(), 1) : unsetenv(variable.name);
    std::error_code ignored;
    // Leaves the folder before removing it. The error codes keep these calls from throwing out of
    // a destructor.
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives "", just like an empty one.
    bytes << in.rdbuf();
    return bytes.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
