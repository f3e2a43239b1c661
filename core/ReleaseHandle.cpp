#include "core/ReleaseHandle.h"

#include "core/Log.h"
#include "core/Scheduler.h"

#include <cstdint>

namespace {

template <typename Link> void selfLink(Link* link)
{
    link->next = link;
    link->prev = link;
}

template <typename Link> bool linked(const Link* link)
{
    return link->next && link->next != link; // a zero-filled link counts as unlinked
}

// A walk in progress over a list of Link: the member it visits next. Walks nest (an observer
// may start a release of another handle while it is called), so they form a stack.
template <typename Link> struct ListWalk {
    Link* upcoming;
    ListWalk* outer;
};

template <typename Link> ListWalk<Link>*& activeWalks()
{
    static ListWalk<Link>* innermost = nullptr;
    return innermost;
}

// A link leaving its list moves every walk that was about to visit it on to its successor, so a
// visited member may unlink itself or any other member.
template <typename Link> void unlinkLink(Link* link)
{
    if (linked(link)) {
        for (ListWalk<Link>* walk = activeWalks<Link>(); walk; walk = walk->outer)
            if (walk->upcoming == link)
                walk->upcoming = link->next;
        link->prev->next = link->next;
        link->next->prev = link->prev;
    }
    selfLink(link);
}

template <typename Link> void insertAfter(Link* position, Link* link)
{
    link->prev = position;
    link->next = position->next;
    position->next->prev = link;
    position->next = link;
}

template <typename Link> void appendLink(Link* head, Link* link)
{
    unlinkLink(link);
    insertAfter(head->prev, link);
}

// Visits every member in order, members appended meanwhile included.
template <typename Link, typename Visit> void walkList(Link* head, Visit visit)
{
    ListWalk<Link> walk{head->next, activeWalks<Link>()};
    activeWalks<Link>() = &walk;
    while (walk.upcoming != head) {
        Link* link = walk.upcoming;
        walk.upcoming = link->next;
        visit(*link);
    }
    activeWalks<Link>() = walk.outer;
}

ReleaseObserverLink globalObservers = {&globalObservers, &globalObservers, nullptr};
ReleasePendingLink pendingHandles = {&pendingHandles, &pendingHandles, nullptr};

u32 schedulerTick()
{
    return Scheduler::instance()->currentTick;
}

// Advances every handle with an open release, once per tick, until none is left.
class ReleaseTask final : public Task {
public:
    ReleaseTask() : Task(Scheduler::instance(), kReleaseTaskGroup) {}

    void run() override
    {
        walkList(&pendingHandles, [](ReleasePendingLink& link) { link.handle->advance(); });
        if (linked(&pendingHandles))
            queueForNextTick();
    }

    void queueForNextTick()
    {
        if (!isQueued())
            scheduleAt(scheduler->currentTick + 1);
    }
};

ReleaseTask& releaseTask()
{
    static ReleaseTask task;
    return task;
}

} // namespace

ReleaseObserver::ReleaseObserver() : link{&link, &link, this} {}

void ReleaseObserver::onLive(ReleaseHandle&) {}
bool ReleaseObserver::mayBeginRelease(ReleaseHandle&)
{
    return true;
}
bool ReleaseObserver::mayFinishRelease(ReleaseHandle&)
{
    return true;
}
void ReleaseObserver::onReleased(ReleaseHandle&) {}

ReleaseObserver::~ReleaseObserver()
{
    unlinkObserver();
}

void ReleaseObserver::unlinkObserver()
{
    unlinkLink(&link);
}

ReleaseHandle::ReleaseHandle()
    : state(kReleased), agreedTick(kNoAgreedTick), address(nullptr),
      size(0), observers{&observers, &observers, nullptr}, pendingLink{&pendingLink, &pendingLink, this}
{}

ReleaseHandle::~ReleaseHandle()
{
    detachAll();
}

void ReleaseHandle::detachAll()
{
    unlinkLink(&pendingLink);
    while (linked(&observers))
        unlinkLink(observers.next);
    selfLink(&observers);
}

void ReleaseHandle::init(void* newAddress, u32 newSize)
{
    detachAll();
    state = kReleased;
    agreedTick = kNoAgreedTick;
    address = newAddress;
    size = newSize;
    pendingLink.handle = this;
}

void ReleaseHandle::addObserver(ReleaseObserver* observer)
{
    appendLink(&observers, &observer->link);
}

bool ReleaseHandle::contains(const void* pointer) const
{
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    const auto at = reinterpret_cast<std::uintptr_t>(pointer);
    return at >= start && at - start < size;
}

bool ReleaseHandle::ask(bool (ReleaseObserver::*question)(ReleaseHandle&))
{
    bool all = true;
    auto visit = [&](ReleaseObserverLink& link) { all = (link.owner->*question)(*this) && all; };
    walkList(&observers, visit);
    walkList(&globalObservers, visit);
    return all;
}

void ReleaseHandle::tell(void (ReleaseObserver::*notice)(ReleaseHandle&))
{
    auto visit = [&](ReleaseObserverLink& link) { (link.owner->*notice)(*this); };
    walkList(&observers, visit);
    walkList(&globalObservers, visit);
}

void ReleaseHandle::advance()
{
    // An observer may itself move the handle while it is asked (force it, make it live): then
    // its move stands and this step ends, so the handle never goes back.
    if (state == kReleaseRequested) {
        const bool agreed = ask(&ReleaseObserver::mayBeginRelease);
        if (state != kReleaseRequested || !agreed)
            return;
        state = kReleaseAgreed;
        agreedTick = kNoAgreedTick;
    }
    if (state == kReleaseAgreed) {
        const bool agreed = ask(&ReleaseObserver::mayFinishRelease);
        if (state != kReleaseAgreed)
            return;
        if (!agreed) {
            agreedTick = kNoAgreedTick;
            return;
        }
        const u32 tick = schedulerTick();
        if (agreedTick == kNoAgreedTick) {
            agreedTick = tick;
            return;
        }
        if (agreedTick == tick)
            return;
        state = kReleased;
    }
    if (state == kReleased) {
        tell(&ReleaseObserver::onReleased);
        if (state == kReleased)
            unlinkLink(&pendingLink);
    }
}

bool ReleaseHandle::requestRelease(int mode)
{
    BH_ASSERT(mode >= kReleaseAsk && mode <= kReleaseForce, "ReleaseHandle::requestRelease - unknown mode");
    // An unknown mode asks: nothing is released without its users' consent.
    const s32 target = mode == kReleaseForce        ? kReleased
                       : mode == kReleaseFinishOnly ? kReleaseAgreed
                                                    : kReleaseRequested;
    if (target <= state)
        return state == kReleased;
    state = target;
    agreedTick = kNoAgreedTick;
    advance();
    // Still open (not released, nor made live again by an observer): retried from the next tick.
    if (state == kReleaseRequested || state == kReleaseAgreed) {
        appendLink(&pendingHandles, &pendingLink);
        releaseTask().queueForNextTick();
    }
    return state == kReleased;
}

void ReleaseHandle::makeLive()
{
    if (state == kReleaseLive)
        return;
    unlinkLink(&pendingLink);
    state = kReleaseLive;
    tell(&ReleaseObserver::onLive);
}

void addGlobalReleaseObserver(ReleaseObserver* observer)
{
    appendLink(&globalObservers, &observer->link);
}
