/*
 * Keeps one table of attack records for the whole program, filled on demand from the Lua list
 * "combatattackdata_list" and searched by a text key. The key joins character, name, type and the
 * decimal texture group, and loading and lookup must build it the same way or records are not
 * found. Linked characters are replaced by their base on both sides, so they share its records.
 * Lookups hand out pointers to records the table owns, and the damage computation turns such a
 * record and the attacker's figures into whole points.
 */
#include "combat/CombatAttackData.h"

#include "body/AnimNameTable.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatTables.h"
#include "combat/TextKeyTable.h"
#include "core/Truncate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <memory>

namespace {

using AttackDataTable = TextKeyTable<CombatAttackData>;

AttackDataTable& attackDataTable()
{
    static AttackDataTable table;
    return table;
}

// The decimal text of a texture group, in the buffer's tail.
std::string_view texgroupDigits(s32 texgroup, char (&digits)[12])
{
    // The digits are written backwards from the end of the buffer, so -45 is stored as '5', '4',
    // '-'. The view points into the caller's buffer and is valid only as long as that is. Twelve
    // characters hold the longest value, "-2147483648", which takes eleven.
    char* const end = digits + sizeof digits;
    char* at = end;
    // Negating as unsigned keeps the lowest s32 defined: it gives 2147483648, which a signed
    // negation could not hold.
    u32 magnitude = texgroup < 0 ? 0u - u32(texgroup) : u32(texgroup);
    do {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (texgroup < 0)
        *--at = '-';
    return std::string_view(at, size_t(end - at));
}

// Group 0 adds nothing, so such a key ends with the type. ComposedKey::addTexgroup follows the
// same rule.
void appendTexgroup(std::string& key, s32 texgroup)
{
    char digits[12];
    if (texgroup != 0)
        key.append(texgroupDigits(texgroup, digits));
}

const CombatAttackData* lookup(const std::string& key)
{
    return attackDataTable().find(key);
}

} // namespace

bool CombatAttackData::hasHitType(int n) const
{
    return combat::hasBit(hittype, n);
}

void CombatAttackData::read(CombatAttackData& r, const LuaRef& t)
{
    r.charKey = combat::readText(t, "char");
    r.name = combat::readText(t, "name");
    r.type = combat::readText(t, "type");
    r.whiff = combat::readText(t, "whiff");
    u32 regions = 0;
    if (t.getBool("head", false))
        regions |= 0x200;
    struct Limb {
        const char* whole;
        u32 wholeBits;
        const char* lower;
        u32 lowerBits;
        const char* upper;
        u32 upperBits;
    };
    // Each whole-limb mask is the union of its lower and upper bits, for example 0x022 = 0x002 |
    // 0x020. A row with "right_leg" and "left_lower_arm" gives 0x088 | 0x004 = 0x08C.
    static const Limb kLimbs[] = {
        {"right_arm", 0x022, "right_lower_arm", 0x002, "right_upper_arm", 0x020},
        {"left_arm", 0x044, "left_lower_arm", 0x004, "left_upper_arm", 0x040},
        {"right_leg", 0x088, "right_lower_leg", 0x008, "right_upper_leg", 0x080},
        {"left_leg", 0x110, "left_lower_leg", 0x010, "left_upper_leg", 0x100},
    };
    for (const Limb& limb : kLimbs) {
        if (t.getBool(limb.whole, false)) {
            regions |= limb.wholeBits;
            continue;
        }
        if (t.getBool(limb.lower, false))
            regions |= limb.lowerBits;
        if (t.getBool(limb.upper, false))
            regions |= limb.upperBits;
    }
    r.hitRegions = regions;
    r.texgroup = combat::readDecimalKey(t, "texgroup");
    r.atklvl = combat::readInteger(t, "atklvl", 1);
    // A multiplier of the attacker's base damage when that is not zero, otherwise the points
    // themselves; see computeAttackDamage.
    r.damage = t.getFloat("damage", 0.0f);
    r.critdmg = t.getFloat("critdmg", 1.2f);
    r.stun = t.getFloat("stun", 1.0f);
    r.critchance = t.getFloat("critchance", 0.0f);
    r.dizzy = t.getFloat("dizzy", 1.0f);
    r.hitstop = combat::readInteger(t, "hitstop", 0);
    r.hitstopout = combat::readInteger(t, "hitstopout", 0);
    r.time = t.getFloat("time", 0.0f);
    r.distance = t.getFloat("distance", 0.0f);
    r.feather = t.getFloat("feather", 0.0f);
    r.hittype = combat::readBitList(t, "hittype");
    r.hits = combat::readInteger(t, "hits", 1);
    r.style = t.getFloat("style", 0.0f);
}

void CombatAttackData::loadList(const char* characterName, s32 texgroup)
{
    const std::string requested(characterName ? characterName : "");
    const std::string base = resolveLinkedCharacter(requested);
    // One stored record of this base and group is enough to count the pair as loaded, so a
    // repeated call ends here.
    if (isAttackDataLoaded(base.c_str(), texgroup))
        return;
    AttackDataTable& table = attackDataTable();
    const LuaRef list = combat::globalTable("combatattackdata_list");
    for (const combat::TableEntry& entry : combat::entriesOf(list)) {
        const LuaRef& t = entry.value;
        if (!combat::isTable(t))
            continue;
        const std::string c = combat::readText(t, "char");
        // Generic rows are taken whatever their texture group, and their key leaves the group out.
        // The key test keeps a repeated walk from storing them twice.
        if (c == "generic" && base == "generic") {
            const std::string key = c + combat::readText(t, "name") + combat::readText(t, "type");
            if (table.contains(key))
                continue;
            auto record = std::make_unique<CombatAttackData>();
            read(*record, t);
            table.insert(key, std::move(record));
        } else if (c == base) {
            if (combat::readDecimalKey(t, "texgroup") != texgroup)
                continue;
            auto record = std::make_unique<CombatAttackData>();
            read(*record, t);
            std::string key = record->charKey + record->name + record->type;
            appendTexgroup(key, record->texgroup);
            // When two rows give the same key, the first in the list wins.
            if (table.contains(key))
                continue;
            // The names stay in the record, which the table keeps until teardown clears the
            // run-time names first.
            if (record->type != "no_anim") {
                // The record lives on the heap, so moving its owner into the table below leaves
                // these texts at the same address. With type "no_anim" the whiff name is not
                // registered either.
                registerAnimName(record->name.c_str(), 0.0f);
                if (!record->whiff.empty())
                    registerAnimName(record->whiff.c_str(), 0.0f);
            }
            table.insert(key, std::move(record));
        }
    }
}

namespace {

// A key composed in place: the parts copied one after the other into a fixed buffer, a key too
// long for it into a text instead.
class ComposedKey {
public:
    void start()
    {
        length = 0;
        overflowing = false;
        overflow.clear();
    }
    void add(const char* text)
    {
        if (text)
            addBytes(text, std::strlen(text));
    }
    void addTexgroup(s32 texgroup)
    {
        char digits[12];
        if (texgroup != 0) {
            const std::string_view text = texgroupDigits(texgroup, digits);
            addBytes(text.data(), text.size());
        }
    }
    // The view is good only until the key is next changed, and it has no terminating zero.
    std::string_view view() const
    {
        return overflowing ? std::string_view(overflow) : std::string_view(buffer, length);
    }

private:
    void addBytes(const char* bytes, size_t n)
    {
        // Exactly 192 bytes still fit. With 180 held, a part of 20 moves the 180 into the overflow
        // text and is appended there; later parts follow it, even short ones, so the order holds
        // until start().
        if (!overflowing && length + n <= sizeof buffer) {
            std::memcpy(buffer + length, bytes, n);
            length += n;
            return;
        }
        if (!overflowing) {
            overflow.assign(buffer, length);
            overflowing = true;
        }
        overflow.append(bytes, n);
    }

