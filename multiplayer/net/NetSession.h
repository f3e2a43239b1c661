// The multiplayer session: a table of peers, each with the ring of events still to be delivered to
// it and the bookkeeping of the packets exchanged with it; the four seats of the session (seat 0
// the host); the list of known sessions, which age out; and the local player's name. It also
// writes and reads the peer packets (reliable, ordered delivery of events) and measures each
// peer's round trip.
// The session owns no transport: a finished datagram goes to the send callback, and whoever owns
// a transport hands incoming datagrams to parsePacket. The game installs none, so the session
// stays idle (state 0) and every event takes the local road.
#pragma once

#include "core/ByteBuffer.h"
#include "core/ByteReader.h"
#include "core/Types.h"

class NetEvent;
class NetSession;

// The events queued for one peer (at most 64, owned by the ring), and the counts and times of the
// packets exchanged with it. Queued events sit in the slots from head up to tail, modulo 64; every
// other slot is null.
class EventRing {
public:
    static constexpr u32 kCapacity = 64;

    EventRing() = default;
    ~EventRing() { clear(); }
    EventRing(const EventRing&) = delete;
    EventRing& operator=(const EventRing&) = delete;

    u32 queued() const;
    // The i-th queued event from head; null past the queue.
    NetEvent* at(u32 i) const;
    // Takes the event; false when 64 are queued, and then the caller keeps it.
    bool push(NetEvent* event);
    // Frees up to n events from head, the ones the peer has confirmed.
    void release(u32 n);
    // Frees every queued event and zeroes the counts and times; receiveSequence stays.
    void clear();
    // Takes over other's events and counts, leaving other empty without freeing what moved.
    void takeFrom(EventRing& other);

    NetEvent* slots[kCapacity] = {};
    u32 head = 0;
    u32 tail = 0;
    u32 receivedCount = 0;        // events received from the peer and applied
    u32 ackedCount = 0;           // events of ours the peer has confirmed
    u32 sendSequence = 0;         // the last packet sent to the peer
    u32 receiveSequence = 0;      // the last packet read from the peer
    f32 roundTrip = 0.0f;         // seconds, the last sample
    f32 smoothedRoundTrip = 0.0f; // seconds
    s64 lastRemoteTime = 0;       // the newest counter value the peer sent; echoed back
};

class Peer {
public:
    static constexpr u32 kNameCapacity = 64;
    static constexpr f32 kSilenceAtStart = 10000000.0f;

    u32 id = 0; // chosen by the transport
    char name[kNameCapacity] = {};
    EventRing events;
    f32 silence = kSilenceAtStart; // seconds since a packet from the peer was last read in full
    bool inUse = false;
    NetSession* session = nullptr; // the session whose table holds the record; not owned
};

// The session's own seats, and one entry of the list of known sessions. Filled seats stay at the
// front.
struct SeatTable {
    static constexpr u32 kSeats = 4;

    u32 count() const;
    bool holds(const Peer* peer) const;
    void compact();
    void clear();

    Peer* seats[kSeats] = {};        // not owned; seat 0 is the host
    f32 age = Peer::kSilenceAtStart; // seconds since the entry was last refreshed
    bool inUse = false;
    bool marked = false;
};

class NetSession {
public:
    static constexpr u32 kPeerCapacity = 17;
    static constexpr u32 kSessionCapacity = 17;
    static constexpr u32 kPacketCapacity = 8192;
    static constexpr u32 kNameCapacity = 64;
    static constexpr f32 kSendInterval = 0.1f;    // seconds between two rounds of datagrams
    static constexpr f32 kSessionLifetime = 5.0f; // seconds a list entry lives unrefreshed
    static constexpr f32 kMaxRoundTrip = 10000.0f;
    // The bytes of a peer packet before its events, and of each event before its fields.
    static constexpr u32 kPeerPacketHeader = 32;
    static constexpr u32 kEventIndexSize = 4;

    // 0 idle; 2, 3 and 4 the client family, 4 the client that has joined; 5 the host.
    enum : u32 { kStateIdle = 0, kStateJoinedClient = 4, kStateHost = 5 };
    // The message kinds of a datagram: a peer packet, then the transport's four.
    enum : u32 {
        kMessagePeerPacket = 0,
        kMessageClientBroadcast = 1,
        kMessageHostBroadcast = 2,
        kMessageClientToPeer = 3,
        kMessageHostToPeer = 4,
    };

    // Hands a finished datagram to the transport: to one peer, or to all when `to` is null. The
    // datagram's bytes are rewritten for the next recipient once the call returns.
    using SendCallback = void (*)(void* context, ByteBuffer& datagram, Peer* to);
    // Reads a message of kind 1 to 4 that follows its kind word; false stops the datagram.
    using ReceiveCallback = bool (*)(void* context, u32 kind, ByteReader& reader, Peer* from);

    // The game's one session, made on first use.
    static NetSession& instance();

