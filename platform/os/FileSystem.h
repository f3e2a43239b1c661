// File names the Windows way: data and scripts name files with backslashes and in any case. A path
// is resolved by turning backslashes into slashes and, where a component does not exist as
// written, taking the directory entry that matches it without regard to case.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace os {

// The existing file or folder the path names, in the file system's own spelling; when some
// component matches nothing, the path with slashes and every component resolved up to that one
// (so a file about to be created keeps the name it was given).
std::string resolvePath(const char* path);

// fopen on the resolved path; null (errno set) on failure.
std::FILE* openFile(const char* path, const char* mode);
// open(2) on the resolved path; -1 (errno set) on failure.
int openDescriptor(const char* path, int flags, int permissions = 0644);

// The absolute path of the file the path names, with every ".", ".." and symbolic link taken out:
// of an existing file, or of one not made yet in an existing folder. False when a folder on the
// way is missing, or when the last component is a link that leads nowhere (opening it to write
// would make a file wherever the link points). The path is taken as written, not resolved.
bool canonicalPath(const char* path, std::string& canonical);

bool fileExists(const char* path);
bool removeFile(const char* path); // false when it did not exist or could not be removed
// Creates the folder and its missing parents; true when it exists afterwards.
bool makeDirectories(const char* path);
// The process's working folder as an absolute path; false (path untouched) when it cannot be read.
bool currentDirectory(std::string& path);

} // namespace os
