/*
 * Keeps one row per character in a table that lives as long as the program and answers lookups by
 * text. load() adds or replaces rows without emptying the table first, and read() turns one script
 * entry into a row. find() hands out pointers into the table, so a caller that stores one depends
 * on clear() not being run, and on load() not replacing that key, while it is in use.
 */
#include "combat/CharacterData.h"

#include "combat/CombatGlobals.h"
#include "combat/CombatTables.h"
#include "script/ScriptNumbers.h"

#include <map>
#include <memory>

namespace {

std::map<std::string, std::unique_ptr<CharacterData>>& rows()
{
    static std::map<std::string, std::unique_ptr<CharacterData>> table;
    return table;
}

const CharacterData* findKey(const std::string& name, s32 number)
{
    // The number is appended in decimal with no separator: "imp" with 2 looks up "imp2", with 0
    // plain "imp".
    const std::string key = number != 0 ? name + std::to_string(number) : name;
    const auto found = rows().find(key);
    return found == rows().end() ? nullptr : found->second.get();
}

} // namespace

void CharacterData::load()
{
    const LuaRef list = combat::globalTable("characterdata_list");
    for (const combat::TableEntry& entry : combat::entriesOf(list)) {
        // An entry whose value is not a table still gets a row, holding the struct's defaults.
        auto row = std::make_unique<CharacterData>();
        if (combat::isTable(entry.value))
            read(*row, entry.value);
        // An entry whose key has no text is stored under the empty text.
        rows()[entry.hasKeyText ? entry.keyText : std::string()] = std::move(row);
    }
}

void CharacterData::read(CharacterData& row, const LuaRef& table)
{
    // The bits below are only ever ORed in, so a row read twice must start from none.
    row.attributes = 0;
    LuaRef attributes;
    if (combat::subTable(table, "attributes", attributes)) {
        const int n = attributes.count();
        for (int i = 0; i < n; ++i) {
            const f32 value = attributes.kindAt(i) == kLuaKindNumber ? attributes.getFloatAt(i, 1.0f) : 1.0f;
            // Each list element is a bit number: 3 adds 8 to the flags. The mask keeps the shift
            // within 32 bits, so 33 lands on bit 1.
            row.attributes |= 1u << (u32(scriptInteger(value)) & 31u);
        }
    }
    row.name = combat::readText(table, "name");
    row.texgroup = combat::readDecimalKey(table, "texgroup");
    row.alignment = combat::readInteger(table, "alignment", 2);
    row.hp = combat::readInteger(table, "hp", 1000);
    row.basedmg = combat::readInteger(table, "basedmg", 0);
    row.chip = table.getFloat("chip", 0.1f);
    row.jumpcount = combat::readInteger(table, "jumpcount", 1);
    row.jumpimpulse = table.getFloat("jumpimpulse", 0.0f);
    row.gravityscaler = table.getFloat("gravityscaler", 1.0f);
    row.fairycount = combat::readInteger(table, "fairycount", 0);
    row.critfairymult = table.getFloat("critfairymult", 1.0f);
    row.fairydustspew = table.getFloat("fairydustspew", 0.0f);
    row.damagethreshhold = table.getFloat("damagethreshhold", 0.0f);
    row.threshholdregain = table.getFloat("threshholdregain", 0.0f);
}

const CharacterData* CharacterData::find(const char* name, s32 number)
{
    const std::string own(name ? name : "");
    if (const CharacterData* row = findKey(own, number))
        return row;
    // The linked base is tried only after the exact name has missed, and with the same number
    // appended.
    return findKey(resolveLinkedCharacter(own), number);
}

void CharacterData::clear()
{
    rows().clear();
}

int CharacterData::count()
{
    return int(rows().size());
}
