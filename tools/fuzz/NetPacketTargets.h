// The sessions of the peer-packet fuzz target and its seeds. Each input is read as a datagram from
// one peer by two sessions: a joined client whose host sent it, and a host whose seated client
// sent it. Both have events of their own queued for the sender, so acknowledgements free some.
// The messages of kinds 1 to 4 carry a u32 byte count and that many bytes, which the target's
// receive callback skips.
#pragma once

#include "core/ByteReader.h"
#include "core/Types.h"

#include <vector>

class NetSession;
class Peer;

namespace netPacketFuzz {

enum class Role { JoinedClient, Host };

constexpr u32 kQueuedForSender = 5;

// Registers the net events' prototypes once, then fills the session for the role and answers the
// sender's record.
Peer& setUpSession(NetSession& session, Role role);

// The receive callback: reads a u32 byte count and skips that many bytes (what remains when
// fewer); false when the count does not fit in 4 bytes.
bool skipTransportMessage(void* context, u32 kind, ByteReader& reader, Peer* from);

// Datagrams as the sender would write them: the seat events of a join, one of each game event,
// an empty peer packet, and a peer packet followed by a transport message.
std::vector<std::vector<u8>> seedDatagrams();

} // namespace netPacketFuzz
