/*
 * Finds files whose names may differ from the disk's in case and slashes, and runs ordinary file
 * calls on the result. resolvePath tries the path as given, then walks it one component at a time
 * and searches a folder only where the exact name is missing. The open, exists, remove and
 * make-folder calls go through it, while canonicalPath takes its path as written. Nothing is
 * cached, so a call sees the disk as it is at that moment.
 */
#include "platform/os/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace os {

namespace {

// lstat does not follow links, so a link that leads nowhere counts as existing; canonicalPath
// relies on this.
bool exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The entry of folder that equals name ignoring case; empty when none does.
std::string findIgnoringCase(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        // When several entries differ only in case, the first one readdir gives wins, and that
        // order is not fixed.
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::string resolvePath(const char* path)
{
    std::string text = path ? path : "";
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text.empty() || exists(text))
        return text;

    // Walk component by component; "resolved" always names something that exists.
    std::string resolved = text[0] == '/' ? "/" : "";
    std::size_t pos = resolved.size();
    while (pos < text.size()) {
        std::size_t slash = text.find('/', pos);
        if (slash == std::string::npos)
            slash = text.size();
        const std::string part = text.substr(pos, slash - pos);
        pos = slash + 1;
        // Doubled and trailing slashes give empty parts.
        if (part.empty())
            continue;
        const std::string folder = resolved.empty() ? "." : resolved;
        std::string joined =
            resolved.empty() || resolved.back() == '/' ? resolved + part : resolved + "/" + part;
        if (!exists(joined) && part != "." && part != "..") {
            const std::string match = findIgnoringCase(folder, part);
            // For "Data/New/x.txt" where only "data" exists, this gives "data/New/x.txt": the rest
            // is kept unsearched.
            if (match.empty())
                return slash >= text.size() ? joined : joined + text.substr(slash);
            joined = resolved.empty() || resolved.back() == '/' ? resolved + match : resolved + "/" + match;
        }
        resolved = joined;
    }
    return resolved;
}

std::FILE* openFile(const char* path, const char* mode)
{
    return std::fopen(resolvePath(path).c_str(), mode);
}

int openDescriptor(const char* path, int flags, int permissions)
{
    return open(resolvePath(path).c_str(), flags | O_CLOEXEC, permissions);
}

bool canonicalPath(const char* path, std::string& canonical)
{
    char buffer[PATH_MAX];
    if (realpath(path, buffer)) {
        canonical = buffer;
        return true;
    }
    // Past this point only the last component can be accepted as missing; its folder has to pass
    // realpath below.
    if (errno != ENOENT || exists(path))
        return false; // a loop, a folder that is a file, or a dangling last link
    const std::string text = path;
    const std::size_t slash = text.rfind('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    if (!realpath(folder.c_str(), buffer))
        return false;
    canonical = buffer;
    // Only the root ends in a slash already.
    if (canonical.back() != '/')
        canonical += '/';
    canonical += name;
    return true;
}

bool fileExists(const char* path)
{
    return exists(resolvePath(path));
}

bool removeFile(const char* path)
{
    return unlink(resolvePath(path).c_str()) == 0;
}

bool makeDirectories(const char* path)
{
    std::string text = resolvePath(path);
    // Starting at 1 skips a leading slash. "a/b/c" makes "a", "a/b" and "a/b/c" in turn.
    for (std::size_t pos = 1; pos <= text.size(); ++pos) {
        if (pos < text.size() && text[pos] != '/')
            continue;
        const std::string prefix = text.substr(0, pos);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir gives for a plain file, so the final type is checked here.
    struct stat info {};
    return stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool currentDirectory(std::string& path)
{
    // With a null buffer the C library allocates one of the needed length, which has to be freed
    // here.
    char* text = getcwd(nullptr, 0);
    if (!text)
        return false;
    path = text;
    std::free(text);
    return true;
}

} // namespace os
