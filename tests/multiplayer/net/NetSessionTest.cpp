/*
 * Drives NetSession without a network: two sessions exchange datagrams through their send
 * callbacks, and hand-built packets go straight into parsePacket. The remaining tests work on the
 * event ring, the peer table, the session list, the send timer and the round-trip measurement
 * directly. Events on the wire are named by their index in the shared prototype table, so the
 * fixture registers the test classes before each test. What gets applied is noted in
 * NumberEvent::applied, a static list which the fixture clears and which tests clear again between
 * rounds.
 */
#include "multiplayer/net/NetSession.h"

#include "multiplayer/net/NetEvent.h"
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// An event the tests register after the seven: it carries a number, and applying it notes the
// number and the peer it came from; the number kRefused makes apply answer false.
class NumberEvent final : public NetEventClass<NumberEvent> {
public:
    static constexpr u32 kRefused = 0xFFFF;
    struct Applied {
        u32 number;
        // Kept only to compare addresses with a session's records; it is not followed, as the
        // session may be gone by then.
        const Peer* from;
    };
    static std::vector<Applied> applied;

    // The default value lets NumberEvent() be made just to ask for the class number.
    explicit NumberEvent(u32 value = 0) : number(value) { sTypeName = "NumberEvent"; }
    void serialise(ByteBuffer& out) const override
    {
        // Low byte first, the order in which readU32 takes the word back.
        const u8 bytes[4] = {u8(number), u8(number >> 8), u8(number >> 16), u8(number >> 24)};
        out.write(bytes, 4);
    }
    void deserialise(ByteReader& in) override { in.readU32(number); }
    bool apply(Peer* from) override
    {
        // Noted before the answer is given, so a refused event appears in the list as well.
        applied.push_back({number, from});
        return number != kRefused;
    }
    u32 wireSize() const override { return 4; }

    u32 number;
};
std::vector<NumberEvent::Applied> NumberEvent::applied;

// A large event, for filling a datagram.
class BlockEvent final : public NetEventClass<BlockEvent> {
public:
    // With its 4-byte index a block takes 204 bytes, so a full ring of 64 needs 13056 and cannot
    // fit one datagram.
    static constexpr u32 kBytes = 200;
    BlockEvent() { sTypeName = "BlockEvent"; }
    void serialise(ByteBuffer& out) const override { out.write(bytes, kBytes); }
    void deserialise(ByteReader& in) override { in.read(bytes, kBytes); }
    bool apply(Peer*) override { return true; }
    u32 wireSize() const override { return kBytes; }

    u8 bytes[kBytes] = {};
};

std::vector<u32> appliedNumbers()
{
    std::vector<u32> numbers;
    for (const NumberEvent::Applied& a : NumberEvent::applied)
        numbers.push_back(a.number);
    return numbers;
}

// Both ends are included; a first above last gives an empty list.
std::vector<u32> range(u32 first, u32 last)
{
    std::vector<u32> numbers;
    for (u32 n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

class NetSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, as it starts the table afresh. The two test classes then follow the
        // seven and take numbers 8 and 9, which are indexes 7 and 8 on the wire.
        netPrototypes::registerAll();
        ASSERT_TRUE(netPrototypes::registerPrototype(new NumberEvent));
        ASSERT_TRUE(netPrototypes::registerPrototype(new BlockEvent));
        NumberEvent::applied.clear();
    }
    void TearDown() override { netPrototypes::releaseAll(); }
};

// A crafted peer packet, as a sender would write one, with its events' bytes appended by hand.
struct PacketWriter {
    // The header is the kind word and then 32 bytes: sequence, echoed time, send time, received
    // count, number of the first event, and event count. first and count are written as given and
    // not checked against the events appended, so a test can make a packet that claims something
    // false.
    explicit PacketWriter(u32 sequence = 1, u32 received = 0, u32 first = 1, u32 count = 0, s64 echo = 0,
                          s64 sendTime = 0)
    {
        word(NetSession::kMessagePeerPacket);
        word(sequence);
        // The 64-bit times go low word first. The step through u64 makes the shift plain for
        // negative times too.
        word(u32(u64(echo)));
        word(u32(u64(echo) >> 32));
        word(u32(u64(sendTime)));
        word(u32(u64(sendTime) >> 32));
        word(received);
        word(first);
        word(count);
    }
    PacketWriter& word(u32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(u8(value >> (8 * i)));
        return *this;
    }
    // The wire carries the table index, one less than the class number, followed by the event's
    // four bytes.
    PacketWriter& number(u32 value) { return word(NumberEvent().typeId() - 1).word(value); }
    bool parse(NetSession& session, Peer& from) const
    {
        // A new reader each time, so parsing leaves the writer as it was.
        ByteReader reader(bytes.data(), u32(bytes.size()));
        return session.parsePacket(from, reader);
    }

    std::vector<u8> bytes;
};

