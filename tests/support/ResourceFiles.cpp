/*
 * Writes fixture files, either from raw bytes or through a resource writer, and makes resources
 * with predictable contents.
 */
#include "tests/support/ResourceFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

void writeResourceBytes(const std::string& path, const std::vector<u8>& bytes)
{
    writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

void writeResourceFile(const std::string& path, const resbuild::ResourceFileWriter& writer)
{
    std::string error;
    EXPECT_TRUE(writer.write(path, &error)) << error;
}

resbuild::ResourceData filledResource(u32 size, u32 value)
{
    resbuild::ResourceData data;
    data.appendZeros(size);
    // Later words are their offset times an odd constant, wrapping at 32 bits, so they differ from
    // one another. With size 10, the words at 0 and 4 are set and the last two bytes stay zero.
    for (u32 at = 0; at + 4 <= size; at += 4)
        data.setU32(at, at == 0 ? value : at * 2654435761u);
    return data;
}

void writeNamedResources(const std::string& path, ResourceTag tag, const std::vector<std::string>& names)
{
    resbuild::ResourceFileWriter writer;
    for (size_t i = 0; i < names.size(); ++i)
        writer.add(names[i].c_str(), tag, filledResource(16, u32(i)));
    writeResourceFile(path, writer);
}
