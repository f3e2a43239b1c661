/*
 * Keeps the peer records, the seats of the current match and the list of known sessions, and
 * exchanges events with seated peers. Events wait in a peer's ring; tick writes the oldest that
 * fit into a datagram, and they are repeated in later packets until the peer's reported count
 * releases them. On arrival parsePacket walks the datagram, frees acknowledged events and applies
 * each new one once, in number order, through the shared prototypes. Seats point into the peer
 * array, so moving a record must also move the pointers to it.
 */
#include "multiplayer/net/NetSession.h"

#include "multiplayer/net/NetEvent.h"
#include "platform/os/Os.h"

#include <cstring>

namespace {

// The outgoing datagram: laid over the session's packet area, never growing, so a write that
// does not fit stores what fits and counts the rest as overflow.
class DatagramBuffer final : public ByteBuffer {
public:
    DatagramBuffer(u8* area, u32 size)
    {
        begin = area;
        writePos = area;
        capacityEnd = area + size;
    }
    ~DatagramBuffer() override { begin = nullptr; } // the area is the session's
    u8* grow(u32) override { return nullptr; }
};

void putU32(ByteBuffer& out, u32 value)
{
    const u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    out.write(bytes, 4);
}

// The low word goes first, which together with putU32 makes eight little-endian bytes.
void putS64(ByteBuffer& out, s64 value)
{
    putU32(out, u32(u64(value)));
    putU32(out, u32(u64(value) >> 32));
}

// The value is left untouched unless both halves could be read.
bool getS64(ByteReader& in, s64& value)
{
    u32 low = 0, high = 0;
    if (!in.readU32(low) || !in.readU32(high))
        return false;
    value = s64(u64(low) | u64(high) << 32);
    return true;
}

// The peer table and the session list share their bookkeeping: records flagged inUse.
template <typename Record, u32 N> Record* firstFree(Record (&records)[N])
{
    for (Record& record : records)
        if (!record.inUse)
            return &record;
    return nullptr;
}

template <typename Record, u32 N> u32 countInUse(const Record (&records)[N])
{
    u32 used = 0;
    for (const Record& record : records)
        used += record.inUse;
    return used;
}

// Moves the records in use to the front in their order: move(to, from) copies a record over a
// free one and leaves the moved-from record free.
template <typename Record, u32 N, typename Move> void compactInUse(Record (&records)[N], Move move)
{
    // With records used, free, used, used, the third moves to the second place, which frees the
    // third, and the fourth then moves there. The walk ends early once nothing in use lies beyond
    // a free record.
    for (u32 i = 0; i < N; ++i) {
        if (records[i].inUse)
            continue;
        u32 j = i + 1;
        while (j < N && !records[j].inUse)
            ++j;
        if (j == N)
            return;
        move(records[i], records[j]);
    }
}

void copyName(char* destination, const char* name)
{
    // The whole array is cleared first because join events copy and send all of it, not just the
    // text. Copying at most one byte less than the capacity keeps the final zero.
    std::memset(destination, 0, Peer::kNameCapacity);
    if (name)
        std::strncpy(destination, name, Peer::kNameCapacity - 1);
}

} // namespace

// ---- EventRing ----

u32 EventRing::queued() const
{
    // Equal indices mean either empty or full. Vacated slots are set to null, so slot 0 tells the
    // two apart: it is occupied only if the ring is full.
    if (head == tail)
        return slots[0] ? kCapacity : 0;
    // The unsigned subtraction may wrap and still gives the right count, as 64 divides the range
    // of u32: head 62 and tail 2 give 4.
    return (tail - head) % kCapacity;
}

NetEvent* EventRing::at(u32 i) const
{
    return i < queued() ? slots[(head + i) % kCapacity] : nullptr;
}

// On true the ring owns the event and will delete it; on false it still belongs to the caller.
bool EventRing::push(NetEvent* event)
{
    if (!event || queued() == kCapacity)
        return false;
    slots[tail] = event;
    tail = (tail + 1) % kCapacity;
    return true;
}

// Deletes the n oldest events, or all of them if fewer are queued. Setting the slot to null is
// what keeps queued correct when the ring becomes empty.
void EventRing::release(u32 n)
{
    for (u32 i = 0; i < n && queued() > 0; ++i) {
        delete slots[head];
        slots[head] = nullptr;
        head = (head + 1) % kCapacity;
    }
}

