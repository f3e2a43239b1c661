// The per-character and per-level steps of the combat data: a character's attack data, attack
// properties, combos and special moves loaded by name, the same for every character body a
// loaded resource file holds, and the level teardown's clearing of all of it.
#pragma once

#include <string>
#include <vector>

// Loads the character's attack data (texture group 0), attack properties, combos and special
// moves; a second call finds them loaded and reads nothing again.
void loadCharacterCombatData(const char* characterName);

// The names of the 'body' resources of every loaded file (the part after the last '/'), in group
// and file order, each once.
std::vector<std::string> loadedBodyNames();

// loadCharacterCombatData for every loaded body, logging a summary line for each:
// "combat data: <name>: <n> attacks, <n> combos, <n> special moves".
void loadCombatDataOfLoadedBodies();

// The level's combat tables go: the attack data, the attack properties, the combos, the special
// moves and the built combo sets. The run-time animation names point into the records: the
// combat globals' level reset clears them first.
void freeLevelCombatTables();
