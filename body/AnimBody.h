// The body the character-preview tool shows: body parts in layers of their own, each with a queue
// of clips that play in turn and loop, and that can wait for one another at pause entries; the
// clips' sound scripts and effects as the game has them; and a cross-faded level of detail, chosen
// by hand or from the camera distance. Bodies and clips missing from memory are loaded on demand
// through the 'minf' index "animlist" (its layout is core/ListResource.h's). The developer menu's
// character preview makes one. Main thread only.
#pragma once

#include "body/BodyInstanceList.h"
#include "body/EffectHost.h"
#include "core/Quat.h"
#include "scene/EffectHandle.h"
#include "scene/Thing.h"
#include "script/LuaRef.h"

class AnimBody;

struct AnimQueueEntry {
    static constexpr int kNameCapacity = 20;

    LuaRef script;
    const Animation* animation = nullptr; // null: a pause entry
    const void* effect = nullptr;         // a 'node' resource; null: none
    AnimQueueEntry* next = nullptr;
    u8 loop = 0;
    char name[kNameCapacity] = {}; // the clip's name, set only with a script
};

// Hosts one effect on one layer's body: points are looked up in that body alone.
class EffectProxyHost : public EffectHost {
public:
    EffectProxyHost(AnimBody* owner, BodyInstance* instance) : owner(owner), instance(instance) {}
    ~EffectProxyHost() override { handle.release(); }

    void getWorldMatrix(Matrix44& out) const override;
    void getCellIds(std::vector<u16>& out) const override;
    u32 findPoint(const char* name) const override; // no layer id in the reference
    void getPoint(u32 reference, TransformRecord& out) const override;

    EffectHandle handle;
    AnimBody* owner;        // not owned
    BodyInstance* instance; // not owned
    EffectProxyHost* next = nullptr;
};

enum AnimLayerState : s32 {
    LAYER_FREE_RUNNING = 0, // the queue simply loops
    LAYER_TO_PAUSE = 1,     // running toward a pause entry
    LAYER_AT_PAUSE = 2,     // waiting at a pause entry
};

struct AnimBodyLayer {
    static constexpr int kVisibleBits = 128;
    static constexpr int kFirstMarkerBit = 2;

    bool isVisible(int bit) const;     // false past the last bit
    void setVisible(int bit, bool on); // bits past the last are ignored

    s32 id = 0;
    u32 visible[kVisibleBits / 32] = {}; // bit 0 the body, then the markers' labels, then the bones'
    AnimBodyLayer* next = nullptr;
    AnimQueueEntry* queue = nullptr;
    AnimQueueEntry* current = nullptr;
    EffectProxyHost* proxies = nullptr;
    s32 state = LAYER_FREE_RUNNING;
};

class AnimBody : public zym::SceneThing, public EffectHost, public BodyInstanceList {
public:
    static constexpr const char* kIndexName = "animlist";

    AnimBody(); // on the game scheduler (the application's without one), group 0, from now on
    ~AnimBody() override;

    // A new layer whose body hangs from attachName of the body with parentId (-1: none); its id,
    // or -1 without the index or the body.
    s32 addLayer(const char* bodyName, s32 parentId, const char* attachName);
    void removeLayer(s32 id); // -1: all
    // Appends the clip at path to the queues of the layers with that id (-1: all); false when the
    // clip is missing or no layer took it.
    bool queueAnimation(const char* path, s32 layer, bool loop);
    bool bindAnimScript(const char* path, AnimQueueEntry& entry);
    void addPause(s32 layer);
    void clearQueue(s32 layer);
    void deleteLayerEffects(s32 layer);
    bool attachEffectToLayer(s32 layerId, const char* effectPath);
    AnimBodyLayer* findLayer(s32 id) const;

    // Resources by name, loaded through the index when missing; null when still missing.
    static const BodyResource* findBodyLazy(const char* name, const char* indexName);
    static const Animation* findAnimLazy(const char* name, const char* indexName);

    f32 updateLod(f32 distance);
    void recomputeBounds();

    void run() override;
    void getOrientation(Quat& out) const override { out = orientation; }
    Quat& renderOrientation(Quat& out) const override;
    void draw(s32 pass) override;
    const Aabb& getBounds() const override { return bounds; }
    bool isDynamic() const override { return true; }

    // Effect host.
    using zym::SceneThing::getCells;
    void getWorldMatrix(Matrix44& out) const override; // no scale, no offset
    void getCellIds(std::vector<u16>& out) const override;
    u32 findPoint(const char* name) const override;
    void getPoint(u32 reference, TransformRecord& out) const override;

    AnimBodyLayer* layers = nullptr; // owned; newest first
    Aabb bounds = kEmptyAabb;
    Quat orientation = kQuatIdentity;
    s32 lastLayerId = -1;
    s32 manualLod = 0;
    bool autoLod = false;
    EffectHandle playlistEffect;
    f32 lodThresholds[4] = {10.0f, 20.0f, 30.0f, 40.0f};

private:
    void startNext(AnimBodyLayer& layer, BodyInstance* instance);
    void drawLayer(const AnimBodyLayer& layer, BodyInstance* instance, s32 pass, const Matrix44& world,
                   f32 lod);
};

// The eased level of detail shared by every preview body (one exists at a time).
extern f32 g_animBodyLod;