void EventRing::clear()
{
    for (NetEvent*& slot : slots) {
        delete slot;
        slot = nullptr;
    }
    head = tail = 0;
    receivedCount = ackedCount = sendSequence = 0;
    roundTrip = smoothedRoundTrip = 0.0f;
    lastRemoteTime = 0;
}

// Hands over the events along with the numbering that goes with them. The source's slots are
// zeroed before its own clear, otherwise that call would delete events this ring now owns.
void EventRing::takeFrom(EventRing& other)
{
    clear();
    std::memcpy(slots, other.slots, sizeof slots);
    std::memset(other.slots, 0, sizeof other.slots);
    head = other.head;
    tail = other.tail;
    receivedCount = other.receivedCount;
    ackedCount = other.ackedCount;
    sendSequence = other.sendSequence;
    receiveSequence = other.receiveSequence;
    roundTrip = other.roundTrip;
    smoothedRoundTrip = other.smoothedRoundTrip;
    lastRemoteTime = other.lastRemoteTime;
    other.clear();
}

// ---- SeatTable ----

u32 SeatTable::count() const
{
    u32 filled = 0;
    for (const Peer* seat : seats)
        filled += seat != nullptr;
    return filled;
}

bool SeatTable::holds(const Peer* peer) const
{
    if (!peer)
        return false;
    for (const Peer* seat : seats)
        if (seat == peer)
            return true;
    return false;
}

// Closes gaps while keeping the order: A, null, B, C becomes A, B, C, null. Each seat is emptied
// before the write because next may equal i, in which case the seat gets its own pointer back.
void SeatTable::compact()
{
    u32 next = 0;
    for (u32 i = 0; i < kSeats; ++i) {
        Peer* seat = seats[i];
        seats[i] = nullptr;
        if (seat)
            seats[next++] = seat;
    }
}

void SeatTable::clear()
{
    for (Peer*& seat : seats)
        seat = nullptr;
}

// ---- NetSession: creation and callbacks ----

NetSession& NetSession::instance()
{
    // Allocated once and not deleted, so the session outlives static destructors that might still
    // use it.
    static NetSession* session = new NetSession;
    return *session;
}

NetSession::NetSession() : packetBuffer(packetArea)
{
    // Events find the session through the peer that sent them, so the back pointer is set once for
    // every record and compaction has no need to copy it.
    for (Peer& peer : peers)
        peer.session = this;
}

NetSession::~NetSession() = default;

void NetSession::setSendCallback(SendCallback callback, void* context)
{
    sendCallback = callback;
    sendContext = context;
}

void NetSession::setReceiveCallback(ReceiveCallback callback, void* context)
{
    receiveCallback = callback;
    receiveContext = context;
}

// ---- peer table ----

Peer* NetSession::addPeer(u32 id)
{
    Peer* peer = firstFreePeer();
    if (!peer)
        return nullptr;
    peer->id = id;
    peer->inUse = true;
    std::memset(peer->name, 0, sizeof peer->name);
    // A reused record must not inherit the previous peer's events or their counts, as numbering
    // starts over from 1.
    peer->events.clear();
    return peer;
}

Peer* NetSession::findPeer(u32 id)
{
    for (Peer& peer : peers)
        if (peer.inUse && peer.id == id)
            return &peer;
    return nullptr;
}

Peer* NetSession::firstFreePeer()
{
    return firstFree(peers);
}

// Answers for free records too; the caller has to look at inUse.
Peer* NetSession::peerAt(u32 index)
{
    return index < kPeerCapacity ? &peers[index] : nullptr;
}

u32 NetSession::peerCount() const
{
    return countInUse(peers);
}

// Any Peer pointer held outside the seat tables may refer to a different or a free record after
// this call.
void NetSession::compactPeers()
{
    compactInUse(peers, [this](Peer& to, Peer& from) {
        to.id = from.id;
        std::memcpy(to.name, from.name, sizeof to.name);
        to.events.takeFrom(from.events);
        to.silence = from.silence;
        to.inUse = true;
        from.inUse = false;
        // A seat holding the moved record follows it.
        auto follow = [&](SeatTable& table) {
            for (Peer*& seat : table.seats)
                if (seat == &from)
                    seat = &to;
        };
        follow(seats);
        for (SeatTable& entry : sessions)
            follow(entry);
    });
}

void NetSession::clearPeers()
{
    for (Peer& peer : peers) {
        peer.inUse = false;
        peer.events.clear();
    }
}

