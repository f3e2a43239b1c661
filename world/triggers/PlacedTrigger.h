// What the button and the pressure plate share: the scale of the node or template that placed
// them, and the player character they act for.
#pragma once

#include "core/Vector.h"
#include "gameobject/GameObjectInitData.h"

class Combat;

// The lengths of the placing matrix's three axis rows: a definition's world matrix, else a
// template's placement; the record's own scale for a definition without a matrix.
Vec3 placementScale(const fw::GameObjectInitData& record);

// The first member of the manager's group of fighting characters whose control mode is 1 (the
// player); null when there is none.
Combat* findPlayerCharacter();
