/*
 * Runs the combat state that belongs to no single fighter. Once a frame update moves and expires
 * the status icons, returns health to the player's fighter and ends finished grab pairs, and then
 * it sets the game speed and counts down a waiting shake. A hit-stop is just a set of counters
 * that startHitStop fills and updateGameSpeed runs down into a speed. loadCombatData fills the
 * tables from the script globals, the lookups at the end read them, and resetCombatGlobals empties
 * them for another load.
 */
#include "combat/CombatGlobals.h"

#include "body/AnimNameTable.h"
#include "body/Critter.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatTables.h"
#include "combat/CombatTarget.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsFrame.h"
#include "scene/nodes/SoundFxNodes.h"
#include "script/ScriptNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

f32 pushbackStrengthTable[10] = {};

namespace {

// The list is built on the first call, so it is ready whichever source file asks for it first.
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

// A row matches a mask when all its bits are set there. Unused bone slots are null, and
// buildBoneChains leaves them out of the count.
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

// A second name for the same byte, bound once: a write here is at once visible to whoever reads
// the sound flag.
u8& powerSlowdownActive = slowMotionSoundFlag;

namespace {

// The object group of the fighters that a hit-stop puts into their hit-stop collision.
constexpr s32 kFighterGroup = 12;
// Regeneration outside the ground states runs at this share of the rate.
constexpr f32 kOtherStateRegenRate = 0.606061f;
// No health returns within this many seconds of a hit.
constexpr f32 kRegenHitPause = 1.5f;
constexpr f32 kPowerSlowdownSpeed = 0.3f;
constexpr f32 kMinimumGameSpeed = 0.001f;
constexpr s32 kHitStopTailFrames = 2;
// One update of the delayed shake right after it is set: a delay up to this starts it at once.
constexpr f32 kShakeKick = 0.0001f;
constexpr s32 kGrabHitType = 4;

CombatControl* controlOf(fw::GameObjectBase* object)
{
    CombatTarget* target = combatTargetOf(object);
    return target ? target->getCombatControl() : nullptr;
}

// Takes null, because update calls it for both halves of a pair even when one of them is already
// gone.
void dropNoCollideList(fw::GameObjectBase* object)
{
    ZUvoCritter* critter = object ? object->getCritter() : nullptr;
    PhysicsFrame* frame = critter ? critter->getPhysicsFrame() : nullptr;
    if (frame)
        frame->clearIgnoredObjects();
}

// Every fighter of the fighters' group enters its hit-stop collision state.
void fightersEnterHitStopCollision()
{
    GameObjectManager::ObjectList fighters;
    if (!GameObjectManager::instance().copyGroup(kFighterGroup, fighters))
        return;
    for (fw::GameObjectBase* object : fighters)
        if (CombatControl* control = controlOf(object))
            control->enterHitStopCollision();
}

// Halves round away from zero: a frame's gain of 0.5 gives 1 point, one of 0.4 gives none.
s32 roundedGain(f32 amount)
{
    return s32(std::lround(amount));
}

} // namespace

// A null icon leaves the object reference empty, and update then drops the entry before it would
// call the icon.
StatusIconEntry::StatusIconEntry(CombatIcon* shown, IconExpiryTest test) : icon(shown), expired(test)
{
    object.set(shown ? shown->iconObject() : nullptr);
}

GrabPair::GrabPair(fw::GameObjectBase* holderObject, fw::GameObjectBase* heldObject)
{
    holder.set(holderObject);
    held.set(heldObject);
}

CombatGlobals::CombatGlobals() = default;
CombatGlobals::~CombatGlobals() = default;

// hitStopDelay may keep its old value: without an attack updateGameSpeed does not look at it, and
// startHitStop sets it anew.
void CombatGlobals::resetForLevel()
{
    statusIcons.clear();
    grabPairs.clear();
    regenTimer = 0.0f;
    hitStopTail = 0;
    // The attack is not owned, so it must be forgotten before its record is freed; updateGameSpeed
    // reads hitstopout through it.
    hitStopAttack = nullptr;
    hitStopFrames = -1.0f;
    combatHost::setGameSpeed(1.0f);
    // The character code's counter table: the run-time animation names point into the level's
    // attack records, which the teardown frees next.
    AnimNameTable::clearRunTimeNames();
}

void CombatGlobals::addStatusIcon(CombatIcon* icon, IconExpiryTest test)
{
    statusIcons.emplace_back(icon, test);
}

void CombatGlobals::addGrabPair(fw::GameObjectBase* holderObject, fw::GameObjectBase* heldObject)
{
    // The same two objects in the same roles are kept once. With holder and held swapped they
    // count as another pair.
    for (const GrabPair& pair : grabPairs)
        if (pair.holder.target() == holderObject && pair.held.target() == heldObject)
            return;
    grabPairs.emplace_back(holderObject, heldObject);
}

bool CombatGlobals::isPowerSlowdown() const
{
    // The attack level is asked directly as well, so the answer is already true before
    // updateGameSpeed has raised the flag for it.
    return powerSlowdownActive != 0 || combat::attackLevelOf(controlOf(player.target())) >= 1;
}

void CombatGlobals::update(f32 dt)
{
    if (combatHost::flowSuspended())
        return;
    fw::GameObjectBase* playerObject = player.target();
    CombatTarget* playerTarget = combatTargetOf(playerObject);

    // The object is tested before the icon is touched, because the icon is a plain pointer that
    // may have died with its object. Each erase hands back the next entry, so the loop steps
    // forward only when it keeps one.
    for (auto entry = statusIcons.begin(); entry != statusIcons.end();) {
        // An icon whose object went some other way takes its entry with it.
        if (!entry->object.target()) {
            entry = statusIcons.erase(entry);
            continue;
        }
        f32 step = dt;
        entry->icon->iconMover().update(step);
        // An entry without a test stays until its object goes. Once the fade-out has begun the
        // entry is dropped, and the icon's mover is no longer updated from here.
        if (entry->expired && entry->expired(entry->icon)) {
            entry->icon->startFadeOut();
            entry = statusIcons.erase(entry);
        } else {
            ++entry;
        }
    }

    // Health returns only below tuning.baseHp, and only after regenTimer has run out. The first
    // case refills the timer and wins over the state cases below it. The ground states count at
    // the full rate, the rest at 0.606061 of it, so a regenTime of 3 seconds takes about 4.95
    // there.
    if (playerTarget && playerTarget->hitPoints < tuning.baseHp) {
        const s32 state = playerTarget->getCombatState();
        s32 gain = 0;
        bool gained = false;
        if ((state >= CS_DOWN && state <= CS_SLEEP) || playerTarget->timeSinceHit <= kRegenHitPause) {
            regenTimer = tuning.regenTime;
        } else if (state >= CS_GROUND && state <= CS_BACKDASH) {
            regenTimer -= dt;
            // The timer then rests at 0, so each later frame gives its share until a hit or a down
            // state refills it.
            if (regenTimer <= 0.0f) {
                regenTimer = 0.0f;
                gain = roundedGain(f32(tuning.regenHp) * dt);
                gained = true;
            }
        } else {
            regenTimer -= dt * kOtherStateRegenRate;
            if (regenTimer <= 0.0f) {
                regenTimer = 0.0f;
                gain = roundedGain(f32(tuning.regenHp) * kOtherStateRegenRate * dt);
                gained = true;
            }
        }
        // Both limits hold at once: 98 points plus a gain of 5, with a baseHp of 100 and a maximum
        // of 120, end at 100.
        if (gained)
            playerTarget->hitPoints =
                std::min({playerTarget->hitPoints + gain, tuning.baseHp, playerTarget->maxHitPoints});
    }

    // A pair lasts while both objects live and the holder's current attack still has hit type 4.
    // It ends early once the held fighter is in CS_THROW or the holder is in CS_FREECANCEL.
    for (auto pair = grabPairs.begin(); pair != grabPairs.end();) {
        fw::GameObjectBase* holder = pair->holder.target();
        fw::GameObjectBase* held = pair->held.target();
        bool ends = false;
        if (!holder || !held) {
            ends = true;
        } else {
            const CombatControl* holderControl = controlOf(holder);
            const CombatTarget* heldTarget = combatTargetOf(held);
            const CombatAttackData* attack = combat::currentAttackOf(holderControl);
            ends = !attack || !attack->hasHitType(kGrabHitType) ||
                   (heldTarget && const_cast<CombatTarget*>(heldTarget)->getCombatState() == CS_THROW) ||
                   (holderControl && holderControl->state == CS_FREECANCEL);
        }
        // The ignore lists have to be cleared before the pair is erased, since the pair is what
        // tells which two frames to clear.
        if (ends) {
            dropNoCollideList(holder);
            dropNoCollideList(held);
            pair = grabPairs.erase(pair);
        } else {
            ++pair;
        }
    }

    updateGameSpeed(dt);
    updateDelayedShake(dt);
}

// The hit-stop frames count calls, not seconds, so their number does not depend on dt. The delay
// before them does run on dt.
void CombatGlobals::updateGameSpeed(f32 dt)
{
    fw::GameObjectBase* playerObject = player.target();
    // Without a player the speed is forced to 1 and the hit-stop counters stand still until there
    // is one again.
    if (!playerObject) {
        combatHost::setGameSpeed(1.0f);
        return;
    }
    const bool levelled = combat::attackLevelOf(controlOf(playerObject)) >= 1;
    // Only an attack level of 1 or more can raise the flag. A living powerSource merely keeps it
    // up once it is raised.
    powerSlowdownActive = (levelled || (powerSource.target() && powerSlowdownActive)) ? 1 : 0;
    const f32 base = powerSlowdownActive ? kPowerSlowdownSpeed : 1.0f;

    // In the step where the delay runs out the fighters change their collision first, and the same
    // step already takes the hit-stop speed below.
    if (hitStopAttack && hitStopDelay > 0.0f) {
        hitStopDelay -= dt;
        if (hitStopDelay <= 0.0f) {
            hitStopDelay = 0.0f;
            fightersEnterHitStopCollision();
        }
    }

    f32 speed = base;
    if (!hitStopAttack || hitStopDelay > 0.0f || hitStopFrames <= -1.0f) {
        speed = base;
    } else if (hitStopFrames > 0.0f) {
        speed = tuning.hitstopSpeed;
        hitStopFrames -= 1.0f;
    } else {
        // The blend is quadratic, slow at first. With hitstopout 4, base 1 and hitstopSpeed 0.1
        // the frame counter goes 0, -0.25, -0.5, -0.75 and the speed 0.1, 0.156, 0.325, 0.606; at
        // -1 the base speed is back.
        const f32 h = hitStopFrames * hitStopFrames;
        speed = h * base + (1.0f - h) * tuning.hitstopSpeed;
        // Without ease-out frames the counter drops below -1 at once: a single frame.
        hitStopFrames -= hitStopAttack->hitstopout > 0 ? 1.0f / f32(hitStopAttack->hitstopout) : 2.0f;
    }
    // A hitstop_speed of 0 in the script would otherwise stop the game entirely.
    speed = std::max(speed, kMinimumGameSpeed);

    // The tail counts only after the ease-out is over: from 2 it goes to 1 and 0, and the call
    // after that forgets the attack. The speed is the base speed throughout.
    if (hitStopAttack) {
        if (hitStopTail <= 0)
            hitStopAttack = nullptr;
        else if (hitStopFrames <= -1.0f)
            hitStopTail -= 1;
    }
    combatHost::setGameSpeed(speed);
}

bool CombatGlobals::startHitStop(const CombatAttackData* attack, f32 delay)
{
    // The exact comparison works because the normal speed is assigned as 1.0, not reached by sums.
    // A power slow-down, or a hit-stop that is slowing the game, thus turns a new one away.
    if (!attack || combatHost::gameSpeed() != 1.0f)
        return false;
    hitStopAttack = attack;
    hitStopDelay = delay;
    hitStopFrames = f32(attack->hitstop);
    const bool swapped = attack->hasHitType(6) || attack->hasHitType(3);
    // A hitstop of 8 frames gives 0.2 here. Hit types 6 and 3 exchange the last two values.
    shakeValues[0] = f32(attack->hitstop) * 0.025f;
    shakeValues[1] = 0.0f;
    shakeValues[2] = swapped ? 0.015f : 0.03f;
    shakeValues[3] = swapped ? 0.03f : 0.015f;
    shakeDelay = delay;
    updateDelayedShake(kShakeKick);
    hitStopTail = kHitStopTailFrames;
    return true;
}

void CombatGlobals::setDelayedShake(f32 a, f32 b, f32 c, f32 d, f32 delay)
{
    shakeValues[0] = a;
    shakeValues[1] = b;
    shakeValues[2] = c;
    shakeValues[3] = d;
    shakeDelay = delay;
    updateDelayedShake(kShakeKick);
}

void CombatGlobals::updateDelayedShake(f32 dt)
{
    // At or below 0 no shake is waiting. This also makes a shake fire once, because the call that
    // fires it leaves the delay there.
    if (shakeDelay <= 0.0f)
        return;
    shakeDelay -= dt;
    // The stored values go out in the order 0, 3, 2, 1: a hitstop of 8 without types 6 or 3 sends
    // 0.2, 0.015, 0.03 and 0.
    if (shakeDelay <= 0.0f)
        combatHost::shake(shakeValues[0], shakeValues[3], shakeValues[2], shakeValues[1], 0.0f, 0.0f);
}

// A table that exists overwrites every field, and a missing key writes the default given here.
// These defaults repeat the initial values of CombatTuning, so the two must be changed together.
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
    static const char* const kKeys[10] = {"lvl1",        "lvl2",        "lvl3",        "lvl4",
                                          "lvl5",        "launch_lvl1", "launch_lvl2", "launch_lvl3",
                                          "launch_lvl4", "launch_lvl5"};
    const LuaRef table = combat::globalTable("pushback_strength_table");
    // Without the table all ten strengths are written as 0, so none from an earlier load survives.
    const bool present = combat::isTable(table);
    for (int i = 0; i < 10; ++i)
        pushbackStrengthTable[i] = present ? table.getFloat(kKeys[i], 0.0f) : 0.0f;
}

