/*
 * Turns the text of a layer table into a flat list of folders with layer numbers, then walks a
 * source tree and reports the includes that point from a lower layer to a higher one.
 * parseLayerTable has to fill the table before checkTree uses it, since both ends of an include
 * are placed by folderOf. checkTree gathers and sorts the paths first, then hands them one at a
 * time to checkFile, which appends to a shared list of findings. Paths are kept relative to the
 * root with forward slashes, because the folder tests are plain string comparisons.
 */
#include "tools/layercheck/LayerCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace layercheck {

namespace {

const char* const kSourceExtensions[] = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};

bool isSource(const fs::path& file)
{
    const std::string extension = file.extension().string();
    return std::find(std::begin(kSourceExtensions), std::end(kSourceExtensions), extension) !=
           std::end(kSourceExtensions);
}

// Blank text gives an empty string. Past that test a last character is sure to exist: " ab " has
// first 1 and last 2, so the length is 2.
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The comma added to the text flushes the last name, and empty names are dropped, so "core/,
// script" gives "core" and "script".
std::vector<std::string> splitFolders(const std::string& text)
{
    std::vector<std::string> names;
    std::string name;
    for (char c : text + ",") {
        if (c == ',' || c == ' ' || c == '\t' || c == '\r') {
            while (!name.empty() && name.back() == '/')
                name.pop_back();
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

// The slash must follow the folder's name directly: "core/a.h" lies in "core", "corelib/a.h" does
// not. The size test comes first so that the index stays inside the path.
bool inFolder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The folder of the table that decides a path's layer; null for none.
const LayerTable::Folder* folderOf(const LayerTable& table, const std::string& path)
{
    // The longest match wins, so a nested folder can have another layer than the one around it,
    // whatever their order in the table.
    const LayerTable::Folder* best = nullptr;
    for (const LayerTable::Folder& folder : table.folders)
        if (inFolder(path, folder.path) && (!best || folder.path.size() > best->path.size()))
            best = &folder;
    return best;
}

bool isFile(const fs::path& path)
{
    // With an error code passed in, a failed lookup counts as no file instead of throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The path, relative to the root, of the file an include line names; "" for one that is not ours.
// A quoted name is looked up beside the including file first, as the compiler does, then under the
// root, where a name that exists nowhere still counts (the compiler would fail on it anyway); a
// name in angle brackets counts only when it names a file under the root.
std::string includedPath(const fs::path& root, const std::string& file, const std::string& name, bool quoted)
{
    if (quoted) {
        const fs::path beside = fs::path(file).parent_path() / name;
        // Normalising folds "a/../b/c.h" into "b/c.h"; without it the path would be matched
        // against the folder "a".
        if (isFile(root / beside))
            return beside.lexically_normal().generic_string();
        return fs::path(name).lexically_normal().generic_string();
    }
    return isFile(root / name) ? fs::path(name).lexically_normal().generic_string() : "";
}

void checkFile(const fs::path& root, const std::string& file, const LayerTable& table,
               std::vector<Finding>& findings)
{
    const LayerTable::Folder* own = folderOf(table, file);
    // A file without a layer gives one finding for the whole file, and its includes are not read,
    // as there is no layer to compare them with.
    if (!own) {
        findings.push_back({file, 0, "lies in no layer: place its folder in tools/layercheck/layers.txt"});
        return;
    }
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::ifstream in(root / file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (!std::regex_search(text, match, include))
            continue;
        const std::string name = match[2].str();
        const std::string target = includedPath(root, file, name, match[1].str() == "\"");
        if (target.empty())
            continue;
        const LayerTable::Folder* theirs = folderOf(table, target);
        if (!theirs) {
            // A quoted name that is no file under the root, such as a library's header, passes
            // silently here.
            const bool ours = isFile(root / target);
            if (ours)
                findings.push_back({file, line, "includes \"" + name + "\", which lies in no layer"});
        } else if (theirs->layer > own->layer) {
            // Only a strictly higher layer counts, so folders of one layer may include each other.
            findings.push_back(
                {file, line,
                 "includes \"" + name + "\": " + theirs->path + " is in a higher layer than " + own->path});
        }
    }
}

} // namespace

int LayerTable::layerOf(const std::string& path) const
{
    const Folder* folder = folderOf(*this, path);
    return folder ? folder->layer : -1;
}

bool LayerTable::isUnchecked(const std::string& topFolder) const
{
    return std::find(unchecked.begin(), unchecked.end(), topFolder) != unchecked.end();
}

bool parseLayerTable(const std::string& text, LayerTable& table, std::string& error)
{
    table = LayerTable{};
    static const std::string kUnchecked = "unchecked:";
    size_t start = 0;
    int layer = 0;
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        line = trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        if (line.compare(0, kUnchecked.size(), kUnchecked) == 0) {
            for (const std::string& name : splitFolders(line.substr(kUnchecked.size())))
                table.unchecked.push_back(name);
            // Skips the layer increment, as blank and comment lines do: the lines "core", "# x"
            // and "body, script" put core in layer 0 and the other two in layer 1.
            continue;
        }
        for (const std::string& name : splitFolders(line)) {
            const bool twice =
                std::any_of(table.folders.begin(), table.folders.end(),
                            [&](const LayerTable::Folder& folder) { return folder.path == name; });
            if (twice) {
                error = "line " + std::to_string(number) + ": \"" + name + "\" is in the table twice";
                return false;
            }
            table.folders.push_back({name, layer});
        }
        ++layer;
    }
    if (table.folders.empty()) {
        error = "the table names no folder";
        return false;
    }
    return true;
}

std::vector<Finding> checkTree(const std::string& rootText, const LayerTable& table)
{
    const fs::path root(rootText);
    std::vector<std::string> files;
    std::error_code error;
    fs::directory_iterator tops(root, error), end;
    for (; !error && tops != end; tops.increment(error)) {
        const std::string name = tops->path().filename().string();
        std::error_code kindError;
        if (!tops->is_directory(kindError) || name[0] == '.' || table.isUnchecked(name))
            continue;
        std::error_code walkError;
        fs::recursive_directory_iterator walk(tops->path(), walkError), last;
        for (; !walkError && walk != last; walk.increment(walkError))
            if (walk->is_regular_file(kindError) && isSource(walk->path()))
                files.push_back(walk->path().lexically_relative(root).generic_string());
    }
    // Directory iteration has no set order; sorting keeps the findings in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    std::vector<Finding> findings;
    for (const std::string& file : files)
        checkFile(root, file, table, findings);
    return findings;
}

std::string formatFinding(const Finding& finding)
{
    return finding.file + (finding.line ? ":" + std::to_string(finding.line) : "") + ": " + finding.text;
}

} // namespace layercheck
