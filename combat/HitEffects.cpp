/*
 * Plays the sound and spawns the effect graph of a landed or blocked hit, and puts status icons on
 * fighters. The struck object's species picks the sound, while the player's power level can lower
 * its pitch. An icon is created through combatWorld, given its effect entries, registered in the
 * combat globals with an expiry test and then placed. The functions in iconTests are such tests,
 * where true means that the icon's reason has ended. The status-attack icon reads the owner's
 * current attack, so that attack must be set before the icon is asked for.
 */
#include "combat/HitEffects.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatControl.h"
#include "combat/CombatKind.h"
#include "combat/CombatTarget.h"
#include "combat/CombatWorld.h"
#include "core/Matrix.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/ZUvoLocation.h"
#include "platform/os/Os.h"
#include "scene/DynamicEffectPool.h"
#include "scene/EffectHandle.h"
#include "scene/NodeGraphResource.h"
#include "scene/World.h"
#include "script/ScriptState.h"

#include <cstring>
#include <lua.hpp>

namespace {

constexpr u32 kHitVoiceFlags = 0x20; // 3-D, on the default bus
// Blocks use this one pitch, while hits draw theirs between -1/3 and 0; kPoweredPitch replaces
// either while the player is powered.
constexpr f32 kBlockPitch = 1.2f;
constexpr f32 kPoweredPitch = -1.0f;
constexpr int kEffectsProperty = 40;

// Sound names by contact type; any other type sounds kAnyContact.
const char* const kFleshSounds[] = {"sounds/hitflesh01", "sounds/hitflesh02", "sounds/hitflesh03"};
const char* const kMetalSounds[] = {"sounds/hitmetal01", "sounds/hitmetal02"};
const char* const kWoodSounds[] = {"sounds/hitwood01", "sounds/hitwood02"};
const char* const kAnyContact = "sounds/hit01";

// The effect entries of each icon id (ids above 9 add none; 9 takes its entry from the attack).
struct IconEffects {
    const char* first;
    const char* second;
};
// The row number is the icon id, so the order must not change; the nine rows serve ids 0 to 8. A
// null second name means the icon gets one entry.
const IconEffects kIconEffects[] = {
    {"fx/fx_target_nocatch", "fx/fx_target_catch"},
    {"fx/fx_target_nocatch", "fx/fx_target_catch"},
    {"fx/fx_target_nocatch", "fx/fx_target_catch"},
    {"interface/fx_health", nullptr},
    {"fx/fx_stun", nullptr},
    {"fx/fx_triangle_icon", nullptr},
    {"fx/fx_stun_vesk", nullptr},
    {"fx/fx_mana_sb", nullptr},
    {"fx/fx_witch_shield", nullptr},
};
constexpr f32 kAirHitIconScale = 0.2f;

// The markers of the status-attack icon by its entry's "flag".
const char* statusMarkerName(s32 flag)
{
    // A flag outside 1 to 3 names no marker, and showStatusIcon then leaves the icon at the
    // owner's own position.
    switch (flag) {
    case 1:
        return "R_arm_wrist";
    case 2:
        return "L_arm_wrist";
    case 3:
        return "spine0";
    default:
        return nullptr;
    }
}

// The status-attack icon's record of the attacker's current attack: the first entry of its
// property 40 whose location is 10; null for none.
const EffectListPayload::Entry* statusAttackEntry(const AttackerObject* fighter)
{
    // Each step passes null on to the next, so a missing fighter, attack, property or payload ends
    // in null. The entry returned belongs to the attack's own data and must not be kept longer
    // than that.
    const CombatAttackData* attack = fighter ? fighter->attack : nullptr;
    const CombatAttackProperties* properties = attack && attack->hasHitType(kEffectsProperty)
                                                   ? findAttackProperties(*attack, kEffectsProperty)
                                                   : nullptr;
    const EffectListPayload* list = properties ? properties->as<EffectListPayload>() : nullptr;
    if (list)
        for (const EffectListPayload::Entry& entry : list->entries)
            if (entry.loc == 10)
                return &entry;
    return nullptr;
}

CellIdList cellsOf(fw::GameObjectBase* object)
{
    // An object that is null, has no cell, or whose cell has no world still yields a list, built
    // from kNoCell.
    zym::Cell* cell = object ? object->getCell() : nullptr;
    return cellListOf(cell && cell->world ? cell->world->cellToId(cell) : zym::kNoCell);
}

// While the player's own attacker has an enabled power level, every hit and block sounds low.
bool playerPowered()
{
    // This asks about the player, not the striker, so blows struck by enemies sound low as well.
    return combat::getAttackLevel(combat::attackerOf(combatGlobals().player.target())) != 0;
}

SoundVoice* startHitVoice(const std::string& name, const Vec3& at)
{
    const auto* wave =
        static_cast<const SoundDefinition*>(ResourceManager::find(name.c_str(), kSoundDefinitionTag));
    // Null when no sound definition of that name is found. Callers set volume and pitch on the
    // voice first and call release() last.
    return wave ? SoundVoices::startAt(nullptr, wave, kHitVoiceFlags, at, 0.0f) : nullptr;
}

void spawnEffectGraph(const char* name, fw::GameObjectBase* cellOwner, const Matrix44& placement)
{
    auto* node = static_cast<NodeGraphResource*>(ResourceManager::find(name, kNodeGraphTag));
    if (node)
        spawnDynamicGraph(DynamicEffectPool::instance(), node, EffectSoundDesc(), cellsOf(cellOwner), nullptr,
                          &placement, nullptr, 0, false);
}

bool isCombatCharacter(fw::GameObjectBase* object)
{
    return combatTargetOf(object) && combat::attackerOf(object);
}

bool startsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix simply compares unequal: "gno" against "gnome_" gives false,
    // with no read past its end.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "gnomeHitSFX"(object id), when the script has it.
void callGnomeHook(s32 objectId)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    // The stack height is restored at the end, which removes whatever was left on it, such as a
    // global that is no function.
    const int top = lua_gettop(L);
    scriptGetGlobal(L, "gnomeHitSFX");
    if (lua_isfunction(L, -1)) {
        lua_pushnumber(L, objectId);
        if (scriptPCall(L, 1, 0) != 0)
            scriptFatalError(L, nullptr);
    }
    lua_settop(L, top);
}

} // namespace

