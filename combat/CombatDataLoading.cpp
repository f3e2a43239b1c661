/*
 * Turns the bodies found in loaded resource files into loaded combat tables, keyed by character
 * name. The resource groups are walked for body entries, each path is cut to its last part, and
 * that name drives the four loaders for attacks, properties, combos and special moves. Loading and
 * counting share the same tables, so the summary asks the combo and move loaders again for their
 * lists. Freeing clears those tables for the whole level, not per character.
 */
#include "combat/CombatDataLoading.h"

#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatGlobals.h"
#include "core/Log.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"

#include <cstring>
#include <set>

namespace {

constexpr ResourceTag kBodyTag = makeResourceTag("body");

const char* plural(int n)
{
    return n == 1 ? "" : "s";
}

void collectBodies(const ResourceGroup& group, std::vector<std::string>& names, std::set<std::string>& seen)
{
    for (const FileRecord& record : group.files) {
        // A record may have no file or one still loading; such a file adds no names in this pass.
        if (!record.file || record.file->state() != RESOURCE_FILE_LOADED)
            continue;
        const NameTable* directory = record.file->directory();
        if (!directory)
            continue;
        const auto* entries = reinterpret_cast<const ResourceDirectoryEntry*>(directory->entries());
        for (u32 i = 0; i < directory->count; ++i) {
            const ResourceDirectoryEntry& entry = entries[i];
            if (entry.tag != kBodyTag || entry.name.isNone())
                continue;
            const char* full = entry.name.get();
            const char* slash = std::strrchr(full, '/');
            // The path is cut after its last slash, so "a/b/hero" gives "hero"; a name without a
            // slash is kept whole.
            const std::string name(slash ? slash + 1 : full);
            if (seen.insert(name).second)
                names.push_back(name);
        }
    }
}

} // namespace

void loadCharacterCombatData(const char* characterName)
{
    CombatAttackData::loadList(characterName, 0);
    CombatAttackProperties::loadList(characterName);
    readComboDefs(characterName, 0);
    loadSpecialMoves(characterName);
}

std::vector<std::string> loadedBodyNames()
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    const ResourceGroup* permanent = permanentGroup();
    bool permanentListed = false;
    for (const ResourceGroup* group : resourceGroups()) {
        permanentListed = permanentListed || group == permanent;
        collectBodies(*group, names, seen);
    }
    // The permanent group is searched last, and only when the group list did not already contain
    // it.
    if (permanent && !permanentListed)
        collectBodies(*permanent, names, seen);
    return names;
}

void loadCombatDataOfLoadedBodies()
{
    for (const std::string& name : loadedBodyNames()) {
        loadCharacterCombatData(name.c_str());
        const std::string& base = resolveLinkedCharacter(name);
        // Attacks are counted under the linked character's name, while combos and moves are
        // counted under the body's own.
        const int attacks = attackDataCountOf(base.c_str());
        const int combos = int(readComboDefs(name.c_str(), 0).size());
        const int moves = int(loadSpecialMoves(name.c_str()).size());
        logPrintf("combat data: %s: %d attack%s, %d combo%s, %d special move%s\n", name.c_str(), attacks,
                  plural(attacks), combos, plural(combos), moves, plural(moves));
    }
}

void freeLevelCombatTables()
{
    freeAttackData();
    freeAttackProperties();
    freeComboDefs();
    freeSpecialMoves();
    freeComboSets();
}
