/*
 * Turns each event class into bytes and back, carries events out, and holds the prototypes that
 * incoming events are read into. A class's serialise and deserialise must handle the same fields
 * in the same order, with sizes adding up to wireSize, because the packet reader compares the
 * bytes consumed with it. Game events are checked with peerFieldsValid when a peer sent them and
 * answer true either way; the two session events need a sending peer and answer false when they do
 * not fit the seat table. registerAll has to run before events travel, since its type numbers
 * select the prototype.
 */
#include "multiplayer/net/NetEvent.h"

#include "multiplayer/net/NetSession.h"
#include "multiplayer/smash/MultiSmashGame.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// Each field goes out as its little-endian image, gathered so that an event reaches the buffer in
// one write, and comes back with the reader's clamped read: when the data ends inside a field, the
// bytes past the end keep what the field held.
class WireWriter {
public:
    // Must be at least the largest wireSize. NetEvent_LaunchGame reaches it exactly, with 128
    // bytes of text and a 4-byte seed; a bigger event needs a bigger value here.
    static constexpr u32 kLargestEvent = 132;

    explicit WireWriter(ByteBuffer& out) : out(out) {}
    void write(const void* data, u32 size)
    {
        assert(used + size <= kLargestEvent);
        std::memcpy(bytes + used, data, size);
        used += size;
    }
    // Nothing reaches the buffer before this call, so each serialise ends with it.
    void finish() { out.write(bytes, used); }

private:
    ByteBuffer& out;
    u8 bytes[kLargestEvent];
    u32 used = 0;
};

void putU8(WireWriter& out, u8 value)
{
    out.write(&value, 1);
}

// Shifting makes the byte order independent of the machine: 0x01020304 goes out as 04 03 02 01.
void putU32(WireWriter& out, u32 value)
{
    const u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    out.write(bytes, 4);
}

void putF32(WireWriter& out, f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    putU32(out, bits);
}

void getU8(ByteReader& in, u8& value)
{
    in.read(&value, 1);
}

// Starting from the value's own bytes is what lets a cut-off read keep the rest. With 0x11223344
// held and only AA BB left in the data, the result is 0x1122BBAA.
void getU32(ByteReader& in, u32& value)
{
    u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    if (in.remaining() >= 4) {
        std::memcpy(bytes, in.position, 4);
        in.position += 4;
    } else {
        in.read(bytes, 4);
    }
    value = u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
}

void getF32(ByteReader& in, f32& value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    getU32(in, bits);
    std::memcpy(&value, &bits, 4);
}

template <u32 N> void putF32s(WireWriter& out, const f32 (&values)[N])
{
    for (f32 value : values)
        putF32(out, value);
}

template <u32 N> void getF32s(ByteReader& in, f32 (&values)[N])
{
    for (f32& value : values)
        getF32(in, value);
}

