#include "world/smash/GOBMultiSmash.h"

GOBMultiSmash_Brick* GOBMultiSmash_Brick::spawn(const char*, const Vec3&, const Quat&, const Vec3&, s32) { return nullptr; }
fw::GameObjectBase* GOBMultiSmash_Brick::create(const fw::GameObjectInitData*) { return nullptr; }
bool GOBMultiSmash_Brick::getFirstBodyTransform(Vec3&, Quat&) const { return false; }
fw::GameObjectBase* GOBMultiSmash_Target::create(const fw::GameObjectInitData*) { return nullptr; }
GOBMultiSmash_Tower* GOBMultiSmash_Tower::spawn(const char*, const Vec3&, const Quat&, const Vec3&, s32) { return nullptr; }
fw::GameObjectBase* GOBMultiSmash_Tower::create(const fw::GameObjectInitData*) { return nullptr; }
u32 GOBMultiSmash_Tower::countStanding(s32, bool) { return 0; }
void GOBMultiSmash_Tower::raise() {}
void GOBMultiSmash_Tower::makeTarget() {}
void GOBMultiSmash_Tower::resetIntactness() {}
f32 GOBMultiSmash_Tower::intactness() const { return 1.0f; }
GOBMultiSmash_Ammo* GOBMultiSmash_Ammo::spawn(const Quat&, s32, const Vec3&, const char*, const Vec3&) { return nullptr; }
fw::GameObjectBase* GOBMultiSmash_Ammo::create(const fw::GameObjectInitData*) { return nullptr; }
GOBMultiSmash_Powerup* GOBMultiSmash_Powerup::spawn(const char*, s32, const Vec3&, const Quat&, const Vec3&) { return nullptr; }
fw::GameObjectBase* GOBMultiSmash_Powerup::create(const fw::GameObjectInitData*) { return nullptr; }
