/*
 * Gives the custom states one guarded way to a control's body, attacker and move set. Animations
 * are reached either by slot, straight on the body, or by a cursor of combo and step indices that
 * is looked up afresh in the attacker's move set at each use. Finding a step changes nothing
 * there; advancing a cursor or making it current writes the position back, and playing a step
 * starts both its animation and its attack. The mover helpers and the per-frame advance need a
 * real control, while the plain lookups accept null.
 */
#include "combat/CharacterCustomStatesSupport.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterData.h"
#include "combat/CombatOwner.h"

#include <cstddef>

namespace customstate {

namespace {

// Static, because stepName returns a reference that must outlive the call even when there is no
// step.
const std::string kNoName;

CharacterComboSet* comboSetOf(CombatControl* control)
{
    AttackerObject* attacker = attackerOf(control);
    return attacker ? &attacker->moveSet : nullptr;
}

// An entry without a combo counts as absent, so callers may follow entry->combo once the result is
// non-null.
CharacterComboSet::ComboEntry* entryOf(CombatControl* control, s32 combo)
{
    CharacterComboSet* set = comboSetOf(control);
    if (!set || combo < 0 || std::size_t(combo) >= set->combos.size() ||
        !set->combos[std::size_t(combo)].combo)
        return nullptr;
    return &set->combos[std::size_t(combo)];
}

// The result points into the combo's own list, so it is fetched again for each use and not kept.
const AttackRef* stepOf(CombatControl* control, const ComboCursor& cursor)
{
    const CharacterComboSet::ComboEntry* entry = entryOf(control, cursor.combo);
    if (!entry || cursor.step < 0 || std::size_t(cursor.step) >= entry->combo->strings.size())
        return nullptr;
    return &entry->combo->strings[std::size_t(cursor.step)];
}

} // namespace

Critter* bodyOf(CombatControl* control)
{
    return control ? static_cast<Critter*>(control->character) : nullptr;
}

bool hasSlot(CombatControl* control, s32 slot)
{
    Critter* body = bodyOf(control);
    return body && slot > 0 && body->hasAnim(slot);
}

bool isPlaying(CombatControl* control, s32 slot)
{
    Critter* body = bodyOf(control);
    return body && slot > 0 && body->currentAnimIndex[0] == slot;
}

// Without a body the animation counts as done, so a state waiting for its end moves on and does
// not hang.
bool animDone(CombatControl* control)
{
    Critter* body = bodyOf(control);
    return !body || body->isAnimDone(0);
}

// True only if the control accepted the animation; slot 0 and below are refused before it is
// asked.
bool playSlot(CombatControl* control, s32 slot, u32 mode, f32 blendTime)
{
    return control && slot > 0 && control->playAnim(slot, mode, blendTime, 0.0f);
}

AttackerObject* attackerOf(CombatControl* control)
{
    return control ? control->ownerAttacker() : nullptr;
}

const CharacterData* characterDataOf(CombatControl* control)
{
    return control && control->owner ? control->owner->characterData() : nullptr;
}

const char* characterKeyOf(CombatControl* control)
{
    return control && control->owner ? control->owner->characterKey() : "";
}

s32 textureGroupOf(CombatControl* control)
{
    const CharacterData* data = characterDataOf(control);
    return data ? data->texgroup : 0;
}

fw::GameObjectBase* ownerObjectOf(CombatControl* control)
{
    return control && control->owner ? control->owner->gameObject() : nullptr;
}

void stopAttack(CombatControl* control)
{
    if (AttackerObject* attacker = attackerOf(control); attacker && attacker->attack)
        attacker->reset();
}

bool attackRunning(CombatControl* control)
{
    AttackerObject* attacker = attackerOf(control);
    return attacker && attacker->attack;
}

// The attack is updated before the anchor motion is applied, and the motion is applied even
// without an attacker.
void advanceMove(CombatControl* control, const f32* dt)
{
    if (AttackerObject* attacker = attackerOf(control))
        attacker->update(*dt);
    control->applyAnchorMotion(dt);
}

// The first match in combo order wins: a name at the second step of the first combo gives {0, 1}.
// On failure the cursor keeps its old value.
bool findComboStep(CombatControl* control, const char* name, ComboCursor& out)
{
    CharacterComboSet* set = comboSetOf(control);
    if (!set || !name)
        return false;
    for (std::size_t c = 0; c < set->combos.size(); ++c) {
        const ComboDef* combo = set->combos[c].combo;
        if (!combo)
            continue;
        for (std::size_t s = 0; s < combo->strings.size(); ++s)
            if (combo->strings[s].name == name) {
                out = {s32(c), s32(s)};
                return true;
            }
    }
    return false;
}

// Only the combo index is checked here; the stored step is checked when the cursor is used.
bool currentComboCursor(CombatControl* control, ComboCursor& out)
{
    CharacterComboSet* set = comboSetOf(control);
    const CharacterComboSet::ComboEntry* entry = set ? entryOf(control, set->currentCombo) : nullptr;
    if (!entry)
        return false;
    out = {set->currentCombo, entry->step};
    return true;
}

// Moves the cursor and the entry's stored step together, but leaves the current combo alone. On
// failure neither changes.
bool advanceComboCursor(CombatControl* control, ComboCursor& cursor)
{
    CharacterComboSet::ComboEntry* entry = entryOf(control, cursor.combo);
    // With three steps, step 1 goes on to 2 and step 2 is refused; a negative step is refused too,
    // as -1 + 1 is below 1.
    if (!entry || cursor.step + 1 < 1 || std::size_t(cursor.step + 1) >= entry->combo->strings.size())
        return false;
    ++cursor.step;
    entry->step = cursor.step;
    return true;
}

void makeCurrentCombo(CombatControl* control, const ComboCursor& cursor)
{
    CharacterComboSet::ComboEntry* entry = entryOf(control, cursor.combo);
    if (!entry)
        return;
    // A non-null entry proves that the move set exists, so it needs no second check.
    comboSetOf(control)->currentCombo = cursor.combo;
    entry->step = cursor.step;
}

const ComboDef* comboOf(CombatControl* control, const ComboCursor& cursor)
{
    const CharacterComboSet::ComboEntry* entry = entryOf(control, cursor.combo);
    return entry ? entry->combo : nullptr;
}

const std::string& stepName(CombatControl* control, const ComboCursor& cursor)
{
    const AttackRef* step = stepOf(control, cursor);
    return step ? step->name : kNoName;
}

// Compares animation indices, so steps sharing an animation look alike, and a step without one
// never counts as playing.
bool isPlayingStep(CombatControl* control, const ComboCursor& cursor)
{
    const AttackRef* step = stepOf(control, cursor);
    return step && isPlaying(control, step->animIndex);
}

void playComboStep(CombatControl* control, const ComboCursor& cursor, u32 mode, f32 blendTime)
{
    const AttackRef* step = stepOf(control, cursor);
    AttackerObject* attacker = attackerOf(control);
    if (!step || !attacker)
        return;
    // A step without an animation skips only this part; its attack still starts.
    if (step->animIndex > 0)
        control->playAnim(step->animIndex, mode, blendTime, 0.0f);
    attacker->startAttack(step->name.c_str(), nullptr, -1, 0, bodyOf(control));
}

void placeAt(CombatControl* control, const Vec3& centre)
{
    Critter* body = bodyOf(control);
    if (!body)
        return;
    Vec3 now;
    body->getCenter(now);
    // The body is placed by its origin, so the centre's offset from it is taken off: origin height
    // 0, centre 1 and a wanted centre of 5 give an origin of 4.
    body->setOrigin(centre - (now - body->origin), body->getOrientation());
}

Vec3 positionOf(CombatControl* control)
{
    Critter* body = bodyOf(control);
    return body ? body->getPosition() : Vec3{0.0f, 0.0f, 0.0f};
}

Quat orientationOf(CombatControl* control)
{
    Critter* body = bodyOf(control);
    return body ? body->getOrientation() : kQuatIdentity;
}

f32 collisionRadiusOf(CombatControl* control)
{
    Critter* body = bodyOf(control);
    return body ? body->getRadius() : 0.0f;
}

void stopMover(CombatControl* control)
{
    control->mover.stop(control->character);
}

// The reset comes before the start, so callers set velocity, acceleration and radius after this
// call.
void restartMover(CombatControl* control, u32 flags)
{
    if (control->mover.active)
        stopMover(control);
    control->mover.reset();
    control->mover.start(control->character, flags);
}

} // namespace customstate
