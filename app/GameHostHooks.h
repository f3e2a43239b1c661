// The hooks through which the lower layers reach the running game: the script host's schedulers
// and freeze, the music's segment hook, the sound functions' host, the node graphs' physics
// calls, the physics world's scene-object owners, the ragdolls' owners, the characters' controls,
// the effects' camera and the level objects' factory. The game's start-up installs every one; the
// game's shutdown clears them together with the schedulers they answer. A new hook of a lower layer
// is set here and gets its row in the start-up test's table (tests/app/GameStartUpTest.cpp).
#pragma once

void installGameHostHooks();
// Clears what installGameHostHooks set; nothing when it has not run since the last clear.
void clearGameHostHooks();
