// The scene object of every character: it holds the character's body instances, places them with
// a position, an orientation and a uniform scale, answers the scene's placement, bounds and
// collision queries for them, draws them by level of detail and, as a scheduler task, advances
// them once per tick with the sounds and the script of the current animation. Its character data
// comes from its species. Main thread only.
#pragma once

#include "body/BodyInstanceList.h"
#include "body/EffectHost.h"
#include "core/Quat.h"
#include "physics/PhysicsCharacter.h"
#include "scene/EffectHandle.h"
#include "scene/Thing.h"
#include "script/LuaRef.h"

#include <map>
#include <memory>
#include <vector>

class AnimatedThing;
class QuadShadow;
class SoundVoice;
class ZUvoSpecies;
struct SoundDefinition;

// Who owns a thing and whether the owner holds one of the game's player slots: the game-object
// manager's answers, which the game's start-up installs (the bodies sit below the game objects).
// Unset, a thing has no owner and is no player's, so no trigger volume senses it.
struct ThingOwnerQueries {
    const GameObject* (*owner)(const zym::Thing* thing) = nullptr;
    bool (*isPlayer)(const zym::Thing* thing) = nullptr;
};
ThingOwnerQueries& thingOwnerQueries();

// What keeps a list of its things and hears when one is released.
class AnimatedThingOwner {
public:
    virtual ~AnimatedThingOwner() = default;
    virtual void onThingReleased(u32 ownerData) = 0;

    AnimatedThing* firstThing = nullptr; // linked through the things' ownerLink.next
};

struct AnimatedThingInit {
    AnimatedThingOwner* owner = nullptr; // null: none
    u32 ownerData = 0;
    const ZUvoSpecies* species = nullptr; // not owned
    zym::Cell* cell = nullptr;            // null: none
    Vec3 position{};
    Quat orientation = kQuatIdentity;
    Scheduler* scheduler = nullptr;
    u8 taskGroup = 0;
};

// A sound waiting for an animation time. Free while sound is null; it may still follow its voice.
struct QueuedAnimSound {
    const SoundDefinition* sound = nullptr;
    SoundVoice* voice = nullptr; // followed while it plays; not owned
    f32 offset = 0.0f;           // animation seconds
    f32 elapsed = 0.0f;          // animation seconds since it was queued
    f32 volume = 0.0f;           // decibels
    f32 pitch = 0.0f;            // octaves
    f32 nearDistance = 0.0f;
    f32 farDistance = 0.0f;
    u32 flags = 0; // voice start flags; 0x20 is added at the start
};

constexpr int kQueuedAnimSounds = 8;
constexpr f32 kNearDistance = 10.0f;

// While raised the draw records the camera distance, which slows the pose updates of far things.
extern u8 g_recordViewDistance;

