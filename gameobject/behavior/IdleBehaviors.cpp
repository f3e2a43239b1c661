/*
 * Runs three short character behaviours that hand the real work to the owner's control or to a
 * child behaviour. Idle and Fidget start their animation in the constructor, and their updates
 * only watch channel 0 for its end. FaceTarget starts nothing until its first update, which
 * launches one turn; the next one finishes. The control is asked for again on each update instead
 * of being stored, so an owner that has gone ends Idle or Fidget.
 */
#include "gameobject/behavior/IdleBehaviors.h"

#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "control/ZUvoBipedControl.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/TurnToPoint.h"

namespace {

constexpr s32 kInterfaceCharacterControl = 5;
constexpr f32 kIdlePlayedThrough = 0.99f;
// The body instance and channel the control's animations play on.
constexpr int kPrimaryInstance = 0;
constexpr int kBaseChannel = 0;

// Taking these addresses calls each classRecord during static initialisation, so the
// function-local records are built at start-up and not on first use.
[[maybe_unused]] const fw::RTTI* const registered[] = {
    &Idle::classRecord(),
    &Fidget::classRecord(),
    &FaceTarget::classRecord(),
};

// Gives index 0 when the control has no character; the callers test the character separately, so
// that 0 is not taken for a real animation.
int currentAnimOf(const ZUvoCritterControl& control)
{
    return control.character ? control.character->currentAnimIndex[kBaseChannel] : 0;
}

} // namespace

ZUvoCritterControl* characterControlOf(fw::GameObjectBase* owner)
{
    void* found = nullptr;
    if (!owner || !owner->queryInterface(kInterfaceCharacterControl, found))
        return nullptr;
    // The interface arrives as an untyped pointer, so this cast is right only while id 5 hands out
    // exactly a ZUvoCritterControl pointer.
    return static_cast<ZUvoCritterControl*>(found);
}

PooledBehaviorFactory<Idle> Idle::pool("Idle", 4);
PooledBehaviorFactory<Fidget> Fidget::pool("Fidget", 4);
PooledBehaviorFactory<FaceTarget> FaceTarget::pool("FaceTarget", 4);

Idle::Idle(zuvo::ZUvoGameObject* owner, BehaviorCommand& command) : ZUvoGameObjectBehavior(command, owner)
{
    ZUvoCritterControl* control = characterControlOf(owner);
    if (!control) {
        finish();
        return;
    }
    control->reset();
}

const fw::RTTI& Idle::classRecord()
{
    static const fw::RTTI record("Idle", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

void Idle::update(f32)
{
    const ZUvoCritterControl* control = characterControlOf(object.target());
    if (!control) {
        finish();
        return;
    }
    const ZUvoCritter* character = control->character;
    // The animation is checked along with its time, since another animation past 0.99 on the same
    // channel must not end the idle. An idle of 2 seconds counts as played after 1.98.
    if (character && control->isIdleAnim(currentAnimOf(*control)) &&
        character->getNormalizedTime(kPrimaryInstance, kBaseChannel) > kIdlePlayedThrough)
        finish();
}

Fidget::Fidget(zuvo::ZUvoGameObject* owner, BehaviorCommand& command) : ZUvoGameObjectBehavior(command, owner)
{
    ZUvoCritterControl* control = characterControlOf(owner);
    if (!control) {
        finish();
        return;
    }
    // A control that is no biped starts no fidget, and the behaviour is not ended here.
    if (ZUvoBipedControl* biped = control->asBipedControl())
        biped->startFidget();
}

const fw::RTTI& Fidget::classRecord()
{
    static const fw::RTTI record("Fidget", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

void Fidget::update(f32)
{
    ZUvoCritterControl* control = characterControlOf(object.target());
    if (!control) {
        finish();
        return;
    }
    const ZUvoBipedControl* biped = control->asBipedControl();
    // Both tests are needed: a finished animation of another kind on the channel does not count as
    // the fidget's end.
    if (biped && control->character && biped->isFidgetAnimation(currentAnimOf(*control)) &&
        control->character->isAnimDone(kBaseChannel))
        finish();
}

FaceTarget::FaceTarget(zuvo::ZUvoGameObject* owner, BehaviorCommand& command)
    : ZUvoGameObjectBehavior(command, owner)
{}

const fw::RTTI& FaceTarget::classRecord()
{
    static const fw::RTTI record("FaceTarget", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

void FaceTarget::update(f32)
{
    if (issued) {
        finish();
        return;
    }
    // Set before the target is looked up, so that one turn at most is ever started.
    issued = true;
    zuvo::ZUvoGameObject* owner = zuvoObject.target();
    fw::GameObjectBase* target = owner ? owner->target.target() : nullptr;
    if (!target) {
        finish();
        return;
    }
    Vec3 point;
    // The position is read once: the turn aims at where the target stood at this moment and does
    // not follow it.
    target->getPosition(point);
    BehaviorCommand command(TurnToPoint::kBehaviorId, nullptr, 1);
    const f32 values[3] = {point.x, point.y, point.z};
    command.addVector(values);
    // Without a turn the next update ends the behaviour all the same.
    WeakObjectRef<BehaviorBase> turn;
    startChild(command, turn, false);
}
