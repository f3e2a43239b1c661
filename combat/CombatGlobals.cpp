#include "combat/CombatGlobals.h"

#include "combat/CharacterData.h"
#include "combat/CombatTables.h"
#include "script/ScriptNumbers.h"

#include <algorithm>
#include <cstring>

f32 pushbackStrengthTable[10] = {};

namespace {

std::vector<LinkedCharacter>& linkedCharacters()
{
    static std::vector<LinkedCharacter> list;
    return list;
}

// The chains are built once and keyed by their mask; the map is walked by mask only.
std::map<u32, std::unique_ptr<BoneChain>>& boneChains()
{
    static std::map<u32, std::unique_ptr<BoneChain>> chains;
    return chains;
}

struct BoneChainRow {
    u32 bits;
    const char* bones[3];
};

// Tested in this order; the first row whose bits all lie in a mask gives that mask's chain.
constexpr BoneChainRow kBoneChainRows[] = {
    {0x200, {"neck", "head", nullptr}},
    {0x022, {"R_arm_shoulder", "R_arm_elbow", "R_arm_wrist"}},
    {0x002, {"R_arm_elbow", "R_arm_wrist", nullptr}},
    {0x020, {"R_arm_shoulder", "R_arm_elbow", nullptr}},
    {0x044, {"L_arm_shoulder", "L_arm_elbow", "L_arm_wrist"}},
    {0x004, {"L_arm_elbow", "L_arm_wrist", nullptr}},
    {0x040, {"L_arm_shoulder", "L_arm_elbow", nullptr}},
    {0x088, {"R_leg_hip", "R_leg_knee", "R_leg_ankle"}},
    {0x008, {"R_leg_knee", "R_leg_ankle", nullptr}},
    {0x080, {"R_leg_hip", "R_leg_knee", nullptr}},
    {0x110, {"L_leg_hip", "L_leg_knee", "L_leg_ankle"}},
    {0x010, {"L_leg_knee", "L_leg_ankle", nullptr}},
    {0x100, {"L_leg_hip", "L_leg_knee", nullptr}},
};

constexpr u32 kBoneChainKeys[] = {0x200, 0x002, 0x004, 0x008, 0x010, 0x020, 0x040,
                                  0x080, 0x100, 0x022, 0x044, 0x088, 0x110};

} // namespace

CombatGlobals& combatGlobals()
{
    static CombatGlobals globals;
    return globals;
}

void readCombatDataStuff(CombatTuning& t)
{
    const LuaRef table = combat::globalTable("combat_data_stuff");
    if (!combat::isTable(table))
        return;
    t.hitstopSpeed = table.getFloat("hitstop_speed", 1.0f);
    t.animBaseSpeed = table.getFloat("anim_basespeed", 1.0f);
    t.chargeTime = table.getFloat("charge_time", 0.0f);
    t.baseHp = combat::readInteger(table, "base_hp", 1);
    t.regenHp = combat::readInteger(table, "regen_hp", 0);
    t.regenTime = table.getFloat("regen_time", 0.0f);
    t.baseKoTime = table.getFloat("base_ko_time", 0.0f);
    t.randKoTime = table.getFloat("rand_ko_time", 0.0f);
    t.baseDizzyTime = table.getFloat("base_dizzy_time", 5.0f);
    t.autoTargetRadius = table.getFloat("auto_target_radius", 0.0f);
    t.vertRadius = table.getFloat("vertradius", 0.0f);
    t.attackStartCancelFrames = combat::readInteger(table, "attack_startcancel_frames", 1);
    t.attackRecCancelFrames = combat::readInteger(table, "attack_reccancel_frames", 1);
    t.baseImpulse = table.getFloat("base_impulse", 20000.0f);
    t.jumpImpulseScaler = table.getFloat("jump_impulse_scaler", 1.0f);
    t.ragdollImpulse = table.getFloat("ragdoll_impulse", 1.0f);
    t.jumpSlowTargetSpeed = table.getFloat("jump_slow_targetspeed", -1.0f);
    t.jumpSlowGravScaler = table.getFloat("jump_slow_gravscaler", 1.0f);
    t.juggleImpulse = table.getFloat("juggle_impulse", 1.0f);
    t.comboMaxTime = table.getFloat("combo_maxtime", 0.0f);
    t.ragdollExpireTime = table.getFloat("ragdoll_expire_time", 0.0f);
}

