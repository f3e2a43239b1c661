#include "combat/Combat.h"

#include "combat/CombatBrainFace.h"
#include "combat/CombatControl.h"
#include "core/RTTI.h"
#include "gameobject/GameObjectFactory.h"

namespace {

[[maybe_unused]] const fw::RTTI& registered = Combat::classRecord();

Combat*& ringCurrent()
{
    static Combat* current = nullptr;
    return current;
}

} // namespace

const fw::RTTI& Combat::classRecord()
{
    static const fw::RTTI record("GOBCombat", "ComplexObject");
    return record;
}

fw::GameObjectBase* Combat::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    const ZUvoGameObjectInit init(*record, nullptr);
    return static_cast<ComplexObject*>(new Combat(init));
}

Combat::Combat(const ZUvoGameObjectInit& init) : CombatObjectPart(init)
{
    linkIntoRing();
}

Combat::~Combat()
{
    unlinkFromRing();
}

Combat* Combat::of(fw::GameObjectBase* object)
{
    auto* gameObject = dynamic_cast<GameObject*>(object);
    return gameObject ? static_cast<Combat*>(gameObject->asKind(GameObjectKind::Combat)) : nullptr;
}

void* Combat::asKind(GameObjectKind kind)
{
    if (kind == GameObjectKind::Combat)
        return static_cast<void*>(this);
    return ComplexObject::asKind(kind);
}

bool Combat::queryInterface(s32 interfaceId, void*& out)
{
    return ComplexObject::queryInterface(interfaceId, out);
}

bool Combat::getInterface(s32 interfaceId, void*& out)
{
    return ComplexObject::getInterface(interfaceId, out);
}

Critter* Combat::body() const
{
    return reinterpret_cast<Critter*>(getCritter());
}

CombatControl* Combat::control() const
{
    return combat::combatControlOf(const_cast<ComplexObject*>(static_cast<const ComplexObject*>(this)));
}

Vec3 Combat::position() const
{
    Vec3 out;
    ComplexObject::getPosition(out);
    return out;
}

void Combat::linkIntoRing()
{
    Combat*& current = ringCurrent();
    if (!current) {
        ringNext = ringPrev = this;
        current = this;
        return;
    }
    ringNext = current;
    ringPrev = current->ringPrev;
    ringPrev->ringNext = this;
    current->ringPrev = this;
}

void Combat::unlinkFromRing()
{
    Combat*& current = ringCurrent();
    if (!ringNext)
        return;
    if (ringNext == this) {
        current = nullptr;
    } else {
        if (current == this)
            current = ringNext;
        ringPrev->ringNext = ringNext;
        ringNext->ringPrev = ringPrev;
    }
    ringNext = ringPrev = nullptr;
}

Combat* Combat::currentTurn()
{
    return ringCurrent();
}

void Combat::advanceRing()
{
    Combat*& current = ringCurrent();
    if (current)
        current = current->ringNext;
}

// Placeholders of the class and life section; the character's own work replaces them.
Combat* Combat::setupCharacter(const char*, const Vec3&, const Quat&, Combat*, const char*)
{
    return nullptr;
}
void Combat::setControlMode(const s32& mode, const bool&)
{
    controlMode_ = mode;
}
void Combat::updateCharacter(f32 frameTime)
{
    ComplexObject::update(frameTime);
}
bool Combat::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    return ComplexObject::createBehavior(command, behavior);
}
Combat* Combat::switchCharacter(const char*)
{
    return nullptr;
}
void Combat::onCharacterChanged(fw::GameObjectBase*) {}
void Combat::removeFromWorld() {}
void Combat::stopMovement() {}
bool Combat::hasSuperArmour() const
{
    return false;
}
bool Combat::registerContactAttacker(AttackerObject*)
{
    return false;
}
void Combat::clearContactAttackers() {}
void Combat::startLeverPull(const Vec3&, const Quat&, f32) {}
void Combat::startLeverPull(s32, const Vec3&, const Quat&, f32) {}
void Combat::becomePlayer(Combat*, u32, bool) {}
void Combat::resetLevelCombatData() {}
Combat* Combat::findNearestCharacter(const Vec3&, u32, const Combat*, f32, f32*)
{
    return nullptr;
}
Combat* Combat::findNearestAICharacter(const Vec3&, f32*)
{
    return nullptr;
}
Combat* Combat::findPlayerCombat()
{
    return nullptr;
}
f32 Combat::distSqToStoredPoint() const
{
    return 0.0f;
}
Vec3 Combat::aimPoint() const
{
    return position();
}
void Combat::getAimTransform(f32 out[7])
{
    for (int i = 0; i < 7; ++i)
        out[i] = 0.0f;
}
bool Combat::isShieldGuarding()
{
    return false;
}
bool Combat::shieldIconDone(CombatIcon*)
{
    return true;
}
bool Combat::ragdollIconDone(CombatIcon*)
{
    return true;
}
bool Combat::dizzyIconDone(CombatIcon*)
{
    return true;
}
void Combat::setPosition(const Vec3&) {}
void Combat::setOrientation(const Quat&) {}
const char* Combat::characterKey() const
{
    return characterName;
}
const char* Combat::baseCharacterKey() const
{
    return characterName;
}
bool Combat::runsBehavior(s32) const
{
    return false;
}
f32 Combat::knockOutTime() const
{
    return 0.0f;
}
bool Combat::brainHasTarget() const
{
    return false;
}
void Combat::setBrainHasTarget(bool) {}
bool Combat::brainKeepsBody() const
{
    return false;
}

namespace combat {
void registerCombatCharacter()
{
    GameObjectFactory::registerType(Combat::kTypeId, Combat::create);
}
} // namespace combat
