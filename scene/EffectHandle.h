// Effects are 'node' graphs played as graph instances, usually with a sound. Game code holds a
// running effect through an EffectHandle: a weak handle that reads empty by itself once the
// instance is deleted, and that can ask the instance to wind down when released. Effects start by
// resource or by name; a name under "fx/" also plays the 'wave' sound of the same path under
// "sounds/".
#pragma once

#include "core/Allocator.h"
#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Scheduler.h"
#include "core/Types.h"
#include "scene/CellIdList.h"
#include "scene/NodeGraphInstance.h"

class GraphOwner;
class Scheduler;
class TransformNode;
struct NodeGraphResource;

constexpr int kEffectNameCapacity = 260; // 259 characters and the terminator

class EffectHandle {
public:
    // Flag bits.
    static constexpr u32 kUnloadOnRelease = 1u << 0;     // release asks the instance to unload
    static constexpr u32 kDetachOnRelease = 1u << 1;     // release detaches it from its owner
    static constexpr u32 kUnloadWhenOwnerLost = 1u << 2; // the instance unloads when its owner goes
    static constexpr u32 kLevelAllocator = 1u << 3;      // play builds from the level allocator

    EffectHandle() = default;
    ~EffectHandle(); // release, then unlink
    EffectHandle(const EffectHandle&) = delete;
    EffectHandle& operator=(const EffectHandle&) = delete;

    NodeGraphInstance* getInstance() const { return link.target(); }
    bool isNull() const { return getInstance() == nullptr; }

    // Releases, then starts the sound (fire and forget) and the graph; either resource may be
    // null. The handle stays empty when there is no graph or its build fails. owner and matrix
    // may be null; scheduler null means the game scheduler.
    void play(NodeGraphResource* node, const void* wave, const CellIdList& cells, u32 flags,
              GraphOwner* owner, const Matrix44* matrix, Scheduler* scheduler, int group);
    // Releases, then holds the instance with these flags.
    void attach(NodeGraphInstance* instance, u32 flags, GraphOwner* owner, const Matrix44* matrix);
    // Acts on the flags (unload, detach) and empties the handle; nothing when already empty.
    void release();

    // Forwarders to the held instance; nothing (or null) on an empty handle.
    void setMatrix(const Matrix44& matrix);
    void setOwner(GraphOwner* owner);
    void clearOwner();
    void setCells(const CellIdList& cells);
    void requestUnload(bool deferred);
    void attachToBone(const char* name);
    TransformNode* findTransform(const char* name) const;
    Node* findLinkNode(const char* name) const;

    u32 flags = 0;

private:
    WeakObjectRef<NodeGraphInstance> link;
};

// The sound that goes with an effect: the text before the first "fx/" kept, that "fx/" become
// "sounds/", the rest kept. False, with out empty, when the name holds no "fx/" or the result
// would not fit kEffectNameCapacity.
bool effectSoundName(const char* effectName, char (&out)[kEffectNameCapacity]);

// Finds the 'node' resource of the name and the 'wave' resource of its sound (any group) and
// plays them into the handle; an empty or null name plays nothing.
void playEffectByName(const char* name, EffectHandle& handle, const CellIdList& cells, u32 flags,
                      GraphOwner* owner, const Matrix44* matrix, Scheduler* scheduler, int group);
// On the game scheduler; group -1 means SCHED_FX.
void playEffect(const char* name, EffectHandle& handle, const CellIdList& cells, u32 flags, GraphOwner* owner,
                const Matrix44* matrix, int group = -1);

// Where effect graphs take their memory: the scene context's effect allocator, or its level
// allocator (the heap's without a context).
Allocator& effectAllocator(bool level = false);
// The game scheduler; null when there is none.
Scheduler* effectScheduler();
// A list of that one cell (empty for kNoCellId), and of the game's current cell.
CellIdList cellListOf(u16 cellId);
CellIdList currentCellList();
// Starts a fire-and-forget voice of a 'wave' resource: 3D at the matrix's translation when a
// matrix is given, otherwise flat (placed at the origin when it is 3D all the same). A volume
// below 0 dB and distances are applied when given (distance 0: left as it is).
void startEffectSound(const void* wave, const Matrix44* matrix, bool positional, f32 volume = 0.0f,
                      f32 minDistance = 0.0f, f32 maxDistance = 0.0f);
