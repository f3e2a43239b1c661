/*
 * Offers an overlapped-read interface on top of blocking POSIX calls. startAsyncRead does the
 * whole transfer with pread and leaves the byte count in the caller's record, from which
 * asyncReadResult later reports it and clears the in-flight mark. pread takes its position from
 * the record and leaves the descriptor's own offset alone, so reads on one handle do not disturb
 * each other.
 */
#include "platform/os/AsyncFile.h"

#include "platform/os/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// A missing file and a missing folder on its path are told apart as the model expects.
int openError(const std::string& resolved, int code)
{
    // A component used as a folder is something else.
    if (code == ENOTDIR)
        return kErrorPathNotFound;
    if (code != ENOENT)
        return code;
    // ENOENT covers both cases, so the parent is looked at: "data/a.bin" without a "data" folder
    // is a missing path. With no slash, or only a leading one, the parent is the working folder or
    // the root.
    const std::size_t slash = resolved.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return kErrorFileNotFound;
    struct stat info {};
    const bool folderExists = stat(resolved.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return folderExists ? kErrorFileNotFound : kErrorPathNotFound;
}

} // namespace

AsyncFileHandle openAsyncFile(const char* path, int* error)
{
    const std::string resolved = resolvePath(path);
    const int file = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
        // A read-only open succeeds on a folder too, so the type is checked afterwards.
        struct stat info {};
        if (fstat(file, &info) == 0 && !S_ISDIR(info.st_mode))
            return file;
        close(file);
        *error = kErrorFileNotFound; // a folder is not a file to read
        return kInvalidAsyncFile;
    }
    *error = openError(resolved, errno);
    return kInvalidAsyncFile;
}

bool startAsyncRead(AsyncFileHandle file, void* destination, std::uint32_t size, OverlappedRecord* record,
                    int* error)
{
    auto* out = static_cast<char*>(destination);
    std::uint32_t done = 0;
    while (done < size) {
        const ssize_t n = pread(file, out + done, size - done, off_t(record->offset) + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0)
            break;
        done += std::uint32_t(n);
    }
    // Running into the end is a short success: 60 bytes asked at 80 of a 100-byte file give 20,
    // while at 100 they fail. The record is left untouched on failure.
    if (size > 0 && done == 0) {
        *error = kErrorHandleEof;
        return false;
    }
    record->status = 0;
    record->transferred = done;
    record->inFlight = true;
    return true;
}

// Reads transfer their bytes when they start, so a started read is always complete here.
bool asyncReadResult(AsyncFileHandle, OverlappedRecord* record, std::uint32_t* transferred, int*)
{
    record->inFlight = false;
    *transferred = record->transferred;
    return true;
}

bool cancelAsyncReads(AsyncFileHandle)
{
    return true;
}

bool closeAsyncFile(AsyncFileHandle file, int* error)
{
    if (close(file) == 0)
        return true;
    *error = errno;
    return false;
}

bool asyncFileSize(AsyncFileHandle file, std::uint64_t* size, int* error)
{
    struct stat info {};
    if (fstat(file, &info) != 0) {
        *error = errno;
        return false;
    }
    *size = std::uint64_t(info.st_size);
    return true;
}

} // namespace os
