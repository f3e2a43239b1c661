/*
 * Three maps filled by registerName carry all lookups: cut name to id, id to cut name, cut name to
 * description. Registration and the exact lookup shorten names through the same cut, so an
 * overlong name still finds its own entry; only then does the similarity search run over the
 * stored names. The sorted order of the maps gives writeDocs its line order and lets the first
 * name in that order win among equal scores.
 */
#include "core/ScriptNameRegistry.h"

#include "core/String.h"
#include "platform/os/FileSystem.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kWarningCapacity = 128;

// The capacity counts a terminator, so 40 keeps at most 39 characters; null gives an empty string.
std::string cut(const char* text, int capacity)
{
    const char* source = text ? text : "";
    std::size_t length = 0;
    while (length < std::size_t(capacity - 1) && source[length])
        ++length;
    return std::string(source, length);
}

// Warnings are formatted and dropped, like every developer diagnostic of the game objects.
void dropWarning(const char* format, ...)
{
    if (!format)
        return;
    FixedString<kWarningCapacity> warning;
    std::va_list args;
    va_start(args, format);
    warning.formatV(format, args);
    va_end(args);
}

} // namespace

ScriptNameRegistry::ScriptNameRegistry(const Messages& messages) : messages(messages) {}

void ScriptNameRegistry::registerName(s32 id, const char* name, const char* description)
{
    const std::string key = cut(name, kNameCapacity);
    // emplace leaves an existing key alone. Two long names that agree in their first 39 characters
    // share one key, so the second one's id still reaches names but not ids.
    ids.emplace(key, id);
    names.emplace(id, key);
    descriptions.emplace(key, cut(description, kDescriptionCapacity));
}

// The pointer refers to text held in the map's node, which later registrations do not move.
const char* ScriptNameRegistry::nameFromId(s32 id) const
{
    auto found = names.find(id);
    if (found != names.end())
        return found->second.c_str();
    dropWarning(messages.idLookupFailed, int(id));
    return nullptr;
}

s32 ScriptNameRegistry::idFromName(const char* name, bool exactOnly) const
{
    const char* query = name ? name : "";
    auto found = ids.find(cut(query, kNameCapacity));
    if (found != ids.end())
        return found->second;
    if (exactOnly)
        return -1;
    // The whole query is scored, not its cut copy: a long misspelling does not pass for a match.
    auto similar =
        findMostSimilar(query, ids.begin(), ids.end(),
                        [](const std::pair<const std::string, s32>& entry) { return entry.first.c_str(); });
    if (similar != ids.end())
        return similar->second;
    dropWarning(messages.nameLookupFailed, query);
    return -1;
}

bool ScriptNameRegistry::writeDocs() const
{
    std::string path;
    if (!os::currentDirectory(path))
        return false;
    path += "/docs";
    if (!os::makeDirectories(path.c_str()))
        return false;
    path += "/scriptnames";
    if (!os::makeDirectories(path.c_str()))
        return false;
    // No separator is added here: docsFile has to bring its own leading slash.
    path += messages.docsFile;
    std::FILE* file = os::openFile(path.c_str(), "w");
    if (!file)
        return false;
    for (const auto& [name, description] : descriptions) {
        std::fputs(name.c_str(), file);
        if (!description.empty()) {
            std::fputs(" : ", file);
            std::fputs(description.c_str(), file);
        }
        std::fputc('\n', file);
    }
    // Buffered text may reach the file only at the close, so a failure here also counts as a
    // failed write.
    return std::fclose(file) == 0;
}
