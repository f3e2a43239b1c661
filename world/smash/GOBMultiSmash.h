// The castle-smash props: castle bricks (41), targets (42) and towers (43) that know their side,
// the ammunition the weapons throw (44) and the power-up balloons (45).
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "world/smashables/GOBSmashable.h"

class GOBMultiSmash_Brick : public GOBSmashable {
public:
    static constexpr s32 kTypeId = 41;
    static GOBMultiSmash_Brick* spawn(const char* definitionName, const Vec3& position, const Quat& rotation,
                                      const Vec3& scale, s32 side);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    bool getFirstBodyTransform(Vec3& position, Quat& rotation) const;

    Vec3 spawnPosition{};
    Vec3 spawnUp{};
    s32 side = 0;
    Vec3 extraExtents{};
};

class GOBMultiSmash_Target : public GOBMultiSmash_Brick {
public:
    static constexpr s32 kTypeId = 42;
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
};

class GOBMultiSmash_Tower : public GOBMultiSmash_Brick {
public:
    static constexpr s32 kTypeId = 43;
    static constexpr s32 kGroupTowers = 26;
    static GOBMultiSmash_Tower* spawn(const char* definitionName, const Vec3& position, const Quat& rotation,
                                      const Vec3& scale, s32 side);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The side's target towers not yet fallen, or with onlyIntact those whose intactness is
    // above 0.1.
    static u32 countStanding(s32 side, bool onlyIntact);
    void raise();
    void makeTarget();
    void resetIntactness();
    f32 intactness() const;

    bool isTarget = false;
    bool fallen = false;
};

class GOBMultiSmash_Ammo : public GOBSmashable {
public:
    static constexpr s32 kTypeId = 44;
    static constexpr s32 kGroupAmmo = 25;
    static GOBMultiSmash_Ammo* spawn(const Quat& rotation, s32 side, const Vec3& position, const char* definitionName,
                                     const Vec3& scale);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);

    bool isDefaultRock = false;
    bool launched = false;
    f32 flightTime = 0.0f;
    s32 side = 0;
};

class GOBMultiSmash_Powerup : public GOBSmashable {
public:
    static constexpr s32 kTypeId = 45;
    static GOBMultiSmash_Powerup* spawn(const char* definitionName, s32 side, const Vec3& position,
                                        const Quat& rotation, const Vec3& scale);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);

    s32 kind = 0;
    s32 side = 0;
};
