/*
 * Samples the first pad into one shared state and turns tap and stick patterns into a spin charge.
 * CombatButtonState::update runs on each frame: it merges both sticks, measures the stick's turn,
 * ages the button records and runs down the queued inputs. spinChargeOf then combines that turn
 * with fresh button presses, the attack's type 12 pattern and the rates stored by
 * readSpinInputSettings. The free button functions at the end wrap the pad calls with a range
 * check.
 */
#include "combat/CombatButtonState.h"

#include "combat/SpinTracker.h"

#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTables.h"
#include "input/InputManager.h"
#include "input/PadState.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this squared length the stick counts as centred.
constexpr f32 kStickCentreSq = 0.1f;
// A turn up to this angle (radians) counts as steady.
constexpr f32 kSteadyTurn = 0.01f;

// The buttons sampled each frame, in sampling order.
constexpr u32 kSampledButtons[] = {CB_JUMP, CB_ATTACK, CB_STRONG, CB_SPECIAL, CB_MANA, CB_EXTRA};

PadState& firstPad()
{
    return InputManager::instance()->pad(0);
}

// Guards each pad wrapper below, so an id outside the pad's slots reads as not pressed.
bool validButton(int button)
{
    return button >= 0 && button < kPadSlots;
}

// A full diagonal of (1, 1) becomes about (0.707, 0.707); vectors inside the unit circle are
// unchanged.
Vec2 clampToUnit(Vec2 v)
{
    const f32 lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq > 1.0f) {
        const f32 length = std::sqrt(lengthSq);
        v.x /= length;
        v.y /= length;
    }
    return v;
}

// The component of larger magnitude; a's on a tie.
f32 stronger(f32 a, f32 b)
{
    return std::fabs(b) > std::fabs(a) ? b : a;
}

// Pattern list values name buttons: 1 Attack, 2 Special, 3 Strong, 4 Mana.
int patternButton(s32 value)
{
    switch (value) {
    case 1:
        return CB_ATTACK;
    case 2:
        return CB_SPECIAL;
    case 3:
        return CB_STRONG;
    case 4:
        return CB_MANA;
    default:
        return -1;
    }
}

// Any listed button pressed this frame, tested in list order up to the first press. An empty
// list reads as no press.
u8 anyPressed(const std::vector<s32>& list)
{
    for (s32 value : list) {
        const int button = patternButton(value);
        if (button >= 0 && hudButtonPressedOnce(button))
            return 1;
    }
    return 0;
}

} // namespace

// pressStamp counts the updates a button has been held, so a larger stamp means an earlier press
// and 0 means not held.
void ButtonRecord::update(bool pressed, f32 dt)
{
    if (pressed) {
        heldTime += dt;
        pressStamp += 1;
    } else {
        heldTime = 0.0f;
        pressStamp = 0;
    }
}

CombatButtonState::CombatButtonState()
{
    reset();
}

// Every id in kSampledButtons needs a case here, because reset and update use the result without a
// null test.
ButtonRecord* CombatButtonState::recordFor(u32 id)
{
    switch (id) {
    case CB_ATTACK:
        return &attack;
    case CB_SPECIAL:
        return &special;
    case CB_JUMP:
        return &jump;
    case CB_STRONG:
        return &strong;
    case CB_MANA:
        return &mana;
    case CB_EXTRA:
        return &extra;
    default:
        return nullptr;
    }
}

bool CombatButtonState::isNotQueued(std::uintptr_t id) const
{
    return std::none_of(queued.begin(), queued.end(),
                        [id](const QueuedInput& entry) { return entry.id == id; });
}

// Adds the entry without looking for an equal id; isNotQueued is the test for that. The value is
// the number of updates the entry lasts.
void CombatButtonState::queue(std::uintptr_t id, u32 value)
{
    queued.push_back({id, value});
}

// True when each listed button is held and has been for fewer updates than stamp: with stamp 5,
// counts of 1 to 4 pass. An unknown id fails, and an empty list passes.
bool CombatButtonState::allPressedBefore(const u32* ids, int count, u32 stamp)
{
    for (int i = 0; i < count; ++i) {
        const ButtonRecord* record = recordFor(ids[i]);
        if (!record || record->pressStamp == 0 || record->pressStamp >= stamp)
            return false;
    }
    return true;
}

void CombatButtonState::reset()
{
    stickSteady = ButtonRecord();
    for (u32 id : kSampledButtons) {
        ButtonRecord* record = recordFor(id);
        *record = ButtonRecord();
        // The fresh record has just wiped the id, so it is set again.
        record->buttonId = id;
    }
    queued.clear();
    // The tracker lives outside this object, so resetting the button state clears it for all its
    // users.
    spinTracker() = SpinTracker();
}