// A joined client whose host record sits in seat 0, as its transport would leave it.
struct JoinedClient {
    JoinedClient()
    {
        session.state = NetSession::kStateJoinedClient;
        self = session.addPeer(20);
        host = session.addPeer(10);
        // A joined client applies events only from the peer in seat 0, so without this line the
        // packets' events would be ignored.
        session.seats.seats[0] = host;
    }
    NetSession session;
    // Both point to records of the session above, so they are good only as long as it lives and
    // its peers are not compacted.
    Peer* self;
    Peer* host;
};

// ---- the peer road over an in-process loopback ----

// Two sessions, a host and a joined client, whose send callbacks hand every datagram straight to
// the other's parsePacket with the record of the sender; drop says which datagrams are lost.
struct Loopback {
    Loopback()
    {
        host.state = NetSession::kStateHost;
        hostSelf = host.addPeer(10);
        // No packet arrives from the host's own record to bring its silence to zero, so that is
        // done by hand.
        hostSelf->silence = 0.0f;
        hostClient = host.addPeer(20);
        host.setLocalName("the host");
        host.addSeat(hostSelf);
        // The name has to be there before addSeat, because the PeerJoinEvent queued by it carries
        // a copy.
        std::strcpy(hostClient->name, "the client");
        // hostClient now has two events queued, one for the host's seat and one for its own. Tests
        // that count events must reckon with them or clear them.
        host.addSeat(hostClient);

        client.state = NetSession::kStateJoinedClient;
        clientSelf = client.addPeer(20);
        clientHost = client.addPeer(10);
        // The client has to know its host before the first packet, since even the events that fill
        // the seats are applied only from seat 0.
        client.seats.seats[0] = clientHost;

        for (NetSession* session : {&host, &client}) {
            session->enabled = 1;
            // this is handed over as the context, so a Loopback must stay where it was built.
            session->setSendCallback(send, this);
            session->setReceiveCallback(receive, this);
        }
    }

    static void send(void* context, ByteBuffer& datagram, Peer* to)
    {
        auto* link = static_cast<Loopback*>(context);
        // Broadcasts are measured too, but they have no receiving record and go no further.
        link->sizes.push_back(datagram.size());
        if (!to)
            return;
        // to is the sender's own record of the receiver, so the session it belongs to is the one
        // sending.
        const bool fromHost = to->session == &link->host;
        // Counts the datagrams of both directions together, lost ones included, and leaves out
        // broadcasts. With one send per tick the even indexes are the host's and the odd ones the
        // client's.
        const u32 index = link->sent++;
        if (link->drop && link->drop(index))
            return;
        NetSession& other = fromHost ? link->client : link->host;
        // The receiver must be given its own record of the sender, which is a different object
        // from to.
        Peer& sender = *(fromHost ? link->clientHost : link->hostClient);
        ByteReader reader(datagram.begin, datagram.size());
        link->parsed.push_back(other.parsePacket(sender, reader));
    }
    static bool receive(void*, u32, ByteReader&, Peer*) { return true; }

    // Both send ticks, a bounded number of times.
    void run(u32 steps)
    {
        for (u32 i = 0; i < steps; ++i) {
            // 0.11 is just above the 0.1 s limit, so each tick sends once. The host goes first, so
            // the client's datagram in the same step already confirms what it has just received.
            host.tick(0.11f);
            client.tick(0.11f);
        }
    }

    NetSession host;
    NetSession client;
    Peer* hostSelf;
    Peer* hostClient;
    Peer* clientSelf;
    Peer* clientHost;
    bool (*drop)(u32 index) = nullptr;
    u32 sent = 0;
    std::vector<u32> sizes;
    std::vector<bool> parsed;
};

TEST_F(NetSessionTest, LoopbackDeliversEveryEventOnceInOrderAndSeatsTheClient)
{
    Loopback link;
    // With the two seat events this makes 42, below the ring's 64, so every push must succeed.
    for (u32 n = 1; n <= 40; ++n)
        ASSERT_TRUE(link.hostClient->events.push(new NumberEvent(n)));
    link.run(3);
    EXPECT_EQ(appliedNumbers(), range(1, 40));
    for (const NumberEvent::Applied& a : NumberEvent::applied)
        EXPECT_EQ(a.from, link.clientHost);
    EXPECT_EQ(link.hostClient->events.queued(), 0u) << "the client's acknowledgement frees them";
    EXPECT_EQ(link.hostClient->events.ackedCount, 42u) << "two seat events and forty numbers";

    // The client learnt both seats and the host's name from its PeerJoinEvents.
    EXPECT_EQ(link.client.seatCount(), 2u);
    EXPECT_EQ(link.client.seats.seats[0], link.clientHost);
    EXPECT_EQ(link.client.seats.seats[1], link.clientSelf);
    EXPECT_STREQ(link.clientSelf->name, "the client");

    // And the other way: the client's events reach the host, from the client's seat.
    for (u32 n = 100; n < 105; ++n)
        link.clientHost->events.push(new NumberEvent(n));
    // The pushes above only queue; nothing is applied until the ticks run, so clearing here loses
    // none of them.
    NumberEvent::applied.clear();
    link.run(3);
    EXPECT_EQ(appliedNumbers(), range(100, 104));
    EXPECT_EQ(NumberEvent::applied.back().from, link.hostClient);
    for (bool ok : link.parsed)
        EXPECT_TRUE(ok);
    EXPECT_EQ(link.clientHost->silence, 0.0f);
}