void readPushbackTable()
{
    static const char* const kKeys[10] = {"lvl1",        "lvl2",        "lvl3",        "lvl4",        "lvl5",
                                          "launch_lvl1", "launch_lvl2", "launch_lvl3", "launch_lvl4", "launch_lvl5"};
    const LuaRef table = combat::globalTable("pushback_strength_table");
    const bool present = combat::isTable(table);
    for (int i = 0; i < 10; ++i)
        pushbackStrengthTable[i] = present ? table.getFloat(kKeys[i], 0.0f) : 0.0f;
}

void readLinkedCharacters()
{
    const LuaRef table = combat::globalTable("combat_linked_chars");
    for (const combat::TableEntry& entry : combat::entriesOf(table)) {
        if (!combat::isTable(entry.value))
            continue;
        LinkedCharacter link;
        link.base = combat::readText(entry.value, "base");
        LuaRef list;
        if (combat::subTable(entry.value, "list", list)) {
            const int n = list.length();
            for (int i = 0; i < n; ++i) {
                const char* name = list.getStringAt(i, "");
                link.names.emplace_back(name ? name : "");
            }
        }
        linkedCharacters().push_back(std::move(link));
    }
}

void readTrollPowerLevels(std::vector<TrollPowerLevel>& levels)
{
    const LuaRef table = combat::globalTable("troll_power_levels");
    for (const combat::TableEntry& entry : combat::entriesOf(table)) {
        if (!combat::isTable(entry.value))
            continue;
        TrollPowerLevel level;
        level.count = u32(combat::readInteger(entry.value, "count", 0));
        level.spdboost = entry.value.getFloat("spdboost", 0.0f);
        level.atkboost = entry.value.getFloat("atkboost", 0.0f);
        levels.push_back(level);
    }
    std::sort(levels.begin(), levels.end(),
              [](const TrollPowerLevel& a, const TrollPowerLevel& b) { return a.count < b.count; });
}

void loadCombatData()
{
    CombatGlobals& globals = combatGlobals();
    globals.regenTimer = 0.0f;
    readPushbackTable();
    readLinkedCharacters();
    CharacterData::load();
    buildBoneChains();
    readCombatDataStuff(globals.tuning);
    globals.torchEffects.spacing = 0.25f;
    readTrollPowerLevels(globals.trollPowerLevels);
}

const std::string& resolveLinkedCharacter(const std::string& name)
{
    for (const LinkedCharacter& link : linkedCharacters())
        for (const std::string& listed : link.names)
            if (listed == name)
                return link.base;
    return name;
}

const std::string* findLinkedBase(const char* name)
{
    if (!name)
        return nullptr;
    const size_t length = std::strlen(name);
    for (const LinkedCharacter& link : linkedCharacters())
        for (const std::string& listed : link.names)
            if (listed.size() == length && std::memcmp(listed.data(), name, length) == 0)
                return &link.base;
    return nullptr;
}

const std::vector<LinkedCharacter>& linkedCharacterTable()
{
    return linkedCharacters();
}

void buildBoneChains()
{
    auto& chains = boneChains();
    for (u32 key : kBoneChainKeys) {
        for (const BoneChainRow& row : kBoneChainRows) {
            if ((key & row.bits) != row.bits)
                continue;
            auto chain = std::make_unique<BoneChain>();
            for (const char* bone : row.bones)
                if (bone)
                    chain->bones[chain->count++] = bone;
            chains[key] = std::move(chain);
            break;
        }
    }
}

const BoneChain* findBoneChain(u32 mask)
{
    const auto& chains = boneChains();
    const auto found = chains.find(mask);
    return found == chains.end() ? nullptr : found->second.get();
}

void freeBoneChains()
{
    boneChains().clear();
}

void resetCombatGlobals()
{
    CombatGlobals& globals = combatGlobals();
    globals.tuning = CombatTuning();
    globals.trollPowerLevels.clear();
    globals.regenTimer = 0.0f;
    linkedCharacters().clear();
    for (f32& strength : pushbackStrengthTable)
        strength = 0.0f;
    freeBoneChains();
    CharacterData::clear();
}