    NetSession();
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // ---- state tests ----
    bool isActive() const { return state != kStateIdle; }
    bool isJoinedClient() const { return state == kStateJoinedClient; }
    bool isState3() const { return state == 3; }
    bool isHost() const { return state == kStateHost; }
    bool isClientFamily() const { return state >= 2 && state <= kStateJoinedClient; }

    void setSendCallback(SendCallback callback, void* context = nullptr);
    void setReceiveCallback(ReceiveCallback callback, void* context = nullptr);

    // ---- peer table ----
    // Takes the first free record (an id already in the table gets a record of its own all the
    // same); null when all 17 are in use.
    Peer* addPeer(u32 id);
    Peer* findPeer(u32 id);
    Peer* firstFreePeer();
    Peer* peerAt(u32 index); // null outside the table
    u32 peerCount() const;
    // Moves the records in use to the front in their order, their queued events with them.
    void compactPeers();
    void clearPeers();
    // Copies at most 63 characters, zero-padded, into localName and into record 0's name when
    // that record is in use (record 0 is the local peer).
    void setLocalName(const char* name);

    // ---- the list of known sessions ----
    SeatTable* firstFreeSession();
    SeatTable* sessionAt(u32 index); // null outside the list
    u32 sessionCount() const;
    void clearSessions();
    SeatTable* findSessionByHost(u32 hostId);
    void compactSessions();
    // Ages the entries in use by dt; those at 5 s or more are freed and the list compacted.
    void expireSessions(f32 dt);
    // The marked entries among the first sessionCount entries, and the index of the n-th of them
    // (-1 when there are not that many).
    u32 markedSessionCount() const;
    s32 markedSessionIndex(u32 n) const;

    // ---- seats ----
    SeatTable& seatTable() { return seats; }
    u32 seatCount() const { return seats.count(); }
    void clearSeats() { seats.clear(); }
    bool isSeated(const Peer* peer) const { return seats.holds(peer); }
    void compactSeats() { seats.compact(); }
    // Run by the host: seats the peer in the first free seat, tells the seated clients and tells
    // the newcomer every seat, its own included. False when all four seats are filled, the peer
    // is null or already seated.
    bool addSeat(Peer* peer);
    // Run by the host: empties the peer's seat, frees its queued events and tells the clients
    // left. Nothing when the peer holds no seat.
    void removeSeat(Peer* peer);
    // True when an event a packet from the peer carries may be applied: on a joined client only
    // the host's (seat 0), on the host only a seated peer's, in any other state none.
    bool mayApplyFrom(const Peer* peer) const;

    // ---- packets ----
    // The send tick: once per 0.1 s of accumulated time, in states 4 and 5 while enabled, a
    // broadcast datagram and one datagram per peer talked to.
    void tick(f32 dt);
    // Appends one peer packet for the ring's peer: the events queued that fit in a datagram of
    // 8192 bytes together with what is already in the buffer and a closing kind word.
    void writePeerPacket(ByteBuffer& buffer, EventRing& ring);
    // Reads one incoming datagram from the peer; nothing when go is false. False when a message
    // stopped it; the peer's silence is reset only when every message was read.
    bool parsePacket(Peer& peer, ByteReader& reader, bool go = true);
    // Reads one peer packet and applies the events not yet applied, in order. An event whose
    // apply refuses it, or that the peer may not send (mayApplyFrom), is counted as received and
    // stops the packet. A packet that skips event numbers, names more than 64 events, ends inside
    // its header or an event, or names no prototype is refused there: false, nothing more read.
    bool readPeerPacket(ByteReader& reader, Peer& peer);
    // Takes a round-trip sample from the counter value the peer echoed back.
    static void updateRoundTrip(EventRing& ring, s64 echo);
    // Reads one event index and the event into its prototype; when apply is set, applies it with
    // the peer (if the peer may send events) and returns the result. False when the index names
    // no prototype or the data ends inside the event.
    bool readEvent(ByteReader& reader, Peer& peer, bool apply);

    // ---- data ----
    u32 state = kStateIdle;
    u8* packetBuffer = nullptr; // the start of packetArea
    f32 sendTimer = 0.0f;       // seconds towards the next send
    u32 enabled = 0;            // the send tick does nothing while 0
    SendCallback sendCallback = nullptr;
    void* sendContext = nullptr; // not owned
    ReceiveCallback receiveCallback = nullptr;
    void* receiveContext = nullptr; // not owned
    Peer peers[kPeerCapacity];
    SeatTable sessions[kSessionCapacity];
    char localName[kNameCapacity] = {};
    SeatTable seats;

private:
    enum class ReadResult { Refused, Applied, NotApplied };
    ReadResult readOne(ByteReader& reader, Peer& peer, bool apply);
    void sendDatagram(u32 openingKind, Peer* to);
    bool pushJoin(Peer& recipient, const Peer& joined, u32 slot);

    u8 packetArea[kPacketCapacity] = {};
};
