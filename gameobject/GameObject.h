// The class the game's own objects derive from. It turns the messages through which level scripts
// drive an actor (play an animation, speak a line, turn, walk, navigate, follow a route, teleport)
// into behaviour commands, each started with an on-done watcher when the script named a callback;
// makes three behaviours of its own; stops a behaviour together with its callback; and has a row
// of type queries that its derived kinds answer.
#pragma once

#include "gameobject/ZUvoGameObject.h"

class AttackerObject;
class CombatTarget;
class EffectMover;
class GOBSmashable;
class GOBMultiWeapon;
class GOBMultiSmash_Brick;
class GOBMultiSmash_Target;
class GOBMultiSmash_Tower;
class GOBMultiSmash_Ammo;

// What a spoken line shows under it. The start-up installs the row that looks up the line's
// subtitle and shows it for the behaviour speaking it (null when none was made); unset, nothing.
namespace dialogueHost {
using SubtitleFn = void (*)(const char* soundRes, BehaviorBase* speaker);
void setSubtitleRow(SubtitleFn fn);
SubtitleFn subtitleRowQuery();
} // namespace dialogueHost

// The derived kinds a type query asks an object for; an object of the kind answers itself (or its
// part of that kind), every other object null.
enum class GameObjectKind {
    ComplexObject,    // complex objects and their actor, combat and cart kinds
    EnemyCart,        //
    Actor,            //
    Combat,           // a combat character (its combat part)
    Pickup,           //
    EffectBasic,      //
    EffectChain,      //
    EffectAnimated,   //
    Unassigned,       // no class answers it
    SmashOrCombat,    // smashables and combat characters
    Pushable,         // smashables, combat characters, sliding blocks and pressure plates
    CombatPart,       // combat characters
    Cannon,           //
    Button,           //
    ButtonPuzzle,     //
    EffectBased,      // every object built on the effect object
    Smashable,        //
    JumpMagnet,       //
    MultiSmashPart,   // the brick, target and tower of a multi-smash
    MultiSmashTarget, //
    MultiSmashTower,  //
    MultiSmashAmmo,   //
    MultiWeapon,      //
};

class GameObject : public zuvo::ZUvoGameObject {
public:
    GameObject() = default;
    explicit GameObject(const ZUvoGameObjectInit& init) : ZUvoGameObject(init) {}

    // Messages 17, 18 and 20 to 24; the rest goes to the placed-object handler.
    bool handleMessage(const ObjectMessage& message) override;
    // 54, 55 and 56 from their pools; the rest as a placed object makes them.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GameObject", child of "ZUvoGameObject"
    GameObject* asGameObject() override { return this; }

    // Hooks the derived kinds fill in; nothing here.
    virtual void notify() {}
    virtual void notify(s32 /*value*/) {}
    virtual void notify(s32 /*a*/, s32 /*b*/, s32 /*c*/) {}
    virtual void* asKind(GameObjectKind /*kind*/) { return nullptr; }
    // The per-view draw that the game-play render asks of the objects of group 7; nothing here.
    virtual void drawInView() {}
    // The game object an object of the framework is; null for null or an object of another family.
    static GameObject* of(fw::GameObjectBase* object);
    // The object's answer for the kind (asKind); null for an object that is not a game object.
    static void* kindOf(fw::GameObjectBase* object, GameObjectKind kind);
    // The combat target the object embeds; null for objects that cannot be struck.
    virtual CombatTarget* getCombatTarget() { return nullptr; }
    // The attacker object of a fighter or an armed prop; null for other objects.
    virtual AttackerObject* getAttackerObject() { return nullptr; }
    // The fighter's meter that mana moves pay from; null for objects without one.
    virtual f32* getMeter() { return nullptr; }
    // What the effect mover behaviour moves: effect objects and breakable props answer their
    // mover; every other object null.
    virtual EffectMover* getEffectMover() { return nullptr; }
    // The breakable prop an object is (the prop answers itself); null for every other object.
    virtual GOBSmashable* asSmashable() { return nullptr; }
    // The castle-smash kind queries: each castle-smash class answers itself for its own query
    // (targets and towers also answer the brick query); every other object null.
    virtual GOBMultiWeapon* asMultiWeapon() { return nullptr; }
    virtual GOBMultiSmash_Brick* asMultiBrick() { return nullptr; }
    virtual GOBMultiSmash_Target* asMultiTarget() { return nullptr; }
    virtual GOBMultiSmash_Tower* asMultiTower() { return nullptr; }
    virtual GOBMultiSmash_Ammo* asMultiAmmo() { return nullptr; }

    // Until the object runs no behaviour of the id: the first one's on-done watchers are removed
    // (so their callbacks never run), then it is killed and removed.
    static void stopBehavior(fw::GameObjectBase& object, s32 behaviorId);

private:
    // Starts the command on a stack of its own and, when it made a behaviour and the callback is
    // not empty, an on-done watcher for it naming the callback. The behaviour, or null.
    BehaviorBase* startWithCallback(BehaviorCommand& command, const char* callback);
    void stopMovement();
};
