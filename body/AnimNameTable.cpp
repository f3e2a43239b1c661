/*
 * Holds the table's storage and the lookups over it. The first call of entries() fills in the
 * fixed names and leaves the other slots free; after that, the functions here change only slots
 * from kFirstFree on, through registerAnimName and clearRunTimeNames. Entries never move, so an
 * index stays valid, but a cleared slot can later carry a different name.
 */
#include "body/AnimNameTable.h"

#include <cstring>

namespace {

// Must stay one below kFirstFree: buildTable fills entries 0 to kFixedCount and starts the free
// slots at kFirstFree.
constexpr int kFixedCount = 97;

// Index 0 and the fixed names; the run-time slots follow.
constexpr const char* kFixedNames[kFixedCount + 1] = {
    nullptr,
    "idle",
    "walk",
    "run",
    "jump",
    "jump_land",
    "drop",
    "lean_left",
    "lean_right",
    "jump_up",
    "jump_down",
    "bp_skid",
    "bp_skid_left",
    "bp_skid_right",
    "turn_left",
    "turn_right",
    "throw",
    "taunt",
    "bp_idle",
    "bp_idle_2",
    "bp_idle_stun",
    "bp_idle_cower",
    "bp_walk",
    "bp_run",
    "bp_jump_up",
    "bp_jump_down",
    "bp_jump_land",
    "tuck_roll",
    "bp_dismount",
    "bp_dismount_land",
    "bp_idle_pose",
    "fidget_01",
    "fidget_02",
    "fidget_03",
    "fidget_04",
    "fart",
    "singing_fidget_1",
    "singing_fidget_2",
    "singing_fidget_3",
    "singing_fidget_4",
    "defeated_idle",
    "lever_pull_1",
    "lever_pull_2",
    "lever_pull_3",
    "cheer_loopable",
    "rally",
    "idle_crying",
    "idle_happy",
    "chest_open",
    "chest_cycle",
    "chest_grab",
    "chained_break",
    "chained_idle",
    "push_start",
    "push_cycle",
    "push_end",
    "bp_recoil_02",
    "bp_recoil_01",
    "bp_recoil_01_stun",
    "fall_up",
    "fall_down",
    "knockdown_1",
    "voluntary_getup_anim_1",
    "bp_block",
    "guard_run",
    "push_run",
    "backdash",
    "wince",
    "death",
    "yawn",
    "fire",
    "fist_pump",
    "intro",
    "sad",
    "descent_rope",
    "dance_idle",
    "dance_2_idle",
    "broom_drop",
    "mboss_bp_idle",
    "mboss_recoil",
    "attack_swipe",
    "attack_doubleswipe",
    "attack_swipe_down",
    "attack_icebreath",
    "attack_wingblast",
    "attack_bite",
    "roar",
    "defeat_roar",
    "groundpound",
    "projectile_spit",
    "roar_sees_gnome",
    "falling_asleep",
    "pre_ragdoll",
    "intro_float",
    "float_idle",
    "sleep_end_level",
    "sleep_pose",
    "bp_flail",
};

AnimNameEntry* buildTable()
{
    static AnimNameEntry table[AnimNameTable::kSize];
    for (int i = 0; i <= kFixedCount; ++i)
        table[i] = {kFixedNames[i], 0};
    // The other fixed names keep group 0, which matches nothing, not even itself.
    table[AnimNameTable::kWalk].syncGroup = 1;
    table[AnimNameTable::kRun].syncGroup = 1;
    // A free slot's group is only a placeholder: registerAnimName overwrites it together with the
    // name.
    for (int i = AnimNameTable::kFirstFree; i < AnimNameTable::kSize; ++i)
        table[i] = {nullptr, 1};
    return table;
}

bool inTable(int index)
{
    return index >= 0 && index < AnimNameTable::kSize;
}

} // namespace

AnimNameEntry* AnimNameTable::entries()
{
    // Built on the first call, so static initialisers in other files can use the table whatever
    // order they run in.
    static AnimNameEntry* const table = buildTable();
    return table;
}

const char* AnimNameTable::name(int index)
{
    return inTable(index) ? entries()[index].name : nullptr;
}

s32 AnimNameTable::syncGroup(int index)
{
    return inTable(index) ? entries()[index].syncGroup : 0;
}

bool AnimNameTable::sameSyncGroup(int first, int second)
{
    if (first == 0 || second == 0)
        return false;
    // An index outside the table yields group 0 and so never matches.
    const s32 group = syncGroup(first);
    return group != 0 && group == syncGroup(second);
}

int AnimNameTable::find(const char* name)
{
    if (!name)
        return 0;
    const AnimNameEntry* table = entries();
    // Free entries are skipped because strcmp can't take null. Entry 0 has no name, which leaves 0
    // free to mean "not found".
    for (int i = 0; i < kSize; ++i)
        if (table[i].name && std::strcmp(table[i].name, name) == 0)
            return i;
    return 0;
}

void AnimNameTable::clearRunTimeNames()
{
    AnimNameEntry* table = entries();
    // Name owners must keep their text alive until this has run, since find() compares through
    // these pointers.
    for (int i = kFirstFree; i < kSize; ++i)
        table[i].name = nullptr;
}

// A name already present keeps its index and its first group. Right after a clear, a new name with
// group 2.7 takes slot 98 with group 2.
void registerAnimName(const char* name, f32 syncGroup)
{
    if (!name || AnimNameTable::find(name) != 0)
        return;
    AnimNameEntry* table = AnimNameTable::entries();
    for (int i = AnimNameTable::kFirstFree; i < AnimNameTable::kSize; ++i)
        if (!table[i].name) {
            table[i] = {name, s32(syncGroup)};
            return;
        }
}