void NetSession::setLocalName(const char* name)
{
    copyName(localName, name);
    if (peers[0].inUse)
        copyName(peers[0].name, name);
}

// ---- the list of known sessions ----

SeatTable* NetSession::firstFreeSession()
{
    return firstFree(sessions);
}

SeatTable* NetSession::sessionAt(u32 index)
{
    return index < kSessionCapacity ? &sessions[index] : nullptr;
}

u32 NetSession::sessionCount() const
{
    return countInUse(sessions);
}

void NetSession::clearSessions()
{
    for (SeatTable& entry : sessions)
        entry.inUse = false;
}

SeatTable* NetSession::findSessionByHost(u32 hostId)
{
    for (SeatTable& entry : sessions)
        if (entry.inUse && entry.seats[0] && entry.seats[0]->id == hostId)
            return &entry;
    return nullptr;
}

void NetSession::compactSessions()
{
    compactInUse(sessions, [](SeatTable& to, SeatTable& from) {
        to = from;
        from.inUse = false;
    });
}

void NetSession::expireSessions(f32 dt)
{
    bool freed = false;
    for (SeatTable& entry : sessions) {
        if (!entry.inUse)
            continue;
        entry.age += dt;
        if (entry.age >= kSessionLifetime) {
            entry.inUse = false;
            freed = true;
        }
    }
    // Compaction waits until the loop is done, because moving entries during it would let some be
    // aged twice or skipped.
    if (freed)
        compactSessions();
}

// Looks at the first sessionCount entries only, so the list must be compact for the result to be
// right.
u32 NetSession::markedSessionCount() const
{
    u32 marked = 0;
    const u32 used = sessionCount();
    for (u32 i = 0; i < used; ++i)
        marked += sessions[i].marked;
    return marked;
}

// n counts marked entries from 0, and the result is an index into the list. With entries 1 and 4
// marked, n = 1 gives 4 and n = 2 gives -1.
s32 NetSession::markedSessionIndex(u32 n) const
{
    const u32 used = sessionCount();
    for (u32 i = 0; i < used; ++i) {
        if (!sessions[i].marked)
            continue;
        if (n == 0)
            return s32(i);
        --n;
    }
    return -1;
}

// ---- seats ----

bool NetSession::pushJoin(Peer& recipient, const Peer& joined, u32 slot)
{
    auto* event = new PeerJoinEvent;
    event->peerId = joined.id;
    std::memcpy(event->name, joined.name, sizeof event->name);
    event->name[PeerJoinEvent::kNameCapacity - 1] = '\0';
    event->slot = slot;
    if (recipient.events.push(event))
        return true;
    // The ring was full and did not take the event, so it is still ours to free.
    delete event;
    return false;
}

// With the host and A seated, adding B queues B at slot 2 for A, then sends B the whole table: the
// host at 0, A at 1 and B itself at 2. The loop over existing members starts at 1 because seat 0
// is the host's own.
bool NetSession::addSeat(Peer* peer)
{
    const u32 n = seatCount();
    if (!peer || n >= SeatTable::kSeats || isSeated(peer))
        return false;
    for (u32 i = 1; i < n; ++i)
        pushJoin(*seats.seats[i], *peer, n);
    seats.seats[n] = peer;
    peer->silence = 0.0f;
    const u32 filled = seatCount();
    for (u32 j = 0; j < filled; ++j)
        pushJoin(*peer, *seats.seats[j], j);
    return true;
}

void NetSession::removeSeat(Peer* peer)
{
    u32 k = 0;
    while (k < SeatTable::kSeats && (!peer || seats.seats[k] != peer))
        ++k;
    if (k == SeatTable::kSeats)
        return;
    // Events still waiting for the departing peer are deleted, since it will get no more packets
    // through a seat.
    peer->events.clear();
    seats.seats[k] = nullptr;
    compactSeats();
    const u32 n = seatCount();
    for (u32 i = 1; i < n; ++i) {
        auto* event = new PeerLeaveEvent;
        event->peerId = peer->id;
        // This is the slot from before the compaction. The receiver has not closed the gap yet and
        // checks the peer id at that position, so the new position of a later peer would not
        // match.
        event->slot = k;
        if (!seats.seats[i]->events.push(event))
            delete event;
    }
}