class AnimatedThing : public zym::SceneThing,
                      public EffectHost,
                      public BodyInstanceList,
                      public PhysicsCharacter {
public:
    explicit AnimatedThing(const AnimatedThingInit& init);
    ~AnimatedThing() override;

    // Placement. Each ends by refreshing the bounds.
    void placeInCell(const Vec3& position, const Quat& orientation, zym::Cell* cell);
    // The cell is traced through the portals from the old position (none stays none).
    void setPositionOrientation(const Vec3& position, const Quat& orientation);
    virtual void setOrigin(const Vec3& origin, const Quat& orientation);
    void translate(const Vec3& delta);
    void setOrientation(const Quat& q);
    void setScale(f32 s);
    void getOriginAndOrientation(Vec3& originOut, Quat& orientationOut) const;
    void getOriginMatrix(Matrix44& out) const; // no scale, no offset
    // Rotation times scale, with the translation at the image of (0, 0, -0.05), unscaled.
    void getWorldMatrix(Matrix44& out) const override;

    // Animation requests. Channels are 0, 1 and 2.
    void playAnim(const Animation* animation, u32 flags, int channel);
    bool isAnimDone(int channel) const; // -1: any of the three
    Ragdoll* getPhysicsObject() const;  // the primary instance's ragdoll, or null
    void setChannelBoneMask(int channel, const u8* mask);
    virtual const Animation* findAnimation(const char* name) const;
    BodyInstance* primaryInstance() const; // the first with id 0

    // Sounds and script of the current animation.
    void queueAnimSound(const SoundDefinition* sound, f32 offset, f32 nearDistance, f32 farDistance,
                        f32 pitchSemitones, f32 volume, u32 flags);
    void setAnimScript(const LuaRef& script);

    // Effects played on this thing, kept by id (from 1, never reused by one thing).
    s32 attachEffect(const void* effect);
    // Unbinds the effect from this host (it goes on where it is); forget drops the id. An unknown
    // id does nothing.
    void detachEffect(s32 id, bool forget);
    // Lets the effect finish and drops the id; an unknown id does nothing.
    void stopEffect(s32 id);
    // The id of the game object that owns this thing; 0 when none does.
    virtual s32 owningObjectId() const;

    // Bounds, level of detail and drawing.
    virtual void updateBounds();
    virtual f32 updateLod(f32 distance);
    virtual bool isNearDistance(f32 distance) const { return distance <= kNearDistance; }
    bool isNearPoint(const Vec3& point) const;
    void advancePose();
    // The main draw at the camera distance; pass bit 1 the opaque list, bit 4 the transparent.
    void drawAt(s32 pass, f32 distance);
    void drawPass(s32 pass);
    // A box query against a sphere of radius r at the position (and two more along the world Z
    // axis when the aspect is above 1), or against the skinned skeleton's bone spheres when the
    // species asks for it. transforms: query to world, then world to query.
    bool collideBox(const Aabb& box, const Matrix44 transforms[2], Vec3& pointOut, Vec3& normalOut) const;

    // The deferred delete: the owner hears of it, the thing goes to the game instance's deferred
    // deletes (deleted at once without a game instance).
    virtual void release();

    // Scene object.
    void run() override;
    s32 ownerId() const override { return -1; }
    void worldToLocal(Vec3& out, const Vec3& point) const override;
    void localToWorld(Vec3& out, const Vec3& point) const override;
    void getOrientation(Quat& out) const override { out = orientation; }
    f32 getRadius() const override;
    bool sweepTest(const zym::SweepQuery& query, zym::SweepHit& hit) override;
    bool rayTest(const zym::RayQuery& query, zym::RayHit& hit) override;
    void getPlacement(zym::Placement& out) const override;

    // Drawable.
    f32 drawDistance() const override;
    Quat& renderOrientation(Quat& out) const override;
    void draw(s32 pass) override;                                  // at the last recorded distance
    void render(s32 pass, const zym::RenderEntry& entry) override; // at the entry's distance
    const Aabb& getBounds() const override { return bounds; }
    bool isDynamic() const override { return true; }

    // Effect host.
    using zym::SceneThing::getCells;
    void getCellIds(std::vector<u16>& out) const override;
    u32 findPoint(const char* name) const override;
    void getPoint(u32 reference, TransformRecord& out) const override;
    void addAttachment(zym::Renderable* drawable) override;
    void removeAttachment(zym::Renderable* drawable) override;
    const void* getAnimTable() const override;

    // What the physics asks of a character.
    Vec3 getPosition() const override { return position; }
    Quat getOrientation() const override { return orientation; }
    f32 getCollisionAspectRatio() const override;
    f32 getAnchorZ() const override;
    const char* getSpeciesName() const override;
    void setPositionOrientation(const Vec3& position, const Quat& orientation, bool traceCell) override;
    zym::Cell* getCurrentCell() const override { return currentCell; }
    void changeCell(zym::Cell* cell) override;
    const void* findMarker(const char* name) const override;
    const void* getPrimaryBodyInstance() const override { return primaryInstance(); }
    s32 getTypeId() const override { return -1; }
    PhysicsFrame* getPhysicsFrame() const override { return nullptr; }
    // Through thingOwnerQueries.
    const GameObject* getGameObject() const override;
    bool isPlayerThing() const override;

    const ZUvoSpecies* species = nullptr; // not owned
    f32 viewDistance = 0.0f;
    f32 scale = 1.0f;
    bool radiusEnabled = true;
    bool runStarted = false;
    Quat orientation = kQuatIdentity;
    Vec3 origin = {0.0f, 0.0f, 0.0f};
    Aabb bounds = kEmptyAabb;
    struct {
        AnimatedThingOwner* owner = nullptr;
        AnimatedThing* next = nullptr;
    } ownerLink;
    u32 ownerData = 0;
    std::vector<zym::Renderable*> attachments; // not owned
    f32 lodCurrent = 0.0f;
    f32 lodTarget = 0.0f;
    f32 alpha = 1.0f;
    std::map<s32, std::unique_ptr<EffectHandle>> effects; // owned while effects keep no handles
    s32 lastEffectId = 0;
    LuaRef animScript;
    bool animScriptStarted = false;
    QueuedAnimSound queuedSounds[kQueuedAnimSounds];
    const Animation* currentAnim[kAnimChannels] = {};
    QuadShadow* shadow = nullptr; // owned

protected:
    void instanceCreated(BodyInstanceNode& node) override;

private:
    Vec3 originOf(const Vec3& at, const Quat& q) const;
    // Hands the primary instance's ragdoll the callbacks that read and move this thing.
    void bindRagdoll();
    void linkOwner(AnimatedThingOwner* owner);
    void unlinkOwner();
    void runAnimScript();
    void runQueuedSounds();
    f32 primarySpeed() const;
    Vec3 voicePosition() const;
    void setEllipsoidBox(Aabb& out) const;
};

// Starts the thing's animation script on its scheduler with the owner's id as its one argument.
bool startAnimScript(const LuaRef& script, Scheduler* scheduler, int group, s32 objectId);
// The function anim_sound_effects[character][animation].script; empty when it is no function.
LuaRef findAnimScript(const char* character, const char* animation);
