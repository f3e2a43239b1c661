// A lock shared by every process of the user that names it: a lock file in the user's runtime
// folder held with an exclusive flock. Nobody waits on it; whether it was already held when it was
// opened is the whole answer. The operating system drops the lock when the last descriptor of the
// holding process closes, so a process that ends (normally or not) frees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// The error a second opener of a held lock gets (the Windows code, kept because callers test it).
constexpr std::uint32_t kErrorAlreadyExists = 183;

// Opens (creating when missing) the lock file of the name and tries the lock without waiting.
// Returns the descriptor, or -1 when the file cannot be opened. *error is 0 when this call took the
// lock, kErrorAlreadyExists when another descriptor holds it (the descriptor is still returned), and
// the errno value otherwise. A name holding '/' is refused with EINVAL.
int createNamedLock(const char* name, std::uint32_t* error);
void closeNamedLock(int handle); // -1 is ignored

// The lock file's path: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp, then the name. False when it
// does not fit.
bool namedLockPath(const char* name, char* buffer, std::size_t capacity);

} // namespace os
