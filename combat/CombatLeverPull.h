// The behaviour that makes a fighting character pull a lever: it walks the character to the
// lever's standing point, turns it to the lever's orientation, plays "lever_pull_1" to
// "lever_pull_3" one after the other and fires the lever's trigger. While it runs, player control
// is off, the character's control is held frozen and the lever's physics is out of the world. The
// fighting character starts it for behaviour id 59 with the standing position, the orientation and
// the lever object.
#pragma once

#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"

class CombatControl;

class CombatLeverPull : public GameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 59;
    static constexpr s32 kFirstPullAnim = 41; // "lever_pull_1"; 42 and 43 follow
    static constexpr f32 kApproachLimit = 3.0f;
    static constexpr f32 kReachedSquared = 0.2f;
    static constexpr f32 kApproachSpeed = 0.85f;
    static constexpr f32 kPullBlendTime = 0.135f;
    static constexpr u32 kPullBlendMode = 5;

    // Reads the standing position, the orientation and, when an object comes next, the lever.
    // The characters "brolk" and "vesk" stand turned a further 90 degrees and offset by
    // (0.108, -0.469, 0) in that turned frame.
    CombatLeverPull(BehaviorCommand& command, GameObject* target);
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "CombatLeverPull" under "GameObjectBehavior"
    const char* getName() const override { return "CombatLeverPull"; }

    void onFirstUpdate() override; // player control off, the hold raised, the lever out of the world
    void update(f32 elapsed) override;
    // The lever back into the world and the control's hold released, when this behaviour raised it.
    void onStop() override;

    s32 phase = 0; // 0 approaching, 1 to 3 pulling, 4 done
    Vec3 targetPosition = {0.0f, 0.0f, 0.0f};
    Quat targetOrientation = kQuatIdentity;
    WeakObjectRef<fw::GameObjectBase> lever; // clears itself when the lever goes
    f32 approachTimer = 0.0f;
    bool released = false;   // the lever's trigger has fired
    bool raisedHold = false; // this behaviour raised the control's frozen hold

private:
    void finishPull(); // player control on again, then the stop and the end
    void fireLever();  // once only
    void approach(CombatControl& control, f32 elapsed);
    void pull(CombatControl& control);
};
