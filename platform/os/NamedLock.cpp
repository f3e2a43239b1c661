/*
 * Implements a lock between processes as an flock on a file named after it. createNamedLock builds
 * the path, opens the file and tries the lock once; the descriptor it returns is what keeps the
 * lock, until closeNamedLock closes it.
 */
#include "platform/os/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace os {

namespace {

const char* lockFolder()
{
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* folder = std::getenv(variable);
        // A variable set to nothing counts as unset.
        if (folder && *folder)
            return folder;
    }
    return "/tmp";
}

} // namespace

bool namedLockPath(const char* name, char* buffer, std::size_t capacity)
{
    const int length = std::snprintf(buffer, capacity, "%s/%s", lockFolder(), name);
    // snprintf returns the length it needed, so a value equal to capacity already means a cut.
    return length >= 0 && std::size_t(length) < capacity;
}

int createNamedLock(const char* name, std::uint32_t* error)
{
    char path[4096];
    if (!name || std::strchr(name, '/') || !namedLockPath(name, path, sizeof path)) {
        *error = EINVAL;
        return -1;
    }
    const int handle = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0) {
        *error = std::uint32_t(errno);
        return -1;
    }
    if (flock(handle, LOCK_EX | LOCK_NB) == 0)
        *error = 0;
    else
        *error = errno == EWOULDBLOCK ? kErrorAlreadyExists : std::uint32_t(errno);
    return handle;
}

void closeNamedLock(int handle)
{
    // The file itself stays on disk for the next opener.
    if (handle >= 0)
        close(handle);
}

} // namespace os