// Call once per frame: hold counts and queued entries advance by one per call, whatever dt is.
void CombatButtonState::update(f32 dt)
{
    PadState& pad = firstPad();
    if (!pad.connected) {
        // A pad pulled out mid-run must not leave the character running on its last stick.
        stick[0] = stick[1] = 0.0f;
        return;
    }

    const Vec2 left = clampToUnit(pad.leftStick);
    const Vec2 right = clampToUnit(pad.rightStick);
    // Each axis takes the stronger stick, so x and y can come from different sticks and the
    // combined vector can be longer than 1.
    const f32 c[2] = {stronger(left.x, right.x), stronger(left.y, right.y)};
    stick[0] = c[0];
    stick[1] = c[1];
    // The limit is on the squared length, so the stick counts as moved beyond a length of about
    // 0.316.
    if (c[0] * c[0] + c[1] * c[1] > kStickCentreSq) {
        // Measured before the directions shift, so it compares with the sample from two updates
        // ago: the third sample is set against the first. Moving this below the shift would
        // shorten the span to one update.
        stickTurn = clampedAcos(c[0] * prevStickDir[0] + c[1] * prevStickDir[1]);
        prevStickDir[0] = stickDir[0];
        prevStickDir[1] = stickDir[1];
        stickDir[0] = c[0];
        stickDir[1] = c[1];
        stickSteady.update(stickTurn <= kSteadyTurn, dt);
    } else {
        stickDir[0] = stickDir[1] = 0.0f;
        prevStickDir[0] = prevStickDir[1] = 0.0f;
    }

    // While combat input is off, held buttons count as up and their records fall to 0. A button
    // held throughout starts again from 1 when input returns.
    const bool inputOn = combatHost::combatInputEnabled();
    for (u32 id : kSampledButtons) {
        if (padButtonReleased(int(id)))
            continue; // readers see how long it was held in the frame it is let go
        recordFor(id)->update(padButtonHeld(int(id)) && inputOn, dt);
    }

    for (QueuedInput& entry : queued)
        entry.value -= 1;
    // An entry queued with 3 survives two updates and goes on the third. The signed comparison
    // also drops one queued with 0, whose unsigned value wraps round to -1.
    queued.erase(std::remove_if(queued.begin(), queued.end(),
                                [](const QueuedInput& entry) { return s32(entry.value) <= 0; }),
                 queued.end());
}

CombatButtonState& combatButtonState()
{
    static CombatButtonState state;
    return state;
}

// Without the script table both settings become 0, and loaded is still set. A spin_atrophy_rate of
// 0 freezes the charge, since it scales both the rise and the fall.
void readSpinInputSettings()
{
    CombatButtonState& state = combatButtonState();
    const LuaRef table = combat::globalTable("combat_data_stuff");
    const bool present = combat::isTable(table);
    state.spinAtrophyRate = present ? table.getFloat("spin_atrophy_rate", 0.0f) : 0.0f;
    state.spinThreshold = present ? table.getFloat("input_spin_threshhold", 0.0f) : 0.0f;
    state.loaded = 1;
}

// Advances the tap timer and the charge, so call it once per frame. An attack without hit type 12
// or its pattern returns 0 and leaves the stored charge as it was.
f32 spinChargeOf(const CombatAttackData* attack, f32 dt)
{
    CombatButtonState& state = combatButtonState();
    if (!attack || !attack->hasHitType(12))
        return 0.0f;
    const CombatAttackProperties* property = findAttackProperties(*attack, 12);
    const InputPatternPayload* pattern = property ? property->as<InputPatternPayload>() : nullptr;
    if (!pattern)
        return 0.0f;

    // Counts the rates in use, 0 to 2, so that the gains from stick and taps are averaged below.
    state.chargeSources = f32((pattern->tapRate != 0.0f ? 1 : 0) + (pattern->spinRate != 0.0f ? 1 : 0));
    state.tapPressed = anyPressed(pattern->tap);
    state.releasePressed = anyPressed(pattern->release);

    f32 gain = 0.0f;
    int active = 0;
    if (pattern->stick) {
        // A turn of 1.57 against a spinRate of 6.28 gives 0.25, and reaching the rate gives 1. A
        // spinRate of 0 fails the comparison and also gives 1, so it is never divided by.
        gain = state.stickTurn * dt < pattern->spinRate * dt ? state.stickTurn / pattern->spinRate : 1.0f;
        active = 1;
    }
    if (state.tapPressed) {
        // A tap right after the last one (or a rate of 0) adds the full step.
        const bool full = state.timeSinceTap <= 0.0f || pattern->tapRate <= 0.0f;
        // The time since the last tap is turned into taps per second: 0.5 s is 2 per second, which
        // against a tapRate of 4 gives 0.5. The full test comes first and keeps zeros out of both
        // divisions.
        gain += full ? 1.0f : std::min((1.0f / state.timeSinceTap) / pattern->tapRate, 1.0f);
        active += 1;
        state.timeSinceTap = 0.0f;
    } else {
        state.timeSinceTap += dt;
    }

    if (active == 0) {
        // With a rate of 0.5 and dt of 0.1 the charge drops by 0.05, down to 0 at the lowest.
        state.charge = std::max(state.charge - dt * state.spinAtrophyRate, 0.0f);
    } else if (state.chargeSources > 0.0f) {
        // A gain of 1.5 over two sources at a rate of 0.2 adds 0.15, capped at 1.
        state.charge = std::min(state.charge + gain / state.chargeSources * state.spinAtrophyRate, 1.0f);
    } else if (gain > 0.0f && state.spinAtrophyRate > 0.0f) {
        state.charge = 1.0f; // a pattern without rates fills at once
    }
    return state.charge;
}

// A null attacker is passed on as a null attack and gives 0.
f32 spinCharge(AttackerObject* attacker, f32 dt)
{
    return spinChargeOf(attacker ? attacker->attack : nullptr, dt);
}

bool padButtonHeld(int button)
{
    return validButton(button) && padHeld(firstPad(), button);
}

bool hudButtonPressedOnce(int button)
{
    return validButton(button) && inputPressedOnce(firstPad(), button);
}

bool padButtonReleased(int button)
{
    return validButton(button) && padReleased(firstPad(), button);
}

void padButtonSetLatch(int button)
{
    if (validButton(button))
        inputUpdateLatch(firstPad(), button);
}
