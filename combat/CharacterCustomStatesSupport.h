// What the character custom states share: the body's standard slots and channel-0 animation, the
// owner's parts, the basic-combo cursor, playing a move step with a blend of the state's own, and
// putting the character where the control's first mover is. Null-safe throughout: a control
// without a body or an owner answers "none" and plays nothing.
#pragma once

#include "combat/CombatControl.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <string>

class AttackerObject;
class Critter;
struct CharacterData;
struct CombatAttackData;
struct ComboDef;

namespace customstate {

Critter* bodyOf(CombatControl* control);
// The body has an animation in the standard slot.
bool hasSlot(CombatControl* control, s32 slot);
// Channel 0 plays the slot (0 without a body).
bool isPlaying(CombatControl* control, s32 slot);
// Channel 0's animation has finished or nothing plays (true without a body).
bool animDone(CombatControl* control);
// The standard slot with the mode and blend time at the base speed; false when the body lacks it.
bool playSlot(CombatControl* control, s32 slot, u32 mode, f32 blendTime = 0.2f);

AttackerObject* attackerOf(CombatControl* control);
const CharacterData* characterDataOf(CombatControl* control);
const char* characterKeyOf(CombatControl* control); // "" without an owner
s32 textureGroupOf(CombatControl* control);         // the character data's "texgroup"; 0 without
fw::GameObjectBase* ownerObjectOf(CombatControl* control);
// The attacker drops its running attack; nothing when none runs.
void stopAttack(CombatControl* control);
bool attackRunning(CombatControl* control);
// The attacker's timing by dt, then the animation's root motion.
void advanceMove(CombatControl* control, const f32* dt);

// A step of the owner's basic combos.
struct ComboCursor {
    s32 combo = -1;
    s32 step = 0;
};
// The first combo (in range order) holding the named step.
bool findComboStep(CombatControl* control, const char* name, ComboCursor& out);
// The current combo's cursor; false without a current combo.
bool currentComboCursor(CombatControl* control, ComboCursor& out);
// The next step of the cursor's combo, when there is one; the combo's own cursor moves with it.
bool advanceComboCursor(CombatControl* control, ComboCursor& cursor);
// The cursor becomes the current combo and its step.
void makeCurrentCombo(CombatControl* control, const ComboCursor& cursor);
const ComboDef* comboOf(CombatControl* control, const ComboCursor& cursor);
// The step's name; "" for a cursor outside the tables.
const std::string& stepName(CombatControl* control, const ComboCursor& cursor);
// Channel 0 plays the step's animation.
bool isPlayingStep(CombatControl* control, const ComboCursor& cursor);
// Plays the step's animation with the mode and blend time and starts its hit data.
void playComboStep(CombatControl* control, const ComboCursor& cursor, u32 mode, f32 blendTime);

// The character's centre (where a mover starts from) goes to the point, its orientation unchanged.
void placeAt(CombatControl* control, const Vec3& centre);
// The body's position; the origin without a body.
Vec3 positionOf(CombatControl* control);
Quat orientationOf(CombatControl* control);
f32 collisionRadiusOf(CombatControl* control);
// The first mover stops, giving the body its gravity back.
void stopMover(CombatControl* control);
// The first mover starts afresh on the character with the steps of flags; one still running
// stops first, so that the body's gravity it saved is not lost.
void restartMover(CombatControl* control, u32 flags);

} // namespace customstate