TEST_F(NetSessionTest, LoopbackWithDatagramsDroppedStillAppliesEachEventOnceInOrder)
{
    // drop gets the shared datagram index. In the first pattern indexes 1 and 2 of every four are
    // lost: the client's datagram in one step and the host's in the next, so each side loses every
    // second one.
    struct Pattern {
        const char* name;
        bool (*drop)(u32);
    } patterns[] = {
        {"half each way", [](u32 i) { return i % 4 == 1 || i % 4 == 2; }},
        {"two of three", [](u32 i) { return i % 3 != 0; }},
        {"the first ten", [](u32 i) { return i < 10; }},
    };
    for (const Pattern& pattern : patterns) {
        NumberEvent::applied.clear();
        Loopback link;
        link.drop = pattern.drop;
        for (u32 n = 1; n <= 20; ++n)
            link.hostClient->events.push(new NumberEvent(n));
        // Four steps send eight datagrams, so under the pattern that loses the first ten nothing
        // has arrived when the next events are pushed.
        link.run(4);
        // More while the first are still unconfirmed.
        for (u32 n = 21; n <= 30; ++n)
            link.hostClient->events.push(new NumberEvent(n));
        link.run(40);
        EXPECT_EQ(appliedNumbers(), range(1, 30)) << pattern.name;
        EXPECT_EQ(link.hostClient->events.queued(), 0u) << pattern.name;
    }
}

TEST_F(NetSessionTest, ADatagramHoldsOnlyTheEventsThatFitAndNamesTheirCount)
{
    Loopback link;
    // Drops the two seat events, so that the ring can take 64 blocks and the client ends with
    // exactly 64 received.
    link.hostClient->events.clear();
    for (u32 i = 0; i < EventRing::kCapacity; ++i) {
        auto* event = new BlockEvent;
        event->bytes[0] = u8(i);
        ASSERT_TRUE(link.hostClient->events.push(event));
    }
    // It can live on the stack because a refused push does not take the event over.
    NumberEvent extra(1);
    EXPECT_FALSE(link.hostClient->events.push(&extra)) << "a full ring refuses";

    ByteBuffer datagram;
    // Stands in for the kind word, which writePeerPacket does not write itself but which counts
    // towards the datagram's capacity.
    datagram.write("\0\0\0\0", 4);
    link.host.writePeerPacket(datagram, link.hostClient->events);
    // 4 + 32 + n * 204 + 4 closing bytes within 8192: n = 39.
    const u32 fitting = (NetSession::kPacketCapacity - 4 - 32 - 4) / (4 + BlockEvent::kBytes);
    EXPECT_EQ(fitting, 39u);
    ASSERT_EQ(datagram.size(), 4 + 32 + fitting * (4 + BlockEvent::kBytes));
    // The count lies 28 bytes into the peer packet, behind the kind word. Its low byte is enough,
    // as 39 is below 256.
    EXPECT_EQ(datagram.begin[28 + 4], fitting) << "the count names what follows";

    // Through the real send tick the datagrams stay within their area, read whole, and the rest
    // follow in the next.
    link.sizes.clear();
    // The first datagram takes 39 blocks. Once the client confirms them, the remaining 25 fit into
    // the next.
    link.run(4);
    for (u32 size : link.sizes)
        EXPECT_LE(size, NetSession::kPacketCapacity);
    for (bool ok : link.parsed)
        EXPECT_TRUE(ok);
    EXPECT_EQ(link.hostClient->events.queued(), 0u);
    EXPECT_EQ(link.clientHost->events.receivedCount, 64u);
}

// ---- crafted packets: what a peer may not do ----

TEST_F(NetSessionTest, AnEventIndexPastThePrototypesStopsThePacket)
{
    JoinedClient c;
    PacketWriter packet(1, 0, 1, 3);
    // Nine prototypes have indexes 0 to 8, so count() is the first bad one. The length of an
    // unknown event cannot be known, so number 3 behind it cannot be found and the read must end
    // there.
    packet.number(1).word(netPrototypes::count()).word(0).number(3);
    EXPECT_FALSE(packet.parse(c.session, *c.host));
    EXPECT_EQ(appliedNumbers(), std::vector<u32>{1});
    EXPECT_EQ(c.host->events.receivedCount, 1u);
    EXPECT_NE(c.host->silence, 0.0f) << "a packet not read whole leaves the silence";
}

TEST_F(NetSessionTest, AnEventAppliesOnlyWhenReadWhole)
{
    JoinedClient c;
    // Claims two events while the bytes end inside the second.
    PacketWriter packet(1, 0, 1, 2);
    packet.number(1).word(NumberEvent().typeId() - 1);
    packet.bytes.push_back(7); // one byte of the second number's four
    EXPECT_FALSE(packet.parse(c.session, *c.host));
    EXPECT_EQ(appliedNumbers(), std::vector<u32>{1});
    EXPECT_EQ(c.host->events.receivedCount, 1u) << "the cut event is still to come";
}

