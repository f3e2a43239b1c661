// The ice dragon's control: its construction, the per-frame update and state machine, the attack
// plan, its answers as a combat target, and the battle's progress and script interface.
#include "combat/IceDragonControl.h"

#include "combat/CombatHitList.h"
#include "control/ControlFactory.h"

IceDragonControl* IceDragonControl::current = nullptr;
bool dragonBattleActive = false;

const char* const IceDragonControl::kCollisionPartNames[kCollisionPartCount] = {
    "root", "L_knee", "R_knee", "neck", "head", "L_wrist", "R_wrist", "L_wing", "R_wing", "tail"};

const fw::RTTI& IceDragonControl::classRecord()
{
    static const fw::RTTI record("Control_IceDragon", "zuvo::ZUvoBipedControl");
    return record;
}

ZUvoCritterControl* IceDragonControl::create()
{
    return new IceDragonControl;
}

IceDragonControl::IceDragonControl() : hitList(new CombatHitList)
{
    dragonBattleActive = false;
    current = this;
}

IceDragonControl::~IceDragonControl()
{
    delete hitList;
    if (current == this)
        current = nullptr;
}

void IceDragonControl::update(f32 dt)
{
    (void)dt;
}

void IceDragonControl::attach(ZUvoCritter* critter)
{
    ZUvoBipedControl::attach(critter);
}

bool IceDragonControl::isTargetable() { return false; }
bool IceDragonControl::belongsTo(fw::GameObjectBase*) { return false; }
bool IceDragonControl::isHeldBy(fw::GameObjectBase*) { return false; }
bool IceDragonControl::isBossPart() { return false; }
bool IceDragonControl::onHit(HitRecord*) { return false; }
void IceDragonControl::onHitApplied(HitRecord*) {}
bool IceDragonControl::tryBlock(HitRecord*) { return false; }
void IceDragonControl::onDeath(HitRecord*) {}
bool IceDragonControl::interceptHit(HitRecord*) { return false; }
bool IceDragonControl::isDead() { return health <= 0.0f; }

bool IceDragonControl::setState(const s32* newState, const bool* runEnter)
{
    (void)runEnter;
    state = *newState;
    return true;
}
s32 IceDragonControl::chooseNextAttack() { return 0; }
s32 IceDragonControl::refillAttackPlan() { return 0; }
void IceDragonControl::queueAttack(const s32*) {}
s32 IceDragonControl::popAttack() { return 0; }
s32 IceDragonControl::distanceBand(fw::GameObjectBase*) const { return 0; }
f32 IceDragonControl::animSpeedScale() const { return 1.0f; }
f32 IceDragonControl::attackDamageScale() const { return 1.0f; }
void IceDragonControl::trackAttackPoint() {}
void IceDragonControl::findAttackMarker() {}
void IceDragonControl::setOwner(fw::GameObjectBase* owner) { ownerLink.set(owner); }

void IceDragonControl::activate(IceDragonControl*) {}
void IceDragonControl::hitReaction() {}
s32 IceDragonControl::computePhase() const { return 0; }
f32 IceDragonControl::healthFraction() const { return 0.0f; }
void IceDragonControl::lookSee() {}
void IceDragonControl::turnToPoint(const Vec3&) {}
void IceDragonControl::kill() {}

void registerIceDragonControlType()
{
    registerControlFactory("IceDragonControl", IceDragonControl::create);
}
