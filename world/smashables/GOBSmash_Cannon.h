// The smash cannon (type 18, "smash_cannon"): a breakable prop that shoots cannon balls at the
// player. After a random wait it lights its fuse once the player stands in front of it, and one
// second later fires a ball (a prop of the set "smash_cannon_ball") aimed where the player will
// be; the ball falls more slowly than other bodies. Level scripts force a shot and switch
// automatic fire off and on.
#pragma once

#include "world/smashables/GOBSmashable.h"

class GOBSmash_Cannon : public GOBSmashable {
public:
    static constexpr s32 kTypeId = 18;
    static constexpr s32 kGroupCannons = 23;
    static constexpr const char* kBallProps = "smash_cannon_ball";
    static constexpr const char* kFireEffect = "fx/fx_cannon_fire";
    static constexpr const char* kFuseSoundNode = "sndfx_cannonFuseShape";
    // fireTimer values the script command writes: the next update lights the fuse whatever the
    // aim; automatic fire restarts 2 s into the period; automatic fire off (the timer stops).
    static constexpr f32 kFireNow = 1000000.0f;
    static constexpr f32 kAutoFireRestart = 2.0f;
    static constexpr f32 kAutoFireOff = -1000000.0f;

    // As the prop's: a record naming a level-object record or a definition is read at once.
    explicit GOBSmash_Cannon(const ZUvoGameObjectInit& init);
    ~GOBSmash_Cannon() override; // leaves group 23

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static const fw::RTTI& classRecord(); // "GOBSmash_Cannon", child of "GOBSmashable"
    // As GOBSmashable::spawn, a cannon.
    static GOBSmash_Cannon* spawn(const Vec3& position, const char* propertySetName, const Vec3& scale,
                                  const Quat& rotation);
    // The cannon an object is (asKind Cannon); null for null and for every other object.
    static GOBSmash_Cannon* of(fw::GameObjectBase* object);

    const char* getTypeName() const override { return "GOBSmash_Cannon"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    void* asKind(GameObjectKind kind) override;
    // The firing cycle, then the prop's update.
    void update(f32 dt) override;
    // The prop's properties, then the cannon's: a first wait of 2 to 4 s plus
    // "extraDelayBeforeShot", "maxShotPeriod" and group 23.
    void readProperties(const Vec3& position, const Quat& rotation, const Vec3& scale,
                        zym::Cell* cell) override;

    // The script's switch: off stops the timer; on restarts a stopped one at 2 s and leaves a
    // running one alone.
    void setAutoFire(bool enable);
    void forceFire() { fireTimer = kFireNow; }
    // Lights the fuse when the player stands more than 0.92 ahead along the barrel (or the shot is
    // forced); the ball leaves when it burns down.
    bool playerInFront() const;
    // The ball from the muzzle toward where the player will be; nothing without a player.
    void fire();

    f32 fireTimer = 0.0f; // seconds; counts only within (-100000, 100000)
    f32 fuseTime = 0.0f;  // seconds left on the lit fuse; 0: none burning
    f32 maxShotPeriod = 0.0f;
    f32 shotPeriod = 0.0f; // drawn anew at each lighting

private:
    void readCannonProperties();
    void setFuseSound(bool on);
    void drawShotPeriod();
};