TEST_F(NetSessionTest, AReceivedCountIsClampedToTheEventsSent)
{
    JoinedClient c;
    for (u32 n = 1; n <= 3; ++n)
        c.host->events.push(new NumberEvent(n));
    // Without the clamp ackedCount would become 10 and the next event would be sent as number 11.
    // The peer is waiting for number 4 and would fail every such packet as a gap.
    EXPECT_TRUE(PacketWriter(1, 10).parse(c.session, *c.host));
    EXPECT_EQ(c.host->events.queued(), 0u);
    EXPECT_EQ(c.host->events.ackedCount, 3u) << "not the 10 the peer claimed";

    // The next event sent is number 4, and the peer's confirmation of it frees it.
    c.host->events.push(new NumberEvent(4));
    EXPECT_TRUE(PacketWriter(2, 4).parse(c.session, *c.host));
    EXPECT_EQ(c.host->events.queued(), 0u);
    EXPECT_EQ(c.host->events.ackedCount, 4u);

    // A count at or below the confirmed one changes nothing.
    c.host->events.push(new NumberEvent(5));
    // Confirmations may arrive late; an old count of 2 must not move the confirmed 4 back or free
    // event 5.
    EXPECT_TRUE(PacketWriter(3, 2).parse(c.session, *c.host));
    EXPECT_EQ(c.host->events.queued(), 1u);
    EXPECT_EQ(c.host->events.ackedCount, 4u);
}

TEST_F(NetSessionTest, FirstEventNumbersBelowAreReReadAndAboveFailTheRead)
{
    JoinedClient c;
    PacketWriter first(1, 0, 1, 2);
    first.number(1).number(2);
    EXPECT_TRUE(first.parse(c.session, *c.host));

    // Events 2 to 4: 2 was applied and is read past; 3 and 4 are new.
    PacketWriter overlap(2, 0, 2, 3);
    // Event 2 still has to be read, though not applied, to bring the reader to event 3.
    overlap.number(2).number(3).number(4);
    EXPECT_TRUE(overlap.parse(c.session, *c.host));
    EXPECT_EQ(appliedNumbers(), range(1, 4));
    EXPECT_EQ(c.host->events.receivedCount, 4u);

    // A packet starting at 7 would skip 5 and 6.
    PacketWriter gap(3, 0, 7, 1);
    gap.number(7);
    // receivedCount stays at 4, so this side goes on reporting 4 and the sender still holds 5 and
    // 6 to send again.
    EXPECT_FALSE(gap.parse(c.session, *c.host));
    EXPECT_EQ(appliedNumbers(), range(1, 4));
    EXPECT_EQ(c.host->events.receivedCount, 4u);

    // So is a count past any ring.
    EXPECT_FALSE(PacketWriter(4, 0, 5, EventRing::kCapacity + 1).parse(c.session, *c.host));
}

TEST_F(NetSessionTest, ARefusedEventIsCountedAndStopsThePacketTheRestComeAgain)
{
    JoinedClient c;
    PacketWriter packet(1, 0, 1, 3);
    packet.number(1).number(NumberEvent::kRefused).number(3);
    EXPECT_FALSE(packet.parse(c.session, *c.host));
    // The refused event counts as received. Otherwise it would come back in every packet, be
    // refused again, and event 3 would never be reached.
    EXPECT_EQ(c.host->events.receivedCount, 2u);
    PacketWriter again(2, 0, 2, 2);
    again.number(NumberEvent::kRefused).number(3);
    // Starts at event 2, which is now read past, so this packet succeeds and kRefused stands only
    // once in the list below.
    EXPECT_TRUE(again.parse(c.session, *c.host));
    EXPECT_EQ(appliedNumbers(), (std::vector<u32>{1, NumberEvent::kRefused, 3}));
}

TEST_F(NetSessionTest, EventsApplyOnlyFromASeatedPeerOnAJoinedClientTheHost)
{
    struct Case {
        const char* name;
        u32 state;
        bool seatSender; // the sender in seat 1 (the host's view) or seat 0 (a client's)
        bool applies;
    } cases[] = {
        {"idle", NetSession::kStateIdle, true, false},
        {"searching client", 2, true, false},
        {"joined client, the host", NetSession::kStateJoinedClient, true, true},
        {"joined client, another peer", NetSession::kStateJoinedClient, false, false},
        {"host, a seated client", NetSession::kStateHost, true, true},
        {"host, an unseated peer", NetSession::kStateHost, false, false},
    };
    for (const Case& c : cases) {
        NumberEvent::applied.clear();
        NetSession session;
        session.state = c.state;
        Peer* self = session.addPeer(1);
        Peer* sender = session.addPeer(2);
        Peer* other = session.addPeer(3);
        // On a joined client both peers get seats and only the one in seat 0 is the host, so the
        // failing case is a seated peer that is not the host. In the other states seat 0 is the
        // session's own.
        if (c.state == NetSession::kStateJoinedClient) {
            session.seats.seats[0] = c.seatSender ? sender : other;
            session.seats.seats[1] = c.seatSender ? other : sender;
        } else {
            session.seats.seats[0] = self;
            if (c.seatSender)
                session.seats.seats[1] = sender;
        }
        PacketWriter packet(1, 0, 1, 1);
        packet.number(5);
        // The answer is not looked at; what matters is whether the event was applied.
        packet.parse(session, *sender);
        EXPECT_EQ(NumberEvent::applied.size(), c.applies ? 1u : 0u) << c.name;
    }
}

