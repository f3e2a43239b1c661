// The world objects the combat code reaches through combat/CombatWorld.h's hooks: the basic
// effects it spawns, and the ones a fighter keeps hold of (its foot dust). The game's start-up
// installs them.
#pragma once

void installEffectHooks();
