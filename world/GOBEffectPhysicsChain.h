// The effect_physics_chain object (type 31): a placed effect whose graph brings a chain of bodies
// held by constraints. Once the bodies exist every joint is anchored again where the bodies stand
// and the chain simulates freely from its placement. It moves through the effect mover like any
// effect (message 25) but is not removed by the effect death request (16).
#pragma once

#include "scene/GraphOwner.h"
#include "world/GOBEffect.h"
#include "world/PlacedEffectSpawn.h"

class GOBEffectPhysicsChain : public GOBEffect {
public:
    static constexpr s32 kTypeId = 31;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record); // null without a record
    // Placed, playing "effectName", anchored and in the contact-damage group when the record
    // carries properties (a definition or a template); otherwise only constructed.
    explicit GOBEffectPhysicsChain(const ZUvoGameObjectInit& init);
    // Cuts the effect, leaves the contact-damage group; the effect loses its source.
    ~GOBEffectPhysicsChain() override;

    const char* getTypeName() const override { return "GOBEffectPhysicsChain"; }
    // 25 as every effect object handles it; everything else as a plain framework object does.
    bool handleMessage(const ObjectMessage& message) override;
    // A chain whose bodies were not there yet when it was built is anchored once they are.
    void update(f32 dt) override;
    void* asKind(GameObjectKind kind) override; // EffectChain: the object; the rest as GOBEffect

    // Each joint of the effect's system set again in world space at the top of its first body (its
    // x and y, the top of its box as it stands), a hinge about the world X axis; then the fixed and
    // keyframed bodies turn dynamic. False, nothing done, while the effect has no physics system.
    bool anchorConstraints();


    // The chain's effect takes no inputs.
    void writeEffectInputs(std::vector<f32>&) {}

    PlacedEffectSource<GOBEffectPhysicsChain> effectSource{*this};
    bool childIsHinge = false; // "childIsHinge"; nothing depends on it
    bool anchored = false;     // the joints were set, or there is no effect to wait for

private:
    void initialise(zym::Cell* cell, const Vec3& position, const Quat& rotation);
};
