/*
 * Builds the sessions that receive a fuzz input and captures seed datagrams from a sending
 * session. setUpSession gives a session its peers, seats and queued events, and returns the peer
 * whose datagram is to be parsed. seedDatagrams queues events for one client, ticks the sending
 * session and collects the copies that capture stores. Both sides use the same three peer ids, so
 * seeds name peers the receiving sessions hold.
 */
#include "tools/fuzz/NetPacketTargets.h"

#include "multiplayer/net/NetEvent.h"
#include "multiplayer/net/NetSession.h"

#include <cstring>
#include <initializer_list>

namespace netPacketFuzz {
namespace {

constexpr u32 kHostId = 1;
constexpr u32 kClientId = 2;
constexpr u32 kOtherId = 3;

void queueGameEvents(Peer& peer, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        auto* event = new NetEvent_GameEvent;
        event->code = 10;
        event->word1 = i % 2;
        // An accepted event belongs to the ring; a refused one is still the caller's and is
        // deleted here.
        if (!peer.events.push(event))
            delete event;
    }
}

// The sender's side of the seeds: a host with the client seated, its datagrams captured with a
// transport message of three bytes after the closing kind.
struct SeedSender {
    SeedSender()
    {
        session.state = NetSession::kStateHost;
        session.enabled = 1;
        Peer* self = session.addPeer(kHostId);
        client = session.addPeer(kClientId);
        session.addPeer(kOtherId);
        session.setLocalName("host");
        std::strcpy(client->name, "client");
        session.addSeat(self);
        session.addSeat(client);
        client->events.receivedCount = 3; // acknowledges three of the target's five
        // The callback gets this as its context, so a SeedSender must stay at one address while
        // its session sends.
        session.setSendCallback(capture, this);
    }

    static void capture(void* context, ByteBuffer& datagram, Peer* to)
    {
        if (!to)
            return;
        // The first four bytes are the count 3, low byte first, covering the three letters;
        // skipTransportMessage reads it and steps over them.
        const u8 message[7] = {3, 0, 0, 0, 'a', 'c', 'k'};
        datagram.write(message, sizeof message);
        static_cast<SeedSender*>(context)->sent.emplace_back(datagram.begin,
                                                             datagram.begin + datagram.size());
    }

    NetSession session;
    Peer* client = nullptr;
    std::vector<std::vector<u8>> sent;
};

} // namespace

Peer& setUpSession(NetSession& session, Role role)
{
    // A function static is initialized once, so registerAll runs on the first call here and later
    // inputs skip it.
    static const bool registered = (netPrototypes::registerAll(), true);
    (void)registered;
    session.setReceiveCallback(skipTransportMessage);
    if (role == Role::JoinedClient) {
        session.state = NetSession::kStateJoinedClient;
        Peer* self = session.addPeer(kClientId);
        Peer* host = session.addPeer(kHostId);
        session.addPeer(kOtherId);
        session.seats.seats[0] = host;
        session.seats.seats[1] = self;
        queueGameEvents(*host, kQueuedForSender);
        return *host;
    }
    session.state = NetSession::kStateHost;
    Peer* self = session.addPeer(kHostId);
    Peer* client = session.addPeer(kClientId);
    session.addPeer(kOtherId);
    session.addSeat(self);
    session.addSeat(client); // two seat events queued for the client
    // The two seat events count towards the total: 5 - 2 = 3 game events bring the queue to
    // kQueuedForSender.
    queueGameEvents(*client, kQueuedForSender - 2);
    return *client;
}

bool skipTransportMessage(void*, u32, ByteReader& reader, Peer*)
{
    if (reader.remaining() == 0)
        return true;
    u32 count = 0;
    if (!reader.readU32(count))
        return false;
    // The step is capped at what remains: a count of 10 with 4 bytes left moves by 4, so position
    // stays within end.
    reader.position += count < reader.remaining() ? count : reader.remaining();
    return true;
}

std::vector<std::vector<u8>> seedDatagrams()
{
    static const bool registered = (netPrototypes::registerAll(), true);
    (void)registered;
    SeedSender sender;
    // The seat events of the client's join.
    sender.session.tick(0.2f);

    // One of each game event, a third peer's join and leave, each seed read by a fresh session from its first
    // event.
    sender.client->events.release(EventRing::kCapacity);
    auto* setup = new NetEvent_GameSetup;
    setup->kind = 1;
    setup->setting = 5;
    setup->value = 1;
    auto* launch = new NetEvent_LaunchGame;
    launch->seed = 17;
    auto* powerup = new NetEvent_PowerupEvent;
    powerup->side = 1;
    powerup->kind = 7;
    auto* weapon = new NetEvent_WeaponEvent;
    weapon->catapult = 1;
    weapon->power = 1.5f;
    auto* game = new NetEvent_GameEvent;
    game->code = 7;
    game->word2 = 500;
    auto* join = new PeerJoinEvent;
    join->peerId = kOtherId;
    std::strcpy(join->name, "other");
    join->slot = 2;
    auto* leave = new PeerLeaveEvent;
    leave->peerId = kOtherId;
    leave->slot = 2;
    // Push order is queue order, so the third peer's join goes ahead of its leave. The list names
    // its element type because the pointers differ in theirs.
    for (NetEvent* event :
         std::initializer_list<NetEvent*>{setup, launch, powerup, weapon, game, join, leave})
        sender.client->events.push(event);
    sender.session.tick(0.2f);

    // Nothing queued: the header alone.
    sender.client->events.release(EventRing::kCapacity);
    sender.session.tick(0.2f);
    return sender.sent;
}

} // namespace netPacketFuzz