TEST_F(NetSessionTest, SeatEventsApplyOnlyWithinTheSeats)
{
    JoinedClient c;
    Peer* third = c.session.addPeer(30);
    ASSERT_NE(third, nullptr);
    // Calls apply directly, without a packet, as if the event had come from the host.
    auto join = [&](u32 id, u32 slot) {
        PeerJoinEvent event;
        event.peerId = id;
        event.slot = slot;
        std::strcpy(event.name, "joined");
        return event.apply(c.host);
    };
    EXPECT_FALSE(join(30, 4)) << "no fifth seat";
    // All bits set is -1 when taken as signed, a value that a signed "below 4" check would let
    // through.
    EXPECT_FALSE(join(30, 0xFFFFFFFF));
    EXPECT_FALSE(join(99, 1)) << "an unknown peer";
    EXPECT_TRUE(join(20, 1));
    // Seats 0 and 1 are filled, so slot 3 leaves a hole at 2, and compaction moves the peer down
    // into it.
    EXPECT_TRUE(join(30, 3));
    EXPECT_EQ(c.session.seatCount(), 3u);
    EXPECT_EQ(c.session.seats.seats[2], third) << "seats are compacted";
    EXPECT_STREQ(third->name, "joined");

    PeerJoinEvent fromClient;
    fromClient.peerId = 30;
    fromClient.slot = 1;
    EXPECT_FALSE(fromClient.apply(c.self)) << "only the host seats peers";

    PeerLeaveEvent leave;
    leave.peerId = 10;
    leave.slot = 0;
    EXPECT_FALSE(leave.apply(c.host)) << "the host's seat is not emptied by an event";
    leave.peerId = 20;
    leave.slot = 2;
    EXPECT_FALSE(leave.apply(c.host)) << "seat 2 holds another peer";
    leave.slot = 3;
    EXPECT_FALSE(leave.apply(c.host)) << "past the filled seats";
    leave.slot = 1;
    // Id and slot now name the same peer. Seat 1 empties and the third peer moves down from seat
    // 2.
    EXPECT_TRUE(leave.apply(c.host));
    EXPECT_EQ(c.session.seatCount(), 2u);
    EXPECT_EQ(c.session.seats.seats[1], third);
}

TEST_F(NetSessionTest, AddSeatTellsTheClientsAndTheNewcomerAndRefusesAFifth)
{
    NetSession host;
    host.state = NetSession::kStateHost;
    Peer* peers[5];
    for (u32 i = 0; i < 5; ++i)
        peers[i] = host.addPeer(100 + i);
    ASSERT_TRUE(host.addSeat(peers[0]));
    ASSERT_TRUE(host.addSeat(peers[1]));
    // Removes the events from its own seating, so that only what the third peer causes is counted
    // below.
    peers[1]->events.clear();
    ASSERT_TRUE(host.addSeat(peers[2]));

    ASSERT_EQ(peers[1]->events.queued(), 1u);
    const auto* told = static_cast<const PeerJoinEvent*>(peers[1]->events.at(0));
    EXPECT_EQ(told->peerId, 102u);
    EXPECT_EQ(told->slot, 2u);
    // The newcomer gets one event for each filled seat, its own included, and so learns the whole
    // table: ids 100 to 102 in slots 0 to 2.
    ASSERT_EQ(peers[2]->events.queued(), 3u);
    for (u32 j = 0; j < 3; ++j) {
        const auto* seat = static_cast<const PeerJoinEvent*>(peers[2]->events.at(j));
        EXPECT_EQ(seat->peerId, 100 + j);
        EXPECT_EQ(seat->slot, j);
    }
    EXPECT_EQ(peers[2]->silence, 0.0f);

    ASSERT_TRUE(host.addSeat(peers[3]));
    EXPECT_FALSE(host.addSeat(peers[4])) << "four seats are full";
    EXPECT_FALSE(host.isSeated(peers[4]));
    EXPECT_FALSE(host.addSeat(peers[4]));
    EXPECT_EQ(peers[4]->events.queued(), 0u);

    // Leaving: the clients left hear of it, with the seat held before compaction.
    peers[1]->events.clear();
    peers[3]->events.clear();
    // The leaver had four events waiting, three from its own seating and one for the fourth peer.
    // All are dropped with its seat.
    host.removeSeat(peers[2]);
    EXPECT_EQ(peers[2]->events.queued(), 0u);
    EXPECT_EQ(host.seats.seats[2], peers[3]);
    for (Peer* client : {peers[1], peers[3]}) {
        ASSERT_EQ(client->events.queued(), 1u);
        // The slot must be the old one, because a client checks that the seat named still holds
        // the peer named before it empties the seat.
        const auto* leave = static_cast<const PeerLeaveEvent*>(client->events.at(0));
        EXPECT_EQ(leave->peerId, 102u);
        EXPECT_EQ(leave->slot, 2u);
    }
}