// A joined client accepts events from the host in seat 0 alone, and a host from anyone seated. In
// neither role is any event applied.
bool NetSession::mayApplyFrom(const Peer* peer) const
{
    if (!peer)
        return false;
    if (isJoinedClient())
        return seats.seats[0] == peer;
    return isHost() && isSeated(peer);
}

// ---- packets ----

void NetSession::tick(f32 dt)
{
    if (enabled == 0)
        return;
    sendTimer += dt;
    if (sendTimer <= kSendInterval)
        return;
    // Subtracting instead of zeroing keeps the remainder, so the average rate holds when frames do
    // not divide the interval evenly. One call sends at most one round; after a long frame the
    // following calls catch up.
    sendTimer -= kSendInterval;
    if (!isJoinedClient() && !isHost())
        return;
    const bool host = isHost();
    sendDatagram(host ? kMessageHostBroadcast : kMessageClientBroadcast, nullptr);
    const u32 filled = seatCount();
    // A host writes to seats 1 and up, a client just to seat 0, if it is filled.
    const u32 first = host ? 1 : 0;
    const u32 last = host ? filled : (filled > 0 ? 1 : 0);
    for (u32 i = first; i < last; ++i)
        sendDatagram(host ? kMessageHostToPeer : kMessageClientToPeer, seats.seats[i]);
}

// A datagram to one peer is the packet word, the packet and then the closing kind; a broadcast,
// with a null recipient, starts out as the kind alone. The callback must use the bytes before it
// returns, because the next datagram is built in the same area.
void NetSession::sendDatagram(u32 kind, Peer* to)
{
    DatagramBuffer datagram(packetBuffer, kPacketCapacity);
    if (to) {
        putU32(datagram, kMessagePeerPacket);
        writePeerPacket(datagram, to->events);
    }
    if (!sendCallback)
        return;
    putU32(datagram, kind);
    sendCallback(sendContext, datagram, to);
}

void NetSession::writePeerPacket(ByteBuffer& buffer, EventRing& ring)
{
    // Room for the events: what is left of the datagram after the packet's header and the kind
    // word that closes a datagram to one peer.
    const u32 used = buffer.size() + kPeerPacketHeader + 4;
    u32 room = used < kPacketCapacity ? kPacketCapacity - used : 0;
    const u32 queued = ring.queued();
    u32 fitting = 0;
    // Stops at the first event that does not fit, even if a smaller one follows: the receiver
    // numbers events by position, so the packet has to hold an unbroken run.
    while (fitting < queued) {
        const u32 size = kEventIndexSize + ring.at(fitting)->wireSize();
        if (size > room)
            break;
        room -= size;
        ++fitting;
    }

    ring.sendSequence += 1;
    // The header is 4 + 8 + 8 + 4 + 4 + 4 = 32 bytes, and readPeerPacket takes the fields in this
    // same order.
    putU32(buffer, ring.sendSequence);
    // The latest time stamp received from the peer goes back to it, letting it measure the round
    // trip on its own clock.
    putS64(buffer, ring.lastRemoteTime);
    putS64(buffer, os::performanceCounter());
    putU32(buffer, ring.receivedCount);
    // The number of the first event in the packet. With 5 acknowledged and three fitting, the
    // packet carries 6, 7 and 8.
    putU32(buffer, ring.ackedCount + 1);
    putU32(buffer, fitting);
    for (u32 i = 0; i < fitting; ++i) {
        const NetEvent* event = ring.at(i);
        // Packets hold the table index, one less than the type number, so the class must be
        // registered by now.
        putU32(buffer, event->typeId() - 1);
        event->serialise(buffer);
    }
}

bool NetSession::parsePacket(Peer& peer, ByteReader& reader, bool go)
{
    if (!go)
        return false;
    bool ok = true;
    // Messages follow one another until fewer than 4 bytes remain, and the first failure abandons
    // the rest.
    while (ok && reader.remaining() >= 4) {
        u32 kind = 0;
        reader.readU32(kind);
        if (kind == kMessagePeerPacket)
            ok = readPeerPacket(reader, peer);
        else if (kind <= kMessageHostToPeer)
            ok = receiveCallback && receiveCallback(receiveContext, kind, reader, &peer);
        else
            ok = false;
    }
    // Just a packet accepted to its end counts as a sign of life; a refused one leaves the silence
    // running.
    if (ok)
        peer.silence = 0.0f;
    return ok;
}

