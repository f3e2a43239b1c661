/*
 * Finds the per-user folders from the environment and replaces whole files by way of a temporary
 * sibling. replaceFile is the main path: it resolves the target, writes and flushes the sibling
 * through writeAll, asks the optional hook, renames, then flushes the folder. The hook is the only
 * state kept between calls.
 */
#include "platform/os/UserFiles.h"

#include "platform/os/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {

namespace {

ReplaceFileHook s_replaceHook = nullptr;

struct FolderRule {
    const char* variable;
    const char* homeRelative;
};

// userFolder picks entries by position, 0 for data and 1 for state, so the order here matters.
const FolderRule kFolderRules[] = {
    {"XDG_DATA_HOME", "/.local/share"},
    {"XDG_STATE_HOME", "/.local/state"},
};

bool writeAll(int descriptor, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // One write may take fewer bytes than asked, so the loop advances and asks again; an
        // interrupted call is repeated with the same range.
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be opened or flushed changes nothing the
// caller could act on, so the answer is not reported.
void flushFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "/a" gives "/", "a" gives "." and "/x/a" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    close(descriptor);
}

} // namespace

bool userFolder(UserFolder folder, std::string& path)
{
    const FolderRule& rule = kFolderRules[folder == USER_FOLDER_STATE ? 1 : 0];
    const char* value = std::getenv(rule.variable);
    if (value && value[0] == '/') {
        path = value;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0])
            return false;
        path = std::string(home) + rule.homeRelative;
    }
    // The size test keeps a lone "/" from becoming an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return true;
}

bool gameFolder(UserFolder folder, std::string& path)
{
    if (!userFolder(folder, path))
        return false;
    path += "/";
    path += kGameFolderName;
    return true;
}

bool directoryExists(const char* path)
{
    struct stat info {};
    return stat(resolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string replacementPath(const char* path)
{
    return resolvePath(path) + ".tmp";
}

bool replaceFile(const char* path, const void* data, std::size_t size)
{
    const std::string target = resolvePath(path);
    const std::string temporary = target + ".tmp";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    bool written = writeAll(descriptor, data, size) && fsync(descriptor) == 0;
    // close comes first in the expression so that the descriptor is released even after a failed
    // write.
    written = close(descriptor) == 0 && written;
    if (written && s_replaceHook && !s_replaceHook(temporary.c_str()))
        return false;
    // Renaming only after the flush keeps a crash from leaving the final name on incomplete bytes.
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    flushFolderOf(target);
    return true;
}

void setReplaceFileHook(ReplaceFileHook hook)
{
    s_replaceHook = hook;
}

} // namespace os
