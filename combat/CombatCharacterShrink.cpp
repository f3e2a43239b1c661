#include "combat/CombatCharacterShrink.h"

#include "body/Critter.h"
#include "combat/CombatControl.h"
#include "combat/CombatOwner.h"
#include "combat/CombatWorld.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <algorithm>

namespace {

// Made before main, so that the class registry knows the family from the start.
[[maybe_unused]] const fw::RTTI& shrinkRecord = CombatCharacterShrink::classRecord();

// The effect's lifetime, fade and extra value.
constexpr f32 kEffectTime = 3.0f;
constexpr f32 kEffectFade = 3.0f;
constexpr f32 kEffectExtra = 1.0f;

// How far an ease has come, from the timer before this tick: 0 at the start, 1 at kEaseTime.
f32 easeFraction(f32 timer)
{
    return std::clamp(timer * (10.0f / 3.0f), 0.0f, 1.0f);
}

} // namespace

CombatCharacterShrink::CombatCharacterShrink(BehaviorCommand& command, GameObject* target)
    : GameObjectBehavior(command, target)
{
    if (command.readFloat(holdTime))
        command.readFloat(targetScale);
}

const fw::RTTI& CombatCharacterShrink::classRecord()
{
    static const fw::RTTI record("CombatCharacterShrink", "GameObjectBehavior");
    return record;
}

void CombatCharacterShrink::onFirstUpdate()
{
    phase = 0;
    GameObject* owner = gameObject.target();
    const ZUvoCritter* body = owner ? owner->getCritter() : nullptr;
    anchorHeight = body ? body->getAnchorZ() : 0.0f;
    spawnEffect();
}

void CombatCharacterShrink::update(f32 elapsed)
{
    if (!combat::fightingControlOf(gameObject.target())) {
        finish(); // the scale stays where it is
        return;
    }
    switch (phase) {
    case 0: {
        const f32 f = easeFraction(phaseTimer);
        phaseTimer += elapsed;
        if (phaseTimer >= kEaseTime) {
            writeScale(targetScale);
            phase = 1;
            phaseTimer = 0.0f;
        } else {
            writeScale((1.0f - f) + f * targetScale);
        }
        break;
    }
    case 1:
        phaseTimer += elapsed;
        if (phaseTimer >= holdTime) {
            spawnEffect();
            phase = 2;
            phaseTimer = 0.0f;
        }
        break;
    default: {
        const f32 f = easeFraction(phaseTimer);
        phaseTimer += elapsed;
        if (phaseTimer >= kEaseTime) {
            writeScale(1.0f);
            finish();
        } else {
            writeScale((1.0f - f) * targetScale + f);
        }
        break;
    }
    }
}

void CombatCharacterShrink::spawnEffect()
{
    GameObject* owner = gameObject.target();
    if (!owner)
        return;
    Vec3 at{};
    owner->getPosition(at);
    at.z += anchorHeight;
    combatWorld::spawnBasicEffect(kEffectName, owner->getCell(), at, kQuatIdentity, kEffectTime, kEffectFade,
                                  kEffectExtra);
}

void CombatCharacterShrink::writeScale(f32 value)
{
    GameObject* owner = gameObject.target();
    if (ZUvoCritter* body = owner ? owner->getCritter() : nullptr)
        body->setScale(value); // sets the scale and the bounds and collision set-up that follow it
}

namespace combat {

CombatControl* fightingControlOf(fw::GameObjectBase* object)
{
    CombatControl* control = combatControlOf(object);
    if (!control || !control->owner || !control->owner->isFightingCharacter())
        return nullptr;
    return control;
}

} // namespace combat
