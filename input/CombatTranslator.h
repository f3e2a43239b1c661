// The combat input translator's class record. The translator itself, which turns the pad into
// camera-relative moves and attacks, comes with the character controls.
#pragma once

#include "core/RTTI.h"

class CombatTranslator {
public:
    static const fw::RTTI& classRecord(); // "CombatTranslator" under "ZUvoBipedTranslator"
};