TEST_F(NetSessionTest, RemoveSeatOfAnUnseatedPeerOrTheLastClientSendsNothing)
{
    NetSession host;
    host.state = NetSession::kStateHost;
    Peer* self = host.addPeer(1);
    Peer* client = host.addPeer(2);
    Peer* stranger = host.addPeer(3);
    host.addSeat(self);
    self->events.clear();
    host.removeSeat(stranger);
    host.removeSeat(nullptr);
    EXPECT_EQ(host.seatCount(), 1u);
    host.addSeat(client);
    // The host sends to seats 1 and up, so an event queued for its own record would never leave.
    // removeSeat must not put one there.
    self->events.clear();
    host.removeSeat(client);
    EXPECT_EQ(host.seatCount(), 1u);
    EXPECT_EQ(self->events.queued(), 0u);
    EXPECT_EQ(client->events.queued(), 0u);
}

TEST_F(NetSessionTest, NamesAreAlwaysTerminated)
{
    NetSession session;
    const std::string longName(100, 'k');
    // The session's copy and the peer record's copy have capacities of their own, and each is cut
    // to one less than its own.
    session.setLocalName(longName.c_str());
    EXPECT_EQ(std::strlen(session.localName), NetSession::kNameCapacity - 1);
    Peer* local = session.addPeer(1);
    session.setLocalName("short");
    EXPECT_STREQ(local->name, "short");
    // A PeerJoinEvent sends the whole array of a name, so the bytes behind "short" have to be
    // zeros and not remains of another name.
    for (u32 i = 5; i < Peer::kNameCapacity; ++i)
        ASSERT_EQ(local->name[i], 0) << "padded with zeros";
    session.setLocalName(longName.c_str());
    EXPECT_EQ(std::strlen(local->name), Peer::kNameCapacity - 1);
}

// ---- the ring, the peer table and the session list ----

TEST_F(NetSessionTest, RingCountsAndReleases)
{
    EventRing ring;
    EXPECT_EQ(ring.queued(), 0u);
    for (u32 n = 0; n < EventRing::kCapacity; ++n)
        ASSERT_TRUE(ring.push(new NumberEvent(n)));
    // head and tail are equal in an empty ring as well as in a full one, so they alone cannot tell
    // how many events are queued.
    EXPECT_EQ(ring.head, ring.tail);
    EXPECT_EQ(ring.queued(), 64u);
    auto* extra = new NumberEvent(64);
    EXPECT_FALSE(ring.push(extra));
    // The refused event still belongs to the caller, who must delete it.
    delete extra;
    ring.release(10);
    EXPECT_EQ(ring.queued(), 54u);
    // Releasing takes the oldest first, numbers 0 to 9, and at(0) then means the oldest one left.
    EXPECT_EQ(static_cast<NumberEvent*>(ring.at(0))->number, 10u);
    // More than the 54 still queued: the ring empties and does not run below zero.
    ring.release(100);
    EXPECT_EQ(ring.queued(), 0u);
    ring.receiveSequence = 9;
    ring.push(new NumberEvent(1));
    ring.clear();
    EXPECT_EQ(ring.queued(), 0u);
    // clear drops the queued events but keeps the receiving side's sequence.
    EXPECT_EQ(ring.receiveSequence, 9u);
}

TEST_F(NetSessionTest, PeerTableFillsCompactsAndRefusesAnEighteenth)
{
    NetSession session;
    for (u32 i = 0; i < NetSession::kPeerCapacity; ++i)
        ASSERT_NE(session.addPeer(i), nullptr);
    EXPECT_EQ(session.addPeer(99), nullptr);
    EXPECT_EQ(session.firstFreePeer(), nullptr);

    // Makes a hole in the middle of 17 records, so that the 14 behind it have to move down by one.
    session.peers[2].inUse = false;
    session.peers[2].events.clear();
    session.peers[5].events.push(new NumberEvent(55));
    // Seats refer to records by pointer. Compaction has to redirect this one, or it would come to
    // mean the peer with id 6.
    session.seats.seats[0] = &session.peers[5];
    session.compactPeers();
    EXPECT_EQ(session.peerCount(), 16u);
    EXPECT_EQ(session.peers[4].id, 5u);
    ASSERT_EQ(session.peers[4].events.queued(), 1u) << "queued events move with the record";
    EXPECT_EQ(session.peers[16].inUse, false);
    EXPECT_EQ(session.seats.seats[0], &session.peers[4]) << "a seat follows its peer";
    EXPECT_EQ(session.findPeer(16), &session.peers[15]);
    session.clearPeers();
    EXPECT_EQ(session.peerCount(), 0u);
}

