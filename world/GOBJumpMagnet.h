// The jump magnet (type 33, "magnet_jump"): an invisible box placed where the player must land a
// jump on a narrow target. When the player's character starts a jump the magnet whose box lies a
// short way ahead becomes the current one, and while it is current the player's stick is bent
// toward it, more gently at higher difficulty. At most one magnet is current at a time.
#pragma once

#include "world/GOBEffect.h"

#include <cstddef>

class GOBJumpMagnet : public GOBEffect {
public:
    static constexpr s32 kTypeId = 33;
    static constexpr s32 kGroup = 28;            // the object manager's group of jump magnets
    static constexpr f32 kMaxCurrentTime = 3.5f; // seconds a magnet stays current at most
    static constexpr f32 kMinStick = 0.25f;      // a shorter move vector is never bent
    static constexpr f32 kWeightRate = 4.0f;     // the steering weight's rise per second
    static constexpr f32 kMinAngleScaler = 0.01f;

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // A record with a definition or a template is set up at the record's transform and cell, its
    // box's half sizes the lengths of the placement's three axis rows; any other record leaves
    // the magnet unplaced and out of group 28.
    explicit GOBJumpMagnet(const ZUvoGameObjectInit& init);
    ~GOBJumpMagnet() override; // out of group 28

    // The magnet when the object is one, else null.
    static GOBJumpMagnet* of(fw::GameObjectBase* object);

    // Placed with unit scale, a location of the transform, halfExtents the scale, the three
    // properties read; in group 28 unless queued for deletion.
    void init(zym::Cell* cell, const Vec3& position, const Quat& rotation, const Vec3& scale);

    const char* getTypeName() const override { return "GOBJumpMagnet"; }
    // The time as the current magnet; past kMaxCurrentTime no magnet is current. Then the game
    // object's update.
    void update(f32 dt) override;
    void* asKind(GameObjectKind kind) override; // JumpMagnet: the magnet

    // Whether the sphere of lookAheadRadius around the point meets the box, tested along the
    // line to its centre only (a point at the centre meets it).
    bool reaches(const Vec3& point) const;

    static bool hasCurrent();
    static GOBJumpMagnet* current();
    static void clearCurrent();
    // The first magnet of group 28 whose box the character's look-ahead sphere meets becomes
    // current, with the steering weight 0; with none, no magnet is current.
    static void selectForJump(fw::GameObjectBase* character);
    // Bends the move vector toward the current magnet when it points close enough to it (the
    // difficulty decides how close); unchanged without a magnet or a player character.
    static void steer(Vec3& move, f32 dt);
    static f32 steeringWeight();
    // Hands hasCurrent, selectForJump, clearCurrent and steer to combat/CombatWorld.h's hooks;
    // the game's start-up calls it.
    static void installCombatHooks();

    f32 currentTime = 0.0f;
    Vec3 halfExtents = {0.0f, 0.0f, 0.0f};
    f32 lookAheadDistance = 5.0f;
    f32 lookAheadRadius = 2.5f;
    f32 angleFactor = 1.0f; // 1 / max("angleScaler", 0.01)
};
