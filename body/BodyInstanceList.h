// The bodies of one character: the main body (id 0) and the bodies attached to its bones or
// markers (a weapon in a hand, a hat on the head). The list keeps every parent before the bodies
// attached to it, updates and draws them all, and answers by id or list-wide.
#pragma once

#include "body/BodyInstance.h"
#include "core/Types.h"

class Scheduler;

// A bone or marker of any instance of a list: (instance id << 8) | TransformRef, for instance ids
// 0..15 and indices 0..255 only.
using BodyRef = u32;
constexpr int kMaxBodyRefId = 15;
constexpr int kMaxBodyRefIndex = 255;

// 0 when the id or the index cannot be expressed.
BodyRef makeBodyRef(int id, TransformRef ref);

// The circular list links; the list's sentinel is links alone.
struct BodyListLinks {
    BodyListLinks* next = nullptr;
    BodyListLinks* previous = nullptr;
};

struct BodyInstanceNode : BodyListLinks {
    BodyInstance instance;
    BodyInstanceNode* parent = nullptr; // null: unattached
    s32 id = 0;                         // 0: the main body
    s32 parentId = -1;                  // -1: none
    char attachName[64] = {};           // a marker or bone of the parent; empty: none
    TransformRef attachRef = 0;         // 0: none
};

class BodyInstanceList {
public:
    explicit BodyInstanceList(Scheduler* clock);
    virtual ~BodyInstanceList();
    BodyInstanceList(const BodyInstanceList&) = delete;
    BodyInstanceList& operator=(const BodyInstanceList&) = delete;

    // Replaces any instance of the same id. attachName may be null.
    bool create(int id, const BodyResource* body, int parentId, const char* attachName);
    bool remove(int id);

    void update(f32 minimumInterval);
    void drawAll(zym::SceneThing& drawer, bool translucentPass, bool sharedPass, f32 alpha,
                 f32 levelOfDetail);

    // By id: a missing id makes setters do nothing and getters answer 0 or null.
    BodyInstance* findById(int id) const;
    void setNormalizedTime(int id, int channel, f32 fraction);
    f32 getNormalizedTime(int id, int channel) const;
    f32 getTime(int id, int channel) const;
    f32 getLength(int id, int channel) const;
    u32 getChannelFlags(int id, int channel) const;
    void setChannelSpeed(int id, int channel, f32 speed);

    // Every instance, in list order.
    void playAnimAll(const Animation* clip, u32 flags, int channel);
    void setChannelSpeedAll(int channel, f32 speed);
    void setTimeAll(int channel, f32 time);
    void setNormalizedTimeAll(int channel, f32 fraction);
    void setFadeTime(f32 time); // channel 0, at least 1/4096

    // First match in list order.
    MarkerState* findMarker(const char* name) const;
    void markerPosition(f32 out[3], const char* name) const;
    BodyRef findRef(const char* name);
    bool resolveRef(BodyRef ref, TransformRecord& out) const;
    void getRootMotion(const char* name, f32 dt, f32 translation[3], f32 rotation[4], const Animation* clip);

    // List order; null past the last.
    BodyInstanceNode* first() const { return nodeAt(sentinel.next); }
    BodyInstanceNode* nextOf(const BodyInstanceNode* node) const { return nodeAt(node->next); }

    Scheduler* scheduler;

protected:
    // After create has initialised and linked a new instance.
    virtual void instanceCreated(BodyInstanceNode& node) { (void)node; }

private:
    BodyInstanceNode* nodeAt(BodyListLinks* links) const
    {
        return links == &sentinel ? nullptr : static_cast<BodyInstanceNode*>(links);
    }
    BodyInstanceNode* findNode(int id) const;
    void sortByParent();

    BodyListLinks sentinel;
};