TEST_F(NetSessionTest, SessionListAgesOutAfterFiveSeconds)
{
    NetSession session;
    Peer* hostA = session.addPeer(7);
    Peer* hostB = session.addPeer(8);
    SeatTable* a = session.firstFreeSession();
    // Marked as used before the next firstFreeSession call, so that the second entry is a
    // different one.
    a->inUse = true;
    a->age = 5.0f;
    a->seats[0] = hostA;
    SeatTable* b = session.firstFreeSession();
    b->inUse = true;
    b->age = 4.9f;
    b->seats[0] = hostB;
    b->marked = true;
    // A step of zero already removes the entry at exactly 5.0, so the limit itself counts as
    // expired, while 4.9 stays.
    session.expireSessions(0.0f);
    EXPECT_EQ(session.sessionCount(), 1u);
    // The second entry has moved to index 0 to fill the gap, so indexes held from before an expiry
    // are no longer valid.
    EXPECT_EQ(session.findSessionByHost(8), session.sessionAt(0));
    EXPECT_EQ(session.findSessionByHost(7), nullptr);
    EXPECT_EQ(session.markedSessionCount(), 1u);
    // Answers the position in the list of the marked session with that rank, or -1 past the last.
    EXPECT_EQ(session.markedSessionIndex(0), 0);
    EXPECT_EQ(session.markedSessionIndex(1), -1);
    session.expireSessions(0.1f);
    EXPECT_EQ(session.sessionCount(), 0u);
}

// ---- the send tick and the datagram ----

struct SendCount {
    u32 broadcasts = 0;
    u32 toPeers = 0;
    // A null receiver means a broadcast, so the two kinds of send are counted apart.
    static void count(void* context, ByteBuffer&, Peer* to)
    {
        auto* self = static_cast<SendCount*>(context);
        (to ? self->toPeers : self->broadcasts) += 1;
    }
};

TEST_F(NetSessionTest, SendTickSendsOncePerTenthOfASecondInStatesFourAndFive)
{
    NetSession session;
    SendCount sends;
    session.setSendCallback(SendCount::count, &sends);
    session.state = NetSession::kStateHost;
    session.addSeat(session.addPeer(1));
    session.addSeat(session.addPeer(2));
    session.addSeat(session.addPeer(3));
    // A whole second while disabled is not saved up: after enabling, 0.1 s is still not enough to
    // send.
    session.tick(1.0f);
    EXPECT_EQ(sends.broadcasts, 0u) << "not enabled";
    session.enabled = 1;
    session.tick(0.1f);
    EXPECT_EQ(sends.broadcasts, 0u) << "exactly 0.1 s does not send";
    // The timer reaches 0.35, and one send takes 0.1 off it. A tick sends at most once, so the
    // remaining 0.25 gives one send in each of the next two ticks, going to 0.15 and then 0.05.
    session.tick(0.25f);
    EXPECT_EQ(sends.broadcasts, 1u);
    EXPECT_EQ(sends.toPeers, 2u) << "the host sends to seats 1 and up";
    EXPECT_FLOAT_EQ(session.sendTimer, 0.25f);
    session.tick(0.0f);
    session.tick(0.0f);
    EXPECT_EQ(sends.broadcasts, 3u) << "the long frame's remainder sends twice more";
    session.tick(0.0f);
    EXPECT_EQ(sends.broadcasts, 3u);

    session.state = NetSession::kStateJoinedClient;
    sends = {};
    // 0.05 + 0.2 = 0.25 sends once and leaves 0.15. The tick in state 3 makes that 0.35 and takes
    // its 0.1 off without sending.
    session.tick(0.2f);
    EXPECT_EQ(sends.toPeers, 1u) << "a client sends to seat 0 only";
    session.state = 3;
    session.tick(0.2f);
    EXPECT_EQ(sends.broadcasts, 1u) << "state 3 consumes the timer and sends nothing";
    EXPECT_NEAR(session.sendTimer, 0.25f, 1e-5f);
}