// The answer follows the owner's attack of the moment and is null without a suitable entry or with
// a flag that names no marker.
const char* statusIconAttachPoint(fw::GameObjectBase* owner)
{
    const EffectListPayload::Entry* found = statusAttackEntry(combat::attackerOf(owner));
    return found ? statusMarkerName(found->flag) : nullptr;
}

u32 statusIconHitId(CombatIcon* icon)
{
    // The cast is unchecked, so the icon must really be a StatusIcon. The number is the fighter's
    // hitId as copied when the icon was built, not its present one.
    return icon ? static_cast<StatusIcon*>(icon)->attackHitId : 0u;
}

std::string pickHitSound(CombatTarget& target)
{
    const Species* species = Species::ofObject(target.getOwner());
    // An object without a species counts as type 0 and sounds like flesh. The divisor 3 and the
    // masks 1 match the table lengths, so a longer table needs them changed too: a draw of 7 gives
    // 7 % 3 = 1, "sounds/hitflesh02", or 7 & 1 = 1, "sounds/hitmetal02".
    switch (species ? species->contactType : 0) {
    case 0:
        return kFleshSounds[os::crtRand() % 3];
    case 1:
        return kMetalSounds[os::crtRand() & 1];
    case 2:
        return kWoodSounds[os::crtRand() & 1];
    default:
        return kAnyContact;
    }
}

void playBlockEffect(CombatTarget* target, const CombatTuning& settings, AttackerObject* attacker,
                     const Vec3& hitPoint, const HitRecord* record)
{
    (void)settings;
    if (!attacker || !target || !record)
        return;
    // The sound comes before the direction test below, so a block with the attacker straight above
    // or below the target is still heard, though it shows no effect.
    if (SoundVoice* voice = startHitVoice(pickHitSound(*target), hitPoint)) {
        voice->setVolume(crtRandomRange(-6.0f, 0.0f));
        voice->setPitch(playerPowered() ? kPoweredPitch : kBlockPitch);
        voice->release();
    }
    // The effect's +Y axis is turned level from the target toward the attacker. With the attacker
    // at (3, 4, 2) and the target at the origin, d becomes (3, 4, 0) and then (0.6, 0.8, 0). A
    // zero d has no direction to normalise, hence the return.
    Vec3 d = combat::positionOf(attacker->getOwner()) - combat::positionOf(target->getOwner());
    d.z = 0.0f;
    if (d.x == 0.0f && d.y == 0.0f)
        return;
    Quat turn;
    quatShortestArc(turn, {0.0f, 1.0f, 0.0f}, vec3Normalized(d));
    Matrix44 placement;
    mat44FromQuatTranslation(placement, hitPoint, turn);
    spawnEffectGraph("fx/fx_block", attacker->getOwner(), placement);
}

