// The character bodies. ZUvoCritter is an animated thing with a control that steers it and a
// physics frame that moves it; it plays animations by index into the one animation name table and
// arms each animation's sound-effect script. Critter is the game's own character body: a costume
// species borrows the animations it lacks from a base species, every character runs a default
// effect graph, calls footstep scripts, may pick a texture variant, and hands the effects it hosts
// one fixed block of ten parameter values. Both are created by game objects, set up once and run
// as scheduler tasks. Main thread only.
#pragma once

#include "body/AnimNameTable.h"
#include "body/AnimatedThing.h"
#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "scene/EffectHandle.h"
#include "script/LuaRef.h"

#include <vector>

struct Animation;
class PhysicsFrame;
class ZUvoCritterControl;
class ZUvoSpecies;

namespace fw {
class GameObjectBase;
class RTTI;
} // namespace fw

namespace zym {
class Cell;
}

// The game object that owns a scene object, as the game's start-up answers it: true and both
// outputs set when one does.
using ThingOwnerQuery = bool (*)(const zym::Thing* thing, fw::GameObjectBase*& ownerOut, s32& idOut);

// A new control of the named type, null for an unknown one: the controls answer it, above the
// bodies (control/ControlFactory.h's createControl, which the game's start-up installs).
using ControlMaker = ZUvoCritterControl* (*)(const char* type);

// The control type a species without a known one gets.
constexpr const char* kFallbackControlType = "DummyControl";
constexpr f32 kSetupHoldValue = 2.0f;
constexpr int kCritterParamCount = 10;

class ZUvoCritter : public AnimatedThing {
public:
    // The animated thing of the record; every own field at its initial value.
    explicit ZUvoCritter(const AnimatedThingInit& init);
    // The physics frame, then the control, then the animated thing.
    ~ZUvoCritter() override;
    ZUvoCritter(const ZUvoCritter&) = delete;
    ZUvoCritter& operator=(const ZUvoCritter&) = delete;

    // Scene object: the animated thing's run, the control's update with the scheduler's frame
    // time, then updateTouches.
    void run() override;
    // The animated thing's, then the same placement to the physics frame.
    void setOrigin(const Vec3& origin, const Quat& orientation) override;
    // The game object that owns this body (through the owner query); 0 when none does.
    s32 owningObjectId() const override;
    PhysicsFrame* getPhysicsFrame() const override;

    virtual const fw::RTTI& getClassRecord() const; // "ZUvoCritter"
    // Scale and bounds from the species, the body instance with id 0, the control by the
    // species' controlType, then the physics frame from a copy of the species' settings.
    virtual void setup(const AnimatedThingInit& init);
    virtual PhysicsFrame* createPhysicsFrame(); // a plain frame
    // Tells every other scene object overlapping the position that this character touches it.
    virtual void updateTouches();
    // Whether the species' table holds an animation at the index.
    virtual bool hasAnim(int index) const;
    // Plays a resource, not an index: the channel's index becomes 0; no script is armed.
    virtual void setChannelAnimation(const Animation* animation, u32 flags, const u8* boneMask, int channel);
    // Plays the species' animation of the index (PLAY_LOOP: an index already current is left
    // alone, and a switch within one sync group keeps the phase). Indices outside the table play
    // nothing and record nothing.
    virtual void playAnimIndex(int index, u32 flags, const u8* boneMask, int channel);
    // Arms anim_sound_effects.<resourceName>.<name>.script as the animation script when it is a
    // function; otherwise keeps the current one.
    virtual void setAnimScriptByName(const char* name, const Animation* animation);
    virtual void setAnimScriptByIndex(int index, const Animation* animation);
    // Sends the object a contact event {2, this, position} carrying the value; null does nothing.
    virtual void sendPositionEvent(zym::Thing* object, const Vec3& position, f32 value);

    // Places the physics frame as a warp does (hold value 1); nothing without a frame.
    void warpTo(const Vec3& position, const Quat& orientation, zym::Cell* cell);
    // The "m_head" marker position (3 floats), then the orientation (4 floats).
    void getHeadPlacement(f32 out[7]) const;
    // The radius navigation keeps around the body: the species' boundRadius (1 without species).
    f32 getBoundingRadius() const;
    // The owner of this body through the owner query; false (null, -1) when none does.
    bool findOwner(fw::GameObjectBase*& ownerOut, s32& idOut) const;

    // The world position of a marker of the first body instance with a skeleton, under the given
    // world matrix or the character's own (its position and orientation); the matrix's
    // translation when the marker is missing.
    static Vec3& getCharacterMarkerPosition(Vec3& out, const ZUvoCritter& character, const char* markerName,
                                            const Matrix44* world);

