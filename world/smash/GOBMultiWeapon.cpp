#include "world/smash/GOBMultiWeapon.h"

GOBMultiWeapon* GOBMultiWeapon::spawnMultiWeapon(const char*, const Vec3&, const Quat&, s32) { return nullptr; }
fw::GameObjectBase* GOBMultiWeapon::create(const fw::GameObjectInitData*) { return nullptr; }
void GOBMultiWeapon::launch(f32) {}
void GOBMultiWeapon::aimAt(const Quat&) {}
void GOBMultiWeapon::spawnAmmo(s32) {}
void GOBMultiWeapon::jolt() {}
void GOBMultiWeapon::resetCharge() {}
