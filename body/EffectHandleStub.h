// STAND-IN for the effect handles of the node-graph effects until the effects issue builds them:
// a handle records the effect it was asked to play and the host it is bound to, makes no graph
// instance (so nothing runs), and answers unbind and the finish request on the instance it would
// have. The effects issue's EffectHandle replaces this header and its callers keep their calls.
#pragma once

#include "core/Types.h"

class EffectHost;
class NodeGraphInstanceStub;
class Scheduler;

class EffectHandle {
public:
    // Records the effect, cell (kNoCell: none), host and flags; no instance is made.
    void play(const void* effect, u16 cell, EffectHost* host, Scheduler* scheduler, u32 flags);
    NodeGraphInstanceStub* instance() const { return graphInstance; }
    void unbind() { host = nullptr; } // the effect goes on where it is, without its host
    void release();                   // forgets the instance

    const void* effect = nullptr; // not owned
    EffectHost* host = nullptr;   // not owned
    u16 cell = 0xffff;
    u32 flags = 0;

private:
    NodeGraphInstanceStub* graphInstance = nullptr; // never made by the stand-in
};