bool NetSession::readPeerPacket(ByteReader& reader, Peer& peer)
{
    EventRing& ring = peer.events;
    // A header the data ends inside changes nothing.
    if (reader.remaining() < kPeerPacketHeader) {
        reader.position = reader.end;
        return false;
    }
    u32 sequence = 0, received = 0, first = 0, count = 0;
    s64 echo = 0, sendTime = 0;
    reader.readU32(sequence);
    getS64(reader, echo);
    getS64(reader, sendTime);
    reader.readU32(received);
    reader.readU32(first);
    reader.readU32(count);

    ring.receiveSequence = sequence;
    // The first three packets are left out of the measurement; early ones can echo 0, the value
    // held before any time stamp has arrived.
    if (ring.receiveSequence > 3)
        updateRoundTrip(ring, echo);
    // Moves forward only, so a packet that arrives late does not bring back an older time.
    if (sendTime > ring.lastRemoteTime)
        ring.lastRemoteTime = sendTime;

    // The peer cannot have received more of our events than were sent: the count is clamped to
    // those still queued.
    if (received > ring.ackedCount) {
        const u32 queued = ring.queued();
        // With 5 acknowledged and three queued, a received count of 7 releases events 6 and 7,
        // while a count of 20 is cut to three. A count at or below 5 is old news and changes
        // nothing.
        u32 k = received - ring.ackedCount;
        if (k > queued)
            k = queued;
        ring.release(k);
        ring.ackedCount += k;
    }

    // The events before receivedCount + 1 were applied from earlier packets; a packet starting
    // past it would leave a gap, and no ring holds more than 64.
    if (first > ring.receivedCount + 1 || count > EventRing::kCapacity)
        return false;
    bool ok = true;
    u32 number = first;
    for (u32 i = 0; i < count && ok && reader.remaining() > 0; ++i, ++number) {
        // Repeated events are still read, to step over their bytes, but not applied. With 5
        // received, a packet of four starting at 4 skips 4 and 5 and applies 6 and 7.
        const bool fresh = number == ring.receivedCount + 1;
        const ReadResult result = readOne(reader, peer, fresh);
        if (result == ReadResult::Refused)
            return false;
        if (fresh) {
            // The event counts as received even when it was not applied, so the peer will not
            // repeat it. Those after it are left unread, stay unacknowledged and come again. A
            // refused event is not counted.
            ring.receivedCount += 1;
            ok = result == ReadResult::Applied;
        }
    }
    return ok;
}

void NetSession::updateRoundTrip(EventRing& ring, s64 echo)
{
    // Unsigned arithmetic cannot overflow. An echo later than our clock wraps to a huge count,
    // which the upper limit below cuts down.
    const u64 ticks = u64(os::performanceCounter()) - u64(echo);
    const s64 frequency = os::performanceFrequency();
    f64 seconds = frequency > 0 ? f64(ticks) / f64(frequency) : f64(kMaxRoundTrip);
    if (!(seconds >= 0.0))
        seconds = 0.0;
    if (seconds > kMaxRoundTrip)
        seconds = kMaxRoundTrip;
    ring.roundTrip = f32(seconds);
    // A quarter of the new sample is blended in, so one slow packet has little effect: 0.1
    // followed by a sample of 0.2 gives 0.125.
    ring.smoothedRoundTrip = ring.smoothedRoundTrip * 0.75f + ring.roundTrip * 0.25f;
}

// When applying was not asked for, having read the event whole is success enough.
bool NetSession::readEvent(ByteReader& reader, Peer& peer, bool apply)
{
    const ReadResult result = readOne(reader, peer, apply);
    return result == ReadResult::Applied || (!apply && result == ReadResult::NotApplied);
}

NetSession::ReadResult NetSession::readOne(ByteReader& reader, Peer& peer, bool apply)
{
    u32 index = 0;
    if (!reader.readU32(index))
        return ReadResult::Refused;
    NetEvent* prototype = netPrototypes::at(index);
    if (!prototype)
        return ReadResult::Refused;
    const u32 before = reader.remaining();
    prototype->deserialise(reader);
    // The reads clamp at the end of the data instead of failing, so a cut-off event shows up only
    // as fewer bytes consumed than its class writes.
    if (before - reader.remaining() != prototype->wireSize())
        return ReadResult::Refused;
    if (!apply)
        return ReadResult::NotApplied;
    // The sender's right to act is tested first, so apply is not even called for a peer without
    // it.
    return mayApplyFrom(&peer) && prototype->apply(&peer) ? ReadResult::Applied : ReadResult::NotApplied;
}