    static const fw::RTTI& classRecord(); // a root class
    // Set by the game's start-up; unset, no body has an owner.
    static void setOwnerQuery(ThingOwnerQuery query);
    static ThingOwnerQuery getOwnerQuery();
    // Set by the game's start-up; unset, no character gets a control.
    static void setControlMaker(ControlMaker maker);
    static ControlMaker getControlMaker();

    // The two effect levels of the health tint that a health icon over the body writes.
    f32 healthTint[2] = {0.0f, 0.0f};
    ZUvoCritterControl* control = nullptr; // owned; made by setup
    PhysicsFrame* physicsFrame = nullptr;  // owned; made by setup, deleted before the control
    s32 currentAnimIndex[kAnimChannels] = {0, 0, 0};
    u32 lastPlayFlags = 0;
    bool animStarted = false; // an animation was started by index

protected:
    // Species index lookups shared with the costume path.
    bool tableHolds(const ZUvoSpecies* from, int index) const;
    bool keepsPhase(int channel, int index, u32 flags, f32& phaseOut) const;
};

// A node of the owner's list of weak references to this body: head points at the list's head
// pointer in the owner, next at the following node.
struct CritterOwnerLink {
    CritterOwnerLink** head = nullptr;
    CritterOwnerLink* next = nullptr;
    fw::GameObjectBase* owner = nullptr; // the object whose list head is linked; null: none

    // Unlinks first; a null head leaves the link empty.
    void link(CritterOwnerLink** listHead, fw::GameObjectBase* object);
    // Walks the owner's list to the node before this one and bypasses it.
    void unlink();
};

using VariantListener = void (*)(s32 variant, fw::GameObjectBase* owner);

class Critter : public ZUvoCritter {
public:
    // Then the costume fallback species and the footstep scripts of the species.
    explicit Critter(const AnimatedThingInit& init);
    // Stops and releases the default effect, releases the footstep scripts, unlinks from the
    // owner, then the ZUvoCritter destruction.
    ~Critter() override;

    void run() override; // ZUvoCritter's, then followDefaultEffect
    f32 getRadius() const override;
    // The 'banm' resource of the name, else "characters/<resourceName>/<name>", else the same
    // under the base species; null when none exists.
    const Animation* findAnimation(const char* name) const override;
    const fw::RTTI& getClassRecord() const override; // "Critter" under "ZUvoCritter"
    // ZUvoCritter's, then the default effect, the body collision marker of "basic_character",
    // then the hold value.
    void setup(const AnimatedThingInit& init) override;
    PhysicsFrame* createPhysicsFrame() override; // a navigation frame with the critter area mask
    bool hasAnim(int index) const override;      // the species', else the base species'
    // An index the costume lacks plays from the base species, from its start unless the phase
    // is kept; otherwise ZUvoCritter's.
    void playAnimIndex(int index, u32 flags, const u8* boneMask, int channel) override;
    // The first effect that asks fixes the block; every request gets the block back.
    void exchangeParameters(std::vector<f32>* values) override;

    virtual void playIdle(); // "idle", looping, channel 0
    // Fires the footstep scripts whose times the channel-0 animation crossed since the last call,
    // with the owner's id and the surface under the feet.
    virtual void updateFootsteps();
    // groundSurface := the sound material of the ground right below the body (0 for none).
    void updateGroundSurface();

    // The index of the named animation for this body: 0 when no resource has that name, -1 when
    // the resource is in no entry of the searched table.
    s32 findAnimIndex(const char* name) const;
    // Resolves the run-time indices 98 to 168 again, in the species and the base species.
    void refreshDynamicAnims();

    // (Re)starts the default effect graph "characters/<species>/fx/fx_default".
    void createDefaultEffect();
    void stopDefaultEffect();
    // The default effect's physics follows its nodes; it turns keyframed as the settle count ends.
    void followDefaultEffect();
    // Applies a requested texture variant to the primary instance's variant material.
    void applyTextureVariant();
    // Moves the physics frame, tracing the cell from the body's centre.
    void teleport(const Vec3& position, const Quat& orientation);

    static const fw::RTTI& classRecord();

    bool paramsCaptured = false;
    f32 params[kCritterParamCount] = {};
    EffectHandle defaultEffect;
    s32 textureVariant = -2; // -2 none or applied, -1 random, else the variant
    CritterOwnerLink variantOwnerLink;
    VariantListener variantListener = nullptr;
    f32 footstepTime = 0.0f; // channel-0 seconds at the last footstep check
    LuaRef footstepLeft;
    LuaRef footstepRight;
    s32 groundSurface = 0;
    s32 effectSettleFrames = 0;
    ZUvoSpecies* baseSpecies = nullptr; // the costume's fallback; not owned

private:
    void findBaseSpecies();
    void findFootstepScripts();
    const Animation* findUnder(const ZUvoSpecies* from, const char* name) const;
};
