// The scripted character (type 20, "actor"): a character body that scripts and game code place and
// animate without a fighting brain. It is set up from its properties (the character resource, a
// ground snap, the body, three object groups), plays animations on request, runs the script named
// for a finished animation and goes back to its default animation, or deletes itself when it was
// spawned for one animation; it turns its head toward a look target and runs a script when it is
// destroyed.
#pragma once

#include "core/String.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"

#include <cstddef>
#include <memory>

class Critter;
class HeadLook;
struct HeadLookMessage;
struct PlayAnimMessage;
struct Animation;

class Actor : public ComplexObject {
public:
    static constexpr s32 kTypeId = 20;
    static constexpr s32 kInterfaceTargetPoint = 4;
    static constexpr s32 kPlayAnimMessage = 17;
    static constexpr s32 kLookAtMessage = 19;
    // The object groups an actor joins, in this order, and leaves.
    static constexpr s32 kGroups[] = {17, 16, 8};
    static constexpr s32 kSettleTicks = 10;
    static constexpr s32 kIdleAnim = 1;
    static constexpr s32 kFallbackDefaultAnim = 18;
    static constexpr const char* kDefaultResource = "peasant_1";

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // A record naming a definition node or a template is set up at once; any other record leaves
    // the actor without a body and outside its groups.
    explicit Actor(const ZUvoGameObjectInit& init);
    // "onDeath" runs as a level script; the groups, the head look and the look links go.
    ~Actor() override;

    // A set-up actor at the place (in the cell there), its properties those of the named set;
    // null when the factory makes none.
    static Actor* spawnAt(const Vec3& position, const Quat& orientation, const char* propertyDefinition);
    // The actor an object is; null for null and for every other object.
    static Actor* of(fw::GameObjectBase* object);

    void setUp(const fw::GameObjectInitData& record);

    const char* getTypeName() const override { return "Actor"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GOBActor", child of "ComplexObject"
    void* asKind(GameObjectKind kind) override;
    // 4: the target point; the others as a complex object answers them.
    bool queryInterface(s32 interfaceId, void*& out) override;

    // With a body and a cell the body's physics frame warps there; with a body and no cell the body
    // places itself; without a body nothing.
    void place(const Vec3& position, const Quat& orientation, zym::Cell* cell);

    // 17 (play an animation) and 19 (look at); the rest as a game object handles them.
    bool handleMessage(const ObjectMessage& message) override;
    // Removal, the texture variant, the end of a played animation and the step events.
    void update(f32 dt) override;
    // The character tick: the body's physics back in the world over the first ticks, the head look.
    void lateUpdate(f32 dt) override;

    // Plays the animation resource on the object's body (flags: 2 looping, else 4; plus 1 when the
    // fade-in is exactly 0) and keeps the loop flag when the object is an actor.
    static void playAnimByHandle(fw::GameObjectBase* object, const Animation* animation, bool loop,
                                 f32 fadeIn);
    // The body's current animation is not the default one.
    bool isPlayingOtherAnim() const;
    // The head look stops until the next look-at message.
    virtual void switchHeadLookOff();

    Critter* body() const;

    // Interface 4: the point 0.45 of the body's height above the object (an actor or a cart), and
    // its orientation.
    class TargetPoint final : public AimTarget {
    public:
        explicit TargetPoint(ComplexObject& owner) : owner(owner) {}
        void getAimTransform(f32 out[7]) override;

    private:
        ComplexObject& owner;
    };

    TargetPoint targetPoint{*this};
    u8 animLooping = 0;
    u8 removeWhenAnimDone = 0; // set by code that spawns an actor for one animation
    s32 defaultAnimId = 0;
    FixedString<48> onAnimDoneScript;
    std::unique_ptr<HeadLook> headLook; // made by the first look-at message
    WeakObjectRef<fw::GameObjectBase> lookTargetObject;
    WeakObjectRef<Marker> lookTargetMarker;
    WeakObjectRef<GameObjTempl> lookTargetNode;
    s32 physicsSettleTicks = 0;

private:
    bool playAnimation(const PlayAnimMessage& message);
    bool lookAt(const HeadLookMessage& message);
    void armAnimSoundScript(const char* animName);
    bool lookPoint(Vec3& out) const;
};

// Plays the standard animation of the id on the object's body with the flags of playAnimByHandle
// and keeps the loop flag when the object is an actor. Nothing for an object without a body.
void playObjectAnim(fw::GameObjectBase* object, s32 animId, bool loop, f32 fadeIn);

// The fighting character's descents: an actor of the property set named by the entry (such as
// "actor_rope") at the place, facing as the body does, playing the animation once at the speed
// and deleting itself when it ends; null when none is made.
fw::GameObjectBase* spawnDescentActor(const char* entryName, ZUvoCritter* body, const Vec3& position,
                                      s32 anim, f32 speed);
// Hands spawnDescentActor to the combat code; the game's start-up calls it.
void installActorSpawn();