// False as soon as one value is infinite or not a number.
template <u32 N> bool allFinite(const f32 (&values)[N])
{
    for (f32 value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

bool isSide(u32 word)
{
    return word <= 1;
}

f32 wordAsFloat(u32 word)
{
    f32 value;
    std::memcpy(&value, &word, 4);
    return value;
}

} // namespace

// ---- session events ----

PeerJoinEvent::PeerJoinEvent()
{
    sTypeName = "PeerJoinEvent";
}

void PeerJoinEvent::serialise(ByteBuffer& buffer) const
{
    WireWriter out(buffer);
    putU32(out, peerId);
    out.write(name, kNameCapacity);
    putU32(out, slot);
    out.finish();
}

void PeerJoinEvent::deserialise(ByteReader& in)
{
    getU32(in, peerId);
    in.read(name, kNameCapacity);
    // The sender's 64 bytes may hold no zero at all, and the name is later used as a string, so
    // the last byte is forced.
    name[kNameCapacity - 1] = '\0';
    getU32(in, slot);
}

// Carried out only on a joined client and only when the sender sits in seat 0, the host's seat.
// The peer must already have a record, because the event fills a seat but does not create peers.
bool PeerJoinEvent::apply(Peer* from)
{
    if (!from || !from->session)
        return false;
    NetSession& session = *from->session;
    if (!session.isJoinedClient() || session.seats.seats[0] != from || slot >= SeatTable::kSeats)
        return false;
    Peer* peer = session.findPeer(peerId);
    if (!peer)
        return false;
    session.seats.seats[slot] = peer;
    // For slot 0 the name already in the record is kept and the one in the event is ignored.
    if (slot != 0)
        std::memcpy(peer->name, name, kNameCapacity);
    session.compactSeats();
    return true;
}

PeerLeaveEvent::PeerLeaveEvent()
{
    sTypeName = "PeerLeaveEvent";
}

void PeerLeaveEvent::serialise(ByteBuffer& buffer) const
{
    WireWriter out(buffer);
    putU32(out, peerId);
    putU32(out, slot);
    out.finish();
}

void PeerLeaveEvent::deserialise(ByteReader& in)
{
    getU32(in, peerId);
    getU32(in, slot);
}

// The seat must still hold the named peer, so a leave that no longer matches the table cannot
// empty somebody else's seat. Seat 0 cannot be vacated this way. The slot is compared with the
// seat count before the seat is dereferenced, which relies on the filled seats being packed at the
// front.
bool PeerLeaveEvent::apply(Peer* from)
{
    if (!from || !from->session)
        return false;
    NetSession& session = *from->session;
    if (!session.isJoinedClient() || session.seats.seats[0] != from)
        return false;
    const Peer* peer = session.findPeer(peerId);
    if (!peer || slot == 0 || slot >= session.seatCount() || session.seats.seats[slot]->id != peerId)
        return false;
    session.seats.seats[slot] = nullptr;
    session.compactSeats();
    return true;
}

// ---- game events ----

NetEvent_GameSetup::NetEvent_GameSetup()
{
    sTypeName = "NetEvent_GameSetup";
}

void NetEvent_GameSetup::serialise(ByteBuffer& buffer) const
{
    WireWriter out(buffer);
    putU32(out, kind);
    putU32(out, word);
    putU32(out, setting);
    putU32(out, value);
    out.finish();
}

void NetEvent_GameSetup::deserialise(ByteReader& in)
{
    getU32(in, kind);
    getU32(in, word);
    getU32(in, setting);
    getU32(in, value);
}

bool NetEvent_GameSetup::peerFieldsValid() const
{
    // Only kind 1 uses the setting index, so other kinds pass with any index.
    return kind != 1 || setting < kSettings;
}

bool NetEvent_GameSetup::apply(Peer* from)
{
    if (!from || peerFieldsValid())
        applyLocal();
    return true;
}

// A kind other than 0 and 1 does nothing, as does a kind whose lobby row is unset.
void NetEvent_GameSetup::applyLocal() const
{
    const NetLobbyHost& lobby = netLobbyHost();
    if (kind == 0 && lobby.validateSettings)
        lobby.validateSettings();
    else if (kind == 1 && lobby.setSetting)
        lobby.setSetting(setting, value);
}

NetEvent_LaunchGame::NetEvent_LaunchGame()
{
    sTypeName = "NetEvent_LaunchGame";
    std::memset(text, 0, sizeof text);
}

void NetEvent_LaunchGame::serialise(ByteBuffer& buffer) const
{
    WireWriter out(buffer);
    out.write(text, kTextCapacity);
    putU32(out, seed);
    out.finish();
}

void NetEvent_LaunchGame::deserialise(ByteReader& in)
{
    in.read(text, kTextCapacity);
    getU32(in, seed);
}

bool NetEvent_LaunchGame::apply(Peer* from)
{
    if (!from || peerFieldsValid())
        launchMultiplayerLevel(*this);
    return true;
}

NetEvent_PowerupEvent::NetEvent_PowerupEvent()
{
    sTypeName = "NetEvent_PowerupEvent";
}

void NetEvent_PowerupEvent::serialise(ByteBuffer& buffer) const
{
    WireWriter out(buffer);
    putU32(out, side);
    putU32(out, flag);
    putU32(out, kind);
    out.finish();
}

void NetEvent_PowerupEvent::deserialise(ByteReader& in)
{
    getU32(in, side);
    getU32(in, flag);
    getU32(in, kind);
}

bool NetEvent_PowerupEvent::peerFieldsValid() const
{
    return isSide(side);
}

bool NetEvent_PowerupEvent::apply(Peer* from)
{
    if (!from || peerFieldsValid())
        handlePowerupEvent(*this);
    return true;
}

NetEvent_WeaponEvent::NetEvent_WeaponEvent()
{
    sTypeName = "NetEvent_WeaponEvent";
}

void NetEvent_WeaponEvent::serialise(ByteBuffer& buffer) const
{
    WireWriter out(buffer);
    // A single byte on the wire, so the fields after it are unaligned: 1 + 4 + 4 + 4 + 16 gives
    // the 29 bytes of wireSize.
    putU8(out, catapult);
    putU32(out, side);
    putU32(out, action);
    putF32(out, power);
    putF32s(out, aim);
    out.finish();
}

void NetEvent_WeaponEvent::deserialise(ByteReader& in)
{
    getU8(in, catapult);
    getU32(in, side);
    getU32(in, action);
    getF32(in, power);
    getF32s(in, aim);
}

// The aim's four values need only be finite; their length is not checked.
bool NetEvent_WeaponEvent::peerFieldsValid() const
{
    return isSide(side) && std::isfinite(power) && power >= 0.0f && power <= kMaxPower && allFinite(aim);
}

bool NetEvent_WeaponEvent::apply(Peer* from)
{
    if (!from || peerFieldsValid())
        handleWeaponEvent(*this);
    return true;
}

NetEvent_GameEvent::NetEvent_GameEvent()
{
    sTypeName = "NetEvent_GameEvent";
}

void NetEvent_GameEvent::serialise(ByteBuffer& buffer) const
{
    WireWriter out(buffer);
    putU32(out, code);
    putU32(out, word1);
    putU32(out, word2);
    putU32(out, word3);
    putU32(out, word4);
    putF32s(out, vector);
    putF32s(out, quaternion);
    out.finish();
}

void NetEvent_GameEvent::deserialise(ByteReader& in)
{
    getU32(in, code);
    getU32(in, word1);
    getU32(in, word2);
    getU32(in, word3);
    getU32(in, word4);
    getF32s(in, vector);
    getF32s(in, quaternion);
}

bool NetEvent_GameEvent::peerFieldsValid() const
{
    // The codes that read word1 as a side; 5, 6 and 11 to 16 do not read it.
    constexpr u32 kSideCodes =
        1u << 0 | 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10;
    // The test against 32 comes first because shifting a 32-bit value by 32 or more is undefined.
    // Code 9 with word1 = 2 is refused here, while code 6 accepts any word1 since its bit is
    // clear.
    if (code < 32 && (kSideCodes >> code & 1) && !isSide(word1))
        return false;
    switch (code) {
    case 0: // a piece's place and orientation
        return allFinite(vector) && allFinite(quaternion);
    case 1: // a health value
    case 6: // the wind's angle
        // word4 travels as a plain integer, so its bits are reinterpreted before the test:
        // 0x7F800000 is infinity and is refused.
        return std::isfinite(wordAsFloat(word4));
    default:
        return true;
    }
}

bool NetEvent_GameEvent::apply(Peer* from)
{
    if (!from || peerFieldsValid())
        handleGameEvent(*this);
    return true;
}

// ---- the lobby's face ----

NetLobbyHost& netLobbyHost()
{
    // Built on the first call, so start-up code can fill the rows whatever the order of static
    // initialisation.
    static NetLobbyHost host;
    return host;
}

// ---- the prototype table ----

namespace netPrototypes {
namespace {

// The first count entries are set and the rest are null; the table owns what they point to.
struct Table {
    NetEvent* entries[kCapacity] = {};
    u32 count = 0;
};

Table& table()
{
    static Table prototypes;
    return prototypes;
}

} // namespace

// Once a non-null prototype is passed in, the caller must not delete it, even when the answer is
// false.
bool registerPrototype(NetEvent* prototype)
{
    if (!prototype)
        return false;
    Table& prototypes = table();
    if (prototypes.count >= kCapacity) {
        delete prototype;
        return false;
    }
    prototypes.entries[prototypes.count] = prototype;
    prototypes.count += 1;
    // The count has already been raised, so the entry at index 0 gets number 1 and 0 stays free to
    // mean unregistered.
    prototype->setTypeId(prototypes.count);
    return true;
}

// The order is part of the wire format: a packet names an event by its index here, for example 3
// for NetEvent_LaunchGame, so both ends must register the classes alike.
void registerAll()
{
    releaseAll();
    registerPrototype(new PeerJoinEvent);
    registerPrototype(new PeerLeaveEvent);
    registerPrototype(new NetEvent_GameSetup);
    registerPrototype(new NetEvent_LaunchGame);
    registerPrototype(new NetEvent_PowerupEvent);
    registerPrototype(new NetEvent_WeaponEvent);
    registerPrototype(new NetEvent_GameEvent);
}

void releaseAll()
{
    Table& prototypes = table();
    for (NetEvent*& entry : prototypes.entries) {
        if (entry) {
            // The number is a static of the class but is set through a virtual call, so it has to
            // be reset while the object still exists.
            entry->setTypeId(0);
            delete entry;
        }
        entry = nullptr;
    }
    prototypes.count = 0;
}

u32 count()
{
    return table().count;
}

// The index may come straight from a packet, and null tells the reader to refuse it. The prototype
// is shared: the next event of its class overwrites its fields.
NetEvent* at(u32 index)
{
    const Table& prototypes = table();
    return index < prototypes.count ? prototypes.entries[index] : nullptr;
}

} // namespace netPrototypes
