// resbuild MANIFEST OUTPUT: builds the ".res" file OUTPUT from the Lua manifest MANIFEST.
#include "tools/resbuild/Manifest.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: resbuild MANIFEST.lua OUTPUT.res\n");
        return 2;
    }
    resbuild::ResourceFileWriter writer;
    std::string error;
    if (!resbuild::readManifest(argv[1], writer, error) || !writer.write(argv[2], &error)) {
        std::fprintf(stderr, "resbuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
