// The multiplayer layer's events: small objects that write themselves into a byte buffer, read
// themselves back and apply themselves. Game events take the local road (built on the stack and
// applied at once); on the peer road an event is queued in a peer's ring, written into a packet,
// and read on the other side into the prototype of its class, which then applies it.
// Wire format: each field's little-endian image in table order, unpadded, arrays whole.
#pragma once

#include "core/ByteBuffer.h"
#include "core/ByteReader.h"
#include "core/Types.h"

class Peer;

class NetEvent {
public:
    virtual ~NetEvent() = default;
    // The class's type number: its place in the prototype table + 1 (0 until registered).
    virtual u32 typeId() const = 0;
    virtual void serialise(ByteBuffer& out) const = 0;
    // Reads the fields in wire order; a field the data ends inside keeps what it held.
    virtual void deserialise(ByteReader& in) = 0;
    // Performs the event; `from` is the peer whose packet carried it, null on the local road.
    // False stops the reading of the rest of that packet. A peer's event whose fields fail the
    // class's peerFieldsValid is dropped without effect (and answers true).
    virtual bool apply(Peer* from) = 0;
    virtual const char* typeName() const = 0;
    // The byte count serialise writes.
    virtual u32 wireSize() const = 0;
    // Gives the class its type number; the prototype table does it when it registers one.
    virtual void setTypeId(u32 id) = 0;
};

// Supplies typeId and typeName from two statics of each concrete class.
template <typename Event> class NetEventClass : public NetEvent {
public:
    u32 typeId() const override { return sTypeId; }
    const char* typeName() const override { return sTypeName; }
    void setTypeId(u32 id) override { sTypeId = id; }
    static u32 sTypeId;
    static const char* sTypeName;
};
template <typename Event> u32 NetEventClass<Event>::sTypeId = 0;
template <typename Event> const char* NetEventClass<Event>::sTypeName = nullptr;

class PeerJoinEvent final : public NetEventClass<PeerJoinEvent> {
public:
    static constexpr u32 kNameCapacity = 64;
    PeerJoinEvent();
    void serialise(ByteBuffer& out) const override;
    void deserialise(ByteReader& in) override;
    bool apply(Peer* from) override;
    u32 wireSize() const override { return 72; }

    u32 peerId = 0;
    char name[kNameCapacity] = {}; // read names end in a zero whatever the sender wrote
    u32 slot = 0;
};

class PeerLeaveEvent final : public NetEventClass<PeerLeaveEvent> {
public:
    PeerLeaveEvent();
    void serialise(ByteBuffer& out) const override;
    void deserialise(ByteReader& in) override;
    bool apply(Peer* from) override;
    u32 wireSize() const override { return 8; }

    u32 peerId = 0;
    u32 slot = 0;
};

class NetEvent_GameSetup final : public NetEventClass<NetEvent_GameSetup> {
public:
    NetEvent_GameSetup();
    void serialise(ByteBuffer& out) const override;
    void deserialise(ByteReader& in) override;
    bool apply(Peer* from) override;
    u32 wireSize() const override { return 16; }
    // The same dispatch for posters that apply the event directly.
    void applyLocal() const;
    // What a peer's copy must hold to be carried out: a setting index of 0 to 7 in kind 1.
    bool peerFieldsValid() const;
    static constexpr u32 kSettings = 8;

    u32 kind = 0; // 0 re-check the lobby settings, 1 set one setting
    u32 word = 0; // carried, not used
    u32 setting = 0;
    u32 value = 0;
};

class NetEvent_LaunchGame final : public NetEventClass<NetEvent_LaunchGame> {
public:
    static constexpr u32 kTextCapacity = 128;
    static constexpr u32 kSeeds = 32;
    NetEvent_LaunchGame();
    void serialise(ByteBuffer& out) const override;
    void deserialise(ByteReader& in) override;
    bool apply(Peer* from) override;
    u32 wireSize() const override { return 132; }
    // What a peer's copy must hold to be carried out: a seed of 0 to 31.
    bool peerFieldsValid() const { return seed < kSeeds; }

    char text[kTextCapacity] = {};
    u32 seed = 0; // 0..31 into the shared random table
};

class NetEvent_PowerupEvent final : public NetEventClass<NetEvent_PowerupEvent> {
public:
    NetEvent_PowerupEvent();
    void serialise(ByteBuffer& out) const override;
    void deserialise(ByteReader& in) override;
    bool apply(Peer* from) override;
    u32 wireSize() const override { return 12; }
    // What a peer's copy must hold to be carried out: side 0 or 1.
    bool peerFieldsValid() const;

    u32 side = 0;
    u32 flag = 0; // carried out only when 0
    u32 kind = 0; // 1..9
};

class NetEvent_WeaponEvent final : public NetEventClass<NetEvent_WeaponEvent> {
public:
    NetEvent_WeaponEvent();
    void serialise(ByteBuffer& out) const override;
    void deserialise(ByteReader& in) override;
    bool apply(Peer* from) override;
    u32 wireSize() const override { return 29; }
    // What a peer's copy must hold to be carried out: side 0 or 1, a finite power of 0 to 2 and a
    // finite aim.
    bool peerFieldsValid() const;
    static constexpr f32 kMaxPower = 2.0f;

    u8 catapult = 0;
    u32 side = 0;
    u32 action = 0; // 0 fire
    f32 power = 0.0f;
    f32 aim[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // x, y, z, w
};

class NetEvent_GameEvent final : public NetEventClass<NetEvent_GameEvent> {
public:
    NetEvent_GameEvent();
    void serialise(ByteBuffer& out) const override;
    void deserialise(ByteReader& in) override;
    bool apply(Peer* from) override;
    u32 wireSize() const override { return 48; }
    // What a peer's copy must hold to be carried out: side 0 or 1 in the codes that name a side
    // in word1, and finite values in the floats its code reads.
    bool peerFieldsValid() const;

    u32 code = 0; // 0..16
    u32 word1 = 0;
    u32 word2 = 0;
    u32 word3 = 0;
    u32 word4 = 0; // code 1: an f32 bit pattern
    f32 vector[3] = {0.0f, 0.0f, 0.0f};
    f32 quaternion[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The table the receiving side reads incoming events into, one prototype per class, in
// registration order; type numbers are positions + 1. At most 16.
namespace netPrototypes {
constexpr u32 kCapacity = 16;
// Appends the prototype (owned by the table from then on) and gives its class its number;
// false (and the prototype freed) when the table is full.
bool registerPrototype(NetEvent* prototype);
// Registers the seven classes in their fixed order: PeerJoinEvent, PeerLeaveEvent,
// NetEvent_GameSetup, NetEvent_LaunchGame, NetEvent_PowerupEvent, NetEvent_WeaponEvent,
// NetEvent_GameEvent. Start-up calls it; what was registered before is released first.
void registerAll();
// Frees every prototype and gives their classes the number 0 again.
void releaseAll();
u32 count();
NetEvent* at(u32 index); // null past the count
} // namespace netPrototypes

// What the set-up event asks of the match lobby (the "netmatch" state, above this layer). The
// lobby's start-up fills the rows; an unset row makes the event do nothing.
struct NetLobbyHost {
    void (*validateSettings)() = nullptr;
    void (*setSetting)(u32 setting, u32 value) = nullptr; // setting 0..7
};
NetLobbyHost& netLobbyHost();
