#include "world/GOBEffect.h"

// Placeholder bodies: the effect base is being written.

GOBEffect::GOBEffect(const ZUvoGameObjectInit& init) : GameObject(init) {}
GOBEffect::GOBEffect() = default;
GOBEffect::~GOBEffect() = default;

bool GOBEffect::queryInterface(s32 interfaceId, void*& out)
{
    return GameObject::queryInterface(interfaceId, out);
}
zym::Cell* GOBEffect::getCell() const { return nullptr; }
bool GOBEffect::handleMessage(const ObjectMessage& message) { return GameObject::handleMessage(message); }
void GOBEffect::setPosition(const Vec3& value) { position = value; }
void GOBEffect::setOrientation(const Quat& value) { rotation = value; }
bool GOBEffect::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    return GameObject::createBehavior(command, behavior);
}
void* GOBEffect::asKind(GameObjectKind kind) { return kind == GameObjectKind::EffectBased ? this : nullptr; }
const fw::RTTI& GOBEffect::classRecord() { return GameObject::classRecord(); }
void GOBEffect::setPlacement(const Vec3& to, const Quat& turn, zym::Cell*)
{
    position = to;
    rotation = turn;
}
void GOBEffect::setScale(f32 value) { scale = value; }
void GOBEffect::setEffectPhysicsKeyframed() {}
Node* GOBEffect::findEffectNode(const char*) { return nullptr; }
void GOBEffect::place(zym::Cell*, const Vec3& to, const Quat& turn, f32 value)
{
    scale = value;
    setPlacement(to, turn, nullptr);
    effectActive = true;
}
bool GOBEffect::startEffect(const char*, GraphOwner*) { return true; }
void GOBEffect::finishEffect() {}
void GOBEffect::releaseEffect() { effectActive = false; }
GOBEffect* GOBEffect::spawnEffectObject(s32, const Vec3&, zym::Cell*, const Quat&, f32) { return nullptr; }
phys::RigidBody* GOBEffect::getEffectRigidBody(s32) const { return nullptr; }
bool GOBEffect::holdsEffectInstance(const NodeGraphInstance* instance) const
{
    return effect.getInstance() == instance;
}
Matrix44 GOBEffect::effectMatrix(bool) const { return Matrix44{}; }
