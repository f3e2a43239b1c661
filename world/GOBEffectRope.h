// The rope tied from a placed spot to a bone of a named actor (type 32, "effect_rope_to_bone"):
// five points pinned at both ends, the inner three hanging on springs under a light gravity, the
// last one following the bone as the actor animates. It draws itself as crossed textured ribbons
// and plays no effect of its own. It keeps the bone's index and reads the pose through the actor
// every frame, so a rope whose actor has gone freezes and stops drawing.
#pragma once

#include "world/GOBEffect.h"

#include <cstddef>

namespace gfx {
struct TextureRecord;
}

class GOBEffectRope_0 : public GOBEffect {
public:
    static constexpr s32 kTypeId = 32;
    static constexpr s32 kDrawGroup = 7;
    static constexpr int kPoints = 5;
    static constexpr int kSubSteps = 4;
    static constexpr f32 kLongestStep = 0.03f; // seconds: a longer frame is simulated as this
    static constexpr f32 kSpring = 150.0f;
    static constexpr f32 kGravity = 4.0f;
    static constexpr f32 kDamping = 6.0f;     // per second
    static constexpr f32 kMostDamping = 0.1f; // of the velocity in one sub-step
    static constexpr f32 kHalfWidth = 0.03f;

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // A record naming a definition node or a template is initialised at the record's place.
    explicit GOBEffectRope_0(const ZUvoGameObjectInit& init);
    ~GOBEffectRope_0() override;
    static GOBEffectRope_0* of(fw::GameObjectBase* object); // null for any other object

    // Location and placement; "target" (an actor's level name), "targetBone" (a bone of its
    // primary body) and "texture" (a 'surf' resource); waiting for the first layout, drawn.
    void init(const Vec3& position, const Quat& rotation, zym::Cell* cell);

    const char* getTypeName() const override { return "GOBEffectRope_0"; }
    // Nothing at all while the actor or its bone is missing; the first update lays the points
    // out, later ones simulate them.
    void update(f32 dt) override;
    // The two ribbons of every segment, once laid out and while the actor and its bone exist.
    void drawInView() override;

    // The bone's world position; false when the actor, its body or the bone is gone.
    bool boneWorldPosition(Vec3& out) const;

    struct RopePoint {
        Vec3 position;
        Vec3 velocity;
    };

    bool needsLayout = false;
    WeakObjectRef<fw::GameObjectBase> target;
    s32 boneIndex = -1;                    // in the actor's primary body; -1: none
    gfx::TextureRecord* texture = nullptr; // not owned; null: drawn untextured
    RopePoint points[kPoints] = {};

private:
    void simulate(f32 dt, const Vec3& from, const Vec3& to);
};
