// Fixture files for tests of the resource loader and its users, built with resbuild.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>
#include <vector>

// Writes the file into the current folder; fails the test when it cannot.
void writeResourceFile(const std::string& path, const resbuild::ResourceFileWriter& writer);
void writeResourceBytes(const std::string& path, const std::vector<u8>& bytes);

// A resource of size bytes whose first word is value and whose other bytes count up.
resbuild::ResourceData filledResource(u32 size, u32 value);

// A file of one resource per name, all of type tag, each holding its index in its first word.
void writeNamedResources(const std::string& path, ResourceTag tag, const std::vector<std::string>& names);
