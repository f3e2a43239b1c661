// A fighting character for the control's tests: the owner face with answers the test sets.
#pragma once

#include "combat/CombatControl.h"
#include "combat/CombatOwner.h"

#include <string>

namespace combattest {

// The getters answer from the public fields below, so a test can change a fighter between two
// steps just by writing a field. The actions do nothing to the world: they store the value given
// or count the call, and the test reads that back.
class TestOwner : public CombatOwner {
public:
    fw::GameObjectBase* gameObject() override { return object; }
    bool isPlayer() const override { return player; }
    // Being the player overrides the mode field, which counts only for other fighters.
    s32 controlMode() const override { return player ? 1 : mode; }
    bool isFightingCharacter() const override { return fighting; }
    AttackerObject* attacker() override { return attackerPart; }
    CombatTarget* combatTarget() override { return target; }
    const CharacterData* characterData() const override { return view.data; }
    // The pointer refers to the string's own storage and is good only until the test changes key.
    const char* characterKey() const override { return key.c_str(); }
    // An empty base key means the character is its own base, so tests without variants set key
    // alone.
    const char* baseCharacterKey() const override { return baseKey.empty() ? key.c_str() : baseKey.c_str(); }
    // With nothing set the base class answers, so its default is used too.
    fw::GameObjectBase* heldObject() override { return held ? held : CombatOwner::heldObject(); }
    bool isBound() const override { return view.bound; }
    // 59 is the only status that can be set; any other one reads as 0.
    s32 keyedStatus(s32 k) const override { return k == 59 ? view.noJumpStatus : 0; }
    bool jumpEntry(s32& m) const override
    {
        // Written even when the return value says there is no entry, so a caller must go by the
        // result and not by m.
        m = view.jumpMode;
        return view.hasJumpEntry;
    }
    bool juggleFlag() const override { return view.juggle; }
    bool isShrinking() const override { return view.shrinking; }
    bool flies() const override { return flying; }
    f32 pushRamp() const override { return ramp; }
    void resetMotion() override { ++motionResets; }
    f32 knockOutTime() const override { return koTime; }
    f32 guardTimer() const override { return guard; }
    void setGuardTimer(f32 seconds) override { guard = seconds; }
    s32 airJuggleCount() const override { return juggles; }
    void setAirJuggleCount(s32 count) override { juggles = count; }
    void setDizzyTime(f32 seconds) override { dizzyTime = seconds; }
    bool hasCustomDizzy() const override { return customDizzy; }
    const f32* aiProperty(s32 type) const override
    {
        // Null for any other type, and for 45 until the flag is set. The pointer leads to the
        // field itself, so a later change to it is seen through a pointer already handed out.
        return type == 45 && hasProperty45 ? &property45 : nullptr;
    }
    bool dashFlag() const override { return dash; }
    void setDashFlag(bool value) override { dash = value; }
    void resetProxyAttackFlags() override { ++attackFlagResets; }
    void resetProxyHitStopFlags() override { ++hitStopFlagResets; }
    // Only counted: the object stays where it is, and a test can check that removal was asked for
    // exactly once.
    void removeFromWorld() override { ++removals; }

    fw::GameObjectBase* object = nullptr;   // not owned
    AttackerObject* attackerPart = nullptr; // not owned
    CombatTarget* target = nullptr;         // not owned
    fw::GameObjectBase* held = nullptr;     // not owned
    CombatFighterView view;                 // what the gates read; data not owned
    bool player = false;
    // What controlMode returns while player is false.
    s32 mode = 3;
    bool fighting = true;
    bool flying = false;
    f32 ramp = 0.0f;
    f32 koTime = 0.0f;
    f32 guard = 0.0f;
    s32 juggles = 0;
    f32 dizzyTime = -1.0f; // as last set; -1 never
    bool customDizzy = false;
    bool hasProperty45 = false;
    f32 property45 = 0.0f;
    bool dash = false;
    std::string key = "hero";
    std::string baseKey;
    int motionResets = 0;
    int attackFlagResets = 0;
    int hitStopFlagResets = 0;
    int removals = 0;
};

} // namespace combattest
