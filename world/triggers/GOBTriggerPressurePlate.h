// The pressure plate (type 25, "trigger_pressure_plate"): a floor switch the player presses with an
// attack that may press plates (a stomp). An accepted press sinks it by downTranslation along
// world Z, starts "onTriggered" and spawns "effectSoundName"; it then rises evenly back over
// timeToReset seconds and starts "onReset" when it is up. While it is up and the player stands on
// it, the HUD shows its help prompt.
#pragma once

#include "combat/CombatTarget.h"
#include "world/GOBEffect.h"

#include <cstddef>

class GOBTriggerPressurePlate final : public GOBEffect {
public:
    static constexpr s32 kTypeId = 25;
    static constexpr s32 kGroup = 10; // the manager's group of other combat targets
    static constexpr u32 kTargetKind = 2;
    static constexpr int kPressFlag = 46; // the attack flag that presses plates
    static constexpr f32 kMinCountdown = 0.0001f;
    static constexpr s32 kPromptIcon = 9;
    static constexpr f32 kSoundLife = 3.0f;
    static constexpr f32 kSoundFade = 1.0f;

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // A record with a placing node or template places the plate at the record's transform and
    // cell (scale 1), reads its properties, starts "effectName", attaches the combat target and
    // joins group 10; any other record leaves it unpressable.
    explicit GOBTriggerPressurePlate(const ZUvoGameObjectInit& init);
    // Out of the manager's groups, the combat target detached, then the effect base.
    ~GOBTriggerPressurePlate() override;

    const char* getTypeName() const override { return "GOBTriggerPressurePlate"; }
    CombatTarget* getCombatTarget() override;
    // The countdown and the rise, "onReset" when it is up, the prompt; then the base's update.
    void update(f32 dt) override;

    // The press: flag 46 on the hit's attack, not while rising without allowMidwayHit, and from
    // the player or an attacker without an owner. Answers whether the hit was taken.
    bool press(const HitRecord& hit);

    // The plate's combat target: pressed by hits; its own effect counts as its body.
    class Target final : public CombatTarget {
    public:
        explicit Target(GOBTriggerPressurePlate& owner) : plate(owner) {}
        bool isTargetable() override { return true; }
        bool isCatchable() override { return false; }
        bool onHit(HitRecord* record) override { return record && plate.press(*record); }
        // The instance is the plate's running effect (with none running: only null).
        bool ownsEffectInstance(const NodeGraphInstance* instance) const
        {
            return plate.holdsEffectInstance(instance);
        }

    private:
        GOBTriggerPressurePlate& plate;
    };

    Target target{*this};
    bool attached = false;
    bool allowMidwayHit = false;
    bool showHelpText = false;
    f32 countdown = 0.0f;   // seconds until the plate is up again; 0: up
    f32 timeToReset = 0.0f; // seconds to rise back; 0: stays down
    f32 downTranslation = 0.0f;
    Vec3 dims{};

private:
    void moveAlongZ(f32 distance);
};
