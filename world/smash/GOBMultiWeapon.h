// The castle-smash siege weapon (type id 40, "multi_weapon"): a catapult or crossbow that its
// side's player turns inside a cone, draws back and releases; it throws the loaded ammunition
// along a ballistic arc, pushed sideways by the match's wind.
//
// A weapon is a catapult when its "effectName" holds "catapult" (case-sensitive), else a crossbow;
// its speed k (2 catapult, 4 crossbow) scales its timings. The weapon never fires itself: the
// release posts a weapon event through smashHost, whose handler calls launch (and, for side 1,
// aimAt) on the matching weapon of group 24.
#pragma once

#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Tween.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "platform/physics/Action.h"
#include "scene/GraphOwner.h"
#include "world/GOBEffect.h"
#include "world/PlacedEffectSpawn.h"

#include <cstddef>

class GOBSmashable;
class InputMapping;
class Node;
class NodeGraphInstance;
struct PadState;

class GOBMultiWeapon : public GOBEffect {
public:
    static constexpr s32 kTypeId = 40;
    static constexpr s32 kGroupWeapons = 24;
    static constexpr s32 kGroupLateUpdate = 8;
    static constexpr s32 kInterfaceObject = 0;
    static constexpr s32 kInterfaceTransform = 4;
    static constexpr s32 kAmmoKinds = 4; // 0 normal, 1 gold, 2 cow, 3 fire
    static constexpr f32 kFullDraw = 2.0f;
    static constexpr f32 kLeastShot = 0.1f; // a shorter draw throws nothing
    static constexpr const char* kEmitterNode = "pEmitter1";

    // What the weapon loads: a new ammunition prop of the definition at the pose for the side,
    // or null. The game's own spawns the castle-smash ammunition (type 44); a test may throw
    // other props.
    using AmmoSpawner = GOBSmashable* (*)(const Quat& rotation, s32 side, const Vec3& position,
                                          const char* definitionName, const Vec3& scale);
    static AmmoSpawner ammoSpawner;

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Builds a weapon of the definition at the pose for the side; null when creation fails.
    static GOBMultiWeapon* spawnMultiWeapon(const char* definitionName, const Vec3& position,
                                            const Quat& orientation, s32 side);
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The weapon an object is (its weapon kind query); null for null and every other object.
    static GOBMultiWeapon* of(fw::GameObjectBase* object);
    // The definition a weapon of the kind loads; a kind outside 1 to 3 loads kind 0's.
    static const char* ammoDefinition(bool catapult, s32 kind);

    // A record naming a definition or a template is set up at once for side -1.
    explicit GOBMultiWeapon(const ZUvoGameObjectInit& init);
    // Leaves groups 24 and 8, stops the effect, forgets the loaded ammunition (it stays) and
    // drops the effects that follow the weapon.
    ~GOBMultiWeapon() override;

    // Not controlled, nothing drawn or loaded; baseForward from the rotation; placed with unit
    // scale, a location of the pose, the "effectName" effect and its "pEmitter1" node; groups 24
    // and 8 unless queued for deletion.
    void init(zym::Cell* cell, const Vec3& position, const Quat& rotation, s32 side);

    // 4: the transform part; 0: the object; others none.
    bool getInterface(s32 interfaceId, void*& out) override;
    // 4: the transform part; the rest as a placed game object answers (no placement part).
    bool queryInterface(s32 interfaceId, void*& out) override;
    const char* getTypeName() const override { return "GOBMultiWeapon"; }
    // Controls, loading, the release, the aim tween, the throw and reload timing, then the game
    // object's update. Without the player's input mapping and pad nothing runs for the frame.
    void update(f32 dt) override;
    // The loaded ammunition sits at the launch point.
    void lateUpdate(f32 dt) override;
    void* asKind(GameObjectKind kind) override; // MultiWeapon: the weapon
    GOBMultiWeapon* asMultiWeapon() override { return this; }

    // Loads at once when nothing full is loaded (nothing more when that fails), marks the
    // ammunition launched, tells the mode, and starts the throw with the power. A power that is
    // not finite launches nothing.
    void launch(f32 power);
    // Turns toward the rotation over 0.55 / k seconds.
    void aimAt(const Quat& rotation);
    // Reloads with the kind's definition at the current load, then remembers the kind.
    void spawnAmmo(s32 kind);
    // A random turn about Z within [-0.3, 0.3) radians, kept only inside the cone.
    void jolt();
    // Zeroes the draw and launch state (a new round).
    void resetCharge();
    // Deletes the loaded ammunition and spawns a new one (null: the weapon's default) at the
    // launch point, grown to the load (0 counts as 0.001). The new prop, or null.
    GOBSmashable* reloadAmmo(f32 load, const char* definitionName);
    // The emitter's place raised (and for a crossbow moved forward) and its rotation; without
    // emitter or effect 1 above the weapon, the rotation left as given. rotation may be null.
    void getLaunchPoint(Vec3& position, Quat* rotation) const;
    // Throws the loaded ammunition toward the target point launchPower ahead.
    void releaseAmmo();

    GOBSmashable* loadedAmmunition() const; // null when none is loaded
    f32 speed() const { return isCatapult ? 2.0f : 4.0f; }
    // The candidate's forward keeps within the cone around baseForward.
    bool insideCone(const Quat& candidate) const;



    // The effect's two inputs: firingValue, then the speed factor k (2.0 or 4.0).
    void writeEffectInputs(std::vector<f32>& values);

    PlacedEffectSource<GOBMultiWeapon> effectSource{*this};
    PlacedTransformProvider transformProvider{*this};
    bool isControlled = false;
    bool isCatapult = false;
    s32 ammoKind = 0;
    s32 side = -1;
    s32 playerIndex = -1; // the player slot whose pad drives the weapon; the mode's swap flips it
    f32 drawAmount = 0.0f;
    f32 launchPower = 0.0f;
    f32 fireTimer = 0.0f;   // seconds since the launch; 0: none running
    f32 firingValue = 0.0f; // 1 from the launch until the ammunition leaves
    f32 loadProgress = 0.0f;
    Vec3 baseForward{};
    QuatTween aimTween{};
    WeakObjectRef<fw::GameObjectBase> loadedAmmo;
    // The effect's "pEmitter1" node and the instance it belongs to, not owned: the node counts
    // only while the weapon still holds that instance.
    Node* emitter = nullptr;
    const NodeGraphInstance* emitterInstance = nullptr;

private:
    void readControls(f32 dt, bool fireHeld, const InputMapping& mapping, PadState& pad);
    void switchWeapon();
    void turnBy(f32 angle);
};

// Pushes a thrown ammunition's body across its flight path toward the match's wind, each
// physics step: the wind's direction less its part along the velocity, times the square root of
// the body's mass, times 15 while the strong wind holds and 5 otherwise. The wind's strength does
// not matter; a zero wind pushes nothing.
class MultiAmmoFlightAction final : public phys::Action {
public:
    static MultiAmmoFlightAction* create(phys::RigidBody* body); // null for a null body
    void applyAction(float dt) override;
    // The force for a wind and velocity on a body of the mass.
    static Vec3 forceFor(const Vec3& wind, const Vec3& velocity, f32 mass, bool strongWind);

private:
    explicit MultiAmmoFlightAction(phys::RigidBody* body) : Action(body) {}
};
