// libFuzzer target: a datagram from a peer as outside input, read by NetSession::parsePacket in a
// joined client (from its host) and in a host (from a seated client), set up by
// tools/fuzz/NetPacketTargets.h. Every input must be read or refused without a read past its end,
// and leave each session whole: every ring holding exactly its queued events, no more of ours
// confirmed than were sent, the seats compact and pointing at records in use, every name ending in
// a zero.
#include "core/ByteReader.h"
#include "multiplayer/net/NetSession.h"
#include "tools/fuzz/NetPacketTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "net packet: %s\n", what);
    std::abort();
}

void checkRing(const EventRing& ring)
{
    const u32 queued = ring.queued();
    if (ring.head >= EventRing::kCapacity || ring.tail >= EventRing::kCapacity)
        fail("a ring index left the ring");
    for (u32 i = 0; i < EventRing::kCapacity; ++i) {
        const u32 offset = (i + EventRing::kCapacity - ring.head) % EventRing::kCapacity;
        if ((ring.slots[i] != nullptr) != (offset < queued))
            fail("a ring slot does not match its queue");
    }
}

void checkSession(const NetSession& session, const Peer& sender, u32 sentBefore)
{
    for (const Peer& peer : session.peers) {
        checkRing(peer.events);
        if (std::memchr(peer.name, 0, Peer::kNameCapacity) == nullptr)
            fail("a peer name is not terminated");
    }
    if (sender.events.ackedCount + sender.events.queued() != sentBefore)
        fail("more events confirmed than were sent");
    bool gap = false;
    for (const Peer* seat : session.seats.seats) {
        if (!seat) {
            gap = true;
            continue;
        }
        if (gap)
            fail("the seats are not compact");
        if (seat < session.peers || seat >= session.peers + NetSession::kPeerCapacity || !seat->inUse)
            fail("a seat holds no peer of the table");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    if (size > NetSession::kPacketCapacity * 4)
        return 0;
    // An exact-size copy, so that a read past the input is a sanitizer report.
    std::unique_ptr<u8[]> input(new u8[size ? size : 1]);
    if (size)
        std::memcpy(input.get(), data, size);
    for (netPacketFuzz::Role role : {netPacketFuzz::Role::JoinedClient, netPacketFuzz::Role::Host}) {
        auto session = std::make_unique<NetSession>();
        Peer& sender = netPacketFuzz::setUpSession(*session, role);
        const u32 sentBefore = sender.events.ackedCount + sender.events.queued();
        ByteReader reader(input.get(), u32(size));
        session->parsePacket(sender, reader);
        if (reader.position > reader.end)
            fail("the reader passed its end");
        checkSession(*session, sender, sentBefore);
    }
    return 0;
}
