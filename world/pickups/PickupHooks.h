// The coins the combat code throws (the "spin_catch" catch through combat/CombatWorld.h, the
// chests through combat/TriggerButtonHooks.h) are spawnPickupObject's. The game's start-up
// installs them.
#pragma once

void installPickupHooks();
