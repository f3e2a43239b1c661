#include "combat/CombatAttackData.h"

#include "body/AnimNameTable.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatTables.h"
#include "core/Truncate.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace {

using AttackDataTable = std::unordered_map<std::string, std::unique_ptr<CombatAttackData>>;

AttackDataTable& attackDataTable()
{
    static AttackDataTable table;
    return table;
}

void appendTexgroup(std::string& key, s32 texgroup)
{
    if (texgroup == 0)
        return;
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", texgroup);
    key.append(digits, size_t(n));
}

const CombatAttackData* lookup(const std::string& key)
{
    const AttackDataTable& table = attackDataTable();
    const auto found = table.find(key);
    return found == table.end() ? nullptr : found->second.get();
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
    if (isAttackDataLoaded(base.c_str(), texgroup))
        return;
    AttackDataTable& table = attackDataTable();
    const LuaRef list = combat::globalTable("combatattackdata_list");
    for (const combat::TableEntry& entry : combat::entriesOf(list)) {
        const LuaRef& t = entry.value;
        if (!combat::isTable(t))
            continue;
        const std::string c = combat::readText(t, "char");
        if (c == "generic" && base == "generic") {
            const std::string key = c + combat::readText(t, "name") + combat::readText(t, "type");
            if (table.count(key))
                continue;
            auto record = std::make_unique<CombatAttackData>();
            read(*record, t);
            table.emplace(key, std::move(record));
        } else if (c == base) {
            if (combat::readDecimalKey(t, "texgroup") != texgroup)
                continue;
            auto record = std::make_unique<CombatAttackData>();
            read(*record, t);
            std::string key = record->charKey + record->name + record->type;
            appendTexgroup(key, record->texgroup);
            if (table.count(key))
                continue;
            // The names stay in the record, which the table keeps until teardown clears the
            // run-time names first.
            if (record->type != "no_anim") {
                registerAnimName(record->name.c_str(), 0.0f);
                if (!record->whiff.empty())
                    registerAnimName(record->whiff.c_str(), 0.0f);
            }
            table.emplace(std::move(key), std::move(record));
        }
    }
}

const CombatAttackData* findAttackData(const char* characterKey, const char* name, const char* suffix,
                                       const s32& texgroup)
{
    if (attackDataTable().empty())
        return nullptr;
    static std::string key;
    const std::string own(characterKey ? characterKey : "");
    const auto compose = [&](const std::string& character) {
        key.assign(character);
        key.append(name ? name : "");
        if (suffix)
            key.append(suffix);
        appendTexgroup(key, texgroup);
    };
    compose(own);
    if (const CombatAttackData* record = lookup(key))
        return record;
    const std::string& base = resolveLinkedCharacter(own);
    if (base == own)
        return nullptr; // the same key again
    compose(base);
    return lookup(key);
}

const CombatAttackData* findAttackDataByKey(const char* key)
{
    if (attackDataTable().empty() || !key)
        return nullptr;
    return lookup(key);
}

bool isAttackDataLoaded(const char* characterName, s32 texgroup)
{
    const char* name = characterName ? characterName : "";
    for (const auto& [key, record] : attackDataTable())
        if (record->charKey == name && record->texgroup == texgroup)
            return true;
    return false;
}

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

void freeAttackData()
{
    attackDataTable().clear();
}

int attackDataCount()
{
    return int(attackDataTable().size());
}

int attackDataCountOf(const char* characterKey)
{
    const char* name = characterKey ? characterKey : "";
    int n = 0;
    for (const auto& [key, record] : attackDataTable())
        n += record->charKey == name ? 1 : 0;
    return n;
}