    char buffer[192];
    size_t length = 0;
    bool overflowing = false;
    std::string overflow;
};

// The parts go in the order loadList uses, the suffix standing where the record's type does. Null
// parts are skipped.
const CombatAttackData* findComposed(ComposedKey& key, const char* character, const char* name, const char* suffix,
                                     s32 texgroup)
{
    key.start();
    key.add(character);
    key.add(name);
    key.add(suffix);
    key.addTexgroup(texgroup);
    return attackDataTable().find(key.view());
}

} // namespace

const CombatAttackData* findAttackData(const char* characterKey, const char* name, const char* suffix,
                                       const s32& texgroup)
{
    if (attackDataTable().empty())
        return nullptr;
    static ComposedKey key; // one buffer for every lookup: composing allocates nothing
    // A linked character's own key is never stored: every load stores its records under the
    // linked base (the links are read once, before any load), so its lookup goes to the base
    // key at once.
    const std::string* base = findLinkedBase(characterKey);
    return findComposed(key, base ? base->c_str() : characterKey, name, suffix, texgroup);
}

// The key must be complete as loadList stored it: base character, not a linked one, and any
// texture group digits included.
const CombatAttackData* findAttackDataByKey(const char* key)
{
    if (attackDataTable().empty() || !key)
        return nullptr;
    return lookup(key);
}

// Compares with the character stored in the record, so a linked character must be resolved to its
// base first, as loadList does. A null name counts as empty.
bool isAttackDataLoaded(const char* characterName, s32 texgroup)
{
    const char* name = characterName ? characterName : "";
    for (const auto& record : attackDataTable().all())
        if (record->charKey == name && record->texgroup == texgroup)
            return true;
    return false;
}

// The difficulty scales attackers without playerCharType; the others use 1.0, times their
// damageFactor when they have a combat object. Base damage 10 with record damage 1.25 at scale 1
// is 12.5, which the default rounding to even makes 12. Without base damage the result is rounded
// down, so 7.9 gives 7.
s32 computeAttackDamage(const AttackerShare* attacker, const CombatAttackData& record)
{
    if (!attacker)
        return 0;
    f32 scale = combatHost::difficultyScale();
    if (attacker->playerCharType) {
        scale = 1.0f;
        if (attacker->combatObject)
            scale *= attacker->damageFactor;
    }
    if (attacker->baseDamage != 0)
        return truncateToS32(std::nearbyint(f32(attacker->baseDamage) * record.damage * scale));
    return truncateToS32(std::floor(record.damage * scale));
}

// Pointers from earlier lookups end here, as do the name texts given to registerAnimName, so both
// must be out of use before the call.
void freeAttackData()
{
    attackDataTable().clear();
}

int attackDataCount()
{
    return int(attackDataTable().size());
}

// Counts over all texture groups, by the character stored in the records.
int attackDataCountOf(const char* characterKey)
{
    const char* name = characterKey ? characterKey : "";
    int n = 0;
    for (const auto& record : attackDataTable().all())
        n += record->charKey == name ? 1 : 0;
    return n;
}
