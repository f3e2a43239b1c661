// Feedback of the fight: the impact sound of what the struck body is made of, the flash at the
// point of impact, the sparks of a block, and the small floating icons that hang over a character
// while a condition lasts (stunned, charmed, asleep, a shield...), each with the test that tells
// the combat globals' update when the icon has to go.
#pragma once

#include "combat/CombatGlobals.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <string>

class AttackerObject;
class CombatTarget;
struct CombatTuning;
struct HitRecord;

namespace zym {
class Cell;
}

// The icon object as showStatusIcon builds it: its effect entries, its display part and the hit
// id the status-attack icon keeps. The world objects make it (combatWorld::createCombatIcon).
class StatusIcon : public CombatIcon {
public:
    virtual void addEntry(const char* effectName) = 0;
    virtual void clearEntries() = 0;
    // The display part takes the place, the scale and the cell, then starts the first entry with
    // the value pointer; flags is 4 with a value pointer, else 0.
    virtual void place(const Vec3& position, f32 scale, zym::Cell* cell, void* value, u32 flags) = 0;
    // The icon's own value slot, handed to the first entry when the caller asks for it.
    virtual void* valueSlot() = 0;

    u32 attackHitId = 0; // the status-attack icon's attack, by its hit id
};

// The bone the status-attack icon sits at for the owner's current attack ("R_arm_wrist",
// "L_arm_wrist" or "spine0" by its record's flag 1, 2 or 3); null when the attack names none.
const char* statusIconAttachPoint(fw::GameObjectBase* owner);

// The hit id a status-attack icon keeps; 0 for none.
u32 statusIconHitId(CombatIcon* icon);

// One of the struck character's contact-type sounds, drawn with the run-time generator.
std::string pickHitSound(CombatTarget& target);

// The block's sound at the hit point and its sparks turned towards the attacker.
void playBlockEffect(CombatTarget* target, const CombatTuning& settings, AttackerObject* attacker,
                     const Vec3& hitPoint, const HitRecord* record);

// The flash at the impact and the hit sound (a gnome struck by another calls "gnomeHitSFX"). The
// attacker may be null, for a hit no one struck: the flash then goes into the struck one's cell.
void playHitEffects(const HitRecord* hit, CombatTarget* target, AttackerObject* attacker,
                    const Vec3& hitPoint);

// Status icon ids.
enum StatusIconId : s32 {
    ICON_TARGET_0 = 0,
    ICON_TARGET_1 = 1,
    ICON_AIR_HIT = 2,
    ICON_HEALTH = 3,
    ICON_STUN = 4,
    ICON_TRIANGLE = 5,
    ICON_CHARMED = 6,
    ICON_ASLEEP = 7,
    ICON_SHIELD = 8,
    ICON_STATUS_ATTACK = 9,
};

// The new icon, registered with its test; null without a test, for a duplicate (same id, owner
// and test), when no icon could be made, or for a status-attack icon without an effect.
CombatIcon* showStatusIcon(s32 id, IconExpiryTest expired, fw::GameObjectBase* owner, void* value,
                           bool useIconValue);

// The expiry tests in use; each answers true first for an icon whose owner is gone.
namespace iconTests {
bool notDizzy(CombatIcon* icon);
bool ownerGone(CombatIcon* icon);
bool notCharmed(CombatIcon* icon);
bool notInAirHit(CombatIcon* icon);
bool notAsleep(CombatIcon* icon);
bool notDown(CombatIcon* icon);
} // namespace iconTests