TEST_F(NetSessionTest, DatagramKindsShortDataAndSilence)
{
    JoinedClient c;
    const u8 three[3] = {1, 2, 3};
    ByteReader shortReader(three, 3);
    EXPECT_TRUE(c.session.parsePacket(*c.host, shortReader));
    EXPECT_EQ(c.host->silence, 0.0f) << "fewer than 4 bytes count as read in full";

    // Kind 4 passes through a callback that accepts everything, while 5 and 0xFFFFFFFF fail with
    // the same callback, so the kind is checked as well as the callback's answer. Kind 1 fails for
    // want of a callback.
    struct Case {
        u32 kind;
        bool withCallback;
        bool ok;
    } cases[] = {{5, true, false}, {1, false, false}, {4, true, true}, {0xFFFFFFFF, true, false}};
    for (const Case& k : cases) {
        c.host->silence = 1.0f;
        // The plus turns the lambda into a function pointer, so that both branches of the
        // conditional have a common type.
        c.session.setReceiveCallback(k.withCallback ? +[](void*, u32, ByteReader&, Peer*) { return true; }
                                                    : nullptr);
        const u8 bytes[4] = {u8(k.kind), u8(k.kind >> 8), u8(k.kind >> 16), u8(k.kind >> 24)};
        ByteReader reader(bytes, 4);
        EXPECT_EQ(c.session.parsePacket(*c.host, reader), k.ok) << "kind " << k.kind;
        EXPECT_EQ(c.host->silence, k.ok ? 0.0f : 1.0f) << "kind " << k.kind;
    }

    ByteReader notNow(three, 3);
    c.host->silence = 1.0f;
    c.session.parsePacket(*c.host, notNow, false);
    EXPECT_EQ(c.host->silence, 1.0f) << "the go flag off reads nothing";
    EXPECT_EQ(notNow.remaining(), 3u);

    // A header the data ends inside changes nothing.
    PacketWriter cut(9, 0, 1, 0);
    // 20 bytes hold the kind, the sequence, the echo and half of the send time. The sequence 9
    // arrived whole and still must not be stored.
    cut.bytes.resize(20);
    EXPECT_FALSE(cut.parse(c.session, *c.host));
    EXPECT_EQ(c.host->events.receiveSequence, 0u);
}

TEST_F(NetSessionTest, TheFourthPacketIsTheFirstToMeasureTheRoundTrip)
{
    JoinedClient c;
    // An echo from the future: a negative difference, clamped to the largest sample.
    const s64 future = std::numeric_limits<s64>::max();
    for (u32 sequence = 1; sequence <= 3; ++sequence) {
        // The send times rise from 1001 to 1003, so 1003 is the newest when the fourth packet
        // arrives with an older 5.
        EXPECT_TRUE(PacketWriter(sequence, 0, 1, 0, future, 1000 + sequence).parse(c.session, *c.host));
        EXPECT_EQ(c.host->events.roundTrip, 0.0f) << "packet " << sequence;
    }
    EXPECT_EQ(c.host->events.lastRemoteTime, 1003);
    EXPECT_TRUE(PacketWriter(4, 0, 1, 0, future, 5).parse(c.session, *c.host));
    EXPECT_EQ(c.host->events.roundTrip, NetSession::kMaxRoundTrip);
    // The smoothed value keeps three quarters of itself and takes a quarter of the sample; it
    // started at 0, so only the quarter shows.
    EXPECT_EQ(c.host->events.smoothedRoundTrip, NetSession::kMaxRoundTrip * 0.25f);
    EXPECT_EQ(c.host->events.lastRemoteTime, 1003) << "an older send time is not kept";

    // A sample of the counter just read is small and not negative.
    EventRing ring;
    ring.smoothedRoundTrip = 1.0f;
    // The echoed time is read just before the call, so the sample is only the moment between two
    // readings of the counter.
    NetSession::updateRoundTrip(ring, os::performanceCounter());
    EXPECT_GE(ring.roundTrip, 0.0f);
    EXPECT_LT(ring.roundTrip, 1.0f);
    EXPECT_NEAR(ring.smoothedRoundTrip, 0.75f + ring.roundTrip * 0.25f, 1e-6f);
}

TEST_F(NetSessionTest, PacketsWrittenCarryTheRingsCountsAndEchoTheNewestTime)
{
    NetSession session;
    EventRing ring;
    // Different values in each counter, so that one written in the wrong place is noticed.
    ring.sendSequence = 6;
    ring.lastRemoteTime = -2;
    ring.receivedCount = 11;
    ring.ackedCount = 4;
    ring.push(new NumberEvent(77));
    ByteBuffer buffer;
    session.writePeerPacket(buffer, ring);
    // 32 header bytes without the kind word, then 4 for the event's index and 4 for its number.
    ASSERT_EQ(buffer.size(), 32u + 8u);
    auto word = [&](u32 offset) {
        return u32(buffer.begin[offset]) | u32(buffer.begin[offset + 1]) << 8 |
               u32(buffer.begin[offset + 2]) << 16 | u32(buffer.begin[offset + 3]) << 24;
    };
    // The sequence is raised before it is written, so a ring at 6 sends 7 and keeps 7.
    EXPECT_EQ(word(0), 7u);
    EXPECT_EQ(ring.sendSequence, 7u);
    // -2 as 64 bits is 0xFFFFFFFFFFFFFFFE, sent low word first. The send time follows at offsets
    // 12 to 19 and is not checked here.
    EXPECT_EQ(word(4), 0xFFFFFFFEu);
    EXPECT_EQ(word(8), 0xFFFFFFFFu);
    EXPECT_EQ(word(20), 11u);
    // The first event's number follows from the confirmed count, 4 + 1, and is not stored with the
    // event.
    EXPECT_EQ(word(24), 5u);
    EXPECT_EQ(word(28), 1u);
    EXPECT_EQ(word(32), NumberEvent().typeId() - 1);
    EXPECT_EQ(word(36), 77u);
}

} // namespace
