#include "multiplayer/net/NetEvent.h"

#include "multiplayer/smash/MultiSmashGame.h"

PeerJoinEvent::PeerJoinEvent() { sTypeName = "PeerJoinEvent"; }
void PeerJoinEvent::serialise(ByteBuffer&) const {}
void PeerJoinEvent::deserialise(ByteReader&) {}
bool PeerJoinEvent::apply(Peer*) { return true; }

PeerLeaveEvent::PeerLeaveEvent() { sTypeName = "PeerLeaveEvent"; }
void PeerLeaveEvent::serialise(ByteBuffer&) const {}
void PeerLeaveEvent::deserialise(ByteReader&) {}
bool PeerLeaveEvent::apply(Peer*) { return true; }

NetEvent_GameSetup::NetEvent_GameSetup() { sTypeName = "NetEvent_GameSetup"; }
void NetEvent_GameSetup::serialise(ByteBuffer&) const {}
void NetEvent_GameSetup::deserialise(ByteReader&) {}
bool NetEvent_GameSetup::apply(Peer*) { applyLocal(); return true; }
void NetEvent_GameSetup::applyLocal() const {}

NetEvent_LaunchGame::NetEvent_LaunchGame() { sTypeName = "NetEvent_LaunchGame"; }
void NetEvent_LaunchGame::serialise(ByteBuffer&) const {}
void NetEvent_LaunchGame::deserialise(ByteReader&) {}
bool NetEvent_LaunchGame::apply(Peer*) { launchMultiplayerLevel(*this); return true; }

NetEvent_PowerupEvent::NetEvent_PowerupEvent() { sTypeName = "NetEvent_PowerupEvent"; }
void NetEvent_PowerupEvent::serialise(ByteBuffer&) const {}
void NetEvent_PowerupEvent::deserialise(ByteReader&) {}
bool NetEvent_PowerupEvent::apply(Peer*) { handlePowerupEvent(*this); return true; }

NetEvent_WeaponEvent::NetEvent_WeaponEvent() { sTypeName = "NetEvent_WeaponEvent"; }
void NetEvent_WeaponEvent::serialise(ByteBuffer&) const {}
void NetEvent_WeaponEvent::deserialise(ByteReader&) {}
bool NetEvent_WeaponEvent::apply(Peer*) { handleWeaponEvent(*this); return true; }

NetEvent_GameEvent::NetEvent_GameEvent() { sTypeName = "NetEvent_GameEvent"; }
void NetEvent_GameEvent::serialise(ByteBuffer&) const {}
void NetEvent_GameEvent::deserialise(ByteReader&) {}
bool NetEvent_GameEvent::apply(Peer*) { handleGameEvent(*this); return true; }

namespace netPrototypes {
bool registerPrototype(NetEvent* prototype) { delete prototype; return false; }
void registerAll() {}
void releaseAll() {}
u32 count() { return 0; }
NetEvent* at(u32) { return nullptr; }
} // namespace netPrototypes
