// The castle-smash siege weapon (type id 40, "multi_weapon"): a catapult or crossbow that its
// side's player turns inside a cone, draws back and releases; it throws the loaded ammunition
// along a ballistic arc, pushed sideways by the match's wind.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "world/GOBEffect.h"

class GOBMultiWeapon : public GOBEffect {
public:
    static constexpr s32 kTypeId = 40;
    static constexpr s32 kGroupWeapons = 24;

    // Builds a weapon of the definition at the pose for the side; null when creation fails.
    static GOBMultiWeapon* spawnMultiWeapon(const char* definitionName, const Vec3& position,
                                            const Quat& orientation, s32 side);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);

    void launch(f32 power);
    void aimAt(const Quat& rotation);
    void spawnAmmo(s32 kind);
    void jolt();
    // Zeroes the draw and launch state (a new round).
    void resetCharge();

    bool isControlled = false;
    bool isCatapult = false;
    s32 ammoKind = 0;
    s32 side = -1;
    s32 playerIndex = -1;
    f32 drawAmount = 0.0f;
    f32 launchPower = 0.0f;
    f32 fireTimer = 0.0f;
    f32 firingValue = 0.0f;
    f32 loadProgress = 0.0f;
};
