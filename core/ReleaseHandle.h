// Release handles: the protocol by which the users of a memory area of resource data hold back its
// release and hear when it is released or has moved. Each area has a ReleaseHandle; its users are
// ReleaseObservers, attached to the one handle or registered globally for every handle. A release
// that cannot finish at once is retried each tick by a task of the process-wide scheduler.
//
// Observers are asked the handle's own first, then the global ones, each in list order; every one
// is asked even after a no. An observer may unlink itself, or another observer, while it is
// called. Main thread only.
#pragma once

#include "core/Types.h"

class ReleaseHandle;
class ReleaseObserver;

// States of a handle; requests only ever move it forward.
constexpr s32 kReleaseLive = 0;
constexpr s32 kReleaseRequested = 1; // both questions are still to be answered
constexpr s32 kReleaseAgreed = 2;    // only the finishing question is asked
constexpr s32 kReleased = 3;

// Modes of requestRelease.
constexpr int kReleaseAsk = 0;        // ask whether it may begin, then whether it may finish
constexpr int kReleaseFinishOnly = 1; // ask only whether it may finish
constexpr int kReleaseForce = 2;      // ask nothing; observers are only told

constexpr u32 kNoAgreedTick = 0xffffffff;
// The release task's group on the process-wide scheduler.
constexpr int kReleaseTaskGroup = 12;

// Circular lists linked through their heads; an unlinked link points at itself. Heads have no
// owner.
struct ReleaseObserverLink {
    ReleaseObserverLink* next;
    ReleaseObserverLink* prev;
    ReleaseObserver* owner;
};

struct ReleasePendingLink {
    ReleasePendingLink* next;
    ReleasePendingLink* prev;
    ReleaseHandle* handle;
};

class ReleaseObserver {
public:
    ReleaseObserver();
    ReleaseObserver(const ReleaseObserver&) = delete;
    ReleaseObserver& operator=(const ReleaseObserver&) = delete;

    // The area is valid at handle.address: after a load, or at its new place after a move.
    virtual void onLive(ReleaseHandle& handle);
    virtual bool mayBeginRelease(ReleaseHandle& handle);  // base: true
    virtual bool mayFinishRelease(ReleaseHandle& handle); // base: true
    // The area is gone from handle.address.
    virtual void onReleased(ReleaseHandle& handle);
    virtual ~ReleaseObserver(); // leaves whatever list holds it

    void unlinkObserver();
    bool isLinked() const { return link.next != &link; }

    ReleaseObserverLink link;
};

class ReleaseHandle {
public:
    ReleaseHandle(); // as init(nullptr, 0)
    // Leaves the pending list and lets its own observers go (they stay alive, unlinked).
    ~ReleaseHandle();
    ReleaseHandle(const ReleaseHandle&) = delete;
    ReleaseHandle& operator=(const ReleaseHandle&) = delete;

    // Released, with no observers, in no list.
    void init(void* address, u32 size);
    // Live again (after a load or a move); observers are told. Nothing when already live.
    void makeLive();
    // Moves towards released by the mode (kReleaseAsk, kReleaseFinishOnly, kReleaseForce); true
    // when the handle is released on return. A request that would not move it forward does nothing.
    bool requestRelease(int mode);
    // The step of the current state; the release task calls it each tick while a release is open.
    void advance();

    void addObserver(ReleaseObserver* observer); // to this handle's own list, at the tail
    bool contains(const void* pointer) const;    // inside address .. address + size
    bool isPending() const { return pendingLink.next != &pendingLink; }

    s32 state;      // kReleaseLive .. kReleased
    u32 agreedTick; // scheduler tick of the last unbroken agreement to finish; kNoAgreedTick when none
    void* address;  // start of the area
    u32 size;       // bytes
    ReleaseObserverLink observers;  // this handle's own observers
    ReleasePendingLink pendingLink; // in the pending list while a release is open

private:
    bool ask(bool (ReleaseObserver::*question)(ReleaseHandle&));
    void tell(void (ReleaseObserver::*notice)(ReleaseHandle&));
    void detachAll();
};

// Appends the observer to the global list (it leaves any list it was in first).
void addGlobalReleaseObserver(ReleaseObserver* observer);
