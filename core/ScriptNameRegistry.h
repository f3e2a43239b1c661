// Script names: scripts, level data and tuning tables name things by text, the engine by number.
// A ScriptNameRegistry maps ids to names and back, keeps a description per name, forgives a
// misspelt name through a similarity match and can write its names out for script authors.
// Failed lookups format their warning and drop it.
#pragma once

#include "core/Types.h"

#include <map>
#include <string>

class ScriptNameRegistry {
public:
    static constexpr int kNameCapacity = 40;         // names keep 39 characters
    static constexpr int kDescriptionCapacity = 256; // descriptions keep 255

    struct Messages {
        const char* idLookupFailed;   // formatted with the id
        const char* nameLookupFailed; // formatted with the name; null when the registry has none
        const char* docsFile;         // appended to the documentation folder, e.g. "/queries.txt"
    };
    explicit ScriptNameRegistry(const Messages& messages);

    // The first registration of a name keeps its id and description, the first name of an id
    // stays its name; a later one changes nothing.
    void registerName(s32 id, const char* name, const char* description);
    const char* nameFromId(s32 id) const; // null, after the warning, for an unknown id
    // The exact name (its first 39 characters), else (unless exactOnly) the most similar name
    // scoring above 0.6 against the whole name; -1 after the warning when neither (no warning
    // for an exact-only miss).
    s32 idFromName(const char* name, bool exactOnly = false) const;
    // Writes "name[ : description]" lines, in name order, to the registry's file under
    // "docs/scriptnames" of the working folder; false when the file cannot be written.
    bool writeDocs() const;

private:
    Messages messages;
    std::map<std::string, s32> ids;
    std::map<s32, std::string> names;
    std::map<std::string, std::string> descriptions;
};