// Entries are appended to what is there, so a second load needs resetCombatGlobals first or each
// link stands twice. An entry without a list is kept, but no name leads to it.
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
                // A std::string must not be built from null, so a null name is stored as an empty
                // one.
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
    // The whole vector is sorted, including levels that were there before. Levels with equal
    // counts may come out in either order.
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

// A base found in the table is returned by reference, so it must not be held across
// resetCombatGlobals or another readLinkedCharacters, which may move the entries.
const std::string& resolveLinkedCharacter(const std::string& name)
{
    for (const LinkedCharacter& link : linkedCharacters())
        for (const std::string& listed : link.names)
            if (listed == name)
                return link.base;
    return name;
}

// Unlike resolveLinkedCharacter this tells an unlisted name from a listed one. Comparing length
// and bytes avoids building a string for each call.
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

// Building again replaces each chain, and pointers handed out by findBoneChain before that are
// then dead.
void buildBoneChains()
{
    auto& chains = boneChains();
    for (u32 key : kBoneChainKeys) {
        for (const BoneChainRow& row : kBoneChainRows) {
            // Rows with more bits come before the rows they contain. Key 0x022 stops at its own
            // three-bone row; were 0x002 listed first, it would match too and lose the shoulder.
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

// The mask must equal a key: 0x222 contains several of them and still gives null.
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

// Leaves the icons, the grab pairs and a running hit-stop alone; those are cleared by
// resetForLevel.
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
