/*
 * Splits a path text into drive, folders, name and extension, and joins, shortens and compares
 * paths in that form. Folder changes mostly go through appendDirectory, which settles "." and ".."
 * as segments arrive, so parsing and resolving follow the same rules. Nothing here consults the
 * file system.
 */
#include "core/Path.h"

#include <cctype>
#include <strings.h>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Lets a path written without a closing separator serve as a folder: for "a/b" the name "b"
// becomes the last directory.
void appendFileAsDirectory(const Path& path, std::vector<std::string>& directories, bool absolute)
{
    const std::string file = path.fileName();
    if (!file.empty())
        Path::appendDirectory(directories, absolute, file);
}

} // namespace

void Path::parse(const char* text)
{
    *this = Path();
    if (!text)
        return;
    const char* p = text;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        drive = char(std::tolower(static_cast<unsigned char>(p[0])));
        p += 2;
    }
    // A drive alone does not make a path absolute: "C:x" has drive c and stays relative.
    if (isSeparator(*p)) {
        absolute = 1;
        ++p;
    }
    std::string segment;
    for (; *p; ++p) {
        if (!isSeparator(*p)) {
            segment += *p;
            continue;
        }
        // Empty segments are dropped, so doubled separators count as one.
        if (!segment.empty())
            appendDirectory(directories, absolute, segment);
        segment.clear();
    }
    // A last "." or ".." names a folder, not a file.
    if (segment == "." || segment == "..") {
        appendDirectory(directories, absolute, segment);
        return;
    }
    // The last dot splits the name: "a.tar.gz" gives "a.tar" and ".gz". A leading dot does not
    // count, so ".profile" is all name.
    const std::size_t dot = segment.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        name = segment.substr(0, dot);
        extension = segment.substr(dot);
    } else {
        name = segment;
    }
}

void Path::appendDirectory(std::vector<std::string>& directories, bool absolute, const std::string& segment)
{
    if (segment == ".")
        return;
    // A ".." removes the folder before it. With none left to remove, an absolute path drops it and
    // a relative one keeps it, so "../../a/" retains both steps.
    if (segment == "..") {
        if (!directories.empty() && directories.back() != "..")
            directories.pop_back();
        else if (!absolute)
            directories.push_back(segment);
        return;
    }
    directories.push_back(segment);
}

std::string Path::print(char separator) const
{
    std::string text;
    if (drive) {
        text += drive;
        text += ':';
    }
    if (absolute)
        text += separator;
    for (const std::string& directory : directories) {
        text += directory;
        text += separator;
    }
    return text + name + extension;
}

std::string Path::toString() const { return print('/'); }
std::string Path::toNativeString() const { return print('\\'); }

Path Path::resolve(const Path& base) const
{
    Path result;
    result.drive = drive ? drive : base.drive;
    // A path on another drive ignores the base even when relative; one naming the base's drive is
    // still joined to it.
    if (absolute || (drive && drive != base.drive)) {
        result.absolute = absolute;
        result.directories = directories;
    } else {
        result.absolute = base.absolute;
        result.directories = base.directories;
        appendFileAsDirectory(base, result.directories, result.absolute);
        // Added one by one so that leading ".." steps consume the base's folders: "../x.png" on
        // "c:/a/b/" gives "c:/a/x.png".
        for (const std::string& directory : directories)
            appendDirectory(result.directories, result.absolute, directory);
    }
    result.name = name;
    result.extension = extension;
    return result;
}

Path Path::asDirectory() const
{
    Path result;
    result.drive = drive;
    result.absolute = absolute;
    result.directories = directories;
    appendFileAsDirectory(*this, result.directories, absolute);
    return result;
}

Path Path::parentDirectory() const
{
    Path result = asDirectory();
    // The file name counts as the last folder, so "a/b.txt" gives "a/", while the root stays the
    // root.
    appendDirectory(result.directories, result.absolute, "..");
    return result;
}

// From base "c:/a/c/", the path "c:/a/b/x.txt" shares one folder and becomes "../b/x.txt". The
// base's file name plays no part, and the path is returned unchanged when either side is relative
// or the drives differ.
Path Path::makeRelative(const Path& base, bool allowParentSteps) const
{
    if (!absolute || !base.absolute || (drive && drive != base.drive))
        return *this;
    std::size_t shared = 0;
    while (shared < directories.size() && shared < base.directories.size() &&
           strcasecmp(directories[shared].c_str(), base.directories[shared].c_str()) == 0)
        ++shared;
    Path result;
    result.name = name;
    result.extension = extension;
    if (allowParentSteps)
        result.directories.assign(base.directories.size() - shared, "..");
    result.directories.insert(result.directories.end(), directories.begin() + long(shared), directories.end());
    return result;
}

bool Path::less(const Path& other) const
{
    // The separator affects the order: a backslash sorts after digits, so "a1" comes before "a\b",
    // whereas '/' would reverse them.
    return strcasecmp(toNativeString().c_str(), other.toNativeString().c_str()) < 0;
}