void playHitEffects(const HitRecord* hit, CombatTarget* target, AttackerObject* attacker,
                    const Vec3& hitPoint)
{
    if (!target || !hit)
        return;
    // A hit without an attacker (a level's hazard) flashes and sounds too: no troll power, and
    // the flash goes into the struck object's cell.
    const char* effect = "fx/fx_hit_flash";
    // Picked before the gnome branch, so for contact types 0 to 2 a random number is drawn even
    // when the script hook takes the sound's place.
    const std::string sound = pickHitSound(*target);
    if (combat::getAttackLevel(attacker) != 0 || (hit->flags & kHitCritical))
        effect = "fx/fx_hit_trollpower";

    fw::GameObjectBase* struck = target->getOwner();
    fw::GameObjectBase* striker = attacker ? attacker->getOwner() : nullptr;
    const AttackerObject* struckFighter = combat::attackerOf(struck);
    // The script hook replaces the sound for a struck gnome. A hazard leaves striker null, so it
    // takes this branch too, while a gnome that hits itself gets the ordinary sound.
    if (struckFighter && isCombatCharacter(struck) && startsWith(struckFighter->characterKey, "gnome_") &&
        struck != striker) {
        callGnomeHook(fw::GameObjectBase::idOf(struck));
    } else if (SoundVoice* voice = startHitVoice(sound, hitPoint)) {
        // Both random draws are made before the powered pitch overrides the first, so their number
        // does not depend on the player's power.
        f32 pitch = crtRandomRange(-1.0f / 3.0f, 0.0f);
        voice->setVolume(crtRandomRange(-6.0f, 0.0f));
        if (playerPowered())
            pitch = kPoweredPitch;
        voice->setPitch(pitch);
        voice->release();
    }
    Matrix44 placement;
    // The identity rotation leaves the flash unturned, unlike the block effect, which faces the
    // attacker.
    mat44FromQuatTranslation(placement, hitPoint, {0.0f, 0.0f, 0.0f, 1.0f});
    spawnEffectGraph(effect, attacker ? striker : struck, placement);
}

// Null does not always mean failure: it is also the answer when the same icon is already up. The
// same id and owner with a different expiry test count as another icon.
CombatIcon* showStatusIcon(s32 id, IconExpiryTest expired, fw::GameObjectBase* owner, void* value,
                           bool useIconValue)
{
    if (!expired)
        return nullptr;
    CombatGlobals& globals = combatGlobals();
    for (const StatusIconEntry& entry : globals.statusIcons)
        if (entry.object.target() && entry.icon->iconId() == id && entry.icon->iconOwner() == owner &&
            entry.expired == expired)
            return nullptr;
    auto* icon = static_cast<StatusIcon*>(combatWorld::createCombatIcon(owner, id));
    if (!icon)
        return nullptr;
    // This has to follow the creation, since the value then lives in the icon itself.
    if (useIconValue)
        value = icon->valueSlot();
    f32 scale = 1.0f;
    Vec3 position = combat::positionOf(owner);
    // Id 9 fails this test, as the table has nine rows, and gets its entry in the status-attack
    // block below.
    if (id >= 0 && id < s32(std::size(kIconEffects))) {
        icon->addEntry(kIconEffects[id].first);
        if (kIconEffects[id].second)
            icon->addEntry(kIconEffects[id].second);
        if (id == ICON_AIR_HIT)
            scale = kAirHitIconScale;
    }
    if (id == ICON_STATUS_ATTACK) {
        AttackerObject* fighter = combat::attackerOf(owner);
        const EffectListPayload::Entry* found = statusAttackEntry(fighter);
        if (found && fighter->character) {
            const char* marker = statusMarkerName(found->flag);
            // The position moves to the marker only if the body has it; otherwise the owner's
            // position stands.
            if (marker && fighter->character->BodyInstanceList::findMarker(marker))
                Critter::getCharacterMarkerPosition(position, *fighter->character, marker, nullptr);
        }
        if (!found || found->name.empty()) {
            icon->clearEntries();
            // The icon was never registered: nothing else would take it back.
            if (fw::GameObjectBase* object = icon->iconObject())
                GameObjectManager::instance().deleteObject(object);
            return nullptr;
        }
        icon->addEntry(found->name.c_str());
        // No null test is needed on fighter: found is set here, and statusAttackEntry finds
        // nothing for a null fighter.
        icon->attackHitId = fighter->hitId;
    }
    // Registered after the last early return, so a refused icon never enters the list that the
    // duplicate check reads.
    globals.addStatusIcon(icon, expired);
    icon->place(position, scale, owner ? owner->getCell() : nullptr, value, value ? 4u : 0u);
    return icon;
}

namespace iconTests {

bool notDizzy(CombatIcon* icon)
{
    CombatTarget* target = combatTargetOf(icon->iconOwner());
    // An owner that is no longer both a combat target and an attacker also ends the icon.
    return !target || !isCombatCharacter(icon->iconOwner()) || !target->isDizzy();
}

// For an icon that should last as long as its owner does.
bool ownerGone(CombatIcon* icon)
{
    return !icon->iconOwner();
}

bool notCharmed(CombatIcon* icon)
{
    // The owner is passed on as it is, null included; the answer is left to CombatControl, as in
    // the tests below.
    return CombatControl::hasNoCharmedRecord(icon->iconOwner());
}

bool notInAirHit(CombatIcon* icon)
{
    return CombatControl::isNotAirHit(icon->iconOwner());
}

bool notAsleep(CombatIcon* icon)
{
    return CombatControl::hasNoSleepRecord(icon->iconOwner());
}

// A fighter that is still down answers false, which keeps the icon up.
bool notDown(CombatIcon* icon)
{
    return CombatControl::isNotDown(icon->iconOwner());
}

} // namespace iconTests
